// alloc: the allocators of the core library.  They never return null for
// a non-zero size, so callers use their results unchecked: running out of
// memory is a fatal error, never a short block.
#include <cstdint>
#include <cstdlib>

#include "gis.h"

namespace {

void *checked(void *p) {
    if (p == nullptr)
        G_fatal_error("%s", "Out of memory");
    return p;
}

}  // namespace

extern "C" {

void *G_malloc(size_t size) {
    // malloc(0) may give null; one byte keeps the result unique and freeable.
    return checked(std::malloc(size ? size : 1));
}

void *G_calloc(size_t n, size_t size) {
    if (n != 0 && size > SIZE_MAX / n)
        G_fatal_error("G_calloc: %zu elements of %zu bytes overflow", n, size);
    if (n == 0 || size == 0)
        return checked(std::calloc(1, 1));
    return checked(std::calloc(n, size));
}

void *G_realloc(void *p, size_t size) { return checked(std::realloc(p, size ? size : 1)); }

void G_free(void *p) { std::free(p); }

}  // extern "C"

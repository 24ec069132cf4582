// store: fresh heap copies of strings.
#include <cstring>

#include "gis.h"

extern "C" char *G_store(const char *s) {
    if (s == nullptr)
        return nullptr;
    size_t n = std::strlen(s) + 1;
    auto *copy = static_cast<char *>(G_malloc(n));
    std::memcpy(copy, s, n);
    return copy;
}

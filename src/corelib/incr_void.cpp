// incr_void: stepping an untyped pointer through a row of cells.
#include "gis.h"

extern "C" void *G_incr_void_ptr(const void *p, size_t size) {
    // Callers step through buffers they own and may write to.
    return const_cast<char *>(static_cast<const char *>(p)) + size;
}

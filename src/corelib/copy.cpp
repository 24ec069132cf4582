// copy: byte copies between caller areas.
#include <cstring>

#include "gis.h"

extern "C" int G_copy(void *dst, const void *src, int n) {
    if (n > 0)
        std::memcpy(dst, src, static_cast<size_t>(n));
    return 0;
}

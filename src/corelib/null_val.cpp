// null_val: the null value of each cell type.
#include <cmath>
#include <cstring>

#include "gis.h"
#include "values.hpp"

extern "C" {

int G_set_null_value(void *buf, int n, RASTER_MAP_TYPE map_type) {
    if (!buf || n <= 0)
        return 0;
    if (map_type == CELL_TYPE) {
        auto *c = static_cast<CELL *>(buf);
        for (int i = 0; i < n; ++i)
            c[i] = tovak::cell_null;
    } else {
        // All bits set: a quiet NaN in both floating types.
        std::memset(buf, 0xff, static_cast<std::size_t>(n) * tovak::type_bytes(map_type));
    }
    return 0;
}

int G_is_null_value(const void *p, RASTER_MAP_TYPE map_type) {
    if (!p)
        return 0;
    switch (map_type) {
    case CELL_TYPE: {
        CELL c;
        std::memcpy(&c, p, sizeof c);
        return c == tovak::cell_null;
    }
    case FCELL_TYPE: {
        FCELL f;
        std::memcpy(&f, p, sizeof f);
        return std::isnan(f) ? 1 : 0;
    }
    default: {
        DCELL d;
        std::memcpy(&d, p, sizeof d);
        return std::isnan(d) ? 1 : 0;
    }
    }
}

}  // extern "C"

// zero_cell: clearing the window's columns of a row buffer.
#include <cstring>

#include "gis.h"

extern "C" {

int G_zero_cell_buf(CELL *buf) {
    int cols = G_window_cols();
    for (int i = 0; i < cols; ++i)
        buf[i] = 0;
    return 0;
}

int G_zero_raster_buf(void *buf, RASTER_MAP_TYPE map_type) {
    // All-zero bytes are 0 in every cell type (+0.0 for FCELL and DCELL).
    int cols = G_window_cols();
    if (cols > 0)
        std::memset(buf, 0,
                    static_cast<std::size_t>(cols) *
                        static_cast<std::size_t>(G_raster_size(map_type)));
    return 0;
}

}  // extern "C"

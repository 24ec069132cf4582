// alloc_cell: row buffers, null buffers and null bitstreams sized for the
// current window.
#include <cstddef>

#include "gis.h"
#include "values.hpp"

namespace {

// Every window buffer has one element more than the window has columns.
std::size_t window_elements() {
    int cols = G_window_cols();
    return cols > 0 ? static_cast<std::size_t>(cols) + 1 : 1;
}

}  // namespace

extern "C" {

int G_raster_size(RASTER_MAP_TYPE map_type) { return static_cast<int>(tovak::type_bytes(map_type)); }

CELL *G_allocate_cell_buf(void) {
    return static_cast<CELL *>(G_calloc(window_elements(), sizeof(CELL)));
}

void *G_allocate_raster_buf(RASTER_MAP_TYPE map_type) {
    return G_calloc(window_elements(), static_cast<std::size_t>(G_raster_size(map_type)));
}

CELL *G_allocate_c_raster_buf(void) {
    return static_cast<CELL *>(G_calloc(window_elements(), sizeof(CELL)));
}

FCELL *G_allocate_f_raster_buf(void) {
    return static_cast<FCELL *>(G_calloc(window_elements(), sizeof(FCELL)));
}

DCELL *G_allocate_d_raster_buf(void) {
    return static_cast<DCELL *>(G_calloc(window_elements(), sizeof(DCELL)));
}

char *G_allocate_null_buf(void) { return static_cast<char *>(G_calloc(window_elements(), 1)); }

int G__null_bitstream_size(int cols) {
    if (cols <= 0)
        return -1;
    return cols / 8 + (cols % 8 != 0);
}

unsigned char *G__allocate_null_bits(int cols) {
    // A count of 0 or less sizes to -1: the block is then of zero bytes.
    int size = G__null_bitstream_size(cols) + 1;
    return static_cast<unsigned char *>(G_calloc(static_cast<std::size_t>(size), 1));
}

}  // extern "C"

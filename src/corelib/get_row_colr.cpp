// get_row_colr: one raster row turned into red, green and blue.
//
// The raw row and the lookup's set flags go into buffers that persist for
// the life of the process and only grow, so reading row after row of a map
// in one window allocates on the first call only.
#include <climits>
#include <cmath>
#include <cstddef>

#include "gis.h"
#include "guard.hpp"
#include "values.hpp"

namespace {

void *array = nullptr;
std::size_t array_size = 0;
unsigned char *set = nullptr;
std::size_t set_size = 0;

// The null marks of a row, as G_is_null_value gives them (cell_null; any
// NaN), in a loop that the compiler can make wide.
void mark_nulls(const CELL *cells, std::size_t n, unsigned char *nulls) {
    for (std::size_t i = 0; i < n; ++i)
        nulls[i] = cells[i] == tovak::cell_null;
}

template <class T>
void mark_nulls(const T *cells, std::size_t n, unsigned char *nulls) {
    for (std::size_t i = 0; i < n; ++i)
        nulls[i] = std::isnan(cells[i]);
}

int row_colors(int fd, int row, struct Colors *colors, unsigned char *red, unsigned char *grn,
               unsigned char *blu, unsigned char *nulls) {
    // A descriptor that is not open is a failed read.
    const RASTER_MAP_TYPE type = G_get_raster_map_type(fd);
    if (type < 0)
        return -1;
    const int n = G_window_cols();
    const auto size = static_cast<std::size_t>(G_raster_size(type));
    const std::size_t cols = n > 0 ? static_cast<std::size_t>(n) : 0;

    if (array_size < cols * size) {
        array_size = cols * size;
        array = G_realloc(array, array_size);
    }
    if (set_size < cols) {
        set_size = cols;
        set = static_cast<unsigned char *>(G_realloc(set, set_size));
    }
    if (G_get_raster_row(fd, array, row, type) < 0)
        return -1;

    if (nulls != nullptr) {
        switch (type) {
        case CELL_TYPE:
            mark_nulls(static_cast<const CELL *>(array), cols, nulls);
            break;
        case FCELL_TYPE:
            mark_nulls(static_cast<const FCELL *>(array), cols, nulls);
            break;
        default:
            mark_nulls(static_cast<const DCELL *>(array), cols, nulls);
            break;
        }
    }
    G_lookup_raster_colors(array, red, grn, blu, set, n, colors, type);
    return 0;
}

}  // namespace

extern "C" int G_get_raster_row_colors(int fd, int row, struct Colors *colors, unsigned char *red,
                                       unsigned char *grn, unsigned char *blu,
                                       unsigned char *nulls) {
    return tovak::guarded(-1, [&] { return row_colors(fd, row, colors, red, grn, blu, nulls); });
}

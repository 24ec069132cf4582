// raster_range: the smallest and largest cell values of a map.  Maps
// record their range when they are written; the range of a map of the
// first layout, which has none, is found by reading its rows.
#include <cmath>
#include <memory>
#include <vector>

#include "guard.hpp"
#include "raster.hpp"

namespace {

using tovak::raster::OpenMap;
using tovak::raster::RangeState;

// Widens [lo, hi] (valid when any) by the non-null values of one row.
void widen(const std::vector<DCELL> &row, bool &any, DCELL &lo, DCELL &hi) {
    for (DCELL v : row) {
        if (std::isnan(v))
            continue;
        if (!any) {
            lo = hi = v;
            any = true;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

int get_range(const char *name, const char *mapset, DCELL *min, DCELL *max) {
    std::unique_ptr<OpenMap> map(tovak::raster::open_for_reading(name, mapset));
    if (!map)
        return -1;
    bool any = false;
    DCELL lo = 0, hi = 0;
    switch (map->data.range) {
    case RangeState::values:
        any = true;
        lo = map->data.min;
        hi = map->data.max;
        break;
    case RangeState::all_null:
        break;
    case RangeState::unknown: {
        // Row by row in the map's own grid, whatever the window.
        std::vector<unsigned char> raw(map->row_bytes);
        std::vector<DCELL> row(static_cast<std::size_t>(map->head.cols));
        for (int r = 0; r < map->head.rows; ++r) {
            if (!tovak::raster::read_map_row(*map, r, raw.data()))
                return -1;  // the reason names the row
            tovak::raster::convert(raw.data(), map->type, row.data(), DCELL_TYPE, map->head.cols);
            widen(row, any, lo, hi);
        }
        break;
    }
    }
    if (!any)
        return 0;
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    return 1;
}

}  // namespace

extern "C" int G_get_raster_range(const char *name, const char *mapset, DCELL *min, DCELL *max) {
    return tovak::guarded(-1, [&] { return get_range(name, mapset, min, max); });
}

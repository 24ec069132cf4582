// put_row: appending rows to a new raster map.
#include <cstdio>

#include "internal.hpp"
#include "raster.hpp"

extern "C" int G_put_raster_row(int fd, const void *buf, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] {
        tovak::raster::OpenMap *map = tovak::raster::lookup(fd, tovak::raster::writing);
        if (!map || !buf || !tovak::raster::valid_type(map_type) || map->failed ||
            map->rows_written >= map->head.rows)
            return -1;
        const void *row = buf;
        if (map_type != map->type) {
            map->row.resize(map->row_bytes);
            tovak::raster::convert(buf, map_type, map->row.data(), map->type, map->head.cols);
            row = map->row.data();
        }
        if (std::fwrite(row, map->row_bytes, 1, map->data.stream()) != 1) {
            // A partly written row would shift every later one: the map
            // cannot be completed any more.
            map->failed = true;
            return -1;
        }
        ++map->rows_written;
        return 1;
    });
}

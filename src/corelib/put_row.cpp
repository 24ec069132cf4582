// put_row: appending rows to a new raster map.
#include "internal.hpp"
#include "raster.hpp"

extern "C" int G_put_raster_row(int fd, const void *buf, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] {
        tovak::raster::OpenMap *map = tovak::raster::lookup(fd, tovak::raster::writing);
        if (!map || !buf || !tovak::raster::valid_type(map_type))
            return -1;
        tovak::raster::MapWriter &w = *map->writer;
        if (w.failed || w.rows_written >= map->head.rows)
            return -1;
        const void *row = buf;
        if (map_type != map->type) {
            w.row.resize(map->row_bytes);
            tovak::raster::convert(buf, map_type, w.row.data(), map->type, map->head.cols);
            row = w.row.data();
        }
        if (!w.put(row)) {
            // A lost row would shift every later one: the map cannot be
            // completed any more.
            w.failed = true;
            return -1;
        }
        return 1;
    });
}

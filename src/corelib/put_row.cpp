// put_row: appending rows to a new raster map.
#include "guard.hpp"
#include "raster.hpp"

// Appends the next row of a map opened for writing. A row given in another cell type is converted
// to the map's type first. Returns 1 when the row is stored, and -1 otherwise.
extern "C" int G_put_raster_row(int fd, const void *buf, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] {
        tovak::raster::OpenMap *map = tovak::raster::lookup_or_fail(fd, tovak::raster::writing);
        if (!map)
            return -1;
        tovak::raster::MapWriter &w = *map->writer;
        if (!buf)
            return tovak::fail(-1, "raster map <%s>: no buffer for row %d (null)", map->name.c_str(),
                               w.rows_written);
        if (tovak::raster::type_refused(map_type, map->name))
            return -1;
        if (w.failed)
            return tovak::fail(
                -1, "raster map <%s>: a row was lost to a failed write, so it takes no more rows",
                map->name.c_str());
        // rows_written counts the rows stored so far, so once it reaches head.rows any further row
        // is refused rather than making the map grow.
        if (w.rows_written >= map->head.rows)
            return tovak::fail(-1, "raster map <%s>: row %d put after its last row (%d rows)",
                               map->name.c_str(), w.rows_written, map->head.rows);
        const void *row = buf;
        // The converted row goes into the writer's reusable buffer of head.cols values. For
        // example, DCELL 2.5 becomes CELL 3, and NaN becomes the CELL null.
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

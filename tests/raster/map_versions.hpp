// map_versions.hpp - the versions of map "m" that the crash and concurrency
// tests write over each other, and a check that a map is one of them
// whole: its grid, its type and every cell together.
#ifndef TOVAK_MAP_VERSIONS_HPP
#define TOVAK_MAP_VERSIONS_HPP

#include <cmath>
#include <memory>
#include <vector>

#include "gis.h"
#include "raster.hpp"
#include "raster_fixture.hpp"

namespace tovak::testing {

struct Version {
    RASTER_MAP_TYPE type;
    Cell_head grid;
    double base;  // cell (r, c) holds base + 10 r + c; cell (1, 1) is null
};

// A: the old map.  B: another size and type.  C: A with only its north
// edge moved (its cells differ, so that a mix would show).
inline const Version versions[] = {
    {CELL_TYPE, grid(3, 4, 10, 1000, 0), 1000},
    {DCELL_TYPE, grid(5, 2, 20, 2000, 100), 2000.5},
    {CELL_TYPE, grid(3, 4, 10, 1500, 0), 3000},
};
enum { A = 0, B = 1, C = 2 };

inline double version_cell(const Version &v, int r, int c) {
    return r == 1 && c == 1 ? NAN : v.base + 10.0 * r + c;
}

// Writes version v as map name over its own grid; true when it closed.
inline bool write_version(const char *name, const Version &v) {
    G_set_window(&v.grid);
    int fd = G_open_raster_new(name, v.type);
    if (fd < 0)
        return false;
    std::vector<DCELL> row(static_cast<std::size_t>(v.grid.cols));
    for (int r = 0; r < v.grid.rows; ++r) {
        for (int c = 0; c < v.grid.cols; ++c)
            row[static_cast<std::size_t>(c)] = version_cell(v, r, c);
        G_put_raster_row(fd, row.data(), DCELL_TYPE);
    }
    return G_close_cell(fd) == 1;
}

// Which version map name opens as, whole; -1 when it does not open, -2
// when it opens as no version whole (a mix).
inline int version_of(const char *name) {
    std::unique_ptr<raster::OpenMap> m(raster::open_for_reading(name, ""));
    if (!m)
        return -1;
    for (int i = 0; i < 3; ++i) {
        const Version &v = versions[i];
        const Cell_head &h = m->head;
        if (m->type != v.type || h.rows != v.grid.rows || h.cols != v.grid.cols ||
            h.north != v.grid.north || h.west != v.grid.west || h.ns_res != v.grid.ns_res ||
            h.ew_res != v.grid.ew_res)
            continue;
        std::vector<unsigned char> raw(m->row_bytes);
        std::vector<DCELL> row(static_cast<std::size_t>(h.cols));
        bool whole = true;
        for (int r = 0; r < h.rows && whole; ++r) {
            whole = raster::read_map_row(*m, r, raw.data());
            raster::convert(raw.data(), m->type, row.data(), DCELL_TYPE, h.cols);
            for (int c = 0; c < h.cols && whole; ++c)
                whole = same(row[static_cast<std::size_t>(c)], version_cell(v, r, c));
        }
        return whole ? i : -2;
    }
    return -2;
}

}  // namespace tovak::testing

#endif

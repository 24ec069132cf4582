// raster_fixture.hpp - small helpers for the raster tests: a window, and
// maps written from and read into plain vectors.
#ifndef TOVAK_RASTER_FIXTURE_HPP
#define TOVAK_RASTER_FIXTURE_HPP

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gis.h"
#include "testdb.hpp"

namespace tovak::testing {

// A window of rows x cols cells of res units, north-west corner at (west, north).
inline Cell_head grid(int rows, int cols, double res = 10, double north = 1000, double west = 0) {
    Cell_head w{};
    w.rows = rows;
    w.cols = cols;
    w.proj = PROJECTION_UTM;
    w.zone = 32;
    w.ns_res = w.ew_res = res;
    w.north = north;
    w.south = north - rows * res;
    w.west = west;
    w.east = west + cols * res;
    return w;
}

// Writes a DCELL map with the values f(row, col) (NaN for null) in the
// current window, as cells of type.
template <class F>
void write_map(const char *name, RASTER_MAP_TYPE type, F f) {
    int fd = G_open_raster_new(name, type);
    ASSERT_GE(fd, 0) << name;
    std::vector<DCELL> row(static_cast<std::size_t>(G_window_cols()));
    for (int r = 0; r < G_window_rows(); ++r) {
        for (int c = 0; c < G_window_cols(); ++c)
            row[static_cast<std::size_t>(c)] = f(r, c);
        ASSERT_EQ(G_put_raster_row(fd, row.data(), DCELL_TYPE), 1);
    }
    ASSERT_EQ(G_close_cell(fd), 1);
}

// Every cell of map name in the current window, as DCELL (NaN for null).
inline std::vector<std::vector<DCELL>> read_map(const char *name, const char *mapset = "") {
    std::vector<std::vector<DCELL>> out;
    int fd = G_open_cell_old(name, mapset);
    EXPECT_GE(fd, 0) << name;
    if (fd < 0)
        return out;
    for (int r = 0; r < G_window_rows(); ++r) {
        std::vector<DCELL> row(static_cast<std::size_t>(G_window_cols()));
        EXPECT_EQ(G_get_raster_row(fd, row.data(), r, DCELL_TYPE), 1);
        out.push_back(row);
    }
    G_close_cell(fd);
    return out;
}

inline bool same(DCELL a, DCELL b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace tovak::testing

#endif

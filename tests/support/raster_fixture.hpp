// raster_fixture.hpp - small helpers for the raster tests: a window
// (cell_head.hpp), and maps written from and read into plain vectors.
#ifndef TOVAK_RASTER_FIXTURE_HPP
#define TOVAK_RASTER_FIXTURE_HPP

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "cell_head.hpp"
#include "gis.h"
#include "testdb.hpp"

namespace tovak::testing {

// Makes a grid(rows, cols) the current window.
inline void set_window(int rows, int cols) {
    Cell_head w = grid(rows, cols);
    ASSERT_EQ(G_set_window(&w), 1);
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

// The record in the header file of map name in the current mapset, as the
// file has it.
inline Cell_head header_of(const char *name) {
    Cell_head h{};
    FILE *fp = G_fopen_old("cellhd", name, "");
    EXPECT_NE(fp, nullptr) << name;
    if (fp) {
        EXPECT_EQ(G__read_Cell_head(fp, &h, 1), 1) << name;
        std::fclose(fp);
    }
    return h;
}

inline bool same(DCELL a, DCELL b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace tovak::testing

#endif

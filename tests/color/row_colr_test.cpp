// Row colours of real raster maps and removal of colour files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "color_table.hpp"
#include "gis.h"
#include "raster_fixture.hpp"
#include "testdb.hpp"

namespace {

using tovak::testing::ColorTable;

using tovak::testing::TestDb;
using tovak::testing::write_map;

using tovak::testing::set_window;

// Values 0..99 over a 5 x 20 map, null where row + col is a multiple of 7.
DCELL terrain(int r, int c) { return (r + c) % 7 == 0 ? std::nan("") : r * 20.0 + c; }

// Each of the four row buffers starts as 77, a value no call under test is expected to write, so a
// test can tell whether a call touched a buffer at all.
struct Rgb {
    std::vector<unsigned char> r, g, b, nulls;
    explicit Rgb(int n, unsigned char fill = 77)
        : r(size_t(n), fill), g(size_t(n), fill), b(size_t(n), fill), nulls(size_t(n), fill) {}
    // Returns what G_get_raster_row_colors returns: these tests expect 0 for a row that was read
    // and -1 for a refused call. With with_nulls false it passes nullptr, so the nulls buffer
    // should keep its 77s.
    int get(int fd, int row, Colors &c, bool with_nulls = true) {
        return G_get_raster_row_colors(fd, row, &c, r.data(), g.data(), b.data(),
                                       with_nulls ? nulls.data() : nullptr);
    }
};

// Every terrain value is a whole number from 0 to 99, so the CELL, FCELL and DCELL copies hold the
// same values and can share one expected colour.
TEST(RowColr, ColorsEveryRowOfEachCellTypeAndMarksNulls) {
    TestDb db;
    set_window(5, 20);
    const char *maps[] = {"cells", "fcells", "dcells"};
    const RASTER_MAP_TYPE types[] = {CELL_TYPE, FCELL_TYPE, DCELL_TYPE};
    for (int t = 0; t < 3; ++t)
        write_map(maps[t], types[t], terrain);

    ColorTable c_table;
    Colors &c = c_table.c;
    G_make_grey_scale_colors(&c, 0, 99);
    // Nulls get pure blue, which no grey of the 0..99 ramp can equal, so a null coloured as a
    // value would fail the red, green or blue check.
    G_set_null_value_color(0, 0, 255, &c);
    // DCELL before FCELL and CELL, so the row buffer is reused, not grown.
    for (int t : {2, 1, 0}) {
        SCOPED_TRACE(maps[t]);
        int fd = G_open_cell_old(maps[t], "");
        ASSERT_GE(fd, 0);
        for (int r = 0; r < 5; ++r) {
            // A fresh buffer each row, so colours left from the row before cannot satisfy this
            // row's checks.
            Rgb got(20);
            ASSERT_EQ(got.get(fd, r, c), 0);
            for (int col = 0; col < 20; ++col) {
                DCELL v = terrain(r, col);
                int wr, wg, wb;
                G_get_d_raster_color(&v, &wr, &wg, &wb, &c);
                // The null flag is 1 exactly where terrain gives NaN, for example (0,0) and (1,6),
                // since 1 + 6 = 7.
                EXPECT_EQ(got.nulls[size_t(col)], std::isnan(v) ? 1 : 0) << r << "," << col;
                EXPECT_EQ(got.r[size_t(col)], wr) << r << "," << col;
                EXPECT_EQ(got.g[size_t(col)], wg);
                EXPECT_EQ(got.b[size_t(col)], wb);
            }
            // Spot check the grey itself: value v is round(v * 255 / 99).
            if (r == 1) {
                // Cell (1,3) holds 1 * 20 + 3 = 23, and 1 + 3 = 4 is not a multiple of 7, so it is
                // a value and not a null.
                EXPECT_EQ(got.r[3], 59);  // 23 * 255 / 99 = 59.24
            }
        }
        G_close_cell(fd);
    }
}

TEST(RowColr, NullMarksAreOptionalAndFailuresTouchNothing) {
    TestDb db;
    set_window(2, 8);
    write_map("small", FCELL_TYPE,
              [](int r, int col) { return col == 2 ? std::nan("") : double(r + col); });
    ColorTable c_table;
    Colors &c = c_table.c;
    // No null colour is set on this table, so nulls get the default.
    G_make_grey_scale_colors(&c, 0, 10);
    int fd = G_open_cell_old("small", "");
    ASSERT_GE(fd, 0);

    Rgb got(8);
    ASSERT_EQ(got.get(fd, 1, c, false), 0);
    EXPECT_EQ(got.nulls, std::vector<unsigned char>(8, 77));
    // Row 1, column 0 holds 1; 1 * 255 / 10 = 25.5 comes back as 26. Column 7 holds 8, and 8 * 255
    // / 10 = 204 exactly.
    EXPECT_EQ(got.r[0], 26);   // value 1 of 0..10
    EXPECT_EQ(got.r[2], 255);  // null: the default null colour, white
    EXPECT_EQ(got.r[7], 204);  // value 8

    // The window has rows 0 and 1 only, so -1, 2 and 1000 all lie outside it. Each must give -1
    // and leave both buffers untouched.
    for (int bad_row : {-1, 2, 1000}) {
        Rgb untouched(8);
        EXPECT_EQ(untouched.get(fd, bad_row, c), -1) << bad_row;
        EXPECT_EQ(untouched.r, std::vector<unsigned char>(8, 77));
        EXPECT_EQ(untouched.nulls, std::vector<unsigned char>(8, 77));
    }
    // None of these descriptors was returned by an open in this test.
    for (int bad_fd : {-1, -1000, G_MAX_OPEN_RASTERS, 100000, fd + 1}) {
        Rgb untouched(8);
        EXPECT_EQ(untouched.get(bad_fd, 0, c), -1) << bad_fd;
        EXPECT_EQ(untouched.g, std::vector<unsigned char>(8, 77));
    }
    G_close_cell(fd);
    // Once the map is closed, its descriptor is refused like any other.
    Rgb closed(8);
    EXPECT_EQ(closed.get(fd, 0, c), -1);

    // A wider window grows the row buffers (the sanitizer build checks).
    set_window(4, 300);
    write_map("wide", DCELL_TYPE, [](int, int col) { return double(col % 11); });
    fd = G_open_cell_old("wide", "");
    Rgb wide(300);
    ASSERT_EQ(wide.get(fd, 3, c), 0);
    // The table is still the 0..10 ramp: column 299 holds 299 % 11 = 2, and 2 * 255 / 10 = 51.
    EXPECT_EQ(wide.r[299], 51);  // 299 % 11 = 2
    EXPECT_EQ(wide.nulls[299], 0);
    G_close_cell(fd);
}

// Only colr/soil and colr2/<mapset>/soil of the current mapset may go. The PERMANENT copy and the
// other map's colr file must stay.
TEST(RemoveColr, RemovesBothColorFilesOfTheCurrentMapsetOnly) {
    TestDb db;
    const std::string colr = db.path("colr/soil");
    const std::string colr2 = db.path("colr2/user1/soil");
    const std::string other = db.path("colr/soil", "PERMANENT");
    const std::string sibling = db.path("colr/roads");
    for (const auto &f : {colr, colr2, other, sibling})
        TestDb::write(f, "% 1 10\n");
    EXPECT_EQ(G_remove_colr("soil"), 0);
    EXPECT_FALSE(std::filesystem::exists(colr));
    EXPECT_FALSE(std::filesystem::exists(colr2));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(sibling));
    // Nothing left to remove, or a name that cannot be a file: still 0.
    EXPECT_EQ(G_remove_colr("soil"), 0);
    // The other map's file must survive a name that contains a path step.
    EXPECT_EQ(G_remove_colr("../roads"), 0);
    EXPECT_TRUE(std::filesystem::exists(sibling));
}

// A name of GMAPSET_MAX - 1 characters plus its terminator fills GMAPSET_MAX bytes, and it appears
// twice in the colr2 path.
TEST(RemoveColr, TheElementHoldsTheLongestMapsetName) {
    TestDb db;
    const std::string longest(GMAPSET_MAX - 1, 'm');
    const std::string too_long(GMAPSET_MAX, 'm');
    G_setenv("MAPSET", longest.c_str());
    TestDb::write(db.root() + "/demo/" + longest + "/colr2/" + longest + "/soil", "x");
    EXPECT_EQ(G_remove_colr("soil"), 0);
    EXPECT_FALSE(
        std::filesystem::exists(db.root() + "/demo/" + longest + "/colr2/" + longest + "/soil"));

    // One byte more does not fit the element; the call stays in bounds.
    G_setenv("MAPSET", too_long.c_str());
    // Only the return value is checked: the call must still give 0.
    EXPECT_EQ(G_remove_colr("soil"), 0);
}

}  // namespace

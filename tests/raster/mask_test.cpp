// The mask: described, found by descriptor, and in force while reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "G.h"
#include "gis.h"
#include "raster_fixture.hpp"

using namespace tovak::testing;

TEST(Mask, NoneInTheCurrentMapset) {
    TestDb db;
    Cell_head w = grid(2, 2);
    G_set_window(&w);
    G_setenv("MAPSET", "PERMANENT");
    write_map("MASK", CELL_TYPE, [](int, int) { return 1; });  // another mapset's does not count
    G_setenv("MAPSET", "user1");

    char name[GNAME_MAX] = "", mapset[GMAPSET_MAX] = "";
    EXPECT_EQ(G__mask_info(name, mapset), -1);
    EXPECT_STREQ(G_last_error(), "no mask: no raster map <MASK> in mapset <user1>");
    EXPECT_STREQ(name, "MASK");
    EXPECT_STREQ(mapset, "user1");
    EXPECT_EQ(G_maskfd(), -1);
    EXPECT_STREQ(
        G_last_error(),
        "no mask is in force: no raster map <MASK> that opens in the current mapset <user1>");
    // "none" and the check are answers, not failures: the reason stays.
    EXPECT_EQ(G_open_cell_old("missing", ""), -1);
    const std::string before = G_last_error();
    EXPECT_STREQ(G_mask_info(), "none");
    EXPECT_EQ(G__check_for_auto_masking(), 0);
    int fd = G_open_cell_old("MASK", "PERMANENT");
    EXPECT_GE(fd, 0);
    G_close_cell(fd);
    EXPECT_EQ(G_last_error(), before);

    G_setenv("MAPSET", nullptr);  // no current mapset: PERMANENT's MASK still does not count
    EXPECT_EQ(G__mask_info(name, mapset), -1);
    EXPECT_STREQ(G_last_error(), "no mask: no raster map <MASK> without a current mapset");
    EXPECT_EQ(G_maskfd(), -1);
}

TEST(Mask, DescribedAsItselfOrAsTheMapItReclasses) {
    TestDb db;
    Cell_head w = grid(2, 2);
    G_set_window(&w);
    write_map("MASK", CELL_TYPE, [](int, int) { return 1; });
    char *first = G_mask_info();
    EXPECT_STREQ(first, "<MASK> in mapset <user1>");

    G_setenv("MAPSET", "PERMANENT");
    write_map("soils", CELL_TYPE, [](int, int) { return 1; });
    G_setenv("MAPSET", "user1");
    ASSERT_EQ(G_put_reclass("MASK", "soils", "PERMANENT"), 1);
    char *second = G_mask_info();
    EXPECT_EQ(first, second) << "one static buffer";
    EXPECT_STREQ(second, "<soils> in mapset <PERMANENT>");
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    EXPECT_EQ(G__mask_info(name, mapset), 1);
    EXPECT_STREQ(name, "soils");
    EXPECT_STREQ(mapset, "PERMANENT");
}

// The longest names the database allows fill the buffers to the last byte.
TEST(Mask, LongestNamesFitTheBuffers) {
    const std::string mapset(GMAPSET_MAX - 1, 'm');
    const std::string base(GNAME_MAX - 1, 'b');
    TestDb db(mapset);
    Cell_head w = grid(1, 1);
    G_set_window(&w);
    write_map(base.c_str(), CELL_TYPE, [](int, int) { return 1; });
    ASSERT_EQ(G_put_reclass("MASK", base.c_str(), ""), 1);
    EXPECT_EQ(std::string(G_mask_info()), "<" + base + "> in mapset <" + mapset + ">");
    char name[GNAME_MAX], ms[GMAPSET_MAX];
    EXPECT_EQ(G__mask_info(name, ms), 1);
    EXPECT_EQ(name, base);
    EXPECT_EQ(ms, mapset);
}

// A 3 x 3 map read under masks of each kind: null where the mask is null
// or 0, whatever the types of the map, the mask and the buffer.
TEST(Mask, ReadingUnderTheMask) {
    TestDb db;
    Cell_head w = grid(3, 3);
    G_set_window(&w);
    const double nan = std::nan("");
    auto mask_value = [&](int r, int c) { return r == c ? 0.0 : r == 2 && c == 0 ? nan : 0.25 + c; };
    write_map("data", FCELL_TYPE, [](int r, int c) { return 10.0 * r + c; });
    G_setenv("MAPSET", "PERMANENT");
    write_map("zones", DCELL_TYPE, mask_value);
    G_setenv("MAPSET", "user1");

    struct Case {
        const char *what;
        bool reclass;
        RASTER_MAP_TYPE type;
        std::vector<std::vector<double>> want;
    };
    // 0.25 becomes 0 in a CELL mask and masks too.
    const std::vector<std::vector<double>> fp = {{nan, 1, 2}, {10, nan, 12}, {nan, 21, nan}};
    const std::vector<std::vector<double>> cell = {{nan, 1, 2}, {nan, nan, 12}, {nan, 21, nan}};
    const Case cases[] = {
        {"DCELL MASK", false, DCELL_TYPE, fp},
        {"CELL MASK", false, CELL_TYPE, cell},
        {"reclass MASK", true, DCELL_TYPE, fp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reclass)
            ASSERT_EQ(G_put_reclass("MASK", "zones", "PERMANENT"), 1);
        else
            write_map("MASK", c.type, mask_value);
        auto got = read_map("data");
        ASSERT_EQ(got.size(), 3u);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_TRUE(same(got[r][col], c.want[r][col]))
                    << r << "," << col << ": " << got[r][col];
        int fd = G_maskfd();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(fd, G__.mask_fd);
        EXPECT_GT(G__.auto_mask, 0);
        CELL row[4];
        ASSERT_EQ(G_get_raster_row(fd, row, 0, CELL_TYPE), 1);
        EXPECT_EQ(row[0], 0) << "the mask itself is read as it is";
        EXPECT_EQ(read_map("MASK")[0][0], 0) << "also when opened by name";
    }

    G_remove("cellhd", "MASK");
    G_remove("cell", "MASK");
    EXPECT_EQ(read_map("data")[0][0], 0) << "a removed mask is out of force";
    EXPECT_EQ(G_maskfd(), -1);
    EXPECT_EQ(G__.auto_mask, 0);
}

// The mask keeps its descriptor while it is open; closing it by hand
// takes it out of force, and no other map is ever taken for the mask.
TEST(Mask, DescriptorOfTheMask) {
    TestDb db;
    Cell_head w = grid(1, 2);
    G_set_window(&w);
    write_map("MASK", CELL_TYPE, [](int, int c) { return c; });
    write_map("data", CELL_TYPE, [](int, int) { return 7; });
    int fd = G_maskfd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(G_maskfd(), fd);
    write_map("MASK", CELL_TYPE, [](int, int c) { return 1 - c; });
    EXPECT_EQ(G_maskfd(), fd) << "a new MASK keeps the descriptor";
    int data = G_open_cell_old("data", "");
    CELL row[3];
    ASSERT_EQ(G_get_raster_row(data, row, 0, CELL_TYPE), 1);
    EXPECT_EQ(row[0], 7);
    EXPECT_TRUE(G_is_null_value(&row[1], CELL_TYPE)) << "the new MASK is in force";

    EXPECT_EQ(G_close_cell(fd), 1);
    EXPECT_EQ(G__.auto_mask, 0);
    int other = G_open_raster_new("other", CELL_TYPE);  // may take the mask's old descriptor
    ASSERT_EQ(G_get_raster_row(data, row, 0, CELL_TYPE), 1);
    EXPECT_EQ(row[1], 7) << "a closed mask masks nothing";
    G_close_cell(other);
    G_close_cell(data);
}

// A flag left standing over another map's descriptor: that map is never
// taken for the mask, nor replaced by it.
TEST(Mask, AStrayFlagNeverMakesAnotherMapTheMask) {
    TestDb db;
    Cell_head w = grid(1, 2);
    G_set_window(&w);
    write_map("data", CELL_TYPE, [](int, int) { return 7; });
    int data = G_open_cell_old("data", "");
    ASSERT_GE(data, 0);
    G__.auto_mask = 1;
    G__.mask_fd = data;
    EXPECT_EQ(G_maskfd(), -1) << "no MASK";

    write_map("MASK", CELL_TYPE, [](int, int c) { return c; });
    G__.auto_mask = 1;
    G__.mask_fd = data;
    int fd = G_maskfd();
    EXPECT_GE(fd, 0);
    EXPECT_NE(fd, data);
    CELL row[3];
    ASSERT_EQ(G_get_raster_row(data, row, 0, CELL_TYPE), 1);
    EXPECT_TRUE(G_is_null_value(&row[0], CELL_TYPE));
    EXPECT_EQ(row[1], 7);
    G_close_cell(data);
}

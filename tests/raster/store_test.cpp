// The raster store: maps of each cell type written and read back, in the
// map's own window and in others; nulls, reclass maps and bad input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "G.h"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "raster_fixture.hpp"

using namespace tovak::testing;

namespace {

// NaN stands for a null cell in every expected table below, and inf for the infinity that a
// too-large negative double becomes in an FCELL map.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The three cell types, in the order the loops below try them as map types and as buffer types.
constexpr RASTER_MAP_TYPE types[] = {CELL_TYPE, FCELL_TYPE, DCELL_TYPE};

// Reads one cell of a buffer of type as a double (NaN for null).
bool has(const std::string &text, const std::string &part) {
    // True when part occurs anywhere in text. The error checks match fragments because the full
    // messages hold the database path.
    return text.find(part) != std::string::npos;
}

// Finds cell i by stepping i times the byte size of type, so buf must hold cells of that type. The
// null test comes first, so a null CELL never reaches the integer read and is reported as NaN.
double cell_at(const std::vector<unsigned char> &buf, RASTER_MAP_TYPE type, int i) {
    // The index is widened to size_t before the multiply, so the offset is computed in size_t
    // rather than in int.
    const void *p = buf.data() + static_cast<std::size_t>(i) * G_raster_size(type);
    if (G_is_null_value(p, type))
        return NaN;
    if (type == CELL_TYPE)
        return *static_cast<const CELL *>(p);
    if (type == FCELL_TYPE)
        return *static_cast<const FCELL *>(p);
    return *static_cast<const DCELL *>(p);
}

}  // namespace

// One row of values through every map type and every buffer type: values
// are converted on the way in and on the way out, and nulls stay nulls.
TEST(RasterStore, EveryTypeRoundTripsWithConversionsAndNulls) {
    TestDb db;
    // Each value tests a conversion: 1.5 and -2.5 round for CELL, 3e9 is beyond int, -1e40 is
    // beyond float, 0.1 is not exact in float, and INT_MIN is the integer a CELL map does not keep
    // as a value.
    const std::vector<double> in = {7,     1.5, -2.5,
                                    NaN,   0,   3e9,
                                    -1e40, 0.1, static_cast<double>(INT_MIN)};
    struct Case {
        RASTER_MAP_TYPE map;
        std::vector<double> stored;  // what the map holds, read as DCELL
    };
    // CELL keeps 1.5 as 2 and -2.5 as -3, rounding halves away from zero, and turns 3e9, -1e40 and
    // INT_MIN into nulls. FCELL keeps -1e40 as negative infinity and 0.1 as its nearest float.
    // DCELL keeps every input.
    const Case cases[] = {
        {CELL_TYPE, {7, 2, -3, NaN, 0, NaN, NaN, 0, NaN}},
        {FCELL_TYPE,
         {7, 1.5, -2.5, NaN, 0, 3e9, -inf, static_cast<double>(0.1f), static_cast<double>(INT_MIN)}},
        {DCELL_TYPE, in},
    };
    // Three rows of nine columns: rows 0 and 2 take the values, and row 1 is written wholly null.
    Cell_head w = grid(3, static_cast<int>(in.size()));
    G_set_window(&w);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map);
        // Each pass writes over the same map name with the next map type, so one TestDb serves all
        // three.
        write_map("m", c.map,
                  [&](int r, int col) { return r == 1 ? NaN : in[static_cast<std::size_t>(col)]; });
        int fd = G_open_cell_old("m", "");
        ASSERT_GE(fd, 0);
        EXPECT_EQ(G_get_raster_map_type(fd), c.map);
        for (RASTER_MAP_TYPE t : types) {
            // Room for nine cells of the widest type, eight bytes each, plus one cell to spare.
            std::vector<unsigned char> buf((in.size() + 1) * 8);
            ASSERT_EQ(G_get_raster_row(fd, buf.data(), 0, t), 1);
            for (int i = 0; i < static_cast<int>(in.size()); ++i) {
                double want = c.stored[static_cast<std::size_t>(i)];
                // The expected value is what the map holds, converted again for the buffer. Into
                // CELL, a null or anything past 2.1e9 in size is null and the rest is rounded, so
                // the DCELL map's INT_MIN (about 2.147e9) reads as null. Into FCELL, anything
                // below -FLT_MAX becomes negative infinity and the rest is narrowed to float.
                if (t == CELL_TYPE)
                    want = std::isnan(want) || std::fabs(want) > 2.1e9 ? NaN : std::round(want);
                else if (t == FCELL_TYPE)
                    want =
                        static_cast<double>(want < -FLT_MAX ? -HUGE_VALF : static_cast<float>(want));
                EXPECT_TRUE(same(cell_at(buf, t, i), want)) << "type " << t << " col " << i;
            }
            // Row 1 was written all null, and every buffer type must read every cell of it as
            // null.
            ASSERT_EQ(G_get_raster_row(fd, buf.data(), 1, t), 1);
            for (int i = 0; i < static_cast<int>(in.size()); ++i)
                EXPECT_TRUE(
                    G_is_null_value(buf.data() + static_cast<std::size_t>(i) * G_raster_size(t), t));
        }
        EXPECT_EQ(G_close_cell(fd), 1);
    }
}

// Rows handed over as CELL go into a map of each type, and the header then describes the window
// the map was written in.
TEST(RasterStore, CellRowsGoInAsTheyAreAndTheHeaderDescribesTheMap) {
    TestDb db;
    // Two rows and three columns of 30 units from north 5000 and west 200. The header should
    // therefore read south 5000 - 2 x 30 = 4940 and east 200 + 3 x 30 = 290.
    Cell_head w = grid(2, 3, 30, 5000, 200);
    G_set_window(&w);
    for (RASTER_MAP_TYPE t : types) {
        int fd = G_open_raster_new("c", t);
        ASSERT_GE(fd, 0);
        // INT_MAX and INT_MIN test the ends of the integer range; INT_MIN reads back as null in
        // every map type.
        const CELL rows[2][3] = {{INT_MAX, INT_MIN, -5}, {0, 1, 2}};
        EXPECT_EQ(G_put_raster_row(fd, rows[0], CELL_TYPE), 1);
        EXPECT_EQ(G_put_raster_row(fd, rows[1], CELL_TYPE), 1);
        // The window has two rows, so a third put is refused with -1.
        EXPECT_EQ(G_put_raster_row(fd, rows[1], CELL_TYPE), -1) << "the map has all its rows";
        ASSERT_EQ(G_close_cell(fd), 1);

        Cell_head h = header_of("c");
        EXPECT_EQ(h.format, t == DCELL_TYPE ? 7 : 3);
        EXPECT_EQ(h.compressed, 1) << "new maps are compressed by default";
        EXPECT_EQ(h.rows, 2);
        EXPECT_EQ(h.cols, 3);
        EXPECT_EQ(h.proj, PROJECTION_UTM);
        EXPECT_EQ(h.zone, 32);
        EXPECT_EQ(h.north, 5000);
        EXPECT_EQ(h.south, 4940);
        EXPECT_EQ(h.west, 200);
        EXPECT_EQ(h.east, 290);
        EXPECT_EQ(h.ew_res, 30);

        auto m = read_map("c");
        ASSERT_EQ(m.size(), 2u);
        EXPECT_TRUE(std::isnan(m[0][1]));
        EXPECT_EQ(m[0][2], -5);
        EXPECT_EQ(m[1][2], 2);
        // A float cannot hold INT_MAX exactly.
        EXPECT_EQ(m[0][0], t == FCELL_TYPE ? 2147483648.0 : INT_MAX);
    }
}

// A map of 4 x 4 cells of 10 units, cell (r, c) holding 10 r + c, read in
// windows of other grids: each window cell takes the map cell under its
// centre, and cells outside the map are null.
TEST(RasterStore, OtherWindowsTakeTheCellUnderEachCentre) {
    TestDb db;
    // The map covers north 1000 down to 960 and west 0 across to 40; each window case below is
    // read against that extent.
    Cell_head map = grid(4, 4, 10, 1000, 0);
    for (RASTER_MAP_TYPE t : types) {
        SCOPED_TRACE(t);
        // Writing uses the current window, so the map's own grid is set again on each pass after
        // the cases have changed it.
        G_set_window(&map);
        write_map("m", t, [](int r, int c) { return 10.0 * r + c; });
        struct Case {
            const char *what;
            Cell_head window;
            std::vector<std::vector<double>> want;
        };
        // In the coarser window the first centre is (990, 10), on the line between map rows 0 and
        // 1 and between columns 0 and 1. It takes row 1, column 1, value 11, so a centre on a
        // boundary takes the cell to its south and east. In the shifted window the last centre
        // falls on the east edge at 40 and is null. In the partly outside window the first row and
        // column have centres at 1005 and -5, beyond the map.
        const Case cases[] = {
            {"finer", grid(2, 8, 5, 1000, 0), {{0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1, 2, 2, 3, 3}}},
            {"coarser", grid(2, 2, 20, 1000, 0), {{11, 13}, {31, 33}}},
            {"shifted half a cell", grid(1, 4, 10, 995, 5), {{11, 12, 13, NaN}}},
            {"partly outside",
             grid(3, 3, 10, 1010, -10),
             {{NaN, NaN, NaN}, {NaN, 0, 1}, {NaN, 10, 11}}},
            {"wholly outside", grid(1, 2, 10, 2000, 0), {{NaN, NaN}}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            G_set_window(&c.window);
            auto got = read_map("m");
            ASSERT_EQ(got.size(), c.want.size());
            for (std::size_t r = 0; r < got.size(); ++r)
                for (std::size_t col = 0; col < got[r].size(); ++col)
                    EXPECT_TRUE(same(got[r][col], c.want[r][col]))
                        << r << "," << col << ": " << got[r][col];
        }
    }
}

// A 36-column map from -180 to 180 in which cell c holds c. A window from 170 to 200 has centres
// at 175, 185 and 195; the last two wrap to -175 and -165, which are columns 0 and 1.
TEST(RasterStore, LatitudeLongitudeColumnsWrapAroundTheGlobe) {
    TestDb db;
    Cell_head map = grid(1, 36, 10, 10, -180);
    map.proj = PROJECTION_LL;
    map.zone = 0;
    G_set_window(&map);
    write_map("globe", CELL_TYPE, [](int, int c) { return c; });
    Cell_head w = grid(1, 3, 10, 10, 170);  // 170..200: the last column, then the first two
    w.proj = PROJECTION_LL;
    G_set_window(&w);
    auto got = read_map("globe");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<double>{35, 0, 1}));
}

// When a map is replaced, readers see the old map until close, and rows the new map never got are
// null.
TEST(RasterStore, RowsNeverWrittenAreNullAndTheOldMapStaysUntilClose) {
    TestDb db;
    Cell_head w = grid(3, 2);
    G_set_window(&w);
    write_map("m", CELL_TYPE, [](int, int) { return 5; });

    // A new map of the same name and another type; only its first row is put before close.
    int fd = G_open_raster_new("m", DCELL_TYPE);
    ASSERT_GE(fd, 0);
    const DCELL row[2] = {1.25, 2.5};
    ASSERT_EQ(G_put_raster_row(fd, row, DCELL_TYPE), 1);
    EXPECT_EQ(read_map("m")[2][1], 5) << "the old map is read while the new one is written";
    ASSERT_EQ(G_close_cell(fd), 1);

    auto got = read_map("m");
    EXPECT_EQ(got[0], (std::vector<double>{1.25, 2.5}));
    // Rows 1 and 2 were never put, so after close they read as null rather than as the old fives.
    EXPECT_TRUE(std::isnan(got[1][0]) && std::isnan(got[2][1]));
}

// A replacement whose close fails leaves the old data readable and no stray file in the cell
// element.
TEST(RasterStore, AFailedWriteLeavesTheOldMapIntact) {
    TestDb db;
    Cell_head w = grid(2, 2);
    G_set_window(&w);
    write_map("m", CELL_TYPE, [](int r, int c) { return r + c; });

    {
        // While this object lives, close calls are made to fail with EIO, so G_close_cell below
        // cannot finish the new map.
        FailFiles closes(1, FileCall::close, EIO, true);
        int fd = G_open_raster_new("m", CELL_TYPE);
        ASSERT_GE(fd, 0);
        const CELL row[2] = {9, 9};
        // The put's result is not checked; only the failure at close matters here.
        G_put_raster_row(fd, row, CELL_TYPE);
        EXPECT_EQ(G_close_cell(fd), -1);
    }
    // The reason names the map in its qualified form and the file that could not be written.
    EXPECT_TRUE(has(G_last_error(), "cannot write raster map <m@user1>: cannot write <"))
        << G_last_error();

    // The old map's values r + c, unchanged.
    EXPECT_EQ(read_map("m"), (std::vector<std::vector<double>>{{0, 1}, {1, 2}}));
    int left = 0;
    // Counts every entry in the cell element other than m; a temporary file left by the failed
    // write would count.
    for (auto &e : std::filesystem::directory_iterator(db.path("cell")))
        left += e.path().filename() != "m";
    EXPECT_EQ(left, 0) << "no temporary file is left behind";
}

// Creation fails with -1 and a reason in three cases: an empty window, an element path that is a
// plain file, and an open refused by the file system.
TEST(RasterStore, AMapThatCannotBeCreatedGivesMinusOne) {
    TestDb db;
    Cell_head empty = grid(0, 0);
    G_set_window(&empty);
    EXPECT_EQ(G_open_raster_new("m", CELL_TYPE), -1) << "an empty window";
    EXPECT_TRUE(
        has(G_last_error(), "cannot create raster map <m@user1>: the window has no cells (0 rows"));
    Cell_head w = grid(1, 1);
    G_set_window(&w);
    // A plain file named cell stands where the element directory should be, so the map's data file
    // cannot be made under it.
    TestDb::write(db.path("cell"), "a file where the element should be");
    EXPECT_EQ(G_open_raster_new("m", CELL_TYPE), -1);
    EXPECT_TRUE(has(G_last_error(), "cannot create raster map <m@user1>: ")) << G_last_error();
    EXPECT_TRUE(has(G_last_error(), "not a directory")) << G_last_error();
    // The file is removed so that the next case reaches the open of the data file itself.
    std::filesystem::remove(db.path("cell"));

    {
        // While this object lives, an open call fails with EROFS.
        FailFiles read_only(1, FileCall::open, EROFS);
        EXPECT_EQ(G_open_raster_new("m", CELL_TYPE), -1);
    }
    EXPECT_TRUE(has(G_last_error(), "cannot create raster map <m@user1>: cannot write <"))
        << G_last_error();
    EXPECT_TRUE(has(G_last_error(), std::strerror(EROFS))) << G_last_error();
    // None of the failed creations leaves a map that can be found.
    EXPECT_EQ(G_find_cell("m", ""), nullptr);
}

// Every entry point refuses bad descriptors, the wrong direction, bad rows, types, buffers and
// names with -1, and the descriptors still work afterwards.
TEST(RasterStore, BadDescriptorsTypesAndRowsGiveMinusOne) {
    TestDb db;
    Cell_head w = grid(2, 2);
    G_set_window(&w);
    write_map("m", CELL_TYPE, [](int, int) { return 1; });
    int rd = G_open_cell_old("m", "");
    int wr = G_open_raster_new("n", CELL_TYPE);
    ASSERT_GE(rd, 0);
    ASSERT_GE(wr, 0);
    // A descriptor number that was valid and has been closed, so it is in range but free.
    int closed = G_open_cell_old("m", "");
    ASSERT_EQ(G_close_cell(closed), 1);
    CELL buf[3] = {};

    // Each of these must be refused by all four calls: negative, G_MAX_OPEN_RASTERS itself, large,
    // INT_MIN, a freed descriptor and 200.
    for (int fd : {-1, G_MAX_OPEN_RASTERS, 9999, INT_MIN, closed, 200}) {
        SCOPED_TRACE(fd);
        EXPECT_EQ(G_get_raster_row(fd, buf, 0, CELL_TYPE), -1);
        EXPECT_EQ(G_put_raster_row(fd, buf, CELL_TYPE), -1);
        EXPECT_EQ(G_get_raster_map_type(fd), -1);
        EXPECT_EQ(G_close_cell(fd), -1);
    }
    // A descriptor opened for writing cannot be read, and one opened for reading cannot be
    // written.
    EXPECT_EQ(G_get_raster_row(wr, buf, 0, CELL_TYPE), -1) << "a map being written";
    EXPECT_EQ(G_put_raster_row(rd, buf, CELL_TYPE), -1) << "a map being read";
    // The window has rows 0 and 1 only, so -1, 2 and INT_MAX are outside it.
    for (int row : {-1, 2, INT_MAX})
        EXPECT_EQ(G_get_raster_row(rd, buf, row, CELL_TYPE), -1) << row;
    for (int type : {-1, 3})
        EXPECT_EQ(G_get_raster_row(rd, buf, 0, type), -1) << type;
    EXPECT_EQ(G_put_raster_row(wr, nullptr, CELL_TYPE), -1);
    EXPECT_EQ(G_get_raster_row(rd, nullptr, 0, CELL_TYPE), -1);
    // After all the refusals rd still reads a valid row, so a refused call leaves the descriptor's
    // state as it was.
    EXPECT_EQ(G_get_raster_row(rd, buf, 1, CELL_TYPE), 1);
    EXPECT_EQ(G_close_cell(rd), 1);
    EXPECT_EQ(G_close_cell(rd), -1) << "closed twice";
    EXPECT_EQ(G_close_cell(wr), 1);

    // Names refused at creation: empty, a leading dot, a slash, a blank and a double quote.
    for (const char *name : {"", ".hidden", "a/b", "a b", "x\"y"})
        EXPECT_EQ(G_open_raster_new(name, CELL_TYPE), -1) << name;
    EXPECT_EQ(G_open_raster_new(nullptr, CELL_TYPE), -1);
    EXPECT_EQ(G_open_raster_new("ok", 7), -1);
    EXPECT_EQ(G_open_cell_old("missing", ""), -1);
    // m was written only in user1, so asking for it in PERMANENT fails.
    EXPECT_EQ(G_open_cell_old("m", "PERMANENT"), -1);
    EXPECT_EQ(G_open_cell_old(nullptr, ""), -1);
    // rd was closed above, so it is the lowest free descriptor and is handed out again; the mapset
    // is taken from the part after @.
    EXPECT_EQ(G_open_cell_old("m@user1", ""), rd) << "a qualified name; the lowest free descriptor";
    EXPECT_EQ(G_close_cell(rd), 1);
}

// Opening until failure fills the descriptor table. A further create also fails, since both
// directions draw from the same table, and every descriptor then closes normally.
TEST(RasterStore, DescriptorsRunOutWithoutHarm) {
    TestDb db;
    Cell_head w = grid(1, 1);
    G_set_window(&w);
    write_map("m", CELL_TYPE, [](int, int) { return 1; });
    std::vector<int> fds;
    for (int fd; (fd = G_open_cell_old("m", "")) >= 0;)
        fds.push_back(fd);
    // Exactly G_MAX_OPEN_RASTERS opens succeed while nothing else is open.
    EXPECT_EQ(fds.size(), static_cast<std::size_t>(G_MAX_OPEN_RASTERS));
    EXPECT_EQ(G_open_raster_new("n", CELL_TYPE), -1);
    for (int fd : fds)
        EXPECT_EQ(G_close_cell(fd), 1);
}

// A damaged data file is refused at open; a truncated plain one gives -1
// only for the rows it cannot supply.
TEST(RasterStore, DamagedAndTruncatedDataFiles) {
    TestDb db;
    Cell_head w = grid(4, 3);
    G_set_window(&w);
    // Without compression the rows lie plainly at the end of the data file, which the size
    // arithmetic below depends on. Unsetting the variable afterwards restores the default.
    G_setenv("TOVAK_COMPRESSION", "none");
    write_map("m", DCELL_TYPE, [](int r, int) { return r; });
    G_setenv("TOVAK_COMPRESSION", nullptr);
    const std::string data = TestDb::slurp(db.path("cell/m"));
    // Four rows of three DCELL cells at eight bytes each make 96 bytes, so rows_at is where row 0
    // begins.
    const std::size_t rows_at = data.size() - 4 * 3 * 8;

    // Keeps rows 0 and 1 whole (24 bytes each) and 5 bytes of row 2, so row 2 is partly there and
    // row 3 is missing.
    std::filesystem::resize_file(db.path("cell/m"), rows_at + 2 * 24 + 5);
    int fd = G_open_cell_old("m", "");
    ASSERT_GE(fd, 0);
    DCELL row[3];
    EXPECT_EQ(G_get_raster_row(fd, row, 1, DCELL_TYPE), 1);
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(G_get_raster_row(fd, row, 2, DCELL_TYPE), -1);
    EXPECT_TRUE(
        has(G_last_error(), "raster map <m@user1>: row 2 lies beyond the end of data file <"));
    EXPECT_TRUE(has(G_last_error(), "/cell/m> (cut short)")) << G_last_error();
    // Row 3 is read as CELL, so the check covers a read that converts, and its byte span lies
    // wholly past the cut.
    EXPECT_EQ(G_get_raster_row(fd, row, 3, CELL_TYPE), -1);
    EXPECT_TRUE(has(G_last_error(), "row 3 lies beyond")) << "the span of a converted row";
    G_close_cell(fd);

    struct Case {
        const char *what;
        std::string bytes;
    };
    // A copy of the good file with the byte at index at replaced.
    auto with = [&](std::size_t at, char byte) {
        std::string s = data;
        s[at] = byte;
        return s;
    };
    // Each case is the whole content of the data file. The two reclass texts show that a broken or
    // path-bearing reclass record also counts as damage.
    const Case cases[] = {
        {"empty", ""},
        {"short start", data.substr(0, 40)},
        {"header text cut", data.substr(0, 60)},
        {"bad magic", "XXXX" + data.substr(4)},
        {"unknown version", with(4, 3)},
        {"unknown type", with(8, 9)},
        {"rows differ from its own header text", with(12, 5)},
        {"unknown compression", with(20, 7)},
        {"unknown range state", with(24, 3)},
        {"header text too long", with(30, 1)},
        {"broken reclass record", "reclass\nname: m\n"},
        {"reclass to an illegal name", "reclass\nname: ../x\nmapset: user1\n"},
    };
    // Each variant replaces the data file; open must fail with a reason that names the map and
    // calls it damaged.
    for (const Case &c : cases) {
        TestDb::write(db.path("cell/m"), c.bytes);
        EXPECT_EQ(G_open_cell_old("m", ""), -1) << c.what;
        const std::string why = G_last_error();
        EXPECT_TRUE(has(why, "raster map <m@user1>: ") && has(why, "is damaged"))
            << c.what << ": " << why;
    }
    // With no data file at all the reason differs: it names the file and gives the system's ENOENT
    // text.
    std::filesystem::remove(db.path("cell/m"));
    EXPECT_EQ(G_open_cell_old("m", ""), -1) << "no data file";
    EXPECT_TRUE(has(G_last_error(), "raster map <m@user1>: cannot read its data file <"));
    EXPECT_TRUE(has(G_last_error(), std::strerror(ENOENT))) << G_last_error();
}

TEST(RasterStore, NullValuesOfEachType) {
    // Four cells of the widest type plus one spare, so cell 4 exists for every type.
    unsigned char buf[4 * 8 + 8];
    for (RASTER_MAP_TYPE t : types) {
        // Zeroed first, so cell 4 holds a zero, which the checks below show is not null in any
        // type.
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(G_set_null_value(buf, 4, t), 0);
        const std::size_t size = static_cast<std::size_t>(G_raster_size(t));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(G_is_null_value(G_incr_void_ptr(buf, static_cast<std::size_t>(i) * size), t),
                      1);
        EXPECT_EQ(G_is_null_value(buf + 4 * size, t), 0) << "only n cells";
        // Counts of zero and below are passed too; the test only asks that these calls return.
        G_set_null_value(buf, 0, t);
        G_set_null_value(buf, -3, t);
    }
    // Non-null CELL values near the edges; INT_MIN is left out, as it reads as null elsewhere in
    // this file.
    const CELL c[] = {0, -1, INT_MAX, INT_MIN + 1};
    for (CELL v : c)
        EXPECT_EQ(G_is_null_value(&v, CELL_TYPE), 0) << v;
    // For FCELL and DCELL only the NaN at index 3 is null. Zero, negative zero and both infinities
    // are values, and for DCELL a signalling NaN also counts as null.
    const FCELL f[] = {0.0f, -0.0f, HUGE_VALF, std::numeric_limits<float>::quiet_NaN()};
    const DCELL d[] = {0.0, -inf, inf, std::numeric_limits<double>::signaling_NaN()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(G_is_null_value(&f[i], FCELL_TYPE), i == 3);
        EXPECT_EQ(G_is_null_value(&d[i], DCELL_TYPE), i == 3);
    }
    const char *p = "abcdef";
    // G_incr_void_ptr advances by bytes: four steps over a char string land on its fifth
    // character.
    EXPECT_EQ(G_incr_void_ptr(p, 4), p + 4);
}

// A reclass map reads its base map; the chain is followed and a loop ends.
TEST(RasterStore, ReclassMapsReadTheirBase) {
    TestDb db;
    Cell_head w = grid(2, 2);
    G_set_window(&w);
    // soils is written into PERMANENT by switching MAPSET for the write, then back to user1 for
    // the rest of the test.
    G_setenv("MAPSET", "PERMANENT");
    // soils holds 1, 2 on row 0 and 3, 4 on row 1.
    write_map("soils", CELL_TYPE, [](int r, int c) { return 1 + r * 2 + c; });
    G_setenv("MAPSET", "user1");
    write_map("plain", DCELL_TYPE, [](int, int) { return 0.5; });

    EXPECT_EQ(G_put_reclass("rc", "soils", "PERMANENT"), 1);
    // rc2 names rc with an empty mapset; G_is_reclass reports it resolved to user1.
    EXPECT_EQ(G_put_reclass("rc2", "rc", ""), 1);
    // The buffers start as x and y, so the test sees them overwritten with the base's name and
    // mapset.
    char name[GNAME_MAX] = "x", mapset[GMAPSET_MAX] = "y";
    EXPECT_EQ(G_is_reclass("rc", "user1", name, mapset), 1);
    EXPECT_STREQ(name, "soils");
    EXPECT_STREQ(mapset, "PERMANENT");
    EXPECT_EQ(G_is_reclass("rc2", "", name, mapset), 1);
    EXPECT_STREQ(name, "rc");
    EXPECT_STREQ(mapset, "user1");
    // 0 for a map that is not a reclass, in either mapset, and -1 for a name with no map.
    EXPECT_EQ(G_is_reclass("plain", "user1", name, mapset), 0);
    EXPECT_EQ(G_is_reclass("soils", "", name, mapset), 0);
    EXPECT_EQ(G_is_reclass("missing", "", name, mapset), -1);
    EXPECT_STREQ(G_find_cell("rc", ""), "user1");
    EXPECT_STREQ(G_find_cell("soils", ""), "PERMANENT");
    EXPECT_EQ(G_find_cell("nothing", ""), nullptr);

    const std::vector<std::vector<double>> want = {{1, 2}, {3, 4}};
    // Both rc and rc2 read soils' values, rc2 through two links.
    EXPECT_EQ(read_map("rc"), want);
    EXPECT_EQ(read_map("rc2"), want);
    int fd = G_open_cell_old("rc", "");
    // The descriptor reports the base map's type, CELL.
    EXPECT_EQ(G_get_raster_map_type(fd), CELL_TYPE);
    G_close_cell(fd);
    Cell_head h{};
    // The reclass map has a header of its own, read with is_cellhd 1, and it gives the base's two
    // rows.
    FILE *fp = G_fopen_old("cellhd", "rc", "");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(G__read_Cell_head(fp, &h, 1), 1);
    std::fclose(fp);
    EXPECT_EQ(h.rows, 2);

    // Refused: a map naming itself, a missing base and an illegal new name.
    EXPECT_EQ(G_put_reclass("rc", "rc", ""), -1) << "itself";
    EXPECT_EQ(G_put_reclass("x", "missing", ""), -1);
    EXPECT_EQ(G_put_reclass("../x", "soils", ""), -1);
    // These two succeed even though they close a loop; the loop shows up when a map on it is
    // opened.
    EXPECT_EQ(G_put_reclass("loop", "rc", ""), 1);
    EXPECT_EQ(G_put_reclass("rc", "loop", ""), 1);  // rc -> loop -> rc
    // Both fail, because rc2 leads into the same loop through rc.
    EXPECT_EQ(G_open_cell_old("rc", ""), -1);
    EXPECT_EQ(G_open_cell_old("rc2", ""), -1);

    // Writing a real map over rc replaces its reclass record and breaks the loop; loop now reads
    // rc's new value 2.0.
    write_map("rc", FCELL_TYPE, [](int, int) { return 2.0; });
    EXPECT_EQ(G_is_reclass("rc", "", name, mapset), 0) << "written over: an ordinary map again";
    EXPECT_EQ(read_map("loop")[1][1], 2.0);
}

// An abandoned map leaves nothing: no temporary file, the old map of that
// name byte for byte as it was, or no map at all for a fresh name; the
// descriptor is free.
TEST(RasterStore, AnAbandonedMapLeavesNothing) {
    TestDb db;
    Cell_head w = grid(3, 4);
    G_set_window(&w);
    write_map("m", FCELL_TYPE, [](int r, int c) { return r * 10 + c; });
    // The old map's data and header bytes, compared after each abandoned write.
    const std::string data = TestDb::slurp(db.path("cell/m"));
    const std::string header = TestDb::slurp(db.path("cellhd/m"));
    // Sorted names of every file in cell and cellhd, so any temporary or new file shows as a
    // difference.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const char *element : {"cell", "cellhd"})
            for (auto &e : std::filesystem::directory_iterator(db.path(element)))
                names.push_back(std::string(element) + "/" + e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    struct Case {
        const char *name;
        int rows;  // put before the map is abandoned
    };
    // m is abandoned before any row and after 2 and 3 of the new window's five rows; fresh is
    // abandoned after one row.
    for (const Case c : {Case{"m", 0}, Case{"m", 2}, Case{"m", 3}, Case{"fresh", 1}}) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.rows) + " rows");
        // Five rows of two at 20 units, written as DCELL, unlike the stored 3 x 4 FCELL map, so
        // any piece of the new map reaching the files would change them.
        Cell_head other = grid(5, 2, 20);  // another grid and type
        G_set_window(&other);
        int fd = G_open_raster_new(c.name, DCELL_TYPE);
        ASSERT_GE(fd, 0);
        const DCELL row[2] = {99, 99};
        for (int r = 0; r < c.rows; ++r)
            ASSERT_EQ(G_put_raster_row(fd, row, DCELL_TYPE), 1);
        EXPECT_EQ(G_unopen_cell(fd), 1);
        // The first call frees the descriptor, so the second finds it closed and sets that reason.
        EXPECT_EQ(G_unopen_cell(fd), -1) << "the descriptor is free";
        EXPECT_TRUE(
            has(G_last_error(), "descriptor " + std::to_string(fd) + " is not an open raster map"));
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(TestDb::slurp(db.path("cell/m")), data);
        EXPECT_EQ(TestDb::slurp(db.path("cellhd/m")), header);
        // The freed descriptor is the lowest free one and is reused at once. It is abandoned again
        // so the next pass starts with the table as before.
        EXPECT_EQ(G_open_raster_new("n", CELL_TYPE), fd) << "the lowest free descriptor again";
        EXPECT_EQ(G_unopen_cell(fd), 1);
        // The map's own window is set back before reading, so the 3 x 4 values come out cell for
        // cell.
        G_set_window(&w);
        EXPECT_EQ(read_map("m"), (std::vector<std::vector<double>>{{0, 1, 2, 3},
                                                                   {10, 11, 12, 13},
                                                                   {20, 21, 22, 23}}));
    }
    // An abandoned fresh name leaves neither a findable map nor a data file.
    EXPECT_EQ(G_find_cell("fresh", ""), nullptr);
    EXPECT_FALSE(std::filesystem::exists(db.path("cell/fresh")));
}

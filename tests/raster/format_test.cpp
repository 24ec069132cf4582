// The data file: compressed or plain as TOVAK_COMPRESSION says, portable,
// still read in its first layout; damaged files refused without reading
// or allocating beyond them; the range recorded at write time; windows a
// map cannot be written over refused; headers written on purpose kept
// apart from stale ones; temporary files of dead writers removed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "G.h"
#include "capture.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "map_versions.hpp"
#include "raster_fixture.hpp"

using namespace tovak::testing;

// The largest single allocation of the program, to show that no read
// allocates from a size a file claims.
namespace {
std::atomic<std::size_t> largest{0};
}
void *operator new(std::size_t n) {
    std::size_t seen = largest.load();
    while (n > seen && !largest.compare_exchange_weak(seen, n)) {
    }
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// GCC 12 at -O3 sees free() meet a pointer from operator new, which these
// replacements make with malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr RASTER_MAP_TYPE types[] = {CELL_TYPE, FCELL_TYPE, DCELL_TYPE};

double value(int r, int c) { return r == 2 ? NaN : (c % 5 == 3 ? NaN : 100.5 * r - 7 * c + 0.25); }

std::string le32(std::uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

// Entry i of the row index at byte `at` of a data file's bytes.
std::uint64_t index_entry(const std::string &file, std::size_t at, int i) {
    std::uint64_t v;
    std::memcpy(&v, file.data() + at + 8 * static_cast<std::size_t>(i), 8);
    return v;
}

// The bytes of a data file with entries from..to-1 of its row index at
// byte `at` set to v.
std::string with_index_entries(std::string file, std::size_t at, int from, int to, std::uint64_t v) {
    for (int i = from; i < to; ++i)
        std::memcpy(file.data() + at + 8 * static_cast<std::size_t>(i), &v, 8);
    return file;
}

// A damaged data file: what is wrong with it, and its bytes.
struct BadFile {
    const char *what;
    std::string bytes;
};

// Puts bytes as the data file of map m, which then must not open for its
// row index.
void expect_bad_index(const TestDb &db, const char *what, const std::string &bytes) {
    TestDb::write(db.path("cell/m"), bytes);
    EXPECT_EQ(G_open_cell_old("m", ""), -1) << what;
    EXPECT_NE(std::string(G_last_error()).find("raster map <m@user1>: the row index of data file <"),
              std::string::npos)
        << what << ": " << G_last_error();
}

}  // namespace

TEST(RasterFormat, CompressedAndPlainMapsReadTheSameInEveryWindow) {
    TestDb db;
    Cell_head w = grid(6, 9);
    Cell_head coarser = grid(3, 5, 20, 1000, -5);
    const struct {
        const char *name;
        std::uint32_t code;  // in the data file
    } codecs[] = {{"", 2}, {"zstd", 2}, {"zstd-rows", 1}, {"none", 0}};
    for (auto [codec, code] : codecs) {
        for (RASTER_MAP_TYPE t : types) {
            SCOPED_TRACE(std::string(codec) + " type " + std::to_string(t));
            G_setenv("TOVAK_COMPRESSION", *codec ? codec : nullptr);
            G_set_window(&w);
            write_map("m", t, value);
            EXPECT_EQ(header_of("m").compressed, code == 0 ? 0 : 1);
            const std::string bytes = TestDb::slurp(db.path("cell/m"));
            ASSERT_GE(bytes.size(), 24u);
            EXPECT_EQ(bytes.substr(0, 8), std::string("TVKM") + le32(2))
                << "magic, version 2 little-endian";
            EXPECT_EQ(bytes.substr(20, 4), le32(code));
            G_setenv("TOVAK_COMPRESSION", "none");
            write_map("plain", t, value);
            for (const Cell_head *window : {&w, &coarser}) {
                G_set_window(window);
                EXPECT_EQ(read_map("m").size(), read_map("plain").size());
                auto a = read_map("m"), b = read_map("plain");
                for (std::size_t r = 0; r < a.size(); ++r)
                    for (std::size_t c = 0; c < a[r].size(); ++c)
                        EXPECT_TRUE(same(a[r][c], b[r][c])) << r << "," << c;
            }
        }
    }
    G_setenv("TOVAK_COMPRESSION", "lz4");
    G_set_window(&w);
    EXPECT_EQ(G_open_raster_new("m", CELL_TYPE), -1) << "an unknown compression";
    G_setenv("TOVAK_COMPRESSION", nullptr);
}

// Rows compressed in blocks: many blocks, rows equal to the row before
// (within a block and across the start of one), null rows, rows of noise
// and smooth rows, read in order, backwards and by strides, as the plain
// map reads.
TEST(RasterFormat, BlocksOfRowsReadAsThePlainMapInAnyOrder) {
    TestDb db;
    for (RASTER_MAP_TYPE t : types) {
        SCOPED_TRACE("type " + std::to_string(t));
        Cell_head w = grid(700, 33);  // 255 rows to a block for FCELL and CELL
        G_set_window(&w);
        auto f = [](int r, int c) {
            if (r % 11 == 5)
                return NaN;
            if (r % 7 == 3 || r == 255)
                r -= 1;  // the row before, unless that one is null
            if (r % 3 == 0)
                return static_cast<double>((r * 2654435761u + c * 40503u) % 100000) / 7.0;
            return 0.25 * r + std::sin(c * 0.1);
        };
        G_setenv("TOVAK_COMPRESSION", nullptr);
        write_map("m", t, f);
        G_setenv("TOVAK_COMPRESSION", "none");
        write_map("plain", t, f);
        G_setenv("TOVAK_COMPRESSION", nullptr);
        const auto want = read_map("plain");
        int fd = G_open_cell_old("m", "");
        ASSERT_GE(fd, 0);
        std::vector<int> order;
        for (int r = 0; r < w.rows; ++r)
            order.push_back(r);
        for (int r = w.rows - 1; r >= 0; --r)
            order.push_back(r);
        for (int r = 0; r < w.rows; r += 97)
            order.push_back(r);
        std::vector<DCELL> row(33);
        for (int r : order) {
            ASSERT_EQ(G_get_raster_row(fd, row.data(), r, DCELL_TYPE), 1) << r;
            for (int c = 0; c < 33; ++c)
                ASSERT_TRUE(same(row[c], want[r][c])) << r << "," << c;
        }
        G_close_cell(fd);
    }
}

TEST(RasterFormat, NullRowsAndRepeatedRowsCostAFewBytes) {
    TestDb db;
    Cell_head w = grid(200, 300);
    G_set_window(&w);
    write_map("nulls", DCELL_TYPE, [](int, int) { return NaN; });
    write_map("bands", CELL_TYPE, [](int r, int c) { return (r / 50) * 1000 + c; });
    const auto index = 8u * 201 + 200;  // the offsets, and each row's place in its block
    EXPECT_LE(std::filesystem::file_size(db.path("cell/nulls")), 56 + 300 + index + 2);
    EXPECT_LE(std::filesystem::file_size(db.path("cell/bands")), 56 + 300 + index + 4 * 200);
    auto m = read_map("bands");
    EXPECT_EQ(m[199][299], 3299);
    EXPECT_TRUE(std::isnan(read_map("nulls")[150][7]));
    double lo = 1, hi = 2;
    EXPECT_EQ(G_get_raster_range("nulls", "", &lo, &hi), 0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
}

TEST(RasterFormat, TheRangeIsRecordedAtWriteTime) {
    TestDb db;
    Cell_head w = grid(4, 6);
    G_set_window(&w);
    struct Case {
        RASTER_MAP_TYPE type;
        double lo, hi;
    };
    const Case cases[] = {{CELL_TYPE, -35, 302},
                          {FCELL_TYPE, -34.75, 301.75},
                          {DCELL_TYPE, -34.75, 301.75}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        write_map("m", c.type, value);
        double lo = 0, hi = 0;
        ASSERT_EQ(G_get_raster_range("m", "", &lo, &hi), 1);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(G_get_raster_range("m@user1", nullptr, &lo, nullptr), 1);
        // The file says so: no pass over the cells.
        std::unique_ptr<tovak::raster::OpenMap> map(tovak::raster::open_for_reading("m", ""));
        ASSERT_TRUE(map);
        EXPECT_EQ(map->data.range, tovak::raster::RangeState::values);
    }
    EXPECT_EQ(G_put_reclass("rc", "m", ""), 1);
    double lo = 0, hi = 0;
    EXPECT_EQ(G_get_raster_range("rc", "", &lo, &hi), 1) << "a reclass gives its base's range";
    EXPECT_EQ(hi, 301.75);
    EXPECT_EQ(G_get_raster_range("missing", "", &lo, &hi), -1);
    EXPECT_EQ(G_get_raster_range(nullptr, "", &lo, &hi), -1);
}

// Files of the first layout (native byte order, no grid inside) are read,
// and their range, which they do not record, is found from their cells.
TEST(RasterFormat, FirstLayoutFilesAreStillRead) {
    TestDb db;
    Cell_head w = grid(2, 3);
    G_set_window(&w);
    ASSERT_EQ(G_put_cellhd("old", &w), 0);
    std::string bytes = "TVKR";
    const std::int32_t head[3] = {CELL_TYPE, 2, 3};
    const CELL cells[6] = {1, 2, 3, -1, INT_MIN, 0};
    bytes.append(reinterpret_cast<const char *>(head), sizeof head);
    bytes.append(reinterpret_cast<const char *>(cells), sizeof cells);
    TestDb::write(db.path("cell/old"), bytes);
    auto m = read_map("old");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(std::isnan(m[1][1]));
    double lo = 0, hi = 0;
    EXPECT_EQ(G_get_raster_range("old", "", &lo, &hi), 1);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 3);
    TestDb::write(db.path("cell/old"), bytes.substr(0, 16 + 12 + 2));
    EXPECT_EQ(G_get_raster_range("old", "", &lo, &hi), -1) << "a row that is not there";
}

TEST(RasterFormat, WindowsThatAMapCannotBeWrittenOverAreRefused) {
    TestDb db;
    struct Case {
        const char *what;
        Cell_head w;
    };
    auto with = [](auto f) {
        Cell_head w = grid(3, 3);
        f(w);
        return w;
    };
    const Case cases[] = {
        {"resolution 0", with([](Cell_head &w) { w.ns_res = 0; })},
        {"resolution -1", with([](Cell_head &w) { w.ew_res = -1; })},
        {"resolution that prints as 0", with([](Cell_head &w) { w.ew_res = 1e-12; })},
        {"NaN edge", with([](Cell_head &w) { w.north = NaN; })},
        {"infinite edge", with([](Cell_head &w) { w.east = HUGE_VAL; })},
        {"NaN resolution", with([](Cell_head &w) { w.ns_res = NaN; })},
        {"no rows", with([](Cell_head &w) { w.rows = 0; })},
        {"no columns", with([](Cell_head &w) { w.cols = -2; })},
    };
    for (const Case &c : cases) {
        G_set_window(&c.w);
        EXPECT_EQ(G_open_raster_new("m", CELL_TYPE), -1) << c.what;
    }
    Cell_head fine = grid(3, 3, 1e-8);
    G_set_window(&fine);
    write_map("m", CELL_TYPE, [](int r, int c) { return r + c; });
    EXPECT_EQ(read_map("m")[2][2], 4) << "the smallest resolution the text holds";
}

// The header is the data file's own, or stale (the one its rewrite
// replaced), or written on purpose since: only that one moves the map.
TEST(RasterFormat, AHeaderWrittenOnPurposeCountsAndAStaleOneDoesNot) {
    TestDb db;
    ASSERT_TRUE(write_version("m", versions[A]));
    const std::string a_text = TestDb::slurp(db.path("cellhd/m"));
    Cell_head moved = versions[A].grid;
    moved.north += 100;
    moved.south += 100;
    ASSERT_EQ(G_put_cellhd("m", &moved), 0);
    std::unique_ptr<tovak::raster::OpenMap> m(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->head.north, 1100) << "moved on purpose";

    // A rewrite cut between its renames: the header it replaced is back.
    ASSERT_TRUE(write_version("m", versions[A]));
    const std::string before_c = TestDb::slurp(db.path("cellhd/m"));
    ASSERT_TRUE(write_version("m", versions[C]));
    TestDb::write(db.path("cellhd/m"), before_c);
    EXPECT_EQ(version_of("m"), C) << "a stale header";
    Cell_head got{};
    ASSERT_EQ(G_get_cellhd("m", "", &got), 0);
    m.reset(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    EXPECT_EQ(std::memcmp(&got, &m->head, sizeof got), 0) << "the grid of the data file, as opened";
    EXPECT_EQ(got.rows, versions[C].grid.rows);
    // The same text written on purpose is the map's header from now on.
    Cell_head a_grid = versions[A].grid;
    a_grid.format = 3;
    a_grid.compressed = 1;
    ASSERT_EQ(G_put_cellhd("m", &a_grid), 0);
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/m")), a_text);
    m.reset(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->head.north, 1000);
    // A header that cannot belong to the data (other rows) is not used.
    Cell_head other = grid(7, 7);
    ASSERT_EQ(G_put_cellhd("m", &other), 0);
    m.reset(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->head.rows, 3);
    EXPECT_EQ(m->head.north, 1500);
    ASSERT_EQ(G_get_cellhd("m@user1", nullptr, &got), 0);
    EXPECT_EQ(got.rows, 3);
    EXPECT_EQ(got.north, 1500);
    EXPECT_EQ(got.format, m->head.format);
}

TEST(RasterFormat, TemporaryFilesOfDeadWritersAreRemoved) {
    TestDb db;
    Cell_head w = grid(1, 1);
    G_set_window(&w);
    write_map("m", CELL_TYPE, [](int, int) { return 1; });
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = ".tvk-" + std::to_string(dead) + "-3";
    const std::string mine = ".tvk-" + std::to_string(getpid()) + "-999";
    for (const char *element : {"cell/", "cellhd/"}) {
        TestDb::write(db.path(std::string(element) + gone), "x");
        TestDb::write(db.path(std::string(element) + mine), "x");
        TestDb::write(db.path(std::string(element) + ".tvk-1-0"), "x");
        TestDb::write(db.path(std::string(element) + ".tvk-x-0"), "x");
    }
    write_map("n", CELL_TYPE, [](int, int) { return 2; });
    for (const char *element : {"cell/", "cellhd/"}) {
        EXPECT_FALSE(std::filesystem::exists(db.path(std::string(element) + gone)));
        EXPECT_TRUE(std::filesystem::exists(db.path(std::string(element) + mine)))
            << "this process runs";
        EXPECT_TRUE(std::filesystem::exists(db.path(std::string(element) + ".tvk-1-0")))
            << "process 1 runs";
        EXPECT_TRUE(std::filesystem::exists(db.path(std::string(element) + ".tvk-x-0")));
    }
}

// Damaged compressed files: a bad index fails the open, a bad row fails
// that row only.  A file that claims more than it holds allocates nothing
// of that size.
TEST(RasterFormat, DamagedCompressedFilesAndClaimedSizes) {
    TestDb db;
    Cell_head w = grid(3, 40);
    G_set_window(&w);
    G_setenv("TOVAK_COMPRESSION", "zstd-rows");
    write_map("m", FCELL_TYPE, [](int r, int c) { return r * 1.5 + c * 0.01; });
    G_setenv("TOVAK_COMPRESSION", nullptr);
    const std::string good = TestDb::slurp(db.path("cell/m"));
    std::unique_ptr<tovak::raster::OpenMap> m(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    const std::size_t at = m->data.rows_at;  // the index: 4 offsets
    auto offset = [&](int i) { return index_entry(good, at, i); };
    auto with_offset = [&](int i, std::uint64_t v) {
        return with_index_entries(good, at, i, i + 1, v);
    };
    const BadFile bad_open[] = {
        {"the first row before the index", with_offset(0, 8)},
        {"the end beyond the file", with_offset(3, good.size() + 1)},
        {"offsets out of order", with_offset(2, offset(1) - 1)},
        {"the first row empty", with_offset(1, offset(0))},
        {"index cut off", good.substr(0, at + 12)},
    };
    for (const BadFile &c : bad_open) {
        expect_bad_index(db, c.what, c.bytes);
        Cell_head h{};
        EXPECT_EQ(G_get_cellhd("m", "", &h), -1) << "the header as opened: none";
    }
    std::string bad_row = good;
    bad_row[offset(1) + 3] ^= 0x5a;  // inside the second row's frame
    std::string bad_kind = good;
    bad_kind[offset(2)] = 9;
    for (const std::string &bytes : {bad_row, bad_kind}) {
        TestDb::write(db.path("cell/m"), bytes);
        int fd = G_open_cell_old("m", "");
        ASSERT_GE(fd, 0);
        FCELL row[40];
        EXPECT_EQ(G_get_raster_row(fd, row, 0, FCELL_TYPE), 1);
        const int bad = bytes == bad_row ? 1 : 2;
        EXPECT_EQ(G_get_raster_row(fd, row, bad, FCELL_TYPE), -1);
        const std::string want =
            "raster map <m@user1>: row " + std::to_string(bad) + " of data file <";
        EXPECT_NE(std::string(G_last_error()).find(want), std::string::npos) << G_last_error();
        EXPECT_NE(std::string(G_last_error()).find("> does not decode"), std::string::npos)
            << G_last_error();
        G_close_cell(fd);
    }

    // A data file of 32 bytes and a header that claim 50,000,000 columns,
    // read through a window of three columns.
    Cell_head huge = grid(1, 50000000, 1, 1000, 0);
    ASSERT_EQ(G_put_cellhd("huge", &huge), 0);
    std::string bytes = "TVKR";
    const std::int32_t head[3] = {FCELL_TYPE, 1, 50000000};
    bytes.append(reinterpret_cast<const char *>(head), sizeof head);
    bytes.append(16, '\0');
    TestDb::write(db.path("cell/huge"), bytes);
    Cell_head small = grid(1, 3, 1, 1000, 0);
    small.ew_res = 1e6;
    small.east = 3e6;
    G_set_window(&small);
    int fd = G_open_cell_old("huge", "");
    ASSERT_GE(fd, 0);
    largest = 0;
    FCELL row[4];
    EXPECT_EQ(G_get_raster_row(fd, row, 0, FCELL_TYPE), -1);
    EXPECT_LT(largest.load(), std::size_t{1} << 20);
    G_close_cell(fd);
}

// The same for rows compressed in blocks (three here, of 32, 32 and 6 rows):
// a bad index or a block with no bytes fails the open; a damaged block
// fails its rows only.
TEST(RasterFormat, DamagedBlocksFailTheirRowsOnly) {
    TestDb db;
    Cell_head w = grid(70, 1000);
    G_set_window(&w);
    write_map("m", FCELL_TYPE, [](int r, int c) { return r * 1.5 + std::sin(c * 0.01); });
    const std::string good = TestDb::slurp(db.path("cell/m"));
    std::unique_ptr<tovak::raster::OpenMap> m(tovak::raster::open_for_reading("m", ""));
    ASSERT_TRUE(m);
    const std::size_t at = m->data.rows_at, places = at + 71 * 8;
    auto offset = [&](int i) { return index_entry(good, at, i); };
    ASSERT_EQ(offset(31), offset(0));
    ASSERT_LT(offset(31), offset(32));
    ASSERT_EQ(offset(63), offset(32));
    ASSERT_LT(offset(63), offset(64));
    auto with_offsets = [&](int from, int to, std::uint64_t v) {
        return with_index_entries(good, at, from, to, v);
    };
    const BadFile bad_open[] = {
        {"the first block among the places", with_offsets(0, 32, places + 10)},
        {"a block with no bytes", with_offsets(64, 70, offset(70))},
        {"offsets out of order", with_offsets(40, 41, offset(0))},
        {"the places cut off", good.substr(0, places + 20)},
    };
    for (const BadFile &c : bad_open)
        expect_bad_index(db, c.what, c.bytes);
    auto with_byte = [&](std::size_t i, unsigned char b) {
        std::string s = good;
        s[i] = static_cast<char>(b);
        return s;
    };
    const std::size_t second = offset(32);
    const auto k = static_cast<unsigned char>(good[second + 1]);
    const BadFile bad_rows[] = {
        {"no rows", with_byte(second, 0)},
        {"more rows than a block holds", with_byte(second, 33)},
        {"a row's count of low planes too large", with_byte(second + 1, 4)},
        {"a row's count of low planes changed", with_byte(second + 1, k == 0 ? 1 : 0)},
        {"no such row in its block", with_byte(places + 40, 200)},
    };
    for (const BadFile &c : bad_rows) {
        TestDb::write(db.path("cell/m"), c.bytes);
        int fd = G_open_cell_old("m", "");
        ASSERT_GE(fd, 0) << c.what;
        std::vector<FCELL> row(1000);
        EXPECT_EQ(G_get_raster_row(fd, row.data(), 0, FCELL_TYPE), 1) << c.what;
        EXPECT_EQ(G_get_raster_row(fd, row.data(), 69, FCELL_TYPE), 1) << c.what;
        EXPECT_EQ(G_get_raster_row(fd, row.data(), 40, FCELL_TYPE), -1) << c.what;
        EXPECT_NE(std::string(G_last_error()).find("raster map <m@user1>: row 40 of data file <"),
                  std::string::npos)
            << c.what << ": " << G_last_error();
        EXPECT_NE(std::string(G_last_error()).find("> does not decode"), std::string::npos)
            << c.what << ": " << G_last_error();
        G_close_cell(fd);
    }
}

// Each call of the file operations that a map's writer makes fails in
// turn (the opens, the writes of the rows and of the header, the closes,
// the renames): the map is then the old map whole, or none when there was
// none, and the failure is reported with its cause - except a failed
// rename of the header once the new data is in place, after which the map
// is the new map whole and only a warning tells.  A reclass goes in place
// the same way (it used to replace the data first and report -1 with the
// old map gone).
TEST(RasterFormat, EachFailedFileCallLeavesAWholeMap) {
    struct Case {
        const char *what;
        bool had_map;
        bool (*write)();
        int new_version;
    };
    const Case cases[] = {
        {"a new map over an old one", true, [] { return write_version("m", versions[B]); }, B},
        {"a first map", false, [] { return write_version("m", versions[B]); }, B},
        {"a reclass over an old map", true, [] { return G_put_reclass("m", "base", "") == 1; }, B},
        {"a first reclass", false, [] { return G_put_reclass("m", "base", "") == 1; }, B},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        long failed = fail_each_call([&](long k) {
            TestDb db;
            EXPECT_TRUE(write_version("base", versions[B]));
            if (c.had_map) {
                EXPECT_TRUE(write_version("m", versions[A]));
            }
            const auto [ok, failed_call, warning, reason] =
                write_failing(k, [&] { return c.write(); });
            if (failed_call == FileCall::any) {
                EXPECT_TRUE(ok) << "with nothing failed";
                return false;
            }
            SCOPED_TRACE("call " + std::to_string(k) + " failed");
            const int old_version = c.had_map ? A : -1;
            if (ok) {
                EXPECT_TRUE(c.had_map && failed_call == FileCall::rename);
                EXPECT_EQ(warning, "WARNING: Unable to create header file for [m]\n");
                EXPECT_EQ(version_of("m"), c.new_version);
            } else {
                EXPECT_NE(reason.find(std::strerror(EIO)), std::string::npos) << reason;
                EXPECT_EQ(version_of("m"), old_version);
            }
            for (const char *element : {"cell", "cellhd"})
                for (const auto &e : std::filesystem::directory_iterator(db.path(element)))
                    EXPECT_NE(e.path().filename().string().rfind(".tvk-", 0), 0u) << e.path();
            return true;
        });
        EXPECT_GE(failed, 6);
    }
}

// Window and raster header files: their text, where they go, and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gis.h"
#include "internal.hpp"
#include "testdb.hpp"

using tovak::testing::TestDb;

namespace {

struct Cell_head example_header() {
    struct Cell_head h {};
    h.proj = 1;
    h.zone = 0;
    h.north = 250;
    h.south = 100;
    h.east = 400;
    h.west = 100;
    h.cols = 24;
    h.rows = 15;
    h.ew_res = 12.5;
    h.ns_res = 10;
    h.format = 0;
    h.compressed = 1;
    return h;
}

const char *const example_text =
    "proj:       1\n"
    "zone:       0\n"
    "north:      250\n"
    "south:      100\n"
    "east:       400\n"
    "west:       100\n"
    "cols:       24\n"
    "rows:       15\n"
    "e-w resol:  12.5\n"
    "n-s resol:  10\n"
    "format:     0\n"
    "compressed: 1\n";

std::string write_to_string(const struct Cell_head &h, int flag) {
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&text, &size);
    EXPECT_EQ(G__write_Cell_head(fp, &h, flag), 1);
    std::fclose(fp);
    std::string s(text, size);
    std::free(text);
    return s;
}

// Makes the next file the writers open a stream on /dev/full, so that the
// writes fail when the stream is flushed.
struct FullDisk {
    tovak::FileOps saved = tovak::file_ops;
    FullDisk() {
        tovak::file_ops.open = [](const char *, const char *) { return std::fopen("/dev/full", "w"); };
    }
    ~FullDisk() { tovak::file_ops = saved; }
};

}  // namespace

TEST(WriteCellHead, FormsAndFlags) {
    std::string full = example_text;
    std::string window = full.substr(0, full.find("format:"));
    struct Case { int flag; std::string want; };
    for (const Case &c : {Case{0, window}, Case{1, full}, Case{2, full}, Case{-1, full}})
        EXPECT_EQ(write_to_string(example_header(), c.flag), c.want) << "flag " << c.flag;
}

TEST(WriteCellHead, NegativeIntegersFractionsAndInconsistentRecords) {
    struct Cell_head h = example_header();
    h.zone = -7;
    h.north = 1234.5678;
    h.south = -0.000000004;
    h.rows = 999; // disagrees with the edges: written unchanged
    std::string text = write_to_string(h, 0);
    EXPECT_NE(text.find("zone:       -7\n"), std::string::npos);
    EXPECT_NE(text.find("north:      1234.5678\n"), std::string::npos);
    EXPECT_NE(text.find("south:      -0\n"), std::string::npos);
    EXPECT_NE(text.find("rows:       999\n"), std::string::npos);
}

TEST(WriteCellHead, ProjectionOfTheRecordNotTheWindowDecides) {
    TestDb db;
    struct Cell_head ll {};
    ll.proj = PROJECTION_LL;
    G_set_window(&ll); // the current region is latitude-longitude
    struct Cell_head plain = example_header();
    EXPECT_NE(write_to_string(plain, 1).find("north:      250\n"), std::string::npos);

    struct Cell_head h = example_header();
    h.proj = PROJECTION_LL;
    h.north = 45.5;
    h.south = -10.25;
    h.east = -120.5;
    h.west = 7;
    h.ew_res = 0.25;
    h.ns_res = 1.0 / 120;
    G_set_window(&plain); // and now it is not
    std::string text = write_to_string(h, 0);
    EXPECT_NE(text.find("north:      45:30N\n"), std::string::npos) << text;
    EXPECT_NE(text.find("south:      10:15S\n"), std::string::npos) << text;
    EXPECT_NE(text.find("east:       120:30W\n"), std::string::npos) << text;
    EXPECT_NE(text.find("west:       7E\n"), std::string::npos) << text;
    EXPECT_NE(text.find("e-w resol:  0:15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("n-s resol:  0:00:30\n"), std::string::npos) << text;
}

TEST(PutWindow, StoresWindAndReadsItBack) {
    TestDb db;
    struct Cell_head h = example_header();
    EXPECT_EQ(G_put_window(&h), 1);
    std::string want = example_text;
    EXPECT_EQ(TestDb::slurp(db.path("WIND")), want.substr(0, want.find("format:")));

    struct Cell_head back {};
    ASSERT_EQ(G_get_window(&back), 1);
    EXPECT_EQ(back.rows, 15);
    EXPECT_EQ(back.cols, 24);
    EXPECT_EQ(back.ew_res, 12.5);
    EXPECT_EQ(G_window_rows(), 15);
    EXPECT_EQ(G_window_cols(), 24);
    EXPECT_EQ(G_projection(), 1);
}

TEST(PutWindow, WindowReadSetsEveryMemberForTheHeaderWriter) {
    // A program takes the window into a record that holds garbage and
    // stores it as a raster header: the window form has no format and
    // compression, which become 0, not whatever the record held.
    TestDb db;
    struct Cell_head h = example_header();
    ASSERT_EQ(G_put_window(&h), 1);
    struct Cell_head w;
    std::memset(&w, 0xA5, sizeof w);
    ASSERT_EQ(G_get_window(&w), 1);
    ASSERT_EQ(G_put_cellhd("copy", &w), 0);
    std::string want = example_text;
    want.replace(want.find("compressed: 1"), 13, "compressed: 0");
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/copy")), want);
    h.compressed = 0;
    EXPECT_EQ(std::memcmp(&w, &h, sizeof w), 0) << "a member was left unset";
}

TEST(PutWindow, NamedElementAndMissingDatabase) {
    TestDb db;
    struct Cell_head h = example_header();
    EXPECT_EQ(G__put_window(&h, "windows", "saved"), 1);
    EXPECT_TRUE(std::filesystem::exists(db.path("windows/saved")));
    G_setenv("GISDBASE", nullptr);
    EXPECT_EQ(G_put_window(&h), -1);
}

TEST(PutCellhd, WritesTwelveLinesInCellhd) {
    TestDb db;
    struct Cell_head h = example_header();
    EXPECT_EQ(G_put_cellhd("soils", &h), 0);
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/soils")), example_text);
    struct Cell_head back {};
    FILE *fp = std::fopen(db.path("cellhd/soils").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(G__read_Cell_head(fp, &back, 1), 1);
    std::fclose(fp);
    EXPECT_EQ(back.compressed, 1);
    EXPECT_EQ(back.north, 250);
}

TEST(PutCellhd, RefusedNamesWarnAndCreateNothing) {
    TestDb db;
    struct Cell_head h = example_header();
    for (const char *name : {"../x", "a/b", "", ".hidden", "sp ace", "\x80name"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_put_cellhd(name, &h), -1) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("WARNING: Unable to create header file for [") + name + "]\n");
    }
    EXPECT_FALSE(std::filesystem::exists(db.root() + "/demo/user1/x"));
    EXPECT_FALSE(std::filesystem::exists(db.root() + "/demo/x"));
    EXPECT_FALSE(std::filesystem::exists(db.path("cellhd/a")));
}

TEST(PutCellhd, PercentInNameIsPrintedAsItIs) {
    TestDb db;
    struct Cell_head h = example_header();
    std::filesystem::create_directories(db.path("cellhd/%s%n"));  // a directory where the file goes
    testing::internal::CaptureStderr();
    EXPECT_EQ(G_put_cellhd("%s%n", &h), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Unable to create header file for [%s%n]\n");
}

TEST(PutCellhd, FailedWriteIsReportedAndWindowTooSilently) {
    TestDb db;
    struct Cell_head h = example_header();
    ASSERT_EQ(G_put_cellhd("elev", &h), 0);
    ASSERT_EQ(G_put_window(&h), 1);
    struct Cell_head other = h;
    other.rows = 99;
    {
        FullDisk full;
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_put_cellhd("elev", &other), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "WARNING: Unable to create header file for [elev]\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_put_window(&other), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // The files are replaced whole or not at all: the old text is intact,
    // and no temporary file is left beside it.
    std::string want = example_text;
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/elev")), want);
    EXPECT_EQ(TestDb::slurp(db.path("WIND")), want.substr(0, want.find("format:")));
    size_t files = 0;
    for (auto &e : std::filesystem::recursive_directory_iterator(db.path("")))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(PutCellhd, KeepsThePermissionsOfTheOldFile) {
    TestDb db;
    struct Cell_head h = example_header();
    ASSERT_EQ(G_put_cellhd("elev", &h), 0);
    std::filesystem::permissions(db.path("cellhd/elev"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
    ASSERT_EQ(G_put_cellhd("elev", &h), 0);
    EXPECT_EQ(std::filesystem::status(db.path("cellhd/elev")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ReadCellHead, RefusesDamagedText) {
    std::string good = example_text;
    struct Case { std::string text; int is_cellhd; int want; };
    const Case cases[] = {
        {good, 1, 1},
        {good.substr(0, good.find("format:")), 0, 1},
        {good.substr(0, good.find("format:")), 1, -1},        // raster header lacks two lines
        {good + "north:      3\n", 1, -1},                      // repeated line
        {good + "colour: red\n", 1, -1},                        // unknown label
        {"proj:       x\n" + good.substr(good.find("zone")), 1, -1},
        {good.substr(0, good.find("east:")) + "east:       4O0\n" + good.substr(good.find("west:")), 1, -1},
    };
    for (const Case &c : cases) {
        FILE *fp = fmemopen(const_cast<char *>(c.text.data()), c.text.size(), "r");
        struct Cell_head h {};
        h.rows = -5;
        int got = G__read_Cell_head(fp, &h, c.is_cellhd);
        std::fclose(fp);
        EXPECT_EQ(got, c.want) << c.text;
        if (got != 1) {
            EXPECT_EQ(h.rows, -5) << "record changed on failure";
        }
    }
}

TEST(ReadCellHead, LatLonRoundTrip) {
    TestDb db;
    struct Cell_head h {};
    h.proj = PROJECTION_LL;
    h.north = 47.25;
    h.south = -33.5;
    h.east = 179.75;
    h.west = -179.125;
    h.ew_res = 0.125;
    h.ns_res = 0.0125;
    h.rows = 6460;
    h.cols = 2871;
    ASSERT_EQ(G_put_window(&h), 1);
    struct Cell_head back {};
    ASSERT_EQ(G_get_window(&back), 1);
    EXPECT_DOUBLE_EQ(back.north, h.north);
    EXPECT_DOUBLE_EQ(back.south, h.south);
    EXPECT_DOUBLE_EQ(back.east, h.east);
    EXPECT_DOUBLE_EQ(back.west, h.west);
    EXPECT_DOUBLE_EQ(back.ew_res, h.ew_res);
    EXPECT_DOUBLE_EQ(back.ns_res, h.ns_res);
}

// Window and raster header files: their text, where they go, and failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "capture.hpp"
#include "cell_head.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "memstream.hpp"
#include "testdb.hpp"

using namespace tovak::testing;

namespace {

// The header of example_text.
struct Cell_head example_header() {
    // 15 rows of 10 units span 250 down to 100, and 24 columns of 12.5 span 100 to 400, so the
    // record agrees with itself; the FormsAndFlags test shows it writes as example_text.
    return grid(15, 24).res(10, 12.5).corner(250, 100).proj(1, 0).format(0, 1);
}

// Every label is padded to twelve characters, so each value starts in column 13. The tests below
// build variants by cutting the text at a label found with find.
const char *const example_text = "proj:       1\n"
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

// Writes h with the given flag through a FILE and returns the text, also expecting the writer to
// return 1.
std::string write_to_string(const struct Cell_head &h, int flag) {
    return text_written([&](FILE *fp) { EXPECT_EQ(G__write_Cell_head(fp, &h, flag), 1); });
}

}  // namespace

// Flag 0 gives the window form, the ten lines before format:. Flags 1, 2 and -1 all give the full
// twelve lines.
TEST(WriteCellHead, FormsAndFlags) {
    std::string full = example_text;
    std::string window = full.substr(0, full.find("format:"));
    struct Case {
        int flag;
        std::string want;
    };
    for (const Case &c : {Case{0, window}, Case{1, full}, Case{2, full}, Case{-1, full}})
        EXPECT_EQ(write_to_string(example_header(), c.flag), c.want) << "flag " << c.flag;
}

TEST(WriteCellHead, NegativeIntegersFractionsAndInconsistentRecords) {
    struct Cell_head h = example_header();
    h.zone = -7;
    // Fractions keep their digits: 1234.5678 is written as given.
    h.north = 1234.5678;
    // A tiny negative value prints as -0, so the written south keeps its sign but not its digits.
    h.south = -0.000000004;
    h.rows = 999;  // disagrees with the edges: written unchanged
    std::string text = write_to_string(h, 0);
    EXPECT_NE(text.find("zone:       -7\n"), std::string::npos);
    EXPECT_NE(text.find("north:      1234.5678\n"), std::string::npos);
    EXPECT_NE(text.find("south:      -0\n"), std::string::npos);
    EXPECT_NE(text.find("rows:       999\n"), std::string::npos);
}

// Whether edges are written in degrees follows the record's own proj, whatever the current
// window's projection is.
TEST(WriteCellHead, ProjectionOfTheRecordNotTheWindowDecides) {
    TestDb db;
    // A record with only proj set, made the current window so the region is latitude-longitude.
    struct Cell_head ll {};
    ll.proj = PROJECTION_LL;
    G_set_window(&ll);  // the current region is latitude-longitude
    struct Cell_head plain = example_header();
    // The planar record still writes plain numbers under a latitude-longitude window.
    EXPECT_NE(write_to_string(plain, 1).find("north:      250\n"), std::string::npos);

    struct Cell_head h = example_header();
    h.proj = PROJECTION_LL;
    h.north = 45.5;
    h.south = -10.25;
    h.east = -120.5;
    h.west = 7;
    h.ew_res = 0.25;
    h.ns_res = 1.0 / 120;
    G_set_window(&plain);  // and now it is not
    std::string text = write_to_string(h, 0);
    // 45.5 is 45:30N; -10.25 is 10:15S, with the sign carried by S; -120.5 is 120:30W; 7 is 7E,
    // with no zero minutes; 0.25 degrees is 0:15; and 1/120 degree is 30 seconds, 0:00:30.
    EXPECT_NE(text.find("north:      45:30N\n"), std::string::npos) << text;
    EXPECT_NE(text.find("south:      10:15S\n"), std::string::npos) << text;
    EXPECT_NE(text.find("east:       120:30W\n"), std::string::npos) << text;
    EXPECT_NE(text.find("west:       7E\n"), std::string::npos) << text;
    EXPECT_NE(text.find("e-w resol:  0:15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("n-s resol:  0:00:30\n"), std::string::npos) << text;
}

// G_put_window stores the window form in WIND, and reading it back and the window queries all
// agree with the record.
TEST(PutWindow, StoresWindAndReadsItBack) {
    TestDb db;
    struct Cell_head h = example_header();
    EXPECT_EQ(G_put_window(&h), 1);
    std::string want = example_text;
    // The WIND text is the first ten lines, without format and compressed.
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
    // Every byte of the record starts as a fixed non-zero pattern, so any member G_get_window
    // skips stays different from h.
    std::memset(&w, 0xA5, sizeof w);
    ASSERT_EQ(G_get_window(&w), 1);
    // G_put_cellhd reports success with 0, unlike G_put_window's 1.
    ASSERT_EQ(G_put_cellhd("copy", &w), 0);
    std::string want = example_text;
    // 13 is the length of compressed: 1. The copy written from the window has compressed 0 and
    // otherwise matches example_text.
    want.replace(want.find("compressed: 1"), 13, "compressed: 0");
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/copy")), want);
    h.compressed = 0;
    // Byte for byte, w must match h with compressed set to 0, the one member in which the window
    // form and the example differ.
    EXPECT_EQ(std::memcmp(&w, &h, sizeof w), 0) << "a member was left unset";
}

// G__put_window takes the element and the file name. Without GISDBASE set there is no database,
// and G_put_window returns -1.
TEST(PutWindow, NamedElementAndMissingDatabase) {
    TestDb db;
    struct Cell_head h = example_header();
    EXPECT_EQ(G__put_window(&h, "windows", "saved"), 1);
    EXPECT_TRUE(std::filesystem::exists(db.path("windows/saved")));
    G_setenv("GISDBASE", nullptr);
    EXPECT_EQ(G_put_window(&h), -1);
}

// The header file holds all twelve lines and reads back with is_cellhd 1.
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

// Each refused name returns -1 with the same warning; the later checks confirm that ../x and a/b
// created nothing outside or inside cellhd.
TEST(PutCellhd, RefusedNamesWarnAndCreateNothing) {
    TestDb db;
    struct Cell_head h = example_header();
    // Names with a parent step, a slash, nothing, a leading dot, a blank and a non-ASCII first
    // byte.
    for (const char *name : {"../x", "a/b", "", ".hidden", "sp ace", "\x80name"}) {
        Capture err;
        EXPECT_EQ(G_put_cellhd(name, &h), -1) << name;
        EXPECT_EQ(err.take(),
                  std::string("WARNING: Unable to create header file for [") + name + "]\n");
    }
    EXPECT_FALSE(std::filesystem::exists(db.root() + "/demo/user1/x"));
    EXPECT_FALSE(std::filesystem::exists(db.root() + "/demo/x"));
    EXPECT_FALSE(std::filesystem::exists(db.path("cellhd/a")));
}

// A directory stands where the header file goes, so the write fails; the warning then shows %s%n
// literally, not as a format.
TEST(PutCellhd, PercentInNameIsPrintedAsItIs) {
    TestDb db;
    struct Cell_head h = example_header();
    std::filesystem::create_directories(db.path("cellhd/%s%n"));  // a directory where the file goes
    Capture err;
    EXPECT_EQ(G_put_cellhd("%s%n", &h), -1);
    EXPECT_EQ(err.take(), "WARNING: Unable to create header file for [%s%n]\n");
}

// When writing fails, the header store warns and the window store stays silent, and both old files
// stay as they were.
TEST(PutCellhd, FailedWriteIsReportedAndWindowTooSilently) {
    TestDb db;
    struct Cell_head h = example_header();
    ASSERT_EQ(G_put_cellhd("elev", &h), 0);
    ASSERT_EQ(G_put_window(&h), 1);
    // A record that differs from the stored one, so a partial replacement would show in the file
    // text.
    struct Cell_head other = h;
    other.rows = 99;
    {
        // The disk is full: the write of the text into the temporary file
        // beside the old one fails.
        FailFiles full(1, FileCall::write, ENOSPC, true);
        Capture err;
        EXPECT_EQ(G_put_cellhd("elev", &other), -1);
        EXPECT_EQ(err.take(), "WARNING: Unable to create header file for [elev]\n");
        Capture quiet;
        EXPECT_EQ(G_put_window(&other), -1);
        EXPECT_EQ(quiet.take(), "");
        EXPECT_EQ(full.calls(), 2);
    }
    // The files are replaced whole or not at all: the old text is intact,
    // and no temporary file is left beside it.
    std::string want = example_text;
    EXPECT_EQ(TestDb::slurp(db.path("cellhd/elev")), want);
    EXPECT_EQ(TestDb::slurp(db.path("WIND")), want.substr(0, want.find("format:")));
    // Only cellhd/elev and WIND should be regular files anywhere under the database path.
    size_t files = 0;
    for (auto &e : std::filesystem::recursive_directory_iterator(db.path("")))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

// With no earlier file, a failure at close leaves no header file and sets a reason naming the file
// and the system's text.
TEST(PutCellhd, AFailedWriteNamesTheFileAndTheCause) {
    TestDb db;
    struct Cell_head h = example_header();
    // The disk fills up at the close.
    FailFiles full(1, FileCall::close, ENOSPC, true);
    Capture err;
    int cellhd = G_put_cellhd("elev", &h);
    std::string cellhd_reason = G_last_error();
    int window = G_put_window(&h);
    std::string window_reason = G_last_error();
    // The captured warnings are drained and not checked here.
    err.take();
    EXPECT_EQ(cellhd, -1);
    EXPECT_EQ(cellhd_reason,
              "cannot write <" + db.path("cellhd/elev") + ">: No space left on device");
    EXPECT_EQ(window, -1);
    EXPECT_EQ(window_reason, "cannot write <" + db.path("WIND") + ">: No space left on device");
    EXPECT_FALSE(std::filesystem::exists(db.path("cellhd/elev")));
}

// A header written over an existing one keeps that file's owner read and write permissions.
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

// Each damaged text makes the reader return -1, keep the record unchanged and set a reason. Good
// text returns 1 and leaves the earlier reason alone.
TEST(ReadCellHead, RefusesDamagedText) {
    std::string good = example_text;
    // reason: the text that G_last_error holds after a failure (which line,
    // which label, which value).
    struct Case {
        std::string text;
        int is_cellhd;
        int want;
        const char *reason;
    };
    const Case cases[] = {
        {good, 1, 1, ""},
        {good.substr(0, good.find("format:")), 0, 1, ""},
        {good.substr(0, good.find("format:")), 1, -1, "no <format:> line"},
        {good + "north:      3\n", 1, -1, "line 13: label <north> repeats line 3"},
        {good + "colour: red\n", 1, -1, "line 13: unknown label <colour>"},
        {good + "just words\n", 1, -1, "line 13 <just words> has no ':'"},
        {"proj:       x\n" + good.substr(good.find("zone")), 1, -1,
         "line 1: <x> is not a whole number for <proj:>"},
        {good.substr(0, good.find("east:")) + "east:       4O0\n" + good.substr(good.find("west:")),
         1, -1, "line 5: <4O0> is not a coordinate for <east:>"},
        {good.substr(0, good.find("n-s")) + "n-s resol:  ten\n" + good.substr(good.find("format:")),
         1, -1, "line 10: <ten> is not a resolution for <n-s resol:>"},
        // Numbers, but no coordinates: a NaN or infinite edge would pass
        // every later check of the window.
        {good.substr(0, good.find("north:")) + "north:      nan\n" +
             good.substr(good.find("south:")),
         1, -1, "line 3: <nan> is not a coordinate for <north:>"},
        {good.substr(0, good.find("east:")) + "east:       -inf\n" + good.substr(good.find("west:")),
         1, -1, "line 5: <-inf> is not a coordinate for <east:>"},
        {good.substr(0, good.find("n-s")) + "n-s resol:  INF\n" + good.substr(good.find("format:")),
         1, -1, "line 10: <INF> is not a resolution for <n-s resol:>"},
        {good.substr(0, good.find("east:")) + "east:       4e2\n" + good.substr(good.find("west:")),
         1, 1, ""},
    };
    for (const Case &c : cases) {
        // A known reason is set first, so a success can be checked to leave it untouched.
        tovak::set_reason("before");
        struct Cell_head h {};
        // A sentinel row count: a failed read must leave the record as it found it.
        h.rows = -5;
        int got = G__read_Cell_head(TextReader(c.text).get(), &h, c.is_cellhd);
        EXPECT_EQ(got, c.want) << c.text;
        if (got != 1) {
            EXPECT_EQ(h.rows, -5) << "record changed on failure";
            EXPECT_NE(std::strstr(G_last_error(), c.reason), nullptr) << G_last_error();
        } else {
            EXPECT_STREQ(G_last_error(), "before");
        }
    }
}

// 6460 rows of 0.0125 from north 47.25 and 2871 columns of 0.125 from west -179.125. Written as
// degrees and read back, each edge and resolution must match to within EXPECT_DOUBLE_EQ.
TEST(ReadCellHead, LatLonRoundTrip) {
    TestDb db;
    struct Cell_head h =
        grid(6460, 2871).res(0.0125, 0.125).corner(47.25, -179.125).proj(PROJECTION_LL, 0);
    ASSERT_EQ(G_put_window(&h), 1);
    struct Cell_head back {};
    ASSERT_EQ(G_get_window(&back), 1);
    EXPECT_DOUBLE_EQ(back.north, h.north);
    EXPECT_DOUBLE_EQ(back.south, h.south);
    EXPECT_DOUBLE_EQ(back.east, h.east);
    EXPECT_DOUBLE_EQ(back.west, h.west);
    EXPECT_DOUBLE_EQ(back.ew_res, h.ew_res);
    EXPECT_DOUBLE_EQ(back.ns_res, h.ns_res);

    // A negative resolution keeps its sign in the file, and the reader
    // refuses it, rather than take the window with the sign dropped.
    h.ns_res = -0.0125;
    ASSERT_EQ(G_put_window(&h), 1);
    // 0.0125 degrees is 45 seconds, so the signed value is written -0:00:45.
    EXPECT_NE(TestDb::slurp(db.path("WIND")).find("n-s resol:  -0:00:45\n"), std::string::npos);
    EXPECT_EQ(G_get_window(&back), -1);
}

namespace {

// A latitude-longitude window whose line label (such as "north:") holds
// value instead; "" when the label is not in the text.
std::string ll_window_with(const std::string &label, const std::string &value) {
    // Each label with its padding is twelve characters, so the value begins at at + 12.
    std::string text = "proj:       3\n"
                       "zone:       0\n"
                       "north:      50N\n"
                       "south:      40N\n"
                       "east:       10E\n"
                       "west:       0E\n"
                       "cols:       40\n"
                       "rows:       40\n"
                       "e-w resol:  0:15\n"
                       "n-s resol:  0:15\n";
    auto at = text.find(label);
    if (at == std::string::npos)
        return "";
    auto end = text.find('\n', at);
    // For example, north: with 45:30N gives the line north:      45:30N.
    return text.replace(at + 12, end - at - 12, value);
}

// The member of a record that a line label fills.
double member(const struct Cell_head &h, const std::string &label) {
    if (label == "north:")
        return h.north;
    if (label == "south:")
        return h.south;
    if (label == "east:")
        return h.east;
    if (label == "west:")
        return h.west;
    // Any other label is taken as n-s resol:; the tests pass only the six labels handled here.
    return label == "e-w resol:" ? h.ew_res : h.ns_res;
}

}  // namespace

TEST(ReadCellHead, LatLonDegreesWrittenByHand) {
    struct Case {
        const char *label;
        std::string text;
        bool ok;
        double want;
    };
    // want is checked only for accepted texts; a refused one must just return -1.
    const Case cases[] = {
        // The writer's own forms.
        {"north:", "45:30N", true, 45.5},
        {"north:", "45:30:15N", true, 45.5 + 15.0 / 3600},
        {"south:", "10:15S", true, -10.25},
        {"east:", "120:30W", true, -120.5},
        {"e-w resol:", "0:00:30", true, 1.0 / 120},
        // Decimal degrees, minutes and seconds.
        {"north:", "45.5N", true, 45.5},
        {"north:", "45.5", true, 45.5},
        {"south:", "-45.5", true, -45.5},
        {"south:", "45.5S", true, -45.5},
        {"north:", "90", true, 90},
        {"north:", "0S", true, 0},
        {"north:", "45:30.25N", true, 45 + 30.25 / 60},
        {"north:", "45:30:15.125N", true, 45.5 + 15.125 / 3600},
        {"east:", "120.5W", true, -120.5},
        {"west:", "-120.5", true, -120.5},
        {"west:", "7", true, 7},
        {"east:", "179.999999999E", true, 179.999999999},
        {"e-w resol:", "0.25", true, 0.25},
        {"n-s resol:", "0.008333333333", true, 0.008333333333},
        // Refused: sign with letter, '+', blanks, case, stray text.
        {"north:", "-45.5N", false, 0},
        {"north:", "+45.5", false, 0},
        {"north:", "45.5 N", false, 0},
        {"north:", "45.5n", false, 0},
        {"north:", "45.5W", false, 0},
        {"east:", "45.5N", false, 0},
        {"north:", "45.5NN", false, 0},
        {"north:", "N", false, 0},
        {"north:", "-", false, 0},
        {"north:", "", false, 0},
        // Refused: malformed numbers.
        {"north:", "45.", false, 0},
        {"north:", ".5", false, 0},
        {"north:", "4.55e1", false, 0},
        {"north:", "nan", false, 0},
        {"north:", "inf", false, 0},
        {"north:", "45.5:30N", false, 0},
        {"north:", "45:30.5:10N", false, 0},
        {"north:", "45:5N", false, 0},
        {"north:", "45:60N", false, 0},
        {"north:", "45:59.99:00N", false, 0},
        {"north:", "45:30:60N", false, 0},
        {"north:", "45:30:15:00N", false, 0},
        {"north:", "45::N", false, 0},
        {"north:", std::string(400, '9'), false, 0},
        // Refused: a resolution has no sign and no letter.
        {"e-w resol:", "-0.25", false, 0},
        {"n-s resol:", "0.25N", false, 0},
    };
    for (const Case &c : cases) {
        std::string text = ll_window_with(c.label, c.text);
        // An empty text means the label was not found, which would make the case test nothing.
        ASSERT_FALSE(text.empty()) << c.label;
        struct Cell_head h {};
        // is_cellhd 0 selects the window form, with no format or compressed lines.
        int got = G__read_Cell_head(TextReader(text).get(), &h, 0);
        EXPECT_EQ(got, c.ok ? 1 : -1) << c.label << " " << c.text;
        if (c.ok && got == 1) {
            EXPECT_DOUBLE_EQ(member(h, c.label), c.want) << c.label << " " << c.text;
        }
    }
}

TEST(ReadCellHead, HandWrittenDecimalWindIsTheWindowAndWritesDegrees) {
    // The window does not silently become empty, and storing it again
    // writes the writer's degrees, minutes and seconds.
    TestDb db;
    // 223 rows is (45.5 + 10.25) / 0.25 and 41 columns is (130.75 - 120.5) / 0.25, so the
    // hand-written text agrees with itself.
    TestDb::write(db.path("WIND"), "proj:       3\n"
                                   "zone:       0\n"
                                   "north:      45.5N\n"
                                   "south:      -10.25\n"
                                   "east:       -120.5\n"
                                   "west:       -130.75\n"
                                   "cols:       41\n"
                                   "rows:       223\n"
                                   "e-w resol:  0.25\n"
                                   "n-s resol:  0.25\n");
    // The window queries read WIND as it stands, decimal degrees included.
    EXPECT_EQ(G_window_rows(), 223);
    EXPECT_EQ(G_window_cols(), 41);
    EXPECT_EQ(G_projection(), PROJECTION_LL);
    struct Cell_head w {};
    ASSERT_EQ(G_get_window(&w), 1);
    ASSERT_EQ(G_put_window(&w), 1);
    // Stored again, every edge and resolution comes out in degrees and minutes with a hemisphere
    // letter, so -130.75 becomes 130:45W.
    EXPECT_EQ(TestDb::slurp(db.path("WIND")), "proj:       3\n"
                                              "zone:       0\n"
                                              "north:      45:30N\n"
                                              "south:      10:15S\n"
                                              "east:       120:30W\n"
                                              "west:       130:45W\n"
                                              "cols:       41\n"
                                              "rows:       223\n"
                                              "e-w resol:  0:15\n"
                                              "n-s resol:  0:15\n");
}

TEST(ReadCellHead, DecimalDegreesOnlyUnderLatLon) {
    // Under any other projection "45.5N" is no number.
    std::string good = example_text;
    good.resize(good.find("format:"));
    // Under the planar projection 1, 45.5 is a number and 45.5N is not.
    for (const char *north : {"45.5", "45.5N"}) {
        std::string text = good;
        // The first 250 in the text is the north value.
        text.replace(text.find("250"), 3, north);
        struct Cell_head h {};
        // north[4] is the terminator for 45.5 and N for 45.5N, so only the lettered form expects
        // -1.
        EXPECT_EQ(G__read_Cell_head(TextReader(text).get(), &h, 0), north[4] ? -1 : 1) << north;
    }
}

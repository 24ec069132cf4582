// The small rules that many modules share, each kept in one place: the
// split of "name@mapset", the sizes and null of cells, the saturating
// conversion, colour components, white space and blanks, the trimmed
// "%.8f" text, a file replaced whole and the start of a data file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "cell_head.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "testdb.hpp"
#include "text.hpp"
#include "values.hpp"

using tovak::testing::FailFiles;
using tovak::testing::FileCall;
using tovak::testing::TestDb;

TEST(Helpers, SplitMapNameAtTheFirstAt) {
    struct Case {
        const char *text, *name, *mapset;
        bool qualified;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"elev", "elev", "", false},
        {"elev@PERMANENT", "elev", "PERMANENT", true},
        {"@PERMANENT", "", "PERMANENT", true},
        {"elev@", "elev", "", true},
        {"@", "", "", true},
        {"a@b@c", "a", "b@c", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const tovak::MapName parts = tovak::split_map_name(c.text);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.mapset, c.mapset);
        EXPECT_EQ(parts.qualified, c.qualified);
    }
    EXPECT_EQ(tovak::qualified_name("elev", "user1"), "elev@user1");
}

TEST(Helpers, CellSizesAndNullAgreeWithThePublicFunctions) {
    for (int code : {INT_MIN, -1, CELL_TYPE, FCELL_TYPE, DCELL_TYPE, 3, 99, INT_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(tovak::type_bytes(code), static_cast<std::size_t>(G_raster_size(code)));
    }
    CELL c = 0;
    G_set_null_value(&c, 1, CELL_TYPE);
    EXPECT_EQ(c, tovak::cell_null);
}

TEST(Helpers, TruncateSaturatedNeverLeavesTheIntRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int want;
    };
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {inf, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-inf, INT_MIN},
        {std::nan(""), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(tovak::truncate_saturated(c.v), c.want);
    }
}

TEST(Helpers, ClampComponent) {
    struct Case {
        int c;
        unsigned char want;
    };
    const Case cases[] = {{INT_MIN, 0}, {-1, 0},    {0, 0},        {128, 128},
                          {255, 255},   {256, 255}, {INT_MAX, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(tovak::clamp_component(c.c), c.want);
    }
}

// The program's locale does not matter: every byte is judged as the "C"
// locale judges it.
TEST(Helpers, SpacesAndBlanksOfTheCLocale) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        EXPECT_EQ(tovak::is_space(c), std::isspace(b) != 0);
        EXPECT_EQ(tovak::is_blank(c), std::isblank(b) != 0);
    }
    EXPECT_EQ(tovak::trim_blanks(" \t a b \t "), "a b");
    EXPECT_EQ(tovak::trim_blanks("\na\r"), "\na\r");
    EXPECT_EQ(tovak::trim_blanks(" \t "), "");
}

// The room that format_double needs is just enough for the longest "%.8f"
// text, that of -DBL_MAX, and its end (the sanitizers watch the buffer).
// Its text is checked against printf on many values with G_format_easting.
TEST(Helpers, FixedTextSizeHoldsTheLongestText) {
    EXPECT_EQ(std::snprintf(nullptr, 0, "%.8f", -DBL_MAX) + 1,
              static_cast<int>(tovak::fixed_text_size));
    char want[400];
    std::snprintf(want, sizeof want, "%.8f", -DBL_MAX);
    G_trim_decimal(want);
    char got[tovak::fixed_text_size];
    tovak::format_double(-DBL_MAX, got);
    EXPECT_STREQ(got, want);
}

TEST(Helpers, CellHeadTextHasTenOrTwelveLines) {
    const Cell_head h = tovak::testing::grid(15, 24).res(10, 12.5).corner(250, 100).proj(1, 0);
    const std::string window = tovak::cell_head_text(h, false);
    const std::string header = tovak::cell_head_text(h, true);
    EXPECT_EQ(std::count(window.begin(), window.end(), '\n'), 10);
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 12);
    EXPECT_EQ(header.compare(0, window.size(), window), 0);
    EXPECT_NE(window.find("north:      250\n"), std::string::npos);
    EXPECT_NE(window.find("e-w resol:  12.5\n"), std::string::npos);
}

// Each way a replacement ends: in place, not begun (the old file is not
// touched), or not written (the old file stays whole).  Each failure has
// its reason.
TEST(Helpers, ReplaceFileEndsInOneOfThreeWays) {
    TestDb db;
    EXPECT_EQ(tovak::replace_file("notes", "n", "old\n"), tovak::Replaced::done);
    EXPECT_EQ(TestDb::slurp(db.path("notes/n")), "old\n");

    EXPECT_EQ(tovak::replace_file("notes", "../n", "new\n"), tovak::Replaced::not_begun);
    EXPECT_STRNE(G_last_error(), "");

    // A full disk (the write fails), a failed close, a failed rename.
    for (FileCall call : {FileCall::write, FileCall::close, FileCall::rename}) {
        tovak::set_reason("%s", "");
        {
            FailFiles fail(1, call, ENOSPC);
            EXPECT_EQ(tovak::replace_file("notes", "n", std::string(1 << 16, 'x')),
                      tovak::Replaced::not_written);
        }
        EXPECT_STRNE(G_last_error(), "");
        EXPECT_EQ(TestDb::slurp(db.path("notes/n")), "old\n");
    }

    EXPECT_EQ(tovak::replace_file("notes", "n", "new\n"), tovak::Replaced::done);
    EXPECT_EQ(TestDb::slurp(db.path("notes/n")), "new\n");
}

// The start of a data file: all of a short file, max bytes of a long one,
// and false for a descriptor that cannot be read.
TEST(Helpers, ReadDataStart) {
    TestDb db;
    const std::string path = db.path("start");
    TestDb::write(path, std::string(100, 'x'));
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string start;
    EXPECT_TRUE(tovak::raster::read_data_start(fd, 1000, start));
    EXPECT_EQ(start, std::string(100, 'x'));
    EXPECT_TRUE(tovak::raster::read_data_start(fd, 10, start));
    EXPECT_EQ(start, std::string(10, 'x'));
    EXPECT_TRUE(tovak::raster::read_data_start(fd, 0, start));
    EXPECT_EQ(start, "");
    ::close(fd);

    const int dir = ::open(db.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    EXPECT_FALSE(tovak::raster::read_data_start(dir, 10, start));
    ::close(dir);
}

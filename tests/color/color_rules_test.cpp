// Colour rules as people write them, and the ready ramps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "color_file.hpp"
#include "color_table.hpp"
#include "gis.h"
#include "memstream.hpp"

namespace {

using tovak::testing::ColorTable;
using tovak::testing::TextReader;

// Colours v through the table and renders the result as "r:g:b", so that every expectation below
// is one string compare; for example, red becomes "255:0:0".
std::string color_at(Colors &c, DCELL v) {
    int r, g, b;
    G_get_d_raster_color(&v, &r, &g, &b, &c);
    return std::to_string(r) + ":" + std::to_string(g) + ":" + std::to_string(b);
}

// A quiet NaN is the value these tests use for a null cell: the "nv" case expects its own colour
// here, and an empty table gives white.
std::string null_color(Colors &c) { return color_at(c, std::nan("")); }

// Returns what G_read_color_rules returns: 1 on success and -1 on failure. The default range
// 0..200 is what the percentage cases are resolved against, so 37.5% lands on 75.
int read_rules(Colors &c, const std::string &text, DCELL min = 0, DCELL max = 200) {
    return G_read_color_rules(&c, TextReader(text).get(), min, max);
}

TEST(ColorRules, EveryFormOfValueAndColor) {
    struct Probe {
        DCELL value;
        std::string color;
    };
    struct Case {
        std::string text;
        std::vector<Probe> probes;
    };
    const double nan = std::nan("");
    // Each case pairs a rules text with probes that are checked after reading. Ramps are linear
    // between points: in the first case 50 is halfway from 0 to 100, so each component is half of
    // 200:100:50, giving 100:50:25. In the exponent case 25 is 125/250 of the way from -100 to
    // 150, so 150 halves to 75.
    const Case cases[] = {
        // numbers with each form of colour; a ramp between points
        {"0 0:0:0\n100 200:100:50\n", {{0, "0:0:0"}, {50, "100:50:25"}, {100, "200:100:50"}}},
        {"0 0 0 0\n100 200 100 50\n", {{50, "100:50:25"}}},
        {"0 0 0 0 255\n100 200 100 50 0\n", {{50, "100:50:25"}}},  // alpha ignored
        {"0,0,0,0\n100,200,100,50,255\n", {{50, "100:50:25"}}},    // commas
        {"0 black\n100 white\n", {{0, "0:0:0"}, {100, "255:255:255"}}},
        {"1 aqua\n2 brown\n", {{1, "0:191:191"}, {2, "191:128:64"}}},
        // percentages of min..max (0..200)
        {"0% red\n37.5% green\n100% blue\n", {{0, "255:0:0"}, {75, "0:255:0"}, {200, "0:0:255"}}},
        {"-1e2 0:0:0\n+1.5e2 150:150:150\n", {{-100, "0:0:0"}, {25, "75:75:75"}}},
        // nv and default stand outside the chain of points
        {"nv 1:2:3\n0 red\ndefault 4:5:6\n10 red\n",
         {{nan, "1:2:3"}, {5, "255:0:0"}, {11, "4:5:6"}}},
        // comments, blank lines, "\r\n", blanks around
        {"# a ramp\r\n\r\n  0 \t 0:0:0  \r\n   # more\n10 10:10:10", {{5, "5:5:5"}}},
        // where two rules meet the later one wins; a step makes a jump
        {"0 red\n10 red\n10 blue\n20 blue\n", {{10, "0:0:255"}, {9.99, "255:0:0"}}},
        // a lone point colours its one value
        {"5 yellow\n", {{5, "255:255:0"}, {5.5, "0:0:0"}}},
        // points need not be in order
        {"10 white\n0 black\n", {{5, "128:128:128"}}},
        // nothing but comments: an empty table
        {"# nothing\n", {{5, "0:0:0"}, {nan, "255:255:255"}}},
    };
    // Each case gets a fresh table. The ASSERT stops that case's probes when the read did not
    // return 1, so a failed parse does not show up as a cascade of colour mismatches.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ColorTable t;
        ASSERT_EQ(read_rules(t.c, c.text), 1);
        for (const Probe &p : c.probes)
            EXPECT_EQ(std::isnan(p.value) ? null_color(t.c) : color_at(t.c, p.value), p.color)
                << "at " << p.value;
    }
}

TEST(ColorRules, EveryErrorNamesItsLine) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"0 red\nten blue\n",
         "line 2: \"ten\" is not a value (a number, a percentage, nv or default)"},
        {"0 red\n\n# c\n5\n", "line 4: no colour after the value"},
        {"0 reed\n", "line 1: \"reed\" is not a colour (r:g:b, r g b or a colour name)"},
        {"0 Red\n", "line 1: \"Red\" is not a colour"},
        {"0 1:2\n", "line 1: \"1:2\" is not a colour r:g:b with components 0 to 255"},
        {"0 1:2:3:4\n", "line 1: \"1:2:3:4\" is not a colour r:g:b"},
        {"0 1:2:x\n", "line 1: \"1:2:x\" is not a colour r:g:b"},
        {"0 1 2\n", "line 1: a colour needs three components, not two"},
        {"0 1 2 3 4 5\n", "line 1: too many fields"},
        {"0 1 2 256\n", "line 1: component \"256\" is not a whole number from 0 to 255"},
        {"0 1 -2 3\n", "line 1: component \"-2\" is not a whole number from 0 to 255"},
        {"0 1 2 3 1.5\n", "line 1: component \"1.5\" is not a whole number"},
        {"x% red\n", "line 1: \"x%\" is not a value"},
        {"% red\n", "line 1: \"%\" is not a value"},
        {"1e999 red\n", "line 1: \"1e999\" is not a value"},
        {"-inf red\n", "line 1: the value is not finite"},
        {"nan red\n", "line 1: the value is not finite"},
        {"1 red\n,,,\n", "line 2: no value"},
        {std::string("1 red\n2 bl\0ue\n", 14), "line 2: a NUL byte"},
        {"0 red\r\n1 red\r\n2 pink\r\n", "line 3: \"pink\" is not a colour"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ColorTable t;
        std::string why;
        // parse_rules reports failure by returning false and filling why; the table passed in must
        // still have no ordinary rules afterwards.
        EXPECT_FALSE(tovak::color::parse_rules(c.text, 0, 100, t.c, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(t.c.ordinary_rules.rules, nullptr);

        // The caller's table is left exactly as it was.
        ColorTable kept;
        DCELL a = 1, b = 2;
        G_add_d_raster_color_rule(&a, 9, 9, 9, &b, 9, 9, 9, &kept.c);
        const Color_Rule *before = kept.c.ordinary_rules.rules;
        EXPECT_EQ(read_rules(kept.c, c.text), -1);
        EXPECT_NE(std::string(G_last_error()).find(c.reason.substr(0, 30)), std::string::npos)
            << G_last_error();
        // The unchanged head pointer and a count still at 1 together show that the failed read
        // left the rule list alone.
        EXPECT_EQ(kept.c.ordinary_rules.rules, before);
        EXPECT_EQ(kept.c.ordinary_rules.rule_count, 1);
    }
}

TEST(ColorRules, PercentagesNeedARange) {
    struct Case {
        double min, max;
        int want;
    };
    const double inf = INFINITY, nan = std::nan("");
    // The range is accepted only when it is finite and min is no greater than max. A single-value
    // range such as 5..5 passes, while reversed, infinite or NaN bounds give -1.
    for (const Case &c :
         {Case{0, 100, 1}, Case{5, 5, 1}, Case{100, 0, -1}, Case{0, inf, -1}, Case{nan, 1, -1}}) {
        ColorTable t;
        EXPECT_EQ(read_rules(t.c, "0% red\n100% blue\n", c.min, c.max), c.want)
            << c.min << ".." << c.max;
    }
    // Numbers need no range; percentages beyond 0..100 reach past the ends.
    ColorTable t;
    // Percentages are taken of 0..10, so -50% is -5 and 150% is 15. The table's range then follows
    // the outermost points, not the range that was passed in.
    ASSERT_EQ(read_rules(t.c, "-50% black\n150% white\n", 0, 10), 1);
    EXPECT_EQ(t.c.min, -5.0);
    EXPECT_EQ(t.c.max, 15.0);
    ColorTable n;
    // With no percentage in the text, even the reversed range 10..0 is accepted.
    EXPECT_EQ(read_rules(n.c, "1 red\n", 10, 0), 1);
}

TEST(ColorRules, NullArgumentsAndReadErrors) {
    ColorTable t;
    TextReader in("0 red\n");
    // A null table and a null stream are each rejected with -1 before anything is read.
    EXPECT_EQ(G_read_color_rules(nullptr, in.get(), 0, 1), -1);
    EXPECT_EQ(G_read_color_rules(&t.c, nullptr, 0, 1), -1);
    // A stream open for writing only cannot be read.
    std::FILE *out = std::fopen("/dev/null", "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(G_read_color_rules(&t.c, out, 0, 1), -1);
    std::fclose(out);
}

class Ramps : public ::testing::Test {
protected:
    // Each Ramps test looks up ramps in the test directory. TearDown empties the override again,
    // and the RampDirectory test below depends on that to reach the default lookup.
    void SetUp() override { tovak::color::ramp_directory_override = TOVAK_TEST_RAMP_DIR; }
    void TearDown() override { tovak::color::ramp_directory_override.clear(); }
};

TEST_F(Ramps, EachRampSpansTheRangeWithItsColors) {
    struct Case {
        const char *ramp;
        std::string low, middle, high;
    };
    const Case cases[] = {
        {"grey", "0:0:0", "128:128:128", "255:255:255"},
        {"bluered", "5:48:170", "255:255:255", "170:10:20"},
        {"rainbow", "255:0:0", "0:255:128", "255:0:255"},
        {"viridis", "68:1:84", "33:145:140", "253:231:37"},
        {"elevation", "0:40:110", "220:200:120", "255:255:255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ramp);
        ColorTable t;
        // The range -100..300 puts 100 exactly at its middle, which is the value probed for the
        // middle colour.
        ASSERT_EQ(G_make_named_ramp_colors(&t.c, c.ramp, -100, 300), 1);
        EXPECT_EQ(t.c.min, -100);
        EXPECT_EQ(t.c.max, 300);
        EXPECT_EQ(color_at(t.c, -100), c.low);
        EXPECT_EQ(color_at(t.c, 100), c.middle);
        EXPECT_EQ(color_at(t.c, 300), c.high);
    }
    // Elevation: water in the lowest tenth, green land above it, snow on top.
    ColorTable e;
    ASSERT_EQ(G_make_named_ramp_colors(&e.c, "elevation", 0, 1000), 1);
    int r, g, b;
    // Over 0..1000, 50 lies in the lowest tenth (water, where blue leads), 150 lies above it
    // (land, where green leads), and 990 is near the top (snow, where every component exceeds
    // 240).
    DCELL water = 50, land = 150, snow = 990;
    G_get_d_raster_color(&water, &r, &g, &b, &e.c);
    EXPECT_GT(b, r);
    EXPECT_GT(b, g);
    G_get_d_raster_color(&land, &r, &g, &b, &e.c);
    EXPECT_GT(g, r);
    EXPECT_GT(g, b);
    G_get_d_raster_color(&snow, &r, &g, &b, &e.c);
    EXPECT_GT(std::min({r, g, b}), 240);
}

TEST_F(Ramps, UnknownRampsAndUnusableRangesLeaveTheTable) {
    ColorTable t;
    G_make_grey_scale_colors(&t.c, 0, 5);
    const Color_Rule *before = t.c.ordinary_rules.rules;
    // Names are refused when they are empty, differ only in case, contain a path, or start with a
    // dot. rfind(..., 0) == 0 checks that the message begins with the quoted prefix.
    for (const char *ramp : {"nosuch", "", "../colors/grey", "Grey", ".grey"}) {
        EXPECT_EQ(G_make_named_ramp_colors(&t.c, ramp, 0, 1), -1) << ramp;
        EXPECT_EQ(std::string(G_last_error()).rfind("unknown colour ramp \"", 0), 0u)
            << G_last_error();
    }
    EXPECT_EQ(G_make_named_ramp_colors(&t.c, nullptr, 0, 1), -1);
    // The reversed range 1..0 fails inside the grey ramp's file, and the message names both the
    // ramp and the line of that file.
    EXPECT_EQ(G_make_named_ramp_colors(&t.c, "grey", 1, 0), -1);
    EXPECT_STREQ(G_last_error(),
                 "colour ramp \"grey\": line 2: a percentage needs a finite range with min no "
                 "greater than max");
    EXPECT_EQ(G_make_named_ramp_colors(nullptr, "grey", 0, 1), -1);
    // The grey-scale rules made first are still the table's list after every refusal above.
    EXPECT_EQ(t.c.ordinary_rules.rules, before);
}

TEST_F(Ramps, ARampThatCannotBeReadIsAnError) {
    // mkdtemp creates a fresh, unique directory. A subdirectory named "bad" then stands exactly
    // where the ramp file would be, so the name is found but cannot be read as a ramp.
    char tmpl[] = "/tmp/tovak-ramps-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string bad = dir + "/bad";
    ASSERT_EQ(::mkdir(bad.c_str(), 0700), 0);  // a directory where a ramp should be
    tovak::color::ramp_directory_override = dir;
    ColorTable t;
    EXPECT_EQ(G_make_named_ramp_colors(&t.c, "bad", 0, 1), -1);
    EXPECT_STREQ(G_last_error(), "cannot read the colour ramp \"bad\"");
    ::rmdir(bad.c_str());
    ::rmdir(dir.c_str());
}

// This test has no fixture, so the override is empty and ramp_directory() derives the location
// from the running test program. The test expects no "grey" ramp to be found there.
TEST(RampDirectory, IsBesideTheFileThatHoldsTheLibrary) {
    // A test program holds the library code itself: the ramps are looked
    // for relative to the program's own directory.
    std::string dir = tovak::color::ramp_directory();
    EXPECT_NE(dir.find("/tests/color/"), std::string::npos) << dir;
    EXPECT_NE(dir.find("share/tovak/colors"), std::string::npos) << dir;
    ColorTable t;
    EXPECT_EQ(G_make_named_ramp_colors(&t.c, "grey", 0, 1), -1);
}

}  // namespace

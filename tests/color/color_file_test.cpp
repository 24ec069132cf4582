// Colour tables kept in files beside their maps: the text, round trips of
// random tables, where the files go, damaged files, failed writes, and the
// grey scale of a map without a table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "color_file.hpp"
#include "color_table.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "raster_fixture.hpp"
#include "testdb.hpp"

namespace {

using tovak::testing::ColorTable;
using tovak::testing::FailFiles;
using tovak::testing::FileCall;
using tovak::testing::TestDb;
using tovak::testing::write_map;

using tovak::testing::set_window;

// A one-cell map, enough for a table to belong to.
void make_map(const char *name) {
    // Sets a one-by-one window and writes that single cell as 1, so the table written later has a
    // map of the current mapset to belong to.
    set_window(1, 1);
    write_map(name, CELL_TYPE, [](int, int) { return 1.0; });
}

// Makes a map in another mapset of the database, then comes back.
void make_map_in(const char *mapset, const char *name) {
    // A copy of the name is kept, so restoring MAPSET does not depend on what G_mapset returned
    // still being valid after MAPSET changes.
    std::string current = G_mapset();
    G_setenv("MAPSET", mapset);
    make_map(name);
    // MAPSET must be restored because the tests resolve an empty mapset argument against the
    // current mapset, user1.
    G_setenv("MAPSET", current.c_str());
}

// Walks the linked list from its head through next, copying each rule in list order; the copies
// still hold next pointers into the original table, so only their value and colour fields are
// compared.
std::vector<Color_Rule> rules_of(const Color_Rule_Set &set) {
    std::vector<Color_Rule> out;
    for (const Color_Rule *r = set.rules; r != nullptr; r = r->next)
        out.push_back(*r);
    return out;
}

// NaN matches NaN, and the sign of zero counts: same_number(-0.0, 0.0) is false, though -0.0 ==
// 0.0 is true.
bool same_number(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Everything a table file keeps, compared member by member.
void expect_same_table(const Colors &a, const Colors &b) {
    EXPECT_EQ(a.floating, b.floating);
    EXPECT_EQ(a.inverted, b.inverted);
    EXPECT_PRED2(same_number, a.shift, b.shift);
    EXPECT_PRED2(same_number, a.min, b.min);
    EXPECT_PRED2(same_number, a.max, b.max);
    EXPECT_EQ(a.null_set, b.null_set);
    EXPECT_EQ(a.undef_set, b.undef_set);
    // Null and default colours are compared only when both tables set them, since the text of a
    // table carries no null or default line while they are unset.
    if (a.null_set && b.null_set) {
        EXPECT_EQ(a.null_red, b.null_red);
        EXPECT_EQ(a.null_grn, b.null_grn);
        EXPECT_EQ(a.null_blu, b.null_blu);
    }
    if (a.undef_set && b.undef_set) {
        EXPECT_EQ(a.undef_red, b.undef_red);
        EXPECT_EQ(a.undef_grn, b.undef_grn);
        EXPECT_EQ(a.undef_blu, b.undef_blu);
    }
    // Pointers to members let one body check both the ordinary and the modular rule sets; the
    // ASSERT on the sizes returns before the rules are indexed when the counts differ.
    for (auto set : {&Colors::ordinary_rules, &Colors::modular_rules}) {
        auto ra = rules_of(a.*set), rb = rules_of(b.*set);
        ASSERT_EQ(ra.size(), rb.size());
        EXPECT_EQ((a.*set).rule_count, (b.*set).rule_count);
        EXPECT_PRED2(same_number, (a.*set).min, (b.*set).min);
        EXPECT_PRED2(same_number, (a.*set).max, (b.*set).max);
        for (size_t i = 0; i < ra.size(); ++i) {
            // Both ends of each rule are checked, value and colour, in list order.
            for (auto end : {&Color_Rule::low, &Color_Rule::high}) {
                const Color_Value &x = ra[i].*end, &y = rb[i].*end;
                EXPECT_PRED2(same_number, x.value, y.value) << "rule " << i;
                EXPECT_EQ(x.red, y.red);
                EXPECT_EQ(x.grn, y.grn);
                EXPECT_EQ(x.blu, y.blu);
            }
        }
    }
}

// The colours of every value in values, as each cell type colours it.
struct Colored {
    // Each array holds three blocks of values.size() entries: the CELL results, then the FCELL,
    // then the DCELL.
    std::vector<unsigned char> r, g, b, s;
};
Colored color_all(Colors &c, const std::vector<DCELL> &values) {
    const int n = static_cast<int>(values.size());
    std::vector<CELL> cells;
    std::vector<FCELL> fcells;
    for (DCELL v : values) {
        // NaN becomes INT_MIN, which the CELL lookup colours as null; values outside the int range
        // become 0 rather than being cast; others truncate, so 2.7 becomes 2.
        cells.push_back(std::isnan(v)                  ? INT_MIN
                        : v >= INT_MIN && v <= INT_MAX ? static_cast<CELL>(v)
                                                       : 0);
        // Narrowing rounds to the nearest float, and 1e300 becomes infinity, so the FCELL row also
        // probes non-finite values.
        fcells.push_back(static_cast<FCELL>(v));
    }
    Colored out;
    for (auto *arr : {&out.r, &out.g, &out.b, &out.s})
        arr->assign(3 * values.size(), 0);
    // The loop index is passed as the cell type, so the rows must stay in this order: CELL, FCELL,
    // DCELL.
    const void *rows[] = {cells.data(), fcells.data(), values.data()};
    for (int t = 0; t < 3; ++t) {
        // With 10 values, the FCELL results start at 10 and the DCELL results at 20.
        size_t at = size_t(t) * values.size();
        G_lookup_raster_colors(rows[t], &out.r[at], &out.g[at], &out.b[at], &out.s[at], n, &c, t);
    }
    return out;
}

// A random table of every kind of content the file keeps.
void random_table(std::mt19937 &rng, Colors &c) {
    // The table is reset first, so each round starts from an empty table.
    G_init_colors(&c);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(rng);
    };
    // pick(n) draws a whole number from 0 to n - 1 inclusive.
    auto pick = [&](int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); };
    auto value = [&]() -> double {
        switch (pick(5)) {
        case 0:
            return pick(200) - 100;  // small whole values, often shared
        case 1:
            return uniform(-1000, 1000);  // any double
        case 2:
            return uniform(-1, 1) * 1e-7;  // tiny fractions
        case 3:
            return uniform(-1, 1) * 1e15;  // huge, beyond CELL
        default:
            // A whole number times a power of two, for example 37 * 2^-3 = 4.625, which a double
            // holds exactly.
            return std::ldexp(pick(64), -pick(8));  // binary fractions
        }
    };
    // From none to eleven ordinary rules, so empty tables are written too.
    int rules = pick(12);
    for (int i = 0; i < rules; ++i) {
        // About one rule in four has equal ends and covers a single value.
        double a = value(), b = pick(4) == 0 ? a : value();
        G_add_d_raster_color_rule(&a, pick(256), pick(256), pick(256), &b, pick(256), pick(256),
                                  pick(256), &c);
    }
    int modular = pick(5);
    for (int i = 0; i < modular; ++i) {
        // Modular ends are whole numbers from -5 to 14.
        CELL a = pick(20) - 5, b = pick(3) == 0 ? a : pick(20) - 5;
        G_add_modular_color_rule(a, pick(256), pick(256), pick(256), b, pick(256), pick(256),
                                 pick(256), &c);
    }
    // When drawn, this range replaces the one the rules made.
    if (pick(3) == 0)
        G_set_d_color_range(value(), value(), &c);
    if (pick(2) == 0)
        G_shift_d_colors(pick(2) ? pick(20) - 10 : uniform(-5, 5), &c);
    if (pick(2) == 0)
        G_invert_colors(&c);
    if (pick(2) == 0)
        G_set_null_value_color(pick(256), pick(256), pick(256), &c);
    if (pick(2) == 0)
        G_set_default_color(pick(256), pick(256), pick(256), &c);
    // Set directly because the file keeps the floating flag.
    c.floating = pick(2);
}

// The values a table is checked on: every rule end and its neighbours,
// midpoints, values beyond the ends, a few random ones, nulls.
std::vector<DCELL> probe_values(const Colors &c, std::mt19937 &rng) {
    // NaN for null, zero, both halves around it, and ±1e300, beyond every rule.
    std::vector<DCELL> v = {std::nan(""), 0.0, -0.5, 0.5, 1e300, -1e300};
    for (auto set : {&c.ordinary_rules, &c.modular_rules})
        for (const Color_Rule *r = set->rules; r != nullptr; r = r->next)
            for (double x : {r->low.value, r->high.value, (r->low.value + r->high.value) / 2}) {
                // The end is probed unshifted and moved by the shift both ways, so the value that
                // meets the end once shifted is covered whichever way the lookup applies it; each
                // rule adds 54 values.
                for (double s : {x, x - c.shift, x + c.shift})
                    v.insert(v.end(), {s, std::nextafter(s, -INFINITY), std::nextafter(s, INFINITY),
                                       s - 1, s + 1, s + 17});
            }
    std::uniform_real_distribution<> any(-200, 200);
    // Twenty random values fill in between the ends.
    for (int i = 0; i < 20; ++i)
        v.push_back(any(rng));
    return v;
}

TEST(ColorFile, TextOfATable) {
    ColorTable t;
    // 1e-7 and 2500000 show that numbers are written as plain decimals, with no exponent.
    DCELL a = 0, b = 50, c = 1e-7, d = 2500000, e = -0.25;
    G_add_d_raster_color_rule(&a, 0, 0, 0, &b, 255, 255, 255, &t.c);
    // The rule is stored low end first, so its line reads from 0.0000001 with 40:50:60.
    G_add_d_raster_color_rule(&d, 10, 20, 30, &c, 40, 50, 60, &t.c);  // reversed ends
    G_add_d_raster_color_rule(&e, 1, 2, 3, &e, 1, 2, 3, &t.c);
    G_add_modular_color_rule(1, 255, 0, 0, 3, 0, 0, 255, &t.c);
    // The range line holds -0.25 to 2500000, the extremes of the rules.
    G_shift_d_colors(1.5, &t.c);
    G_invert_colors(&t.c);
    G_set_null_value_color(0, 191, 191, &t.c);
    t.c.floating = 1;
    EXPECT_EQ(tovak::color::format_table(t.c), "tovak colour table 1\n"
                                               "floating 1\n"
                                               "inverted 1\n"
                                               "shift 1.5\n"
                                               "range -0.25 2500000\n"
                                               "null 0:191:191\n"
                                               "rule 0 0:0:0 50 255:255:255\n"
                                               "rule 0.0000001 40:50:60 2500000 10:20:30\n"
                                               "rule -0.25 1:2:3 -0.25 1:2:3\n"
                                               "modular 1 255:0:0 3 0:0:255\n");

    // An empty table, and numbers too long for plain decimals.
    ColorTable empty;
    // An empty table writes its range as 0 -1, low above high, and no rule lines.
    EXPECT_EQ(tovak::color::format_table(empty.c),
              "tovak colour table 1\nfloating 0\ninverted 0\nshift 0\nrange 0 -1\n");
    // A default line appears once a default is set; numbers that plain decimals cannot show, such
    // as -1e300, take an exponent.
    G_set_default_color(1, 2, 3, &empty.c);
    G_set_d_color_range(-1e300, 5e-300, &empty.c);
    EXPECT_EQ(tovak::color::format_table(empty.c),
              "tovak colour table 1\nfloating 0\ninverted 0\nshift 0\nrange -1e+300 5e-300\n"
              "default 1:2:3\n");
}

TEST(ColorFile, RandomTablesReadBackColorEveryValueAsBefore) {
    TestDb db;
    make_map("map");
    // A fixed seed makes each of the 300 rounds repeatable when one fails.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ColorTable written, read;
        random_table(rng, written.c);
        // An empty mapset names the current one.
        ASSERT_EQ(G_write_colors("map", "", &written.c), 1);
        ASSERT_EQ(G_read_colors("map", "", &read.c), 1);
        // The fields are compared first, and then the colours, over the same probe values for all
        // three cell types.
        expect_same_table(written.c, read.c);
        std::vector<DCELL> values = probe_values(written.c, rng);
        Colored want = color_all(written.c, values), got = color_all(read.c, values);
        ASSERT_EQ(want.r, got.r);
        ASSERT_EQ(want.g, got.g);
        ASSERT_EQ(want.b, got.b);
        ASSERT_EQ(want.s, got.s);
    }
}

TEST(ColorFile, SpecialNumbersKeepTheirValue) {
    ColorTable t, back;
    // A NaN shift, a negative infinite range, and 0.1 + 0.2, which only an exact decimal text
    // keeps.
    G_shift_d_colors(std::nan(""), &t.c);
    G_set_d_color_range(-INFINITY, 0.1 + 0.2, &t.c);
    // Negative zero and the smallest denormal must keep their sign and value through the text.
    DCELL a = -0.0, b = std::numeric_limits<double>::denorm_min();
    DCELL c = std::numeric_limits<double>::max(), d = -std::numeric_limits<double>::max();
    G_add_d_raster_color_rule(&a, 1, 1, 1, &b, 2, 2, 2, &t.c);
    G_add_d_raster_color_rule(&d, 1, 1, 1, &c, 2, 2, 2, &t.c);
    // A modular rule spanning the whole int range.
    G_add_modular_color_rule(INT_MIN, 0, 0, 0, INT_MAX, 9, 9, 9, &t.c);
    // The range is set again after the rules, since adding a rule widens the table's range.
    G_set_d_color_range(-INFINITY, 0.1 + 0.2, &t.c);
    std::string why;
    // The text is made and parsed in memory, with no file involved.
    ASSERT_TRUE(tovak::color::parse_table(tovak::color::format_table(t.c), back.c, why)) << why;
    expect_same_table(t.c, back.c);
}

TEST(ColorFile, ReadsTheTextAsPeopleEditIt) {
    ColorTable want, got;
    DCELL a = 1, b = 2, c = 3;
    // The wanted table is built by calls; the text below must give the same fields and rules in
    // the same order.
    G_add_d_raster_color_rule(&a, 1, 2, 3, &b, 4, 5, 6, &want.c);
    G_add_d_raster_color_rule(&b, 7, 8, 9, &c, 10, 11, 12, &want.c);
    G_add_modular_color_rule(5, 0, 0, 0, 7, 255, 255, 255, &want.c);
    G_shift_d_colors(2, &want.c);
    G_set_default_color(9, 9, 9, &want.c);
    // Comments, blank lines, tabs, "\r\n", '+', keywords in another
    // order, no range (the rules make it) and no floating or inverted.
    const char *text = "tovak colour table 1  \r\n"
                       "# my colours\n"
                       "\n"
                       "rule\t1  1:2:3   +2 4:5:6\r\n"
                       "   default 9:9:9\n"
                       "modular 5 0:0:0 7 255:255:255\n"
                       "shift +2e0\n"
                       "  # the second ramp\n"
                       "rule 3 10:11:12 2 7:8:9";
    // In the text, "+2" and "+2e0" parse as 2, the last rule gives its high end first and is
    // stored as 2 to 3, and the final line has no newline.
    std::string why;
    ASSERT_TRUE(tovak::color::parse_table(text, got.c, why)) << why;
    expect_same_table(want.c, got.c);
}

TEST(ColorFile, DamagedFilesAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each case keeps this first line correct, so that only the line under test is at fault.
    const std::string head = "tovak colour table 1\n";
    const Case cases[] = {
        {"", "line 1: not a colour table file"},
        {"tovak colour table 2\n", "line 1: not a colour table file"},
        {"# a comment first\n" + head, "line 1: not a colour table file"},
        {head + "shift 1\nshift 2\n", "line 3: a second \"shift\" line"},
        {head + "range 1\n", "line 2: \"range\" takes 2 fields, not 1"},
        {head + "inverted 1.5\n", "line 2: \"1.5\" is not a whole number"},
        {head + "floating\n", "line 2: \"floating\" takes 1 field, not 0"},
        {head + "shift one\n", "line 2: \"one\" is not a number"},
        {head + "shift 0x10\n", "line 2: \"0x10\" is not a number"},
        {head + "shift ++1\n", "line 2: \"++1\" is not a number"},
        {head + "null 1:2\n", "line 2: \"1:2\" is not a colour r:g:b"},
        {head + "null 1:2:256\n", "line 2: \"1:2:256\" is not a colour"},
        {head + "default -1:2:3\n", "line 2: \"-1:2:3\" is not a colour"},
        {head + "default 1:2:3:4\n", "line 2: \"1:2:3:4\" is not a colour"},
        {head + "rule 1 1:1:1 2\n", "line 2: \"rule\" takes 4 fields, not 3"},
        {head + "\nrule 1 1:1:1 inf 2:2:2\n", "line 3: the ends of a rule must be finite"},
        {head + "modular 1.5 1:1:1 2 2:2:2\n", "line 2: the ends of a modular rule"},
        {head + "modular 1 1:1:1 3000000000 2:2:2\n", "line 2: the ends of a modular rule"},
        {head + "colour 1\n", "line 2: unknown keyword \"colour\""},
        {head + "Shift 1\n", "line 2: unknown keyword \"Shift\""},
        {head + std::string("shift 1\0\n", 9), "line 2: a NUL byte"},
        {head + "null " + std::string(100, '9') + "\n", "...\" is not a colour"},
    };
    // The reason is matched as a substring of the message, so the last case checks only the end of
    // a message that shows the long field shortened.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ColorTable t;
        std::string why;
        EXPECT_FALSE(tovak::color::parse_table(c.text, t.c, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A refused text leaves no rules in the table.
        EXPECT_EQ(t.c.ordinary_rules.rules, nullptr);
    }

    // Through G_read_colors: -1 and an empty table, for a file that holds
    // good rules before the damage too.
    TestDb db;
    make_map("map");
    TestDb::write(db.path("colr/map"), head + "rule 0 0:0:0 9 9:9:9\nshift 1\nshift 2\n");
    ColorTable t;
    // The whole read fails, and the message names the file as well as the line.
    EXPECT_EQ(G_read_colors("map", "", &t.c), -1);
    EXPECT_STREQ(G_last_error(), "colour file colr/map: line 4: a second \"shift\" line");
    // The good rule before the damaged line is not kept, and the shift stays 0.
    EXPECT_EQ(t.c.ordinary_rules.rules, nullptr);
    EXPECT_EQ(t.c.shift, 0.0);
}

TEST(ColorFile, WhereTablesAreKeptAndFound) {
    TestDb db;  // current mapset user1
    make_map("own");
    make_map_in("PERMANENT", "base");
    ColorTable a, b;
    // Ranges of 0..10 and 0..20 make the two tables tell apart.
    G_make_grey_scale_colors(&a.c, 0, 10);
    G_make_grey_scale_colors(&b.c, 0, 20);

    // A map of the current mapset: colr/<name>; of another: colr2/<mapset>/<name>.
    ASSERT_EQ(G_write_colors("own", "", &a.c), 1);
    EXPECT_TRUE(std::filesystem::exists(db.path("colr/own")));
    ASSERT_EQ(G_write_colors("base", "PERMANENT", &b.c), 1);
    EXPECT_TRUE(std::filesystem::exists(db.path("colr2/PERMANENT/base")));
    // Writing for another mapset's map leaves that mapset's own colr directory alone.
    EXPECT_FALSE(std::filesystem::exists(db.path("colr/base", "PERMANENT")));
    // The map is searched for when the mapset is not given.
    ASSERT_EQ(G_write_colors("base", nullptr, &a.c), 1);
    EXPECT_EQ(TestDb::slurp(db.path("colr2/PERMANENT/base")), tovak::color::format_table(a.c));

    // The current mapset's own table comes before the map mapset's, under
    // every way of naming the map.
    TestDb::write(db.path("colr/base", "PERMANENT"), tovak::color::format_table(b.c));
    for (auto [name, mapset] : {std::pair<const char *, const char *>{"base", ""},
                                {"base", nullptr},
                                {"base", "PERMANENT"},
                                {"base@PERMANENT", ""},
                                {"base@PERMANENT", "PERMANENT"}}) {
        SCOPED_TRACE(std::string(name) + " in " + (mapset ? mapset : "(null)"));
        ColorTable got;
        ASSERT_EQ(G_read_colors(name, mapset, &got.c), 1);
        expect_same_table(a.c, got.c);
    }
    // Once the colr2 copy is gone, the read falls back to the map mapset's own table, b.
    std::filesystem::remove(db.path("colr2/PERMANENT/base"));
    ColorTable got;
    ASSERT_EQ(G_read_colors("base@PERMANENT", nullptr, &got.c), 1);
    expect_same_table(b.c, got.c);

    // Maps that are not there.
    for (auto [name, mapset] : {std::pair<const char *, const char *>{"none", ""},
                                {"own", "PERMANENT"},
                                {"base@PERMANENT", "user1"},
                                {nullptr, ""},
                                {"../own", ""}}) {
        ColorTable t;
        EXPECT_EQ(G_write_colors(name, mapset, &a.c), -1);
        EXPECT_EQ(std::string(G_last_error()).rfind("raster map <", 0), 0u) << G_last_error();
        EXPECT_EQ(G_read_colors(name, mapset, &t.c), -1);
        EXPECT_EQ(std::string(G_last_error()).rfind("raster map <", 0), 0u) << G_last_error();
        EXPECT_EQ(t.c.ordinary_rules.rules, nullptr);
    }
    EXPECT_EQ(G_write_colors("own", "", nullptr), -1);
    EXPECT_EQ(G_read_colors("own", "", nullptr), -1);
    // A failed write creates no file.
    EXPECT_FALSE(std::filesystem::exists(db.path("colr/none")));
}

TEST(ColorFile, WriteAndRemoveAgree) {
    TestDb db;
    make_map("map");
    ColorTable t, got;
    G_make_grey_scale_colors(&t.c, 0, 10);
    // A table kept in colr2 for the map of the current mapset would hide
    // the one written, so writing removes it.
    TestDb::write(db.path("colr2/user1/map"), "tovak colour table 1\nshift 99\n");
    // Naming user1 explicitly takes the same path as an empty mapset: the table goes to colr, and
    // the colr2 copy is removed.
    ASSERT_EQ(G_write_colors("map", "user1", &t.c), 1);
    EXPECT_FALSE(std::filesystem::exists(db.path("colr2/user1/map")));
    ASSERT_EQ(G_read_colors("map", "", &got.c), 1);
    expect_same_table(t.c, got.c);

    // Once colr/map is removed, the read falls back to a grey scale and returns 0.
    EXPECT_EQ(G_remove_colr("map"), 0);
    EXPECT_FALSE(std::filesystem::exists(db.path("colr/map")));
    ColorTable grey;
    EXPECT_EQ(G_read_colors("map", "", &grey.c), 0);
}

TEST(ColorFile, AFailedWriteLeavesTheOldTable) {
    TestDb db;
    make_map("map");
    ColorTable old_table, new_table;
    G_make_grey_scale_colors(&old_table.c, 0, 10);
    // The random table differs from the grey scale, so a partial write would show in the file.
    G_make_random_colors(&new_table.c, 1, 2000);
    ASSERT_EQ(G_write_colors("map", "", &old_table.c), 1);
    // The exact text on disk, compared after every failure.
    const std::string old_text = TestDb::slurp(db.path("colr/map"));
    struct Case {
        FileCall fail;
        const char *reason;
    };
    const Case cases[] = {
        {FileCall::open, "cannot create the colour file colr/map"},
        {FileCall::write, "cannot write the colour file colr/map"},
        {FileCall::close, "cannot write the colour file colr/map"},
        {FileCall::rename, "cannot write the colour file colr/map"},
    };
    for (const Case &c : cases) {
        // Each case makes one kind of file call fail with ENOSPC; fired() confirms that the
        // failure was reached, so a case cannot pass without hitting it.
        FailFiles fail(1, c.fail, ENOSPC);
        EXPECT_EQ(G_write_colors("map", "", &new_table.c), -1);
        EXPECT_TRUE(fail.fired());
        // Failing to open reports "create"; failures after that report "write".
        EXPECT_STREQ(G_last_error(), c.reason);
    }
    // After all four failures, the file still holds the first table's text.
    EXPECT_EQ(TestDb::slurp(db.path("colr/map")), old_text);
    // No temporary file is left behind.
    int files = 0;
    // Counting regular files catches a temporary file left beside the table.
    for (const auto &entry : std::filesystem::directory_iterator(db.path("colr")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ColorFile, AnUnreadableTableIsAnError) {
    TestDb db;
    make_map("map");
    // A directory in the file's place makes the read fail with -1, rather than falling back to a
    // grey scale.
    std::filesystem::create_directories(db.path("colr/map"));  // a directory in its place
    ColorTable t;
    EXPECT_EQ(G_read_colors("map", "", &t.c), -1);
    EXPECT_STREQ(G_last_error(), "cannot read the colour file colr/map");
    // Root reads the file despite mode 0, so that check runs only for other users.
    if (::geteuid() != 0) {  // permissions do not stop root
        std::filesystem::remove(db.path("colr/map"));
        TestDb::write(db.path("colr/map"), "tovak colour table 1\n");
        ::chmod(db.path("colr/map").c_str(), 0);
        EXPECT_EQ(G_read_colors("map", "", &t.c), -1);
    }
}

TEST(ColorFile, AMapWithoutATableGetsAGreyScaleOverAllItsValues) {
    TestDb db;
    set_window(4, 5);
    // Rows 0..3 and columns 0..4 give values from 3 to 3*5+4+3 = 22.
    write_map("cells", CELL_TYPE, [](int r, int c) { return r * 5.0 + c + 3; });       // 3..22
    // The values run from 0 down to 19 * -0.5 = -9.5.
    write_map("floats", FCELL_TYPE, [](int r, int c) { return (r * 5 + c) * -0.5; });  // -9.5..0
    write_map("nulls", DCELL_TYPE, [](int, int) { return std::nan(""); });
    // A window over a part of the maps: the range is the whole map's.
    Cell_head part = tovak::testing::grid(1, 1);
    ASSERT_EQ(G_set_window(&part), 1);

    struct Case {
        const char *map;
        double low, high;
    };
    for (const Case &c : {Case{"cells", 3, 22}, Case{"floats", -9.5, 0}}) {
        SCOPED_TRACE(c.map);
        ColorTable t;
        // A return of 0 means no table file was found and a grey scale was made.
        ASSERT_EQ(G_read_colors(c.map, "", &t.c), 0);
        ASSERT_NE(t.c.ordinary_rules.rules, nullptr);
        // One rule runs from black at the minimum to white at the maximum.
        const Color_Rule &r = *t.c.ordinary_rules.rules;
        EXPECT_EQ(r.low.value, c.low);
        EXPECT_EQ(r.high.value, c.high);
        EXPECT_EQ(r.low.red, 0);
        EXPECT_EQ(r.high.red, 255);
        EXPECT_EQ(r.next, nullptr);
    }
    ColorTable t;
    // A map of nulls only has no range, so it gets no rule, though the read still returns 0.
    EXPECT_EQ(G_read_colors("nulls", "", &t.c), 0);
    EXPECT_EQ(t.c.ordinary_rules.rules, nullptr);
    // The window is the caller's again.
    EXPECT_EQ(G_window_rows(), 1);
    EXPECT_EQ(G_window_cols(), 1);

    // A map whose data cannot be read has no grey scale either.
    std::filesystem::resize_file(db.path("cell/cells"), 20);
    ColorTable damaged;
    EXPECT_EQ(G_read_colors("cells", "", &damaged.c), -1);
    EXPECT_STREQ(G_last_error(), "cannot read the values of raster map <cells>");
}

}  // namespace

// Colour rules and the lookup of raster values through a colour table.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "color_table.hpp"
#include "gis.h"

namespace {

using tovak::testing::ColorTable;

struct Rgbs {
    int r, g, b, set;
    bool operator==(const Rgbs &o) const { return r == o.r && g == o.g && b == o.b && set == o.set; }
};

std::ostream &operator<<(std::ostream &os, const Rgbs &c) {
    return os << '(' << c.r << ',' << c.g << ',' << c.b << " set " << c.set << ')';
}

template <class T>
constexpr RASTER_MAP_TYPE type_of() {
    if constexpr (std::is_same_v<T, CELL>)
        return CELL_TYPE;
    else if constexpr (std::is_same_v<T, FCELL>)
        return FCELL_TYPE;
    else
        return DCELL_TYPE;
}

template <class T>
std::vector<Rgbs> lookup(const std::vector<T> &row, Colors &c) {
    const int n = static_cast<int>(row.size());
    std::vector<unsigned char> r(row.size()), g(row.size()), b(row.size()), s(row.size(), 9);
    EXPECT_EQ(G_lookup_raster_colors(row.data(), r.data(), g.data(), b.data(), s.data(), n, &c,
                                     type_of<T>()),
              0);
    std::vector<Rgbs> out;
    for (size_t i = 0; i < row.size(); ++i)
        out.push_back({r[i], g[i], b[i], s[i]});
    return out;
}

Rgbs one(DCELL v, Colors &c) {
    int r, g, b;
    int s = G_get_d_raster_color(&v, &r, &g, &b, &c);
    return {r, g, b, s};
}

void add(Colors &c, DCELL v1, int r1, int g1, int b1, DCELL v2, int r2, int g2, int b2) {
    ASSERT_EQ(G_add_d_raster_color_rule(&v1, r1, g1, b1, &v2, r2, g2, b2, &c), 1);
}

const Rgbs black_default{0, 0, 0, 0};

TEST(ColorRule, InterpolatesEachComponentAndRoundsHalvesUp) {
    struct Case {
        DCELL v;
        Rgbs want;
    };
    // 0 (0,0,200) .. 10 (255,100,10), also given high end first.
    const Case cases[] = {
        {0.0, {0, 0, 200, 1}},   {10.0, {255, 100, 10, 1}}, {5.0, {128, 50, 105, 1}},
        {1.0, {26, 10, 181, 1}}, {0.02, {1, 0, 200, 1}},    {9.99, {255, 100, 10, 1}},
        {-0.001, black_default}, {10.001, black_default},
    };
    for (bool reversed : {false, true}) {
        ColorTable c_table;
        Colors &c = c_table.c;
        if (reversed)
            add(c, 10.0, 255, 100, 10, 0.0, 0, 0, 200);
        else
            add(c, 0.0, 0, 0, 200, 10.0, 255, 100, 10);
        for (const Case &k : cases)
            EXPECT_EQ(one(k.v, c), k.want) << "value " << k.v << " reversed " << reversed;
        EXPECT_EQ(c.ordinary_rules.rules->low.value, 0.0);
    }
}

TEST(ColorRule, WidensRangesCountsAndRefusesNonFiniteEnds) {
    ColorTable c_table;
    Colors &c = c_table.c;
    add(c, 5.0, 0, 0, 0, 2.0, 0, 0, 0);
    EXPECT_EQ(c.ordinary_rules.min, 2.0);
    EXPECT_EQ(c.ordinary_rules.max, 5.0);
    add(c, -1.5, 0, 0, 0, 3.0, 0, 0, 0);
    EXPECT_EQ(c.ordinary_rules.min, -1.5);
    EXPECT_EQ(c.ordinary_rules.max, 5.0);
    EXPECT_EQ(c.ordinary_rules.rule_count, 2);
    EXPECT_EQ(G_add_modular_color_rule(20, 1, 1, 1, 10, 2, 2, 2, &c), 1);
    EXPECT_EQ(c.modular_rules.min, 10.0);
    EXPECT_EQ(c.modular_rules.max, 20.0);
    EXPECT_EQ(c.modular_rules.rule_count, 1);
    EXPECT_EQ(c.min, -1.5);
    EXPECT_EQ(c.max, 20.0);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan}) {
        double ok = 1.0;
        EXPECT_EQ(G_add_d_raster_color_rule(&bad, 0, 0, 0, &ok, 0, 0, 0, &c), -1);
        EXPECT_EQ(G_add_d_raster_color_rule(&ok, 0, 0, 0, &bad, 0, 0, 0, &c), -1);
    }
    EXPECT_EQ(c.ordinary_rules.rule_count, 2);
    EXPECT_EQ(c.max, 20.0);

    // Components are clamped to 0..255.
    add(c, 100.0, 300, -4, 255, 100.0, 300, -4, 255);
    EXPECT_EQ(one(100.0, c), (Rgbs{255, 0, 255, 1}));
}

TEST(ColorRule, NewestRuleWinsAndAddingARuleDropsTheCaches) {
    ColorTable c_table;
    Colors &c = c_table.c;
    add(c, 0.0, 255, 0, 0, 100.0, 255, 0, 0);  // red
    add(c, 40.0, 0, 0, 255, 60.0, 0, 0, 255);  // blue over it
    std::vector<CELL> row{30, 40, 50, 60, 61, 100, 101};
    std::vector<Rgbs> want{{255, 0, 0, 1}, {0, 0, 255, 1}, {0, 0, 255, 1}, {0, 0, 255, 1},
                           {255, 0, 0, 1}, {255, 0, 0, 1}, black_default};
    EXPECT_EQ(lookup(row, c), want);
    EXPECT_TRUE(c.ordinary_rules.lookup.active);
    EXPECT_TRUE(c.ordinary_rules.fp_lookup.active);

    add(c, 60.0, 0, 255, 0, 60.0, 0, 255, 0);  // green, one value
    EXPECT_FALSE(c.ordinary_rules.lookup.active);
    EXPECT_FALSE(c.ordinary_rules.fp_lookup.active);
    want[3] = {0, 255, 0, 1};
    EXPECT_EQ(lookup(row, c), want);
    add(c, 101.0, 1, 2, 3, 101.0, 1, 2, 3);  // beyond the cached range
    want[6] = {1, 2, 3, 1};
    EXPECT_EQ(lookup(row, c), want);
}

// Every cell type, through the integer cache or the break search, gives
// the colour that the single-value lookup gives.
TEST(ColorLook, CellTypesAndCachesAgree) {
    ColorTable c_table;
    Colors &c = c_table.c;
    add(c, -3.5, 10, 20, 30, 40.25, 200, 100, 0);
    add(c, 10.0, 0, 255, 0, 20.0, 255, 0, 255);
    add(c, 55.0, 9, 9, 9, 55.0, 9, 9, 9);
    add(c, 70.5, 1, 1, 1, 70.7, 2, 2, 2);  // holds no whole value
    for (CELL m = 1; m <= 5; ++m)
        G_add_modular_color_rule(m, 40 * m, 0, 0, m, 40 * m, 0, 0, &c);
    G_set_d_color_range(-10.0, 90.0, &c);

    one(0.0, c);  // builds the caches, which the copies below share
    for (double shift : {0.0, 3.0, -0.5}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        Colors t = c;
        t.shift = shift;
        std::vector<CELL> cells;
        std::vector<FCELL> fcells;
        std::vector<DCELL> dcells;
        for (CELL v = -15; v <= 100; ++v) {
            cells.push_back(v);
            fcells.push_back(static_cast<FCELL>(v));
            dcells.push_back(v);
        }
        std::vector<Rgbs> want;
        for (DCELL v : dcells)
            want.push_back(one(v, t));
        EXPECT_EQ(lookup(cells, t), want);
        EXPECT_EQ(lookup(fcells, t), want);
        EXPECT_EQ(lookup(dcells, t), want);
    }
    // Spot checks of what they agree on.
    EXPECT_EQ(one(55.0, c), (Rgbs{9, 9, 9, 1}));
    EXPECT_EQ(one(-8.0, c), (Rgbs{80, 0, 0, 1}));  // modular: -8 wraps to 2
    EXPECT_EQ(one(-7.0, c), (Rgbs{120, 0, 0, 1}));
    EXPECT_EQ(one(-11.0, c), black_default);        // outside the table's range
    EXPECT_EQ(one(90.0, c), (Rgbs{200, 0, 0, 1}));  // 90 wraps to 5
    EXPECT_EQ(one(91.0, c), black_default);         // outside the table's range
}

TEST(ColorLook, ModularRulesWrapTheTableRangeAfterTheOrdinaryRules) {
    ColorTable c_table;
    Colors &c = c_table.c;
    const int colors[3][3] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    for (CELL i = 1; i <= 3; ++i) {
        const int *k = colors[i - 1];
        G_add_modular_color_rule(i, k[0], k[1], k[2], i, k[0], k[1], k[2], &c);
    }
    G_set_color_range(100, 105, &c);
    std::vector<CELL> row{99, 100, 101, 102, 103, 105, 106};
    std::vector<Rgbs> want{black_default, {10, 0, 0, 1}, {0, 20, 0, 1}, {0, 0, 30, 1},
                           {10, 0, 0, 1}, {0, 0, 30, 1}, black_default};
    EXPECT_EQ(lookup(row, c), want);
    std::vector<DCELL> fp{100.0, 100.5, 102.0};
    EXPECT_EQ(lookup(fp, c), (std::vector<Rgbs>{{10, 0, 0, 1}, black_default, {0, 0, 30, 1}}));

    add(c, 101.0, 7, 7, 7, 101.0, 7, 7, 7);  // ordinary rules come first
    G_set_color_range(100, 105, &c);
    want[2] = {7, 7, 7, 1};
    EXPECT_EQ(lookup(row, c), want);
}

TEST(ColorLook, ShiftInversionNullAndDefaultColors) {
    ColorTable c_table;
    Colors &c = c_table.c;
    G_make_grey_scale_colors(&c, 0, 10);
    G_shift_colors(2, &c);  // colours v + 2 as it coloured v
    EXPECT_EQ(one(7.0, c), (Rgbs{128, 128, 128, 1}));
    EXPECT_EQ(one(2.0, c), (Rgbs{0, 0, 0, 1}));
    EXPECT_EQ(one(1.0, c), black_default);
    G_shift_d_colors(-1.5, &c);  // 0.5 in all: CELL 5 is coloured as 4.5
    EXPECT_EQ(lookup(std::vector<CELL>{5}, c)[0], (Rgbs{115, 115, 115, 1}));

    G_invert_colors(&c);
    G_set_default_color(1, 300, -3, &c);
    G_set_null_value_color(50, 60, 70, &c);
    EXPECT_EQ(c.undef_set, 1);
    EXPECT_EQ(c.null_set, 1);
    const Rgbs null_color{50, 60, 70, 0};
    const Rgbs default_color{1, 255, 0, 0};  // clamped, never inverted
    EXPECT_EQ(lookup(std::vector<CELL>{5, INT_MIN, 11, -1}, c),
              (std::vector<Rgbs>{{140, 140, 140, 1}, null_color, default_color, default_color}));
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(lookup(std::vector<FCELL>{fnan, 0.5f}, c),
              (std::vector<Rgbs>{null_color, {255, 255, 255, 1}}));
    EXPECT_EQ(lookup(std::vector<DCELL>{dnan, inf, -inf, 10.5}, c),
              (std::vector<Rgbs>{null_color, default_color, default_color, {0, 0, 0, 1}}));
    EXPECT_EQ(one(dnan, c), null_color);
}

// An FCELL value that rounds to the same FCELL as a rule end stands for
// that end: it is covered by the end's rule and gets its colour there.
// DCELL values (the same numbers, widened) and CELL values are matched
// exactly, as before.
TEST(ColorLook, FcellValuesAtARuleEndAreCoveredByItsRule) {
    using Build = void (*)(Colors &);
    struct Case {
        const char *what;
        Build build;
        FCELL value;
        Rgbs fcell;  // the colour of value as an FCELL
        Rgbs dcell;  // ... and as a DCELL
    };
    const Rgbs white{255, 255, 255, 1}, black{0, 0, 0, 1}, red{255, 0, 0, 1};
    const float above_03 = std::nextafter(0.3f, 1.0f);
    const Case cases[] = {
        {"grey 0..0.3, its top", [](Colors &c) { G_make_grey_scale_fp_colors(&c, 0.0, 0.3); }, 0.3f,
         white, black_default},
        {"grey 0..0.3, its bottom", [](Colors &c) { G_make_grey_scale_fp_colors(&c, 0.0, 0.3); },
         0.0f, black, black},
        {"grey 0..0.3, one FCELL above the top",
         [](Colors &c) { G_make_grey_scale_fp_colors(&c, 0.0, 0.3); }, above_03, black_default,
         black_default},
        {"grey -0.3..-0.1, its bottom",
         [](Colors &c) { G_make_grey_scale_fp_colors(&c, -0.3, -0.1); }, -0.3f, black,
         black_default},
        {"grey 0.1..0.7, its top", [](Colors &c) { G_make_grey_scale_fp_colors(&c, 0.1, 0.7); },
         0.7f, white, white},  // 0.7f lies below 0.7
        {"two rules meet at 0.3: the newer wins, as for 0.3 itself",
         [](Colors &c) {
             G_make_grey_scale_fp_colors(&c, 0.0, 0.3);
             add(c, 0.3, 255, 0, 0, 1.0, 0, 0, 255);
         },
         0.3f,
         red,
         {255, 0, 0, 1}},
        {"two ends round to 0.3f: the nearer one",
         [](Colors &c) {
             G_make_grey_scale_fp_colors(&c, 0.0, 0.3);
             add(c, 0.30000000001, 255, 0, 0, 1.0, 0, 0, 255);
         },
         0.3f,
         red,
         {255, 0, 0, 1}},
        {"a whole FCELL standing for an end just above it",
         [](Colors &c) {
             G_make_grey_scale_fp_colors(&c, 0.0, 5.0);
             add(c, 2.00000001, 255, 0, 0, 3.0, 255, 0, 0);
         },
         2.0f,
         red,
         {102, 102, 102, 1}},
        {"an end beyond 2^24",
         [](Colors &c) { add(c, 16777217.0, 255, 0, 0, 16777219.0, 0, 0, 255); }, 16777216.0f, red,
         black_default},
        {"a shifted table",
         [](Colors &c) {
             G_make_grey_scale_fp_colors(&c, 0.0, 0.3);
             G_shift_d_colors(0.5, &c);
         },
         0.8f, white, black_default},
        {"an inverted table",
         [](Colors &c) {
             G_make_grey_scale_fp_colors(&c, 0.0, 0.3);
             G_invert_colors(&c);
         },
         0.3f, black, black_default},
        {"modular rules: the top of the table's range",
         [](Colors &c) {
             G_init_colors(&c);
             G_add_modular_color_rule(0, 0, 0, 0, 1, 255, 255, 255, &c);
             G_set_d_color_range(0.0, 0.3, &c);
         },
         0.3f,
         {77, 77, 77, 1},
         black_default},
        {"modular rules: an end beyond 2^24",
         [](Colors &c) {
             G_init_colors(&c);
             G_add_modular_color_rule(16777217, 255, 0, 0, 16777217, 255, 0, 0, &c);
         },
         16777216.0f, red, black_default},
    };
    for (const Case &c : cases) {
        ColorTable t_table;
        Colors &t = t_table.c;
        c.build(t);
        EXPECT_EQ(lookup(std::vector<FCELL>{c.value}, t)[0], c.fcell) << c.what;
        EXPECT_EQ(lookup(std::vector<DCELL>{c.value}, t)[0], c.dcell) << c.what;
        EXPECT_EQ(one(c.value, t), c.dcell) << c.what;
    }
}

TEST(ColorLook, WideRangesAndOddArguments) {
    ColorTable c_table;
    Colors &c = c_table.c;
    // Too many whole values for the integer cache: the break search serves.
    add(c, -2e9, 0, 0, 0, 2e9, 200, 200, 200);
    EXPECT_EQ(lookup(std::vector<CELL>{0, 2000000000, -2000000000}, c),
              (std::vector<Rgbs>{{100, 100, 100, 1}, {200, 200, 200, 1}, {0, 0, 0, 1}}));
    EXPECT_TRUE(c.ordinary_rules.lookup.active);
    EXPECT_EQ(c.ordinary_rules.lookup.nalloc, 0);

    CELL cell = 0;
    unsigned char r = 9, g = 9, b = 9, s = 9;
    // No set array is fine; no cells and an unknown type write nothing.
    EXPECT_EQ(G_lookup_raster_colors(&cell, &r, &g, &b, nullptr, 1, &c, CELL_TYPE), 0);
    EXPECT_EQ(r, 100);
    r = g = b = 9;
    EXPECT_EQ(G_lookup_raster_colors(&cell, &r, &g, &b, &s, 0, &c, CELL_TYPE), 0);
    EXPECT_EQ(G_lookup_raster_colors(&cell, &r, &g, &b, &s, -3, &c, CELL_TYPE), 0);
    EXPECT_EQ(G_lookup_raster_colors(&cell, &r, &g, &b, &s, 1, &c, 3), -1);
    EXPECT_EQ(r + g + b + s, 36);

    // An empty table gives every value the default colour.
    ColorTable empty;
    EXPECT_EQ(lookup(std::vector<DCELL>{0.0, 1.0}, empty.c),
              (std::vector<Rgbs>{black_default, black_default}));
}

}  // namespace

// Rows take fast roads where the table allows (a ramp of up to 16 rules,
// a CELL table whose cache holds every whole value); every road must give
// each value the colour of the single-value lookup, to the last bit.
TEST(ColorLook, FastRowPathsAgreeWithTheSingleValueLookup) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Table {
        const char *name;
        int rules;     // ramps of one unit each from -3, alternately reversed
        bool overlap;  // one more rule over the middle of the ramps
        double shift;
        bool inverted;
        bool modular;                // a modular rule too: no floating fast road
        double lo = 0.0, hi = -1.0;  // the table's range, where lo <= hi
    };
    const Table tables[] = {
        {"one rule", 1, false, 0.0, false, false},
        {"four", 4, false, 0.0, false, false},
        {"sixteen, shifted", 16, false, 0.25, false, false},
        {"sixteen, whole shift, inverted", 16, false, -2.0, true, false},
        {"seventeen", 17, false, 0.0, false, false},
        {"overlapping", 6, true, 0.0, true, false},
        {"with a modular rule", 4, false, 0.0, false, true},
        {"modular only, narrowed range", 0, false, 1.0, true, true, 2.0, 4.0},
        {"modular, range beyond CELL", 2, false, 0.0, false, true, -1e12, 1e12},
        {"modular, NaN range", 2, false, 0.0, false, true, nan, nan},
    };
    // Ends, between them, below and above every rule, NaN; values that go
    // back and forth, so that the remembered piece is left in both ways.
    std::vector<DCELL> values{-3.0, -2.5, -2.0, 0.0, 0.75, 14.0,  -1.0, 13.999, -3.5, 20.0, nan,
                              1.0,  1.0,  1.5,  7.0, 3.25, -2.75, 12.0, 0.5,    -4.0, 100.0};
    // Runs of neighbouring values, coloured a run at a time: long runs
    // across every piece, and one left in the middle of a block of 16 by a
    // NaN, either end of its piece (where another rule may be in force),
    // an infinity and the next double past an end.
    for (int k = 0; k < 600; ++k)
        values.push_back(-3.2 + 0.03 * k);
    for (int k = 0; k < 48; ++k)
        values.push_back(k == 20   ? nan
                         : k == 29 ? 1.5
                         : k == 33 ? 2.0
                         : k == 37 ? HUGE_VAL
                         : k == 43 ? std::nextafter(2.0, 3.0)
                                   : 1.6 + 1e-3 * k);
    // CELL rows long enough to pack the colours, and not a multiple of 16.
    std::vector<CELL> cells;
    for (CELL k = 0; k < 9; ++k)
        for (CELL v : {-4, -3, -2, 0, 1, 2, 13, 14, 15, 7, INT_MIN, 3, -1, 20, INT_MAX, INT_MIN + 1})
            cells.push_back(v + (v > 100 ? 0 : k % 3));
    for (const Table &t : tables) {
        ColorTable c_table;
        Colors &c = c_table.c;
        for (int i = 0; i < t.rules; ++i) {
            if (i % 2)
                add(c, i - 2.0, 10 * i, 255 - 7 * i, 3 * i, i - 3.0, 200, i, 255 - i);
            else
                add(c, i - 3.0, 10 * i, 255 - 7 * i, 3 * i, i - 2.0, 200, i, 255 - i);
        }
        if (t.overlap)
            add(c, -0.5, 1, 2, 3, 1.5, 250, 251, 252);
        if (t.modular) {
            ASSERT_EQ(G_add_modular_color_rule(1, 9, 9, 9, 5, 99, 99, 99, &c), 1);
        }
        if (t.lo <= t.hi || std::isnan(t.lo))
            G_set_d_color_range(t.lo, t.hi, &c);
        G_shift_d_colors(t.shift, &c);
        if (t.inverted)
            G_invert_colors(&c);
        std::vector<FCELL> fvalues(values.begin(), values.end());
        auto d = lookup(values, c);
        auto f = lookup(fvalues, c);
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(d[i], one(values[i], c)) << t.name << ": DCELL " << values[i];
            EXPECT_EQ(f[i], one(fvalues[i], c)) << t.name << ": FCELL " << fvalues[i];
        }
        auto w = lookup(cells, c);
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(w[i], one(cells[i] == INT_MIN ? nan : cells[i], c))
                << t.name << ": CELL " << cells[i];
    }
}

// Large tables find a value's rule through an index of the ends by
// bucket; ends spread very unevenly (clusters, powers of two, ends near
// the largest doubles) must still give every value the rule that a scan of
// the rule list, newest first, gives.  Each rule has one colour of its own,
// so the colour names the rule.
TEST(ColorLook, UnevenEndsFindTheRuleAScanOfTheListFinds) {
    struct Case {
        const char *name;
        std::vector<std::pair<DCELL, DCELL>> rules;  // oldest first
    };
    std::vector<Case> cases(3);
    cases[0].name = "a cluster beside far ends";
    for (int k = 0; k < 300; ++k)
        cases[0].rules.push_back({k * 1e-9, (k + 2) * 1e-9});
    cases[0].rules.push_back({-1e300, -1e299});
    cases[0].rules.push_back({5.0, 1e300});
    cases[1].name = "powers of two, overlapping";
    for (int k = -40; k < 40; ++k)
        cases[1].rules.push_back({std::ldexp(1.0, k), std::ldexp(1.0, k + 3)});
    cases[2].name = "ends near the largest doubles";
    const double big = std::numeric_limits<double>::max();
    cases[2].rules = {{-big, -big / 2}, {-1.0, 1.0}, {big / 4, big}, {0.0, big}};
    for (int k = 0; k < 50; ++k)
        cases[2].rules.push_back({k * 1e10, k * 1e10 + 1.0});

    for (const Case &cs : cases) {
        ColorTable c_table;
        Colors &c = c_table.c;
        for (size_t i = 0; i < cs.rules.size(); ++i) {
            const int r = static_cast<int>(i % 256), g = static_cast<int>(i / 256) + 1;
            add(c, cs.rules[i].first, r, g, 7, cs.rules[i].second, r, g, 7);
        }
        std::vector<DCELL> values;
        for (const auto &[lo, hi] : cs.rules)
            for (DCELL e : {lo, hi}) {
                values.push_back(e);
                values.push_back(std::nextafter(e, -INFINITY));
                values.push_back(std::nextafter(e, INFINITY));
                values.push_back(e / 2 + hi / 2);
            }
        auto got = lookup(values, c);
        for (size_t i = 0; i < values.size(); ++i) {
            Rgbs want = black_default;
            for (size_t k = cs.rules.size(); k-- > 0;)
                if (values[i] >= cs.rules[k].first && values[i] <= cs.rules[k].second) {
                    want = {static_cast<int>(k % 256), static_cast<int>(k / 256) + 1, 7, 1};
                    break;
                }
            EXPECT_EQ(got[i], want) << cs.name << ": " << values[i];
            EXPECT_EQ(one(values[i], c), want) << cs.name << ": " << values[i];
        }
    }
}

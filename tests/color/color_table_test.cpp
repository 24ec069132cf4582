// The colour table record: lifecycle, builders, range, shift, inversion
// and the named colours.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "color_table.hpp"
#include "gis.h"

namespace {

using tovak::testing::ColorTable;

// Flattens one Color_Rule into its two end values and the RGB at each end, so a whole rule set can
// be compared field by field.
struct Rule {
    DCELL low, high;
    int lr, lg, lb, hr, hg, hb;
};

// Rules of a set, oldest first.
std::vector<Rule> rules_of(const Color_Rule_Set &set) {
    std::vector<Rule> out;
    // Each node is inserted at the front of the vector, which reverses the list's order as it is
    // walked from its head.
    for (const Color_Rule *r = set.rules; r; r = r->next)
        out.insert(out.begin(), Rule{r->low.value, r->high.value, r->low.red, r->low.grn, r->low.blu,
                                     r->high.red, r->high.grn, r->high.blu});
    return out;
}

void expect_empty(const Colors &c) {
    // The empty state is: status 0, no shift, no flags, and in both rule sets no rules and no
    // active caches. Every range is min 0, max -1, with max below min.
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.shift, 0.0);
    EXPECT_EQ(c.inverted, 0);
    EXPECT_EQ(c.floating, 0);
    EXPECT_EQ(c.extra_flag_1, 0);
    EXPECT_EQ(c.extra_flag_2, 0);
    for (const Color_Rule_Set *s : {&c.ordinary_rules, &c.modular_rules}) {
        EXPECT_EQ(s->rules, nullptr);
        EXPECT_EQ(s->rule_count, 0);
        EXPECT_EQ(s->lookup.active, 0);
        EXPECT_EQ(s->fp_lookup.active, 0);
        EXPECT_EQ(s->fp_lookup.count, 0);
        EXPECT_EQ(s->min, 0.0);
        EXPECT_EQ(s->max, -1.0);
    }
    EXPECT_EQ(c.min, 0.0);
    EXPECT_EQ(c.max, -1.0);
}

// Colours a value so that the table builds both of its caches.
void build_caches(Colors &c, DCELL v) {
    int r, g, b;
    G_get_d_raster_color(&v, &r, &g, &b, &c);
}

TEST(ColorInit, MakesTheEmptyTableAndLeavesCachePointersAlone) {
    Colors c;
    // Filling the record with 0xAB bytes shows which fields G_init_colors actually sets.
    // Everything expect_empty checks must be overwritten.
    std::memset(&c, 0xAB, sizeof c);
    EXPECT_EQ(G_init_colors(&c), 0);
    expect_empty(c);
    // Stale pointers stay as they were: nothing reads or frees them.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.ordinary_rules.lookup.red),
              static_cast<std::uintptr_t>(0xABABABABABABABABull));
    EXPECT_EQ(c.modular_rules.lookup.nalloc, static_cast<int>(0xABABABABu));
    // The null and default colours start as white and black.
    EXPECT_EQ(c.null_red + c.null_grn + c.null_blu, 3 * 255);
    EXPECT_EQ(c.undef_red + c.undef_grn + c.undef_blu, 0);

    // Freeing a fresh table releases nothing (the stale pointers would
    // crash the sanitizer build) and leaves it byte for byte as it was.
    Colors before;
    // The snapshot lets memcmp prove that two frees of a freshly initialised table change no byte
    // at all, because its caches are marked inactive.
    std::memcpy(&before, &c, sizeof c);
    EXPECT_EQ(G_free_colors(&c), 0);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    EXPECT_EQ(G_free_colors(&c), 0);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
}

TEST(ColorFree, ReleasesRulesAndAllFourCachesWithoutLeaking) {
    Colors c;
    // The grey-scale rules and the one modular rule 1..5 both cover 3.5. Colouring it therefore
    // activates the lookup and fp_lookup caches of both sets, so the free below has all four to
    // release.
    G_make_grey_scale_colors(&c, 0, 100);
    G_add_modular_color_rule(1, 1, 2, 3, 5, 4, 5, 6, &c);
    build_caches(c, 3.5);
    ASSERT_TRUE(c.ordinary_rules.lookup.active && c.ordinary_rules.fp_lookup.active);
    ASSERT_TRUE(c.modular_rules.lookup.active && c.modular_rules.fp_lookup.active);
    G_free_colors(&c);
    expect_empty(c);
    // Used again at once; the leak checker of the sanitizer build checks
    // at exit that nothing of either table was lost.
    G_make_random_colors(&c, 1, 50);
    build_caches(c, 7.0);
    G_free_colors(&c);
    expect_empty(c);
}

TEST(ColorFree, ResetKeepsEverythingButRulesCachesAndStatus) {
    ColorTable c_table;
    Colors &c = c_table.c;
    G_make_grey_scale_colors(&c, 0, 10);
    G_add_modular_color_rule(1, 0, 0, 0, 3, 9, 9, 9, &c);
    build_caches(c, 2.0);
    c.status = 7;
    G_shift_d_colors(1.5, &c);
    G_invert_colors(&c);
    c.floating = 1;
    // After the reset, the status is 0 and rules and caches are gone from both sets. The rule
    // counts, shift, inversion, floating flag and every range stay as they were.
    G__color_reset(&c);
    EXPECT_EQ(c.status, 0);
    for (const Color_Rule_Set *s : {&c.ordinary_rules, &c.modular_rules}) {
        EXPECT_EQ(s->rules, nullptr);
        EXPECT_EQ(s->lookup.active, 0);
        EXPECT_EQ(s->fp_lookup.active, 0);
        EXPECT_EQ(s->rule_count, 1);
    }
    EXPECT_EQ(c.shift, 1.5);
    EXPECT_EQ(c.inverted, 1);
    EXPECT_EQ(c.floating, 1);
    EXPECT_EQ(c.min, 0.0);
    EXPECT_EQ(c.max, 10.0);
    EXPECT_EQ(c.ordinary_rules.max, 10.0);
    EXPECT_EQ(c.modular_rules.min, 1.0);
}

TEST(ColorFree, ReleaseRoutinesTouchOnlyWhatTheySay) {
    ColorTable c_table;
    Colors &c = c_table.c;
    // Inactive fp cache: nothing happens, not even to count.
    c.ordinary_rules.fp_lookup.count = 7;
    G__color_free_fp_lookup(&c.ordinary_rules);
    EXPECT_EQ(c.ordinary_rules.fp_lookup.count, 7);
    // An empty list only becomes null; the count is not the list's business.
    c.ordinary_rules.rule_count = 4;
    G__color_free_rules(&c.ordinary_rules);
    EXPECT_EQ(c.ordinary_rules.rules, nullptr);
    EXPECT_EQ(c.ordinary_rules.rule_count, 4);

    // A floating-point grey scale, once coloured at 0.5, has a filled fp cache. Freeing it clears
    // both its active flag and its count.
    G_make_grey_scale_fp_colors(&c, 0.0, 1.0);
    build_caches(c, 0.5);
    ASSERT_GT(c.ordinary_rules.fp_lookup.count, 0);
    G__color_free_fp_lookup(&c.ordinary_rules);
    EXPECT_EQ(c.ordinary_rules.fp_lookup.active, 0);
    EXPECT_EQ(c.ordinary_rules.fp_lookup.count, 0);
    G__color_free_lookup(&c.ordinary_rules);
    EXPECT_EQ(c.ordinary_rules.lookup.active, 0);
    G__color_free_lookup(&c.ordinary_rules);  // inactive now: harmless
}

TEST(ColorGrey, BuildersAddOneBlackToWhiteRule) {
    struct Case {
        const char *what;
        int (*build)(Colors *, double, double);
        double min, max;
        int result;
        std::vector<Rule> want;
    };
    // These lambdas cast the double bounds to CELL, so that the CELL builders, the alias and the
    // fp builder all fit one function-pointer type.
    auto cell = [](Colors *c, double a, double b) {
        return G_make_grey_scale_colors(c, static_cast<CELL>(a), static_cast<CELL>(b));
    };
    auto alias = [](Colors *c, double a, double b) {
        return G_make_grey_scale(c, static_cast<CELL>(a), static_cast<CELL>(b));
    };
    auto fp = [](Colors *c, double a, double b) { return G_make_grey_scale_fp_colors(c, a, b); };
    const Rule grey{0, 0, 0, 0, 0, 255, 255, 255};
    auto with = [&](double lo, double hi) {
        Rule r = grey;
        r.low = lo;
        r.high = hi;
        return std::vector<Rule>{r};
    };
    // The expected ends show the range being stretched to reach 0, as in 1..10 becoming 0..10 and
    // -5..-1 becoming -5..0. The CELL case 5..5 stays 5..5, while the fp cases 1..1 and -1..-1 are
    // stretched. A reversed range returns -1 and adds no rule.
    const Case cases[] = {
        {"categories 1..10 start at 0", cell, 1, 10, 1, with(0, 10)},
        {"0..10", cell, 0, 10, 1, with(0, 10)},
        {"one value", cell, 5, 5, 1, with(5, 5)},
        {"reversed range", cell, 10, 1, -1, {}},
        {"second name", alias, 1, 10, 1, with(0, 10)},
        {"high end -1 ends at 0", fp, -5.0, -1.0, 1, with(-5, 0)},
        {"1..1 starts at 0", fp, 1.0, 1.0, 1, with(0, 1)},
        {"-1..-1 ends at 0", fp, -1.0, -1.0, 1, with(-1, 0)},
        {"fp reversed", fp, 2.5, -2.5, -1, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ColorTable c_table;
        Colors &c = c_table.c;
        // Setting a shift beforehand lets the shift-0 check below prove that each builder starts
        // from an empty table.
        G_shift_colors(4, &c);  // builders start from the empty table
        EXPECT_EQ(k.build(&c, k.min, k.max), k.result);
        EXPECT_EQ(c.shift, 0.0);
        auto got = rules_of(c.ordinary_rules);
        ASSERT_EQ(got.size(), k.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].low, k.want[i].low);
            EXPECT_EQ(got[i].high, k.want[i].high);
            // Every rule built here runs from black at its low end, where the components sum to 0,
            // to white at its high end.
            EXPECT_EQ(got[i].lr + got[i].lg + got[i].lb, 0);
            EXPECT_EQ(got[i].hr + got[i].hg + got[i].hb, 3 * 255);
        }
        EXPECT_EQ(c.floating, 0);
    }
}

TEST(ColorGrey, AddJoinsTheRulesAlreadyThereAndRefusesAReversedRange) {
    ColorTable c_table;
    Colors &c = c_table.c;
    G_make_grey_scale_colors(&c, 0, 10);
    G_shift_colors(2, &c);
    // Adding keeps the existing rule and the shift of 2, and its own range is stretched from 1..20
    // to 0..20. The reversed add that follows returns -1 and adds nothing, so two rules remain.
    EXPECT_EQ(G_add_grey_scale_colors(&c, 1, 20), 1);
    EXPECT_EQ(G_add_grey_scale_colors(&c, 20, 1), -1);
    auto got = rules_of(c.ordinary_rules);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].low, 0.0);
    EXPECT_EQ(got[1].high, 20.0);
    EXPECT_EQ(c.shift, 2.0);
}

TEST(ColorRand, CountsAndRangesOfRandomTables) {
    struct Case {
        CELL min, max;
        int result;
        int least, most;  // modular rules added
    };
    // Random tables fill only the modular set. Small spans give exactly one rule per category,
    // while large spans give between 896 and 1023 rules, including INT_MIN..INT_MAX, whose span
    // overflows a CELL.
    const Case cases[] = {
        {1, 10, 1, 10, 10}, {100, 102, 1, 3, 3},
        {7, 7, 1, 1, 1},    {1, 5000, 1, 896, 1023},
        {10, 1, -1, 0, 0},  {INT_MIN, INT_MAX, 1, 896, 1023},  // the span does not fit a CELL
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.min) + ".." + std::to_string(k.max));
        ColorTable c_table;
        Colors &c = c_table.c;
        EXPECT_EQ(G_make_random_colors(&c, k.min, k.max), k.result);
        auto got = rules_of(c.modular_rules);
        EXPECT_GE(static_cast<int>(got.size()), k.least);
        EXPECT_LE(static_cast<int>(got.size()), k.most);
        EXPECT_EQ(c.modular_rules.rule_count, static_cast<int>(got.size()));
        EXPECT_EQ(c.ordinary_rules.rules, nullptr);
        for (size_t i = 0; i < got.size(); ++i) {
            // Categories 1..n whatever min is, one colour at both ends.
            EXPECT_EQ(got[i].low, static_cast<double>(i + 1));
            EXPECT_EQ(got[i].high, static_cast<double>(i + 1));
            EXPECT_EQ(got[i].lr, got[i].hr);
            EXPECT_EQ(got[i].lg, got[i].hg);
            EXPECT_EQ(got[i].lb, got[i].hb);
        }
        // On success the table range is exactly min..max. On failure max keeps the empty value -1.
        if (k.result == 1) {
            EXPECT_EQ(c.min, static_cast<double>(k.min));
            EXPECT_EQ(c.max, static_cast<double>(k.max));
        } else {
            EXPECT_EQ(c.max, -1.0);
        }
    }
}

TEST(ColorRange, SetAndGetTheRange) {
    Colors c;
    G_init_colors(&c);
    CELL lo, hi;
    DCELL dlo, dhi;
    G_get_color_range(&lo, &hi, &c);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, -1);
    G_get_d_color_range(&dlo, &dhi, &c);
    EXPECT_EQ(dlo, 0.0);
    EXPECT_EQ(dhi, -1.0);

    // The bounds are swapped into order, so 9,3 is stored as 3..9.
    EXPECT_EQ(G_set_color_range(9, 3, &c), 0);
    EXPECT_EQ(c.min, 3.0);
    EXPECT_EQ(c.max, 9.0);
    G_set_d_color_range(2.5, 2.5, &c);
    EXPECT_EQ(c.min, 2.5);
    EXPECT_EQ(c.max, 2.5);

    G_set_d_color_range(-0.5, 3.25, &c);
    // The whole-number range rounds outward, so -0.5..3.25 reads back as -1..4.
    G_get_color_range(&lo, &hi, &c);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 4);
    G_get_d_color_range(&dlo, &dhi, &c);
    EXPECT_EQ(dlo, -0.5);
    EXPECT_EQ(dhi, 3.25);

    // Beyond the CELL values the whole-number range saturates.
    G_set_d_color_range(-1e300, 1e300, &c);
    G_get_color_range(&lo, &hi, &c);
    EXPECT_EQ(lo, INT_MIN);
    EXPECT_EQ(hi, INT_MAX);

    // With floating set, the whole-number range reads back as ±16581375 instead of the saturated
    // INT limits, while the floating-point range still returns -1e300.
    c.floating = 1;
    G_get_color_range(&lo, &hi, &c);
    EXPECT_EQ(lo, -16581375);
    EXPECT_EQ(hi, 16581375);
    G_get_d_color_range(&dlo, &dhi, &c);
    EXPECT_EQ(dlo, -1e300);
}

TEST(ColorShiftInvert, ShiftsAccumulateAndInversionToggles) {
    Colors c;
    G_init_colors(&c);
    // Shifts add up: 3 followed by -0.5 gives 2.5.
    EXPECT_EQ(G_shift_colors(3, &c), 0);
    EXPECT_EQ(G_shift_d_colors(-0.5, &c), 0);
    EXPECT_EQ(c.shift, 2.5);

    struct Case {
        int start, once, twice;
    };
    // Inversion maps any nonzero flag to 0 and 0 to 1, so a start of 2 becomes 0 and then 1.
    for (Case k : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 0, 1}}) {
        c.inverted = k.start;
        EXPECT_EQ(G_invert_colors(&c), 0);
        EXPECT_EQ(c.inverted, k.once);
        G_invert_colors(&c);
        EXPECT_EQ(c.inverted, k.twice);
    }
}

TEST(NamedColr, NamesAndComponents) {
    struct Case {
        const char *name;
        int result;
        float r, g, b;
    };
    // Components are fractions from 0 to 1. Names must match exactly in lower case; a capital, a
    // leading blank, an empty string or an extra letter gives -1, and all three outputs are then
    // expected to be set to 0, overwriting the initial 9.
    const Case cases[] = {
        {"white", 1, 1, 1, 1},         {"gray", 1, .75f, .75f, .75f}, {"grey", 1, .75f, .75f, .75f},
        {"brown", 1, .75f, .5f, .25f}, {"aqua", 1, 0, .75f, .75f},    {"indigo", 1, 0, .5f, 1},
        {"Red", -1, 0, 0, 0},          {" red", -1, 0, 0, 0},         {"", -1, 0, 0, 0},
        {"redd", -1, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        float r = 9, g = 9, b = 9;
        EXPECT_EQ(G_color_values(k.name, &r, &g, &b), k.result);
        EXPECT_EQ(r, k.r);
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(b, k.b);
    }

    // Indices 0 to 15 name colours, and anything outside that range, including both INT extremes,
    // gives a null pointer.
    EXPECT_STREQ(G_color_name(0), "white");
    EXPECT_STREQ(G_color_name(10), "gray");
    EXPECT_STREQ(G_color_name(14), "violet");
    EXPECT_STREQ(G_color_name(15), "indigo");
    EXPECT_EQ(G_color_name(16), nullptr);
    EXPECT_EQ(G_color_name(-1), nullptr);
    EXPECT_EQ(G_color_name(INT_MAX), nullptr);
    EXPECT_EQ(G_color_name(INT_MIN), nullptr);
    // Every one of the sixteen names is looked up successfully by G_color_values.
    for (int n = 0; n < 16; ++n) {
        float r, g, b;
        EXPECT_EQ(G_color_values(G_color_name(n), &r, &g, &b), 1) << n;
    }
    float r1, g1, b1, r2, g2, b2;
    // Purple and violet are expected to share red and blue; green is not compared.
    G_color_values("purple", &r1, &g1, &b1);
    G_color_values("violet", &r2, &g2, &b2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(b1, b2);
}

}  // namespace

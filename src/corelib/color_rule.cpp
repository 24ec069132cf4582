// color_rule: adding rules to the two rule sets of a colour table.
//
// A rule set keeps its newest rule at the head of the list, so that the
// first rule found covering a value is the one that wins.  Each added rule
// invalidates the set's lookup caches; lookup rebuilds them on first use.
#include <algorithm>
#include <cmath>

#include "gis.h"
#include "guard.hpp"
#include "values.hpp"

namespace {


Color_Value end_of_rule(DCELL value, int red, int grn, int blu) {
    return Color_Value{value, tovak::clamp_component(red), tovak::clamp_component(grn),
                       tovak::clamp_component(blu)};
}

void widen(DCELL &min, DCELL &max, DCELL low, DCELL high) {
    if (min > max) {  // unset
        min = low;
        max = high;
    } else {
        min = std::min(min, low);
        max = std::max(max, high);
    }
}

void add_rule(Color_Rule_Set &set, Color_Value a, Color_Value b, Colors &colors) {
    if (b.value < a.value)
        std::swap(a, b);
    auto *rule = static_cast<Color_Rule *>(G_malloc(sizeof(Color_Rule)));
    rule->low = a;
    rule->high = b;
    rule->next = set.rules;
    set.rules = rule;
    ++set.rule_count;
    widen(set.min, set.max, a.value, b.value);
    widen(colors.min, colors.max, a.value, b.value);
    G__color_free_lookup(&set);
    G__color_free_fp_lookup(&set);
}

}  // namespace

extern "C" {

int G_add_d_raster_color_rule(const DCELL *val1, int r1, int g1, int b1, const DCELL *val2, int r2,
                              int g2, int b2, struct Colors *colors) {
    // An end that is not a number cannot be ordered or interpolated.
    if (!std::isfinite(*val1) || !std::isfinite(*val2))
        return tovak::fail(-1, "colour rule from %g to %g refused: an end is not finite", *val1,
                           *val2);
    add_rule(colors->ordinary_rules, end_of_rule(*val1, r1, g1, b1), end_of_rule(*val2, r2, g2, b2),
             *colors);
    return 1;
}

int G_add_modular_color_rule(CELL cat1, int r1, int g1, int b1, CELL cat2, int r2, int g2, int b2,
                             struct Colors *colors) {
    add_rule(colors->modular_rules, end_of_rule(cat1, r1, g1, b1), end_of_rule(cat2, r2, g2, b2),
             *colors);
    return 1;
}

}  // extern "C"

// color_init: the empty colour table.
#include "gis.h"

namespace {

void init_rule_set(Color_Rule_Set &set) {
    // The cache pointers and the integer cache's size stay as they are:
    // with `active` cleared nothing reads or releases them.
    set.rules = nullptr;
    set.rule_count = 0;
    set.lookup.active = 0;
    set.fp_lookup.count = 0;
    set.fp_lookup.active = 0;
    set.min = 0.0;
    set.max = -1.0;
}

}  // namespace

extern "C" int G_init_colors(struct Colors *colors) {
    colors->status = 0;
    colors->shift = 0.0;
    colors->inverted = 0;
    colors->floating = 0;
    colors->extra_flag_1 = 0;
    colors->extra_flag_2 = 0;
    init_rule_set(colors->ordinary_rules);
    init_rule_set(colors->modular_rules);
    colors->min = 0.0;
    colors->max = -1.0;
    // A local record starts with garbage, and lookup reads these colours.
    colors->null_set = 0;
    colors->null_red = colors->null_grn = colors->null_blu = 255;
    colors->undef_set = 0;
    colors->undef_red = colors->undef_grn = colors->undef_blu = 0;
    return 0;
}

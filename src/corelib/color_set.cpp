// color_set: the colours of null cells and of values no rule covers.
#include <algorithm>

#include "gis.h"
#include "values.hpp"

namespace {}  // namespace

extern "C" {

int G_set_null_value_color(int red, int grn, int blu, struct Colors *colors) {
    colors->null_red = tovak::clamp_component(red);
    colors->null_grn = tovak::clamp_component(grn);
    colors->null_blu = tovak::clamp_component(blu);
    colors->null_set = 1;
    return 0;
}

int G_set_default_color(int red, int grn, int blu, struct Colors *colors) {
    colors->undef_red = tovak::clamp_component(red);
    colors->undef_grn = tovak::clamp_component(grn);
    colors->undef_blu = tovak::clamp_component(blu);
    colors->undef_set = 1;
    return 0;
}

}  // extern "C"

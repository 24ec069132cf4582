// color_set: the colours of null cells and of values no rule covers.
#include <algorithm>

#include "gis.h"

namespace {

unsigned char component(int c) {
    return static_cast<unsigned char>(std::clamp(c, 0, 255));
}

}  // namespace

extern "C" {

int G_set_null_value_color(int red, int grn, int blu, struct Colors *colors) {
    colors->null_red = component(red);
    colors->null_grn = component(grn);
    colors->null_blu = component(blu);
    colors->null_set = 1;
    return 0;
}

int G_set_default_color(int red, int grn, int blu, struct Colors *colors) {
    colors->undef_red = component(red);
    colors->undef_grn = component(grn);
    colors->undef_blu = component(blu);
    colors->undef_set = 1;
    return 0;
}

}  // extern "C"

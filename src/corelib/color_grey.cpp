// color_grey: grey-scale tables, black at the low end to white at the high.
#include "gis.h"
#include "guard.hpp"

namespace {

int add_grey_scale_colors(Colors *colors, DCELL min, DCELL max) {
    if (max < min)
        return tovak::fail(-1, "no grey scale from %.17g to %.17g: the range is reversed", min, max);
    // Categories 1..n start their grey at 0, and a range ending at -1 ends
    // it at 0: the comparison above uses the caller's values, these only
    // change the rule.
    DCELL low = min == 1.0 ? 0.0 : min;
    DCELL high = max == -1.0 ? 0.0 : max;
    G_add_d_raster_color_rule(&low, 0, 0, 0, &high, 255, 255, 255, colors);
    return 1;
}

}  // namespace

extern "C" {

int G_make_grey_scale_colors(struct Colors *colors, CELL min, CELL max) {
    G_init_colors(colors);
    return add_grey_scale_colors(colors, static_cast<DCELL>(min), static_cast<DCELL>(max));
}

int G_make_grey_scale(struct Colors *colors, CELL min, CELL max) {
    return G_make_grey_scale_colors(colors, min, max);
}

int G_make_grey_scale_fp_colors(struct Colors *colors, DCELL min, DCELL max) {
    G_init_colors(colors);
    return add_grey_scale_colors(colors, min, max);
}

int G_add_grey_scale_colors(struct Colors *colors, CELL min, CELL max) {
    return add_grey_scale_colors(colors, static_cast<DCELL>(min), static_cast<DCELL>(max));
}

}  // extern "C"

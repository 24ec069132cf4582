// color_invrt: inversion is a flag; lookup applies it.
#include "gis.h"

extern "C" int G_invert_colors(struct Colors *colors) {
    // Any non-zero value counts as inverted, so it toggles to 0.
    colors->inverted = colors->inverted == 0 ? 1 : 0;
    return 0;
}

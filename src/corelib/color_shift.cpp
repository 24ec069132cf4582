// color_shift: shifts accumulate in the table; lookup applies them.
#include "gis.h"

extern "C" {

int G_shift_colors(int shift, struct Colors *colors) {
    colors->shift += static_cast<DCELL>(shift);
    return 0;
}

int G_shift_d_colors(DCELL shift, struct Colors *colors) {
    colors->shift += shift;
    return 0;
}

}  // extern "C"

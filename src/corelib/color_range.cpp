// color_range: the range of values a colour table covers.
#include <cmath>

#include "gis.h"
#include "values.hpp"

extern "C" {

int G_set_color_range(CELL min, CELL max, struct Colors *colors) {
    return G_set_d_color_range(static_cast<DCELL>(min), static_cast<DCELL>(max), colors);
}

int G_set_d_color_range(DCELL min, DCELL max, struct Colors *colors) {
    if (min < max) {
        colors->min = min;
        colors->max = max;
    } else {
        colors->min = max;
        colors->max = min;
    }
    return 0;
}

int G_get_color_range(CELL *min, CELL *max, const struct Colors *colors) {
    if (colors->floating) {
        *min = -255 * 255 * 255;
        *max = 255 * 255 * 255;
    } else {
        // A range beyond the CELL values (or NaN) is never converted
        // unchecked: it saturates.
        *min = tovak::truncate_saturated(std::floor(colors->min));
        *max = tovak::truncate_saturated(std::ceil(colors->max));
    }
    return 0;
}

int G_get_d_color_range(DCELL *min, DCELL *max, const struct Colors *colors) {
    *min = colors->min;
    *max = colors->max;
    return 0;
}

}  // extern "C"

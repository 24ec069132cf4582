// color_crash.hpp - the two tables of the colour file crash test, shared
// by the test and the writer that it kills.
#ifndef TOVAK_COLOR_CRASH_HPP
#define TOVAK_COLOR_CRASH_HPP

#include "gis.h"

namespace tovak::testing {

// The table on disk before the writer starts: a grey scale.
inline void old_crash_table(Colors &c) { G_make_grey_scale_colors(&c, 0, 99); }

// The table the writer writes: 1,000 rules, a text of many kilobytes, so
// that a cut file would show.
inline void new_crash_table(Colors &c) {
    G_init_colors(&c);
    for (int i = 0; i < 1000; ++i) {
        DCELL lo = i * 0.5, hi = lo + 0.5;
        G_add_d_raster_color_rule(&lo, i % 256, 0, 0, &hi, 0, i % 256, 0, &c);
    }
}

}  // namespace tovak::testing

#endif

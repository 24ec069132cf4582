// color_table.hpp - a colour table that a test holds: initialised when
// made and released at the end of its scope, also when a failed assertion
// returns early, so that the leak checker never hides the failure's cause
// behind a leak of its own.
#ifndef TOVAK_COLOR_TABLE_HPP
#define TOVAK_COLOR_TABLE_HPP

#include "gis.h"

namespace tovak::testing {

struct ColorTable {
    Colors c;
    ColorTable() { G_init_colors(&c); }
    ~ColorTable() { G_free_colors(&c); }
    ColorTable(const ColorTable &) = delete;
    ColorTable &operator=(const ColorTable &) = delete;
};

}  // namespace tovak::testing

#endif

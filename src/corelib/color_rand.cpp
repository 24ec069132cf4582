// color_rand: a table of random colours, one per category.
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "gis.h"
#include "guard.hpp"

extern "C" int G_make_random_colors(struct Colors *colors, CELL min, CELL max) {
    G_init_colors(colors);
    if (max < min)
        return tovak::fail(-1, "no random colours from %d to %d: the range is reversed", min, max);
    // The table's colours come from the platform's generator, seeded with
    // the time on every call: programs rely on that, not on good randomness.
    std::srand(static_cast<unsigned>(std::time(nullptr)));  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::int64_t n = 896 + std::rand() % 128;               // NOLINT(cert-msc30-c,cert-msc50-cpp)
    // Counted in 64 bits: the span of INT_MIN..INT_MAX does not fit a CELL.
    std::int64_t categories = std::int64_t{max} - min + 1;
    if (categories < n)
        n = categories;
    // The categories are 1..n whatever min is; the modular rules wrap the
    // table's range onto them.
    for (CELL i = 1; i <= n; ++i) {
        int red = std::rand() & 255;  // NOLINT(cert-msc30-c,cert-msc50-cpp)
        int grn = std::rand() & 255;  // NOLINT(cert-msc30-c,cert-msc50-cpp)
        int blu = std::rand() & 255;  // NOLINT(cert-msc30-c,cert-msc50-cpp)
        G_add_modular_color_rule(i, red, grn, blu, i, red, grn, blu, colors);
    }
    G_set_color_range(min, max, colors);
    return 1;
}

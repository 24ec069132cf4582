// The colour table file reader on arbitrary text.  Beyond memory safety it
// checks the round trip: whatever the reader accepts, written and read
// again, gives the same table, so the written text reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "color_file.hpp"
#include "gis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    Colors first, second;
    std::string why;
    if (!tovak::color::parse_table(text, first, why)) {
        if (first.ordinary_rules.rules != nullptr || why.empty())
            std::abort();  // a refused text leaves an empty table and a reason
        return 0;
    }
    std::string written = tovak::color::format_table(first);
    if (!tovak::color::parse_table(written, second, why))
        std::abort();
    if (tovak::color::format_table(second) != written)
        std::abort();
    // Both tables colour a few values alike.
    for (DCELL v : {-1.0, 0.0, 0.5, 1.0, 7.0, 100.0, 1e6}) {
        int r1, g1, b1, r2, g2, b2;
        int s1 = G_get_d_raster_color(&v, &r1, &g1, &b1, &first);
        int s2 = G_get_d_raster_color(&v, &r2, &g2, &b2, &second);
        if (s1 != s2 || r1 != r2 || g1 != g2 || b1 != b2)
            std::abort();
    }
    G_free_colors(&first);
    G_free_colors(&second);
    return 0;
}

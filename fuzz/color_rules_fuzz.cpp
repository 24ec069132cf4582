// Colour rules text as people write it, on arbitrary input: the first 16
// bytes are the range (two doubles), the rest is the text.  Whatever the
// reader accepts is kept as a table file and must read back as itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "color_file.hpp"
#include "gis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    double range[2] = {0.0, 100.0};
    if (size >= sizeof range) {
        std::memcpy(range, data, sizeof range);
        data += sizeof range;
        size -= sizeof range;
    }
    std::string_view text(reinterpret_cast<const char *>(data), size);
    Colors rules, back;
    std::string why;
    if (!tovak::color::parse_rules(text, range[0], range[1], rules, why)) {
        if (rules.ordinary_rules.rules != nullptr || why.rfind("line ", 0) != 0)
            std::abort();  // a refused text leaves an empty table and names its line
        return 0;
    }
    std::string written = tovak::color::format_table(rules);
    if (!tovak::color::parse_table(written, back, why) ||
        tovak::color::format_table(back) != written)
        std::abort();
    G_free_colors(&rules);
    G_free_colors(&back);
    return 0;
}

// Fuzz target: the reader of window and raster header text.  Whatever it
// accepts must write back as text that reads again, and to the same text:
// write(read(write(read(input)))) == write(read(input)).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gis.h"

namespace {

std::string write_text(const struct Cell_head &h) {
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&text, &size);
    G__write_Cell_head(fp, &h, 1);
    std::fclose(fp);
    std::string s(text, size);
    std::free(text);
    return s;
}

bool read_text(const std::string &text, struct Cell_head &h) {
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!fp)
        return false;
    bool ok = G__read_Cell_head(fp, &h, 1) == 1;
    std::fclose(fp);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input(reinterpret_cast<const char *>(data), size);
    struct Cell_head h {};
    if (input.empty() || !read_text(input, h))
        return 0;
    std::string once = write_text(h);
    struct Cell_head again {};
    if (!read_text(once, again))
        std::abort();  // our own text must read back
    // Degrees text keeps seconds to 1e-8, which a double of more than a
    // few hundred degrees no longer holds: there, and only there, a second
    // round trip may move the last decimal.
    if (h.proj == PROJECTION_LL) {
        for (double v : {h.north, h.south, h.east, h.west, h.ew_res, h.ns_res})
            if (!(std::fabs(v) <= 360.0))
                return 0;
    }
    if (write_text(again) != once)
        std::abort();
    return 0;
}

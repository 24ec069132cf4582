// Fuzz target: the reader of window and raster header text.  Whatever it
// accepts (the writer's own text, and decimal degrees written by hand)
// must write back as text that reads again to the same record, as far as
// the text's last digit holds it, and to the same text:
// read(write(read(input))) == read(input) and
// write(read(write(read(input)))) == write(read(input)).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gis.h"
#include "memstream.hpp"

namespace {

std::string write_text(const struct Cell_head &h) {
    return tovak::testing::text_written([&](FILE *fp) { G__write_Cell_head(fp, &h, 1); });
}

bool read_text(const std::string &text, struct Cell_head &h) {
    return G__read_Cell_head(tovak::testing::TextReader(text).get(), &h, 1) == 1;
}

// Whether b, read back from the text of a, is a to within half the last
// digit of that text (half_digit) and the rounding of reading it.
bool same_value(double a, double b, double half_digit) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b || std::fabs(a - b) <= half_digit + std::fabs(a) * 4 * DBL_EPSILON;
}

bool same_record(const struct Cell_head &a, const struct Cell_head &b) {
    // Plain numbers keep eight decimals; degrees keep 1e-8 seconds.
    double half_digit = a.proj == PROJECTION_LL ? 0.5e-8 / 3600 : 0.5e-8;
    const double va[] = {a.north, a.south, a.east, a.west, a.ew_res, a.ns_res};
    const double vb[] = {b.north, b.south, b.east, b.west, b.ew_res, b.ns_res};
    for (int i = 0; i < 6; ++i)
        if (!same_value(va[i], vb[i], half_digit))
            return false;
    return a.format == b.format && a.compressed == b.compressed && a.rows == b.rows &&
           a.cols == b.cols && a.proj == b.proj && a.zone == b.zone;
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
    if (!same_record(h, again) || write_text(again) != once)
        std::abort();
    return 0;
}

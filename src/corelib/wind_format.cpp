// wind_format: northings, eastings and resolutions as header text.
#include <charconv>
#include <cstring>

#include "gis.h"
#include "ll_format.hpp"

namespace {

// The text of "%.8f" trimmed by G_trim_decimal, byte for byte, without the
// process locale: std::to_chars rounds exactly as printf does.  Callers
// provide room for the fixed text of any double.
void format_double(double value, char *buf) {
    char *end =
            std::to_chars(buf, buf + tovak::max_coordinate_text, value, std::chars_format::fixed, 8).ptr;
    *end = '\0';
    // The decimal point of a finite value stands nine bytes before the end;
    // infinities and NaN have none and stay as they are.
    if (end - buf < 9 || end[-9] != '.')
        return;
    char *cut = end;
    while (cut[-1] == '0')
        --cut;
    if (cut[-1] == '.')
        --cut;
    *cut = '\0';
}

}  // namespace

extern "C" {

int G_format_northing(double north, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_lat_format(north, buf);
    else
        format_double(north, buf);
    return 0;
}

int G_format_easting(double east, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_lon_format(east, buf);
    else
        format_double(east, buf);
    return 0;
}

int G_format_resolution(double res, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_llres_format(res, buf);
    else
        format_double(res, buf);
    return 0;
}

}  // extern "C"

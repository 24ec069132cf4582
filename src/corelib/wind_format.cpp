// wind_format: northings, eastings and resolutions as header text.
#include <charconv>

#include "gis.h"
#include "text.hpp"

void tovak::format_double(double value, char *buf) noexcept {
    // std::to_chars rounds exactly as printf does, without the locale.
    char *end =
        std::to_chars(buf, buf + fixed_text_size - 1, value, std::chars_format::fixed, 8).ptr;
    *end = '\0';
    G_trim_decimal(buf);
}

extern "C" {

int G_format_northing(double north, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_lat_format(north, buf);
    else
        tovak::format_double(north, buf);
    return 0;
}

int G_format_easting(double east, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_lon_format(east, buf);
    else
        tovak::format_double(east, buf);
    return 0;
}

int G_format_resolution(double res, char *buf, int projection) {
    if (projection == PROJECTION_LL)
        G_llres_format(res, buf);
    else
        tovak::format_double(res, buf);
    return 0;
}

}  // extern "C"

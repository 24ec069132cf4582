// wind_limits: window edges kept inside the range of their projection.
// Only latitudes are limited, to -90..90; longitudes are never changed.
#include "gis.h"

namespace {

int limit_latitude(double *lat, int proj) {
    if (proj != PROJECTION_LL)
        return 1;
    if (*lat > 90.0) {
        *lat = 90.0;
        return 0;
    }
    if (*lat < -90.0) {
        *lat = -90.0;
        return 0;
    }
    return 1;
}

}  // namespace

extern "C" {

int G_limit_north(double *north, int proj) { return limit_latitude(north, proj); }
int G_limit_south(double *south, int proj) { return limit_latitude(south, proj); }
int G_limit_east(double *, int) { return 1; }
int G_limit_west(double *, int) { return 1; }

}  // extern "C"

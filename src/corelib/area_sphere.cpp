// area_sphere: areas of latitude zones on a sphere.
#include <climits>
#include <cmath>

#include "gis.h"

namespace {

// The double nearest to the circle constant; see area_ellipse.
constexpr double pi = 3.141592653589793;

// 2 * s * r^2 * pi, fixed by the begin function; zero until then.
double M = 0.0;

// The factor as an int, truncated toward zero where it fits.  An earth-
// sized radius gives a factor far beyond int, and converting that would
// be undefined, so out-of-range factors saturate and NaN gives 0.  The
// bounds are the first values whose truncation no longer fits.
int truncated(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

extern "C" {

int G_begin_zone_area_on_sphere(double r, double s) {
    M = (s + s) * r * r * pi;
    return truncated(M);
}

double G_darea0_on_sphere(double lat) {
    return std::sin(lat * pi / 180) * M;
}

double G_area_for_zone_on_sphere(double north, double south) {
    return G_darea0_on_sphere(north) - G_darea0_on_sphere(south);
}

}  // extern "C"

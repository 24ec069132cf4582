// area_ellipse: areas of latitude zones on an ellipsoid of revolution.
#include <cmath>

#include "gis.h"

namespace {

// The circle constant as the double nearest to it; degrees become radians
// by multiplying by pi first and dividing by 180 after, as callers that
// compare areas to the last bit rely on.
constexpr double pi = 3.141592653589793;

// Factors fixed by the begin function: the first eccentricity and the
// scale of the area, s * a^2 * pi * (1 - e2) / E.  Both zero until the
// first begin call, which makes every area 0 until then.
double E = 0.0;
double M = 0.0;

}  // namespace

extern "C" {

// Everything that depends only on the figure and the span of longitude is
// computed here once, so that each area later costs a sine and a log.
int G_begin_zone_area_on_ellipsoid(double a, double e2, double s) {
    E = std::sqrt(e2);
    M = s * a * a * pi * (1 - e2) / E;
    return 0;
}

// s * pi * a^2 * (1 - e2) * (sin phi / (1 - e2 sin^2 phi)
//                            + ln((1 + e sin phi) / (1 - e sin phi)) / 2e)
double G_darea0_on_ellipsoid(double lat) {
    double phi = lat * pi / 180;
    double q = std::sin(phi) * E;
    // ln((1 + q) / (1 - q)) written as ln(1 + 2q / (1 - q)): the same value,
    // without the rounding of 1 + q, which costs a relative 3e-17 / |q| when
    // q is small (a nearly spherical figure, or latitudes near the equator).
    double L = std::log1p(2 * q / (1 - q));
    return (L * 0.5 + q / (1 - q * q)) * M;
}

double G_area_for_zone_on_ellipsoid(double north, double south) {
    return G_darea0_on_ellipsoid(north) - G_darea0_on_ellipsoid(south);
}

}  // extern "C"

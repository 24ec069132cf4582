// area_sphere: areas of latitude zones on a sphere.
#include <cmath>

#include "gis.h"
#include "values.hpp"

namespace {

// The double nearest to the circle constant; see area_ellipse.
constexpr double pi = 3.141592653589793;

// 2 * s * r^2 * pi, fixed by the begin function; zero until then.
double M = 0.0;

}  // namespace

extern "C" {

int G_begin_zone_area_on_sphere(double r, double s) {
    M = (s + s) * r * r * pi;
    // An earth-sized radius gives a factor far beyond int.
    return tovak::truncate_saturated(M);
}

double G_darea0_on_sphere(double lat) { return std::sin(lat * pi / 180) * M; }

double G_area_for_zone_on_sphere(double north, double south) {
    return G_darea0_on_sphere(north) - G_darea0_on_sphere(south);
}

}  // extern "C"

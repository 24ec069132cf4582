// The measure step: the area of the region that the region step stored,
// planimetric and, for a latitude-longitude region, on the ellipsoid.
#include <cstdio>

#include "demo.hpp"
#include "gis.h"

namespace {

// WGS84: semi-major axis in metres and eccentricity squared.
constexpr double wgs84_a = 6378137.0;
constexpr double wgs84_e2 = 0.00669437999014;

// The corners of the region as a ring, in map units.
double planimetric_area(const struct Cell_head &w) {
    const double x[] = {w.west, w.east, w.east, w.west};
    const double y[] = {w.south, w.south, w.north, w.north};
    return G_planimetric_polygon_area(x, y, 4);
}

// On the ellipsoid cells shrink towards the poles, so the area is summed
// row by row: the zone between a row's edges over the width of one cell
// is the area of each of its cells.
double ellipsoid_area(const struct Cell_head &w) {
    G_begin_zone_area_on_ellipsoid(wgs84_a, wgs84_e2, w.ew_res / 360);
    double sum = 0;
    for (int row = 0; row < w.rows; ++row) {
        double north = w.north - row * w.ns_res;
        double south = north - w.ns_res;
        sum += G_area_for_zone_on_ellipsoid(north, south) * w.cols;
    }
    return sum;
}

}  // namespace

bool step_measure(const DemoOptions &) {
    struct Cell_head w {};
    if (G_get_window(&w) != 1)
        return fail("cannot read the region");
    const bool ll = w.proj == PROJECTION_LL;
    std::printf("\nregion area (%d rows, %d columns):\n", w.rows, w.cols);
    // In a latitude-longitude region the map unit is the degree, so the
    // planimetric area is in square degrees: a measure of the grid only.
    std::printf("  planimetric:   %.2f square %s\n", planimetric_area(w),
                ll ? "degrees" : "map units");
    if (ll) {
        double m2 = ellipsoid_area(w);
        std::printf(
            "  on WGS84:      %.1f square metres = %.3f square kilometres, summed over rows\n", m2,
            m2 / 1e6);
    }
    return true;
}

// line_dist: squared distance from a point to a line segment.
#include "gis.h"

namespace {

constexpr double default_tolerance = 1e-10;

// Below this in both coordinate differences a segment counts as a point.
double tolerance = default_tolerance;

double squared(double v) { return v * v; }

}  // namespace

extern "C" {

// A tolerance that is not positive cannot mark anything degenerate, so it
// falls back to the default; NaN is not positive either: kept, it would
// let a segment of length zero through to a division 0 / 0.
int G_set_distance_to_line_tolerance(double t) {
    tolerance = t > 0 ? t : default_tolerance;
    return 0;
}

double G_distance2_point_to_line(double x, double y, double x1, double y1, double x2, double y2) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double length2 = dx * dx + dy * dy;
    // A segment shorter than the tolerance is its first end point.  So is
    // one whose squared length underflows to 0 (possible only with a tiny
    // tolerance): the foot of the perpendicular would be 0 / 0.
    bool degenerate =
        (-tolerance < dx && dx < tolerance && -tolerance < dy && dy < tolerance) || length2 == 0;
    if (degenerate)
        return squared(x1 - x) + squared(y1 - y);

    // t: where the foot of the perpendicular lies, 0 at (x1, y1), 1 at (x2, y2).
    double t = ((x - x1) * dx + dy * (y - y1)) / length2;
    double nx, ny;
    if (t < 0) {
        nx = x1;
        ny = y1;
    } else if (t > 1) {
        nx = x2;
        ny = y2;
    } else {
        nx = dx * t + x1;
        ny = dy * t + y1;
    }
    return squared(x - nx) + squared(y - ny);
}

}  // extern "C"

// area_poly2: planimetric area of a polygon in map coordinates.
#include "gis.h"

// The trapezoid form of the shoelace sum, in one pass from the last vertex
// round to it again, so that the ring needs no closing vertex (a repeated
// one adds an edge of length 0).  The sum is twice the signed area; its
// sign only tells the orientation, so it is dropped.
extern "C" double G_planimetric_polygon_area(const double *x, const double *y, int n) {
    if (n <= 0)
        return 0.0;
    double px = x[n - 1];
    double py = y[n - 1];
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += (y[i] + py) * (x[i] - px);
        px = x[i];
        py = y[i];
    }
    sum *= 0.5;
    if (sum < 0)
        sum = -sum;
    return sum;
}

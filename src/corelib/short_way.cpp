// short_way: two longitudes brought onto the shorter way around the globe.
#include <cmath>

#include "gis.h"

namespace {

// Adds whole turns to *low while it lies more than 180 below high.  The
// turns are added one by one, as the results rely on; a gap of more than
// a thousand turns is first closed in one step, and a turn that no longer
// changes a huge value ends the walk, so that no input loops forever.
void shift_up(double *low, double high) {
    double gap = high - *low;
    if (gap > 360.0 * 1024)
        *low += std::floor(gap / 360.0 - 1.0) * 360.0;
    while (high - *low > 180) {
        double next = *low + 360;
        if (next == *low)
            break;
        *low = next;
    }
}

}  // namespace

extern "C" int G_shortest_way(double *east1, double *east2) {
    if (G_projection() != PROJECTION_LL)
        return 0;
    if (*east2<*east1 && * east1 - *east2> 180)
        shift_up(east2, *east1);
    else if (*east1<*east2 && * east2 - *east1> 180)
        shift_up(east1, *east2);
    return 0;
}

// wind_2_box: a window with square cells that fits a box of rows x cols.
#include "gis.h"

// The new resolution is the larger of the two candidates, so that neither
// dimension outgrows the box; the edges stay the source's and a partial
// cell at the edge is dropped (truncation, never rounding up).
extern "C" int G_adjust_window_to_box(const struct Cell_head *src, struct Cell_head *dst,
                                      int rows, int cols) {
    G_copy(dst, src, static_cast<int>(sizeof(*dst)));
    double ew = src->ew_res * src->cols / cols;
    double ns = src->ns_res * src->rows / rows;
    double res = ew < ns ? ns : ew;
    dst->ew_res = res;
    dst->ns_res = res;
    dst->rows = static_cast<int>((dst->north - dst->south) / res);
    dst->cols = static_cast<int>((dst->east - dst->west) / res);
    return 0;
}

// wind_2_box: a window with square cells that fits a box of rows x cols.
#include "gis.h"

// The larger resolution, so that neither dimension outgrows the box; the
// truncation drops a partial cell at the edge rather than add one beyond it.
extern "C" int G_adjust_window_to_box(const struct Cell_head *src, struct Cell_head *dst, int rows,
                                      int cols) {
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

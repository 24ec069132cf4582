// The raster step: a terrain map "elevation" written in the region's grid,
// read back and summed up, optionally under a MASK, and the mask status.
#include <cmath>
#include <cstdio>

#include "demo.hpp"
#include "gis.h"

namespace {

// A smooth hill with a valley, in metres; a lake of null cells in the
// north-east.
double terrain(int row, int col, int rows, int cols) {
    double y = static_cast<double>(row) / rows, x = static_cast<double>(col) / cols;
    if ((x - 0.85) * (x - 0.85) + (y - 0.15) * (y - 0.15) < 0.005)
        return std::nan("");
    return 400 + 900 * std::exp(-12 * ((x - 0.4) * (x - 0.4) + (y - 0.5) * (y - 0.5))) +
           60 * std::sin(9 * x) * std::cos(7 * y);
}

bool write_elevation() {
    const int rows = G_window_rows(), cols = G_window_cols();
    int fd = G_open_raster_new("elevation", DCELL_TYPE);
    if (fd < 0)
        return fail("cannot create the raster map elevation");
    DCELL *row = G_allocate_d_raster_buf();
    bool ok = true;
    Progress progress("writing elevation", rows);
    for (int r = 0; r < rows && ok; ++r) {
        for (int c = 0; c < cols; ++c)
            row[c] = terrain(r, c, rows, cols);
        ok = G_put_raster_row(fd, row, DCELL_TYPE) == 1;
        progress.row_done(r);
    }
    progress.done();
    G_free(row);
    // Closed even after a failed row, so that the descriptor is given back;
    // the map of the last run then stays as it was.
    if (G_close_cell(fd) != 1 || !ok)
        return fail("cannot write the raster map elevation");
    return true;
}

// The MASK: the western two thirds of the region (0 elsewhere).
bool write_mask() {
    const int rows = G_window_rows(), cols = G_window_cols();
    int fd = G_open_raster_new("MASK", CELL_TYPE);
    if (fd < 0)
        return fail("cannot create the MASK");
    CELL *row = G_allocate_c_raster_buf();
    for (int c = 0; c < cols; ++c)
        row[c] = c < 2 * cols / 3 ? 1 : 0;
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r)
        ok = G_put_raster_row(fd, row, CELL_TYPE) == 1;
    G_free(row);
    if (G_close_cell(fd) != 1 || !ok)
        return fail("cannot write the MASK");
    return true;
}

// The mask as a program sees it: the map that masks (G_mask_info) and
// the descriptor it is open on while it is in force (G_maskfd).
void print_mask_status() {
    std::printf("mask: %s", G_mask_info());
    int fd = G_maskfd();
    if (fd < 0)
        std::printf(", none in force\n");
    else
        std::printf(", in force, open on descriptor %d\n", fd);
}

}  // namespace

bool step_raster(const DemoOptions &opt) {
    // A MASK of an earlier run with --mask goes first: it would null cells
    // of this run.
    G_remove("cellhd", "MASK");
    G_remove("cell", "MASK");
    if (!write_elevation())
        return false;
    if (opt.mask && !write_mask())
        return false;
    std::printf("\n");
    print_mask_status();

    int fd = G_open_cell_old("elevation", "user1");
    if (fd < 0)
        return fail("cannot open the raster map elevation");
    const int rows = G_window_rows(), cols = G_window_cols();
    DCELL *row = G_allocate_d_raster_buf();
    long nulls = 0;
    double lo = INFINITY, hi = -INFINITY;
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r) {
        ok = G_get_raster_row(fd, row, r, DCELL_TYPE) == 1;
        for (int c = 0; c < cols && ok; ++c) {
            if (G_is_null_value(&row[c], DCELL_TYPE)) {
                ++nulls;
            } else {
                lo = std::fmin(lo, row[c]);
                hi = std::fmax(hi, row[c]);
            }
        }
    }
    G_free(row);
    G_close_cell(fd);
    if (!ok)
        return fail("cannot read the raster map elevation");
    std::printf("raster elevation: DCELL, %d rows x %d cols\n", rows, cols);
    std::printf("  value range: %.2f to %.2f\n", lo, hi);
    std::printf("  null cells:  %ld of %ld%s\n", nulls, static_cast<long>(rows) * cols,
                opt.mask ? " (the masked cells included)" : "");
    return true;
}

// The colour step: the terrain raster "elevation" that the raster step
// wrote gets the "elevation" ramp over its values (or random colours); the
// table is kept with the map, read back, and what was read colours the map
// row by row into relief.png.  Then the colour files of a scratch map are
// removed.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "demo.hpp"
#include "gis.h"

namespace {

// Lowest and highest value of an open map in the window; false when a row
// cannot be read or every cell is null.
bool value_range(int fd, double &lo, double &hi) {
    std::vector<DCELL> row(static_cast<size_t>(G_window_cols()));
    bool any = false;
    for (int r = 0; r < G_window_rows(); ++r) {
        if (G_get_raster_row(fd, row.data(), r, DCELL_TYPE) < 0)
            return false;
        for (DCELL v : row) {
            if (G_is_null_value(&v, DCELL_TYPE))
                continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    }
    return any;
}

// libpng reports errors by longjmp, so nothing here owns C++ resources.
bool write_png(const char *path, int width, int height, const std::vector<png_byte> &rgb) {
    FILE *fp = std::fopen(path, "wb");
    if (fp == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < height; ++r)
        png_write_row(png, &rgb[size_t(r) * size_t(width) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

// Random colours are one colour a category, so a floating-point terrain is
// coloured through a copy in whole metres, "elevation.cat".  Null when the
// copy cannot be made.
const char *categories_of(const char *name) {
    int in = G_open_cell_old(name, "");
    if (in < 0)
        return nullptr;
    if (G_get_raster_map_type(in) == CELL_TYPE) {
        G_close_cell(in);
        return name;
    }
    const char *copy = "elevation.cat";
    int out = G_open_raster_new(copy, CELL_TYPE);
    std::vector<DCELL> row(static_cast<size_t>(G_window_cols()));
    bool ok = out >= 0;
    for (int r = 0; r < G_window_rows() && ok; ++r)
        ok = G_get_raster_row(in, row.data(), r, DCELL_TYPE) == 1 &&
             G_put_raster_row(out, row.data(), DCELL_TYPE) == 1;
    G_close_cell(in);
    if (out >= 0 && G_close_cell(out) != 1)
        ok = false;
    return ok ? copy : nullptr;
}

bool color_relief(const DemoOptions &opt) {
    const char *map = opt.random ? categories_of("elevation") : "elevation";
    if (map == nullptr)
        return fail("cannot copy elevation into whole metres");
    int fd = G_open_cell_old(map, "");
    if (fd < 0)
        return fail("cannot open the raster map %s", map);
    double lo = 0, hi = 0;
    if (!value_range(fd, lo, hi)) {
        G_close_cell(fd);
        return fail("cannot read the values of %s, or all are null", map);
    }
    Colors made;
    G_init_colors(&made);
    int built = opt.random ? G_make_random_colors(&made, CELL(std::floor(lo)), CELL(std::ceil(hi)))
                           : G_make_named_ramp_colors(&made, "elevation", lo, hi);
    if (built != 1) {
        G_free_colors(&made);
        G_close_cell(fd);
        return fail("cannot make the colour table of %s", map);
    }
    float nr, ng, nb;
    G_color_values("aqua", &nr, &ng, &nb);
    G_set_null_value_color(int(nr * 255), int(ng * 255), int(nb * 255), &made);
    // The table is kept with the map, and the picture comes from what is
    // read back, as any later program would see it.
    int kept = G_write_colors(map, G_mapset(), &made);
    G_free_colors(&made);
    Colors colors;
    G_init_colors(&colors);
    if (kept != 1 || G_read_colors(map, G_mapset(), &colors) != 1) {
        G_free_colors(&colors);
        G_close_cell(fd);
        return fail("cannot keep the colour table of %s in colr/%s and read it back: %s", map, map,
                    G_last_error());
    }

    const int rows = G_window_rows(), cols = G_window_cols();
    const auto n = static_cast<size_t>(cols);
    std::vector<unsigned char> red(n), grn(n), blu(n), nulls(n);
    std::vector<png_byte> rgb(size_t(rows) * size_t(cols) * 3);
    long null_cells = 0;
    bool ok = true;
    Progress progress("colouring elevation", rows);
    for (int r = 0; r < rows && ok; ++r) {
        ok = G_get_raster_row_colors(fd, r, &colors, red.data(), grn.data(), blu.data(),
                                     nulls.data()) == 0;
        for (int c = 0; c < cols; ++c) {
            png_byte *px = &rgb[(size_t(r) * size_t(cols) + size_t(c)) * 3];
            px[0] = red[size_t(c)];
            px[1] = grn[size_t(c)];
            px[2] = blu[size_t(c)];
            null_cells += nulls[size_t(c)];
        }
        progress.row_done(r);
    }
    progress.done();
    G_close_cell(fd);
    G_free_colors(&colors);
    if (!ok)
        return fail("cannot colour the rows of %s", map);
    if (!write_png("relief.png", cols, rows, rgb))
        return fail("cannot write relief.png");
    std::printf("\ncolours: %s %.1f to %.1f in %s, %ld null cells in aqua, "
                "kept in colr/%s and read back, written as relief.png (%d x %d)\n",
                map, lo, hi, opt.random ? "random colours" : "the elevation ramp", null_cells, map,
                cols, rows);
    return true;
}

// A scratch map's colour files, made by hand and removed with G_remove_colr.
bool remove_scratch_colors() {
    char element[sizeof "colr2/" + GMAPSET_MAX];
    std::snprintf(element, sizeof element, "colr2/%s", G_mapset());
    for (const char *e : {"colr", static_cast<const char *>(element)}) {
        FILE *fp = G_fopen_new(e, "scratch");
        if (fp == nullptr)
            return fail("cannot make the colour file %s/scratch", e);
        std::fputs("% 0 1\n", fp);
        std::fclose(fp);
    }
    G_remove_colr("scratch");
    bool gone = G_find_file("colr", "scratch", G_mapset()) == nullptr &&
                G_find_file(element, "scratch", G_mapset()) == nullptr;
    if (!gone)
        return fail("the colour files of scratch are still there");
    std::printf("colour files of scratch: removed\n");
    return true;
}

}  // namespace

bool step_color(const DemoOptions &opt) { return color_relief(opt) && remove_scratch_colors(); }

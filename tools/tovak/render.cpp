// tovak render: a map coloured through the current window, as a PNG.
#include <gdal_priv.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colors.hpp"
#include "commands.hpp"

namespace tovak::tool {

namespace {

const char *render_usage =
    "usage: tovak render MAP OUT.png [--ramp NAME | --rules FILE]\n"
    "\n"
    "Colours the raster map MAP through the current window (the mapset's WIND:\n"
    "one pixel a cell of the window, resampled as reading resamples) and writes\n"
    "the picture OUT.png, with null cells transparent.  The colours are the\n"
    "map's own table (a grey scale over its range when it has none), the ready\n"
    "ramp NAME (grey, elevation, bluered, rainbow, viridis) stretched over the\n"
    "map's range, or the colour rules of FILE (one rule a line:\n"
    "a value or a percentage, then a colour as R:G:B or a name; 'nv' for null).\n";

// Builds the picture as an in-memory four-band dataset and then copies it to PNG through
// CreateCopy.
void write_png(const std::string &path, int cols, int rows, std::vector<unsigned char> &rgba) {
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver *png = GetGDALDriverManager()->GetDriverByName("PNG");
    if (mem == nullptr || png == nullptr)
        fail("this GDAL cannot write PNG pictures");
    std::unique_ptr<GDALDataset> ds(mem->Create("", cols, rows, 4, GDT_Byte, nullptr));
    if (!ds)
        fail("cannot make a picture of %d x %d: %s", cols, rows, gdal_reason().c_str());
    // The pixels are interleaved RGBA; each band takes every fourth byte.
    int bands[] = {1, 2, 3, 4};
    // Clearing the error state makes gdal_reason report the error from this write rather than an
    // earlier one.
    CPLErrorReset();
    // Pixel spacing 4, line spacing cols*4 and band spacing 1 read the interleaved RGBA buffer:
    // band b of pixel c in row r is at byte r*cols*4 + c*4 + (b-1).
    if (ds->RasterIO(GF_Write, 0, 0, cols, rows, rgba.data(), cols, rows, GDT_Byte, 4, bands, 4,
                     static_cast<GSpacing>(cols) * 4, 1, nullptr) != CE_None)
        fail("cannot make the picture: %s", gdal_reason().c_str());
    // The fourth band is marked as alpha so the PNG keeps null cells transparent.
    ds->GetRasterBand(4)->SetColorInterpretation(GCI_AlphaBand);
    CPLErrorReset();
    GDALDataset *out = png->CreateCopy(path.c_str(), ds.get(), FALSE, nullptr, nullptr, nullptr);
    if (out == nullptr)
        fail("cannot write %s: %s", path.c_str(), gdal_reason().c_str());
    GDALClose(out);
    // The copy can return a dataset and still record a failure, for example when closing the file,
    // so the partial file is removed before failing.
    if (CPLGetLastErrorType() == CE_Failure) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        fail("cannot write %s: %s", path.c_str(), gdal_reason().c_str());
    }
}

}  // namespace

int cmd_render(const Args &args) {
    if (wants_help(args)) {
        std::fputs(render_usage, stdout);
        return 0;
    }
    Args pos;
    std::string ramp, rules;
    // --ramp or --rules as the last argument has no value, so it falls through to the
    // unknown-option error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ramp" && i + 1 < args.size())
            ramp = args[++i];
        else if (args[i] == "--rules" && i + 1 < args.size())
            rules = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            fail("unknown option %s (tovak render --help)", args[i].c_str());
        else
            pos.push_back(args[i]);
    }
    // Exactly MAP and OUT.png are required, and a ramp and a rules file cannot both be given.
    if (pos.size() != 2 || (!ramp.empty() && !rules.empty()))
        fail("usage: tovak render MAP OUT.png [--ramp NAME | --rules FILE]");
    gdal_init();
    const FoundMap found = find_map(pos[0]);
    const std::string &map = found.name;
    const std::string &mapset = found.mapset;
    Cell_head window{};
    // The current window sets the picture's size, one pixel for each cell of the window.
    if (G_get_set_window(&window) != 0)
        fail("no current window: %s", G_last_error());
    const OpenedMap opened(map, mapset);
    const int fd = opened.fd();
    const Reason why;

    // A ramp, or rules with percentages, stretch over the map's range.
    DCELL lo = 0, hi = 0;
    // The range is read only for a ramp or rules; otherwise lo and hi stay 0 when for_render
    // receives them.
    if ((!ramp.empty() || !rules.empty()) &&
        G_get_raster_range(map.c_str(), mapset.c_str(), &lo, &hi) < 0)
        fail("cannot read the range of <%s@%s>: %s", map.c_str(), mapset.c_str(),
             why.text().c_str());
    std::unique_ptr<ColorTable> colors = ColorTable::for_render(map, mapset, ramp, rules, lo, hi);

    const int rows = window.rows, cols = window.cols;
    const auto n = static_cast<std::size_t>(cols);
    std::vector<unsigned char> red(n + 1), grn(n + 1), blu(n + 1), nulls(n + 1);
    // One row is cols*4 bytes; a window of 200 columns and 100 rows gives 80000 bytes.
    std::vector<unsigned char> rgba(n * static_cast<std::size_t>(rows) * 4);
    Progress bar("render " + map, rows);
    for (int r = 0; r < rows; ++r) {
        if (G_get_raster_row_colors(fd, r, &colors->colors(), red.data(), grn.data(), blu.data(),
                                    nulls.data()) != 0)
            fail("cannot colour row %d of <%s@%s>: %s", r, map.c_str(), mapset.c_str(),
                 why.text().c_str());
        // Row r starts at byte r*cols*4 of the picture.
        unsigned char *px = &rgba[static_cast<std::size_t>(r) * n * 4];
        for (std::size_t c = 0; c < n; ++c, px += 4) {
            px[0] = red[c];
            px[1] = grn[c];
            px[2] = blu[c];
            // A null cell gets alpha 0 and is transparent; every other cell is opaque.
            px[3] = nulls[c] ? 0 : 255;
        }
        // Passing r + 1 means the last row reaches 100%.
        bar.advance_to(r + 1);
    }
    // The bar is cleared before the PNG is written and the result line is printed.
    bar.finish();
    write_png(pos[1], cols, rows, rgba);
    std::printf("rendered <%s@%s> as %s (%d x %d)\n", map.c_str(), mapset.c_str(), pos[1].c_str(),
                cols, rows);
    return 0;
}

}  // namespace tovak::tool

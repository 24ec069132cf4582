// The region step: a window stored as WIND and a raster header in cellhd.
#include <cstdio>

#include "demo.hpp"
#include "gis.h"

// 300 x 400 cells of 100 m in UTM zone 32, or 200 x 360 cells of 45" in
// latitude-longitude over about the same part of the world.
struct Cell_head demo_region(bool ll) {
    struct Cell_head w {};
    if (ll) {
        w.proj = PROJECTION_LL;
        w.north = 48.5;
        w.south = 46.0;
        w.east = 10.5;
        w.west = 6.0;
        w.ns_res = w.ew_res = 0.0125;
    } else {
        w.proj = PROJECTION_UTM;
        w.zone = 32;
        w.north = 5230000;
        w.south = 5200000;
        w.east = 640000;
        w.west = 600000;
        w.ns_res = w.ew_res = 100;
    }
    w.rows = static_cast<int>((w.north - w.south) / w.ns_res + 0.5);
    w.cols = static_cast<int>((w.east - w.west) / w.ew_res + 0.5);
    return w;
}

bool step_region(const DemoOptions &opt) {
    struct Cell_head w = demo_region(opt.ll);
    if (G_put_window(&w) != 1)
        return fail("cannot store the region");
    G_set_window(&w);
    if (!print_file("region (WIND)", "", "WIND"))
        return false;

    // The header that the raster step's map will have; the raster writer
    // stores its own when it closes the map, with the format of its cells.
    struct Cell_head hd = w;
    hd.format = 0;
    hd.compressed = 0;
    if (G_put_cellhd("elevation", &hd) != 0)
        return fail("cannot store the raster header of elevation");
    return print_file("raster header (cellhd/elevation)", "cellhd", "elevation");
}

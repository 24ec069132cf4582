// The region step: a window stored as WIND and a raster header in cellhd.
#include <cstdio>
#include <string>

#include "demo.hpp"
#include "gis.h"

namespace {

void print_file(const char *what, const char *element, const char *name) {
    char path[4096];
    if (G__file_name(path, sizeof path, element, name, nullptr) != 0)
        return;
    std::printf("\n%s: %s\n", what, path);
    if (FILE *fp = std::fopen(path, "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, fp))
            std::printf("  %s", line);
        std::fclose(fp);
    }
}

}  // namespace

bool step_region(const DemoOptions &opt) {
    struct Cell_head w {};
    if (opt.ll) {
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
    if (G_put_window(&w) != 1) {
        std::fprintf(stderr, "tovak-demo: cannot store the region\n");
        return false;
    }
    G_set_window(&w);
    print_file("region (WIND)", "", "WIND");

    struct Cell_head hd = w;
    hd.format = 0;
    hd.compressed = 0;
    if (G_put_cellhd("elevation", &hd) != 0)
        return false;
    print_file("raster header (cellhd/elevation)", "cellhd", "elevation");
    return true;
}

// put_cellhd: the header file of a raster map in element "cellhd".
#include <cstdio>

#include "gis.h"
#include "internal.hpp"
#include "raster.hpp"

// The name goes to G_warning through "%s", so a '%' in it is printed as
// it is.
extern "C" int G_put_cellhd(const char *name, const struct Cell_head *cellhd) {
    if (!tovak::store_cell_head("cellhd", name, *cellhd, 1)) {
        char buf[1024];
        std::snprintf(buf, sizeof buf, "Unable to create header file for [%s]", name ? name : "");
        G_warning("%s", buf);
        return -1;
    }
    // A header written on purpose is the map's header from now on.
    tovak::guarded(0, [&] {
        tovak::raster::header_chosen(name);
        return 0;
    });
    return 0;
}

// put_cellhd: the header file of a raster map in element "cellhd".
#include <cstdio>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "raster.hpp"
#include "text.hpp"

// The name goes to G_warning through "%s", so a '%' in it is printed as
// it is.
extern "C" int G_put_cellhd(const char *name, const struct Cell_head *cellhd) {
    return tovak::guarded(-1, [&] {
        if (tovak::replace_file("cellhd", name, tovak::cell_head_text(*cellhd, true)) !=
            tovak::Replaced::done) {
            char buf[1024];
            std::snprintf(buf, sizeof buf, "Unable to create header file for [%s]",
                          name ? name : "");
            G_warning("%s", buf);
            return -1;
        }
        // A header written on purpose is the map's header from now on.
        tovak::raster::header_chosen(name);
        return 0;
    });
}

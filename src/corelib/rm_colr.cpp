// rm_colr: removal of a raster map's colour files.
#include <cstdio>

#include "gis.h"
#include "guard.hpp"

extern "C" int G_remove_colr(const char *name) {
    // Missing colour files are no failure: the result is always 0, and the
    // reason of the last failure stays as it was.
    tovak::KeepReason keep;
    G_remove("colr", name);
    // "colr2/" and the longest mapset name the database allows.
    char element[sizeof "colr2/" + GMAPSET_MAX];
    int len = std::snprintf(element, sizeof element, "colr2/%s", G_mapset());
    // A mapset name too long to fit would name some other element.
    if (len > 0 && static_cast<size_t>(len) < sizeof element)
        G_remove(element, name);
    return 0;
}

// mask_info: which map the mask is, as names and as a text.
#include <cstdio>
#include <cstring>

#include "gis.h"
#include "guard.hpp"
#include "raster.hpp"

namespace {

// Both names and the 15 characters around them, and the terminator.
char text[GNAME_MAX + GMAPSET_MAX + 16];

// Copies src into dst of size bytes, cut to fit.
void copy_truncated(char *dst, const char *src, std::size_t size) {
    std::snprintf(dst, size, "%s", src ? src : "");
}

}  // namespace

extern "C" {

int G__mask_info(char *name, char *mapset) {
    char rname[GNAME_MAX];
    char rmapset[GMAPSET_MAX];

    copy_truncated(name, "MASK", GNAME_MAX);
    copy_truncated(mapset, G_mapset(), GMAPSET_MAX);
    // Only the current mapset counts; an empty name would search others.
    if (!*mapset)
        return tovak::fail(-1, "no mask: no raster map <MASK> without a current mapset");
    bool found = false;
    {
        tovak::KeepReason keep;
        found = G_find_cell(name, mapset) != nullptr;
    }
    if (!found)
        return tovak::fail(-1, "no mask: no raster map <MASK> in mapset <%s>", mapset);
    // A failed reclass query is no failure: the mask is then itself.
    tovak::KeepReason keep;
    if (G_is_reclass(name, mapset, rname, rmapset) > 0) {
        copy_truncated(name, rname, GNAME_MAX);
        copy_truncated(mapset, rmapset, GMAPSET_MAX);
    }
    return 1;
}

char *G_mask_info(void) {
    char name[GNAME_MAX];
    char mapset[GMAPSET_MAX];
    // "none" is an answer, not a failure.
    tovak::KeepReason keep;

    switch (G__mask_info(name, mapset)) {
    case 1:
        std::snprintf(text, sizeof text, "<%s> in mapset <%s>", name, mapset);
        break;
    case -1:
        std::snprintf(text, sizeof text, "none");
        break;
    }
    return text;
}

}  // extern "C"

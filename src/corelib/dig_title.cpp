// dig_title: the title of a vector map, the second line of its file in
// element "dig_cats".
#include <cstdio>

#include "gis.h"
#include "guard.hpp"

extern "C" char *G_get_dig_title(const char *name, const char *mapset) {
    char title[100];
    bool ok = false;
    if (FILE *fp = G_fopen_old("dig_cats", name, mapset)) {
        // G_getl consumes the whole first line whatever its length, so a
        // long first line never leaks into the title.
        ok = G_getl(title, sizeof title, fp) && G_getl(title, sizeof title, fp);
        std::fclose(fp);
        if (!ok)
            tovak::set_reason("vector map <%s> has no title: its dig_cats file has fewer than "
                              "two lines",
                              name);
    }
    if (!ok)
        title[0] = '\0';
    else
        G_strip(title);
    return G_store(title);
}

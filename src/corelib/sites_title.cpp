// sites_title: the title of a site list, read from its header.
#include <cstdio>

#include "P_site.h"
#include "gis.h"
#include "guard.hpp"

extern "C" char *G_get_sites_title(const char *name, const char *mapset) {
    struct Site_list_head head = {};
    bool ok = false;
    if (FILE *fp = G_fopen_old("site_lists", name, mapset)) {
        ok = G_site_get_head(fp, &head) == 0;
        std::fclose(fp);
        if (!ok)
            tovak::prefix_reason("site list <%s> has no title", name);
    }
    if (!ok)
        return G_store("");
    // Only the title is kept; the caller receives the very block that the
    // header reader allocated.
    G_free(head.name);
    G_free(head.desc);
    G_free(head.form);
    G_free(head.labels);
    G_free(head.stime);
    if (!head.title)
        return G_store("");
    G_strip(head.title);
    return head.title;
}

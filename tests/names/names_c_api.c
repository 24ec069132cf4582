/* The names family called from C: the public headers compile as C11 and
 * the functions link with C linkage. */
#include <stdio.h>
#include <string.h>

#include "P_site.h"
#include "gis.h"

int main(void) {
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    char *full = G_fully_qualified_name("roads", "PERMANENT");
    int ok = strcmp(full, "roads@PERMANENT") == 0 &&
             G__name_is_fully_qualified(full, name, mapset) == 1 && strcmp(name, "roads") == 0 &&
             G__name_in_mapset("a in b", name, mapset) == 1 && G_legal_filename("roads") == 1;
    G_free(full);
    struct Site_list_head head = {0, 0, 0, 0, 0, 0};
    ok = ok && G_site_get_head(NULL, &head) == -1;
    if (!ok)
        fputs("names from C: wrong result\n", stderr);
    return ok ? 0 : 1;
}

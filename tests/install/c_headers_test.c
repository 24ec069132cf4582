/* Every public header, compiled as strict C11, and a few calls through the
 * shared library. */
#include <gis.h>
#include <gisdefs.h>
#include <P_site.h>
#include <tovak_version.h>
#if defined(__has_include)
#if __has_include(<datetime.h>)
#include <datetime.h>
#endif
#endif

#include <stdio.h>
#include <string.h>

/* Checks that the public headers compile together and that the shared library links and runs. It
   zeroes one of each main record, then returns 1 at the first mismatch among the cell sizes, type
   codes, name limits, one formatted easting and the version macros. It returns 0 when all of them
   agree. */
int main(void) {
    struct Cell_head window;
    struct Colors colors;
    struct Key_Value *kv = NULL;
    struct Site_list_head head;
    CELL c = 0;
    FCELL f = 0;
    DCELL d = 0;
    RASTER_MAP_TYPE t = DCELL_TYPE;
    char buf[1024];

    memset(&window, 0, sizeof window);
    memset(&colors, 0, sizeof colors);
    memset(&head, 0, sizeof head);
    (void)kv;
    (void)c;
    (void)f;
    (void)d;
    (void)t;
    if (sizeof(CELL) != 4 || sizeof(FCELL) != 4 || sizeof(DCELL) != 8)
        return 1;
    if (CELL_TYPE != 0 || FCELL_TYPE != 1 || DCELL_TYPE != 2 || PROJECTION_LL != 3)
        return 1;
    if (GNAME_MAX != 256 || GMAPSET_MAX != 256)
        return 1;
    G_format_easting(12.5, buf, 0);
    if (strcmp(buf, "12.5") != 0)
        return 1;
    puts(buf);

    /* The version macros agree with each other and with the build's. */
    snprintf(buf, sizeof buf, "%d.%d.%d", TOVAK_VERSION_MAJOR, TOVAK_VERSION_MINOR,
             TOVAK_VERSION_PATCH);
    if (strcmp(buf, TOVAK_VERSION_STRING) != 0 || strcmp(buf, PROJECT_VERSION) != 0)
        return 1;
    /* Each part takes two decimal digits, so version 1.2.3 must give 10203; a minor or patch
       number above 99 would spill into the next part. */
    if (TOVAK_VERSION !=
        TOVAK_VERSION_MAJOR * 10000 + TOVAK_VERSION_MINOR * 100 + TOVAK_VERSION_PATCH)
        return 1;
    return 0;
}

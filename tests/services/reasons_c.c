/* Failures that explain themselves, called from C: the things a new user
 * runs into (a missing map, a map of a mapset that does not exist, a name
 * with a blank, no window, no database, a mistyped location, a full disk)
 * each fail with a reason that names the object and the cause, and none
 * of them creates a database, a location or a mapset. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "c_check.h"
#include "gis.h"

/* Each part must be in the reason. */
/* TOVAK_SHOW_REASONS=1 prints every reason checked, to read them whole. */
static void expect_reason(int line, int failed, const char *parts[]) {
    if (getenv("TOVAK_SHOW_REASONS"))
        fprintf(stderr, "%d: %s\n", line, G_last_error());
    if (!failed) {
        fprintf(stderr, "%s:%d: the call did not fail\n", __FILE__, line);
        ++failures;
        return;
    }
    for (const char **p = parts; *p; ++p)
        if (!strstr(G_last_error(), *p)) {
            fprintf(stderr, "%s:%d: reason <%s> lacks <%s>\n", __FILE__, line, G_last_error(), *p);
            ++failures;
        }
}

#define REASON(failed, ...)                         \
    do {                                            \
        const char *parts_[] = {__VA_ARGS__, NULL}; \
        expect_reason(__LINE__, (failed), parts_);  \
    } while (0)

static int exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0;
}

static void write_text(const char *path, const char *text) {
    FILE *fp = fopen(path, "w");
    if (fp) {
        fputs(text, fp);
        fclose(fp);
    }
}

static const char window_text[] = "proj:       1\nzone:       0\nnorth:      250\n"
                                  "south:      100\neast:       400\nwest:       100\n"
                                  "cols:       24\nrows:       15\ne-w resol:  12.5\n"
                                  "n-s resol:  10\n";

int main(void) {
    char db[] = "/tmp/tovak-reasons-XXXXXX", path[4096], buf[1024];
    if (!mkdtemp(db))
        return 2;
    struct Cell_head region = {0};
    region.proj = 1;
    region.rows = 15;
    region.cols = 24;
    region.north = 250;
    region.south = 100;
    region.east = 400;
    region.west = 100;
    region.ew_res = 12.5;
    region.ns_res = 10;
    struct Cell_head got;
    CHECK(strcmp(G_last_error(), "") == 0);

    /* GISDBASE unset: nothing can be found or written. */
    G_setenv("GISDBASE", NULL);
    G_setenv("LOCATION_NAME", "world");
    G_setenv("MAPSET", "user1");
    REASON(G_put_window(&region) == -1, "cannot write <WIND>", "GISDBASE is not set");
    REASON(G_find_cell("egm96", NULL) == NULL, "raster map <egm96> not found",
           "GISDBASE is not set");
    REASON(G_get_set_window(&got) == -1, "no window set", "GISDBASE is not set");

    /* GISDBASE naming a directory that does not exist: made by nothing. */
    snprintf(path, sizeof path, "%s/db", db);
    G_setenv("GISDBASE", path);
    REASON(G_put_window(&region) == -1, "cannot write <WIND>", path, "is not a directory");
    REASON(G_fopen_new("cell", "egm96") == NULL, "cannot write <cell/egm96>", "is not a directory");
    CHECK(!exists(path));

    /* The database made on purpose. */
    G_setenv("GISDBASE", db);
    CHECK(G_make_location("world", &region) == 1);
    CHECK(G_make_mapset("user1") == 1);

    /* A mistyped location: nothing made, and the reason says which. */
    G_setenv("LOCATION_NAME", "nowhere");
    REASON(G_put_window(&region) == -1, "no location <nowhere> in database");
    REASON(G_fopen_new("cell", "egm96") == NULL, "cannot write <cell/egm96>",
           "no location <nowhere>");
    REASON(G_put_cellhd("elev", &region) == -1, "cannot write <cellhd/elev>",
           "no location <nowhere>");
    snprintf(path, sizeof path, "%s/nowhere", db);
    CHECK(!exists(path));

    /* A mapset that does not exist is not made either. */
    G_setenv("LOCATION_NAME", "world");
    G_setenv("MAPSET", "user2");
    REASON(G_put_window(&region) == -1, "no mapset <user2> in location <world>");
    snprintf(path, sizeof path, "%s/world/user2", db);
    CHECK(!exists(path));

    /* No current mapset at all. */
    G_setenv("MAPSET", NULL);
    REASON(G_fopen_new("dig", "roads") == NULL, "cannot write <dig/roads>",
           "no current mapset: MAPSET is not set");

    /* Inside the current mapset, element directories are made on demand. */
    G_setenv("MAPSET", "user1");
    FILE *fp = G_fopen_new("colr2/PERMANENT", "elev");
    CHECK(fp != NULL);
    if (fp)
        fclose(fp);
    snprintf(path, sizeof path, "%s/world/user1/colr2/PERMANENT/elev", db);
    CHECK(exists(path));

    /* A missing map, searched and in a mapset that does not exist. */
    REASON(G_find_cell("egm96", NULL) == NULL, "raster map <egm96> not found",
           "not in mapset <user1> nor in <PERMANENT>");
    REASON(G_find_cell("egm96@nosuchmapset", "") == NULL,
           "raster map <egm96@nosuchmapset> not found: no mapset <nosuchmapset> in location "
           "<world>");
    REASON(G_find_cell("egm96@user1", "PERMANENT") == NULL, "qualified by mapset <user1>",
           "mapset <PERMANENT> was given");
    REASON(G_find_vector("roads", "user1") == NULL, "vector map <roads> not found", "no file <");
    REASON(G_fopen_old("cellhd", "egm96", NULL) == NULL, "raster map <egm96> not found");

    /* A call that succeeds leaves the reason as it was, even where the
     * library looked for something that is not there (the mask). */
    int wfd = G_open_raster_new("tiny", CELL_TYPE);
    CHECK(wfd >= 0);
    CELL *cells = G_allocate_cell_buf();
    for (int r = 0; r < 15; ++r)
        G_put_raster_row(wfd, cells, CELL_TYPE);
    CHECK(G_close_cell(wfd) == 1);
    G_free(cells);
    CHECK(G_put_cellhd("elev", &region) == 0);
    snprintf(buf, sizeof buf, "%s", G_last_error());
    CHECK(G_find_cell("elev", NULL) != NULL);
    CHECK(G_window_rows() == 15);
    CHECK(G_remove_colr("elev") == 0);
    int rfd = G_open_cell_old("tiny", NULL);
    CHECK(rfd >= 0);
    G_close_cell(rfd);
    CHECK(strcmp(G_mask_info(), "none") == 0);
    CHECK(strcmp(G_last_error(), buf) == 0);

    /* The name "my map". */
    REASON(G_legal_filename("my map") == -1, "<my map> is not a legal file name",
           "character < > not allowed");
    fputc('\n', stderr);
    REASON(G_put_cellhd("my map", &region) == -1, "<my map> is not a legal file name",
           "character < > not allowed");
    REASON(G_fopen_new("cellhd", "my map") == NULL, "cannot write <cellhd/my map>",
           "character < > not allowed");
    REASON(G_find_cell("my map", NULL) == NULL, "raster map <my map> not found",
           "character < > not allowed");
    REASON(G_remove("cellhd", "a/x") == -1, "cannot remove <cellhd/a/x>",
           "character </> not allowed");
    REASON(G_remove("cellhd", "nomap") == 0, "nothing to remove", "cellhd/nomap");
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    REASON(G__name_is_fully_qualified("egm96", name, mapset) == 0, "<egm96>", "no '@'");
    REASON(G__name_is_fully_qualified("egm96@", name, mapset) == 0, "<egm96@>",
           "the mapset is empty");
    REASON(G__name_in_mapset("egm96 of PERMANENT", name, mapset) == 0, "<egm96 of PERMANENT>",
           "the second word is not \"in\"");
    REASON(G__file_name(path, 8, "cellhd", "elev", NULL) == -1, "cellhd/elev>",
           "does not fit in 8 bytes");

    /* An empty window: no WIND, none set. */
    snprintf(path, sizeof path, "%s/world/user1/WIND", db);
    CHECK(remove(path) == 0);
    REASON(G_get_window(&got) == -1, "window <WIND> not found", "user1/WIND>");
    /* A damaged window names its line. */
    char damaged[sizeof window_text + 8];
    snprintf(damaged, sizeof damaged, "%s", window_text);
    memcpy(strstr(damaged, "250"), "abc", 3);
    write_text(path, damaged);
    REASON(G_get_window(&got) == -1, "window <WIND> of mapset <user1> is damaged",
           "line 3: <abc> is not a coordinate for <north:>");
    write_text(path, "proj:       1\n");
    REASON(G_get_window(&got) == -1, "is damaged: no <zone:> line");
    write_text(path, window_text);
    CHECK(G_get_window(&got) == 1);

    /* Key/value files. */
    snprintf(path, sizeof path, "%s/none.kv", db);
    int stat = 0;
    REASON(G_read_key_value_file(path, &stat) == NULL && stat == -1, "cannot read <", path,
           strerror(ENOENT));
    REASON(G_update_key_value_file(path, "k", "v") == -1, path, strerror(ENOENT));
    struct Key_Value *kv = G_create_key_value();
    G_set_key_value("units", "metres", kv);
    CHECK(G_write_key_value_file(path, kv, &stat) == 0 && stat == 0);
    REASON(G_lookup_key_value_from_file(path, "datum", buf, (int)sizeof buf) == 0,
           "key <datum> not found in <", path);
    if (exists("/dev/full")) {
        REASON(G_write_key_value_file("/dev/full", kv, &stat) == 1 && stat == -4,
               "cannot write </dev/full>", strerror(ENOSPC));
    }
    G_set_key_value("bad:key", "x", kv);
    REASON(G_write_key_value_file(path, kv, &stat) == 1 && stat == -4,
           "cannot write every pair to <", "pair <bad:key> not written");
    REASON(G_set_key_value(NULL, "x", kv) == 0, "no key given");
    G_free_key_value(kv);

    /* Colours and titles. */
    float r, g, b;
    REASON(G_color_values("mauve", &r, &g, &b) == -1, "no colour named <mauve>");
    REASON(G_color_name(16) == NULL, "no colour number 16");
    struct Colors colors;
    REASON(G_make_grey_scale_colors(&colors, 10, 1) == -1, "grey scale", "reversed");
    G_free_colors(&colors);
    char *title = G_get_dig_title("roads", NULL);
    REASON(title[0] == '\0', "vector map categories <roads> not found");
    G_free(title);
    title = G_get_sites_title("wells", NULL);
    REASON(title[0] == '\0', "site list <wells> not found");
    G_free(title);

    /* A prompt that reads the end of its input. */
    if (freopen("/dev/null", "r", stdin)) {
        REASON(G_ask_old("", name, "cellhd", "raster") == NULL, "no raster chosen", "end of input");
    }

    snprintf(path, sizeof path, "rm -rf '%s'", db);
    if (system(path) != 0)
        ++failures;
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}

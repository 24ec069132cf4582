/* A database made on purpose, called from C: G_make_location and
 * G_make_mapset with their results and reasons, and the files they make. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "c_check.h"
#include "gis.h"

static int reason_has(const char *part) { return strstr(G_last_error(), part) != NULL; }

static int is_dir(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static int file_text(const char *path, char *buf, size_t size) {
    FILE *fp = fopen(path, "r");
    if (!fp)
        return 0;
    size_t n = fread(buf, 1, size - 1, fp);
    buf[n] = '\0';
    fclose(fp);
    return 1;
}

int main(void) {
    char db[] = "/tmp/tovak-db-XXXXXX", path[4096], a[2048], b[2048];
    if (!mkdtemp(db))
        return 2;
    struct Cell_head region = {0};
    region.proj = 3;
    region.rows = 721;
    region.cols = 1440;
    region.north = 90.125;
    region.south = -90.125;
    region.east = 180.125;
    region.west = -179.875;
    region.ns_res = region.ew_res = 0.25;

    /* No window before there is a database. */
    struct Cell_head got;
    memset(&got, 0, sizeof got);
    CHECK(G_get_set_window(&got) == -1 && reason_has("no window") && got.rows == 0);

    /* Refusals, each with its reason; nothing is made. */
    G_setenv("GISDBASE", NULL);
    CHECK(G_make_location("world", &region) == -1 && reason_has("GISDBASE is not set"));
    snprintf(path, sizeof path, "%s/nowhere", db);
    G_setenv("GISDBASE", path);
    CHECK(G_make_location("world", &region) == -1 && reason_has("is not a directory") &&
          !is_dir(path));
    G_setenv("GISDBASE", db);
    CHECK(G_make_location("my map", &region) == -1 && reason_has("<my map> is not a legal"));
    CHECK(G_make_location("../up", &region) == -1);
    struct Cell_head empty = region;
    empty.rows = 0;
    CHECK(G_make_location("world", &empty) == -1 && reason_has("no cells"));
    empty = region;
    empty.ew_res = -0.25;
    CHECK(G_make_location("world", &empty) == -1);

    /* A location: PERMANENT with DEFAULT_WIND and WIND, the window text. */
    CHECK(G_make_location("world", &region) == 1);
    snprintf(path, sizeof path, "%s/world/PERMANENT/DEFAULT_WIND", db);
    CHECK(file_text(path, a, sizeof a));
    snprintf(path, sizeof path, "%s/world/PERMANENT/WIND", db);
    CHECK(file_text(path, b, sizeof b) && strcmp(a, b) == 0);
    CHECK(strncmp(a, "proj:       3\n", 14) == 0);
    G_setenv("LOCATION_NAME", "world");
    G_setenv("MAPSET", "PERMANENT");
    struct Cell_head back;
    memset(&back, 0, sizeof back);
    CHECK(G_get_window(&back) == 1 && back.rows == 721 && back.cols == 1440 &&
          back.north == 90.125 && back.ew_res == 0.25);

    /* The window of the process: the mapset's WIND on first use, then the
     * one set. */
    CHECK(G_get_set_window(&got) == 0 && got.rows == 721 && got.west == -179.875);
    got.rows = 1;
    got.ns_res = 180.25;
    G_set_window(&got);
    memset(&back, 0, sizeof back);
    CHECK(G_get_set_window(&back) == 0 && back.rows == 1 && back.ns_res == 180.25);

    /* An existing location, or an empty directory of its name, is kept. */
    CHECK(G_make_location("world", &region) == -1 && reason_has("exists already"));
    snprintf(path, sizeof path, "%s/emptyloc", db);
    CHECK(mkdir(path, 0777) == 0);
    CHECK(G_make_location("emptyloc", &region) == -1 && reason_has("exists already"));
    snprintf(path, sizeof path, "%s/emptyloc/PERMANENT", db);
    CHECK(!is_dir(path));
    CHECK(no_leftovers(db));

    /* Mapsets: made with the default region, 0 when there, -1 otherwise. */
    CHECK(G_make_mapset("user1") == 1);
    snprintf(path, sizeof path, "%s/world/user1/WIND", db);
    CHECK(file_text(path, b, sizeof b) && strcmp(a, b) == 0);
    CHECK(G_make_mapset("user1") == 0);
    CHECK(G_make_mapset("PERMANENT") == 0);
    CHECK(G_make_mapset("my mapset") == -1 && reason_has("not a legal mapset name"));
    snprintf(path, sizeof path, "%s/world", db);
    CHECK(no_leftovers(path));

    /* Without DEFAULT_WIND the location's WIND is the default region. */
    snprintf(path, sizeof path, "%s/world/PERMANENT/DEFAULT_WIND", db);
    CHECK(unlink(path) == 0);
    CHECK(G_make_mapset("user2") == 1);
    /* A damaged default region is never copied. */
    snprintf(path, sizeof path, "%s/world/PERMANENT/WIND", db);
    FILE *fp = fopen(path, "w");
    if (fp) {
        fputs("proj: x\n", fp);
        fclose(fp);
    }
    CHECK(G_make_mapset("user3") == -1 && reason_has("is damaged"));
    snprintf(path, sizeof path, "%s/world/user3", db);
    CHECK(!is_dir(path));

    G_setenv("LOCATION_NAME", "nowhere");
    CHECK(G_make_mapset("user1") == -1 && reason_has("no location <nowhere>"));
    G_setenv("LOCATION_NAME", NULL);
    CHECK(G_make_mapset("user1") == -1 && reason_has("is not set"));

    snprintf(path, sizeof path, "rm -rf '%s'", db);
    if (system(path) != 0)
        ++failures;
    return failures ? 1 : 0;
}

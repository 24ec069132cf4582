/* The raster store called from C: the failures a new user meets, each
 * with a reason that names its object and its cause; G_get_cellhd and
 * G_unopen_cell. */
#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "gis.h"

/* The last reason holds both parts: the object and the cause. */
static int reason_is(const char *object, const char *cause) {
    /* Any reason that contains both parts passes, and an empty cause always matches, so calls with
       "" test the object alone. */
    const char *r = G_last_error();
    return strstr(r, object) != NULL && strstr(r, cause) != NULL;
}

/* Writes map name: row r holds the value r + add in every cell. */
static int write_map(const char *name, double add) {
    /* Cells follow the current window, so the map gets the window's rows and columns; 0 is
       returned when it does not open, and 1 only when the close reports 1. */
    int fd = G_open_raster_new(name, DCELL_TYPE);
    if (fd < 0)
        return 0;
    DCELL *row = G_allocate_d_raster_buf();
    /* Under the world region this gives 721 rows, so row 720 holds 720 + add in all 4 columns. */
    for (int r = 0; r < G_window_rows(); ++r) {
        for (int c = 0; c < G_window_cols(); ++c)
            row[c] = r + add;
        G_put_raster_row(fd, row, DCELL_TYPE);
    }
    G_free(row);
    return G_close_cell(fd) == 1;
}

/* Returns column 0 of row r, or NaN when the map does not open or the row is refused; NaN equals
   nothing, so a CHECK comparing it fails. */
static double cell_of(const char *name, int r) {
    int fd = G_open_cell_old(name, "");
    if (fd < 0)
        return NAN;
    DCELL *row = G_allocate_d_raster_buf();
    double v = G_get_raster_row(fd, row, r, DCELL_TYPE) == 1 ? row[0] : NAN;
    G_free(row);
    G_close_cell(fd);
    return v;
}

int main(void) {
    /* mkdtemp rewrites the XXXXXX in place, so db must be a writable array; path is reused for
       every later path and command. */
    char db[] = "/tmp/tovak-raster-c-XXXXXX", path[4096];
    if (!mkdtemp(db))
        return 2;
    /* A global grid of 721 rows of a quarter degree, 4 columns of 90. */
    struct Cell_head region = {0};
    region.proj = PROJECTION_LL;
    /* (90.125 - -90.125) / 0.25 = 721 rows and (180 - -180) / 90 = 4 columns, so the window and
       the map agree. */
    region.rows = 721;
    region.cols = 4;
    region.north = 90.125;
    region.south = -90.125;
    region.east = 180;
    region.west = -180;
    region.ns_res = 0.25;
    region.ew_res = 90;
    G_setenv("GISDBASE", db);
    CHECK(G_make_location("world", &region) == 1);
    G_setenv("LOCATION_NAME", "world");
    /* The new mapset is made while in PERMANENT, and only then made current. */
    G_setenv("MAPSET", "PERMANENT");
    CHECK(G_make_mapset("user1") == 1);
    G_setenv("MAPSET", "user1");
    CHECK(write_map("egm96", 0));

    /* Maps that are not there. */
    CHECK(G_open_cell_old("nosuch", "") == -1 &&
          reason_is("raster map <nosuch> not found", "no header cellhd/nosuch in mapset <user1>"));
    CHECK(G_open_cell_old("egm96@nosuchmapset", NULL) == -1 &&
          reason_is("raster map <egm96@nosuchmapset> not found",
                    "no mapset <nosuchmapset> in location <world>"));
    CHECK(G_open_cell_old("egm96", "nosuchmapset") == -1 &&
          reason_is("<egm96>", "no mapset <nosuchmapset>"));
    CHECK(G_open_cell_old("my map", "") == -1 &&
          reason_is("raster map <my map> not found", "is not a legal map name"));
    CHECK(G_get_raster_range("nosuch", "", NULL, NULL) == -1 && reason_is("<nosuch>", "not found"));
    CHECK(G_is_reclass("nosuch", "", NULL, NULL) == -1 && reason_is("<nosuch>", "not found"));

    /* Rows and types that are refused. */
    int fd = G_open_cell_old("egm96", "");
    CHECK(fd >= 0);
    DCELL *row = G_allocate_d_raster_buf();
    /* Rows run 0 to 720, so 721 is the first outside; the reason names the map with its mapset and
       its row count. */
    CHECK(G_get_raster_row(fd, row, 721, DCELL_TYPE) == -1 &&
          reason_is("row 721 is outside", "raster map <egm96@user1> (721 rows)"));
    CHECK(G_get_raster_row(fd, row, -1, DCELL_TYPE) == -1 &&
          reason_is("row -1 is outside", "<egm96@user1>"));
    CHECK(G_get_raster_row(fd, row, 0, 7) == -1 &&
          reason_is("<egm96@user1>", "map type 7 is not CELL_TYPE, FCELL_TYPE or DCELL_TYPE"));
    /* row[3] is the last of the 4 columns, and row 720 of egm96 holds 720 + 0. */
    CHECK(G_get_raster_row(fd, row, 720, DCELL_TYPE) == 1 && row[3] == 720);
    /* A success leaves the reason as it was. */
    CHECK(G_open_cell_old("nosuch", "") == -1);
    /* Opening succeeds between the two checks, yet the reason from the failed open of nosuch must
       still be there. */
    int again = G_open_cell_old("egm96", "");
    CHECK(again >= 0 && reason_is("<nosuch>", "not found"));
    G_close_cell(again);
    CHECK(G_put_raster_row(fd, row, DCELL_TYPE) == -1 &&
          reason_is("descriptor", "is raster map <egm96@user1> open for reading, not for writing"));
    CHECK(G_unopen_cell(fd) == -1 &&
          reason_is("<egm96@user1>", "open for reading, not for writing"));
    /* The refused put and unopen leave the read descriptor open and usable. */
    CHECK(G_get_raster_row(fd, row, 0, DCELL_TYPE) == 1); /* still open */

    /* A closed descriptor. */
    CHECK(G_close_cell(fd) == 1);
    char want[64];
    snprintf(want, sizeof want, "descriptor %d is not an open raster map", fd);
    /* With the cause "" only the descriptor text is tested. */
    CHECK(G_get_raster_row(fd, row, 0, DCELL_TYPE) == -1 && reason_is(want, ""));
    CHECK(G_close_cell(fd) == -1 && reason_is(want, ""));
    CHECK(G_get_raster_map_type(fd) == -1 && reason_is(want, ""));
    CHECK(G_unopen_cell(fd) == -1 && reason_is(want, ""));
    CHECK(G_put_raster_row(-1, row, DCELL_TYPE) == -1 &&
          reason_is("descriptor -1 is not an open raster map", ""));

    /* An extra row, then the map abandoned: nothing of it is kept. */
    fd = G_open_raster_new("extra", CELL_TYPE);
    CHECK(fd >= 0);
    /* A refused type leaves the new map open, so the 721 rows below still go in; the DCELL buffer
       is written into a CELL map. */
    CHECK(G_put_raster_row(fd, row, 7) == -1 && reason_is("<extra@user1>", "map type 7"));
    for (int r = 0; r < 721; ++r)
        G_put_raster_row(fd, row, DCELL_TYPE);
    /* The 722nd row is refused and the reason gives the row count. */
    CHECK(G_put_raster_row(fd, row, DCELL_TYPE) == -1 &&
          reason_is("raster map <extra@user1>", "row 721 put after its last row (721 rows)"));
    /* Abandoning frees the descriptor and keeps nothing: the map is not found and the cell
       directory holds no leftovers. */
    CHECK(G_unopen_cell(fd) == 1);
    CHECK(G_find_cell("extra", "") == NULL);
    snprintf(want, sizeof want, "descriptor %d is not an open raster map", fd);
    CHECK(G_close_cell(fd) == -1 && reason_is(want, ""));
    snprintf(path, sizeof path, "%s/world/user1/cell", db);
    CHECK(no_leftovers(path));

    /* Abandoning a rewrite keeps the old map whole. */
    fd = G_open_raster_new("egm96", DCELL_TYPE);
    CHECK(fd >= 0);
    /* Only row 0 of the rewrite is put before it is abandoned, so rows 0 and 720 must still read
       as 0 and 720. */
    for (int c = 0; c < 4; ++c)
        row[c] = 99;
    CHECK(G_put_raster_row(fd, row, DCELL_TYPE) == 1);
    CHECK(G_unopen_cell(fd) == 1);
    CHECK(cell_of("egm96", 0) == 0 && cell_of("egm96", 720) == 720);
    CHECK(no_leftovers(path));

    /* New maps that cannot be written. */
    CHECK(G_open_raster_new("bad", 7) == -1 &&
          reason_is("<bad@user1>", "map type 7 is not CELL_TYPE"));
    CHECK(G_open_raster_new("my map", CELL_TYPE) == -1 &&
          reason_is("<my map>", "not a legal map name"));
    G_setenv("TOVAK_COMPRESSION", "lz4");
    CHECK(G_open_raster_new("bad", CELL_TYPE) == -1 &&
          reason_is("<bad@user1>", "TOVAK_COMPRESSION <lz4>"));
    /* Unset again so the tests below open with the default compression. */
    G_setenv("TOVAK_COMPRESSION", NULL);
    struct Cell_head empty = region;
    empty.rows = 0;
    /* A window of zero rows refuses new maps and also refuses reading an existing one. */
    G_set_window(&empty);
    CHECK(G_open_raster_new("bad", CELL_TYPE) == -1 &&
          reason_is("<bad@user1>", "the window has no cells"));
    fd = G_open_cell_old("egm96", "");
    CHECK(G_get_raster_row(fd, row, 0, DCELL_TYPE) == -1 &&
          reason_is("<egm96@user1>", "the window has no cells"));
    G_close_cell(fd);
    struct Cell_head fine = region;
    /* Only the east-west resolution is changed, and the reason must mention the resolution. */
    fine.ew_res = 1e-12;
    G_set_window(&fine);
    CHECK(G_open_raster_new("bad", CELL_TYPE) == -1 && reason_is("<bad@user1>", "resolution"));
    /* The window is restored before the header and reclass checks, which expect the 721-row grid. */
    G_set_window(&region);

    /* The header of a map, and a reclass map's own. */
    struct Cell_head h;
    memset(&h, 0, sizeof h);
    /* The header read back is the one written under region, whatever the window is. */
    CHECK(G_get_cellhd("egm96", NULL, &h) == 0 && h.rows == 721 && h.cols == 4 &&
          h.proj == PROJECTION_LL && h.north == 90.125 && h.ew_res == 90 && h.format == 7 &&
          h.compressed == 1);
    memset(&h, 0, sizeof h);
    CHECK(G_get_cellhd("egm96@user1", "", &h) == 0 && h.rows == 721);
    CHECK(G_get_cellhd("egm96@nosuchmapset", NULL, &h) == -1 &&
          reason_is("<egm96@nosuchmapset> not found", "no mapset <nosuchmapset>"));
    CHECK(G_put_reclass("geoid", "egm96", "") == 1);
    /* geoid is given its own header with zone 5; reading it must return that zone while egm96
       keeps zone 0. */
    struct Cell_head own = region;
    own.zone = 5;
    own.format = 7;
    CHECK(G_put_cellhd("geoid", &own) == 0);
    memset(&h, 0, sizeof h);
    CHECK(G_get_cellhd("geoid", "", &h) == 0 && h.zone == 5 && h.rows == 721);
    CHECK(G_get_cellhd("egm96", "", &h) == 0 && h.zone == 0);
    /* A reclass of a missing map fails, and the reason names the reclass map. */
    CHECK(G_put_reclass("geoid", "nosuch", "") == -1 &&
          reason_is("reclass map <geoid@user1>", "not found"));

    /* The mask: none here. */
    CHECK(G_maskfd() == -1 && reason_is("no mask is in force", "<MASK>"));
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    CHECK(G__mask_info(name, mapset) == -1 && reason_is("<MASK>", "mapset <user1>"));
    CHECK(G_open_cell_old("nosuch", "") == -1);
    /* Reporting "none" is an answer, not a failure, so the reason from the failed open of nosuch
       stays. */
    CHECK(strcmp(G_mask_info(), "none") == 0 && reason_is("<nosuch>", "not found"));

    G_free(row);
    snprintf(path, sizeof path, "rm -rf '%s'", db);
    /* A failed cleanup is counted like a failed check, so the exit status is 1. */
    if (system(path) != 0)
        ++failures;
    return failures ? 1 : 0;
}

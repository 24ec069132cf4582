/* A found mapset as a C program sees it: the name that G_find_cell,
 * G_find_vector and their kin return must stay what it was while the
 * library goes on searching by itself (the window's first read, the mask
 * check, the title readers), so that the map opened with it is the map
 * that was found.
 *
 * The database: location "demo" with
 *   PERMANENT: raster maps "soils" and "elev", every cell 1;
 *   user1 (current): raster "elev" with every cell 2, an all-ones "MASK"
 *     and a "WIND";
 *   two mapsets with long names, the vector map "roads" in the first,
 *   the title file of "rivers" and the site list "wells" in the second.
 * Each case runs in a child process of its own, so that it meets the
 * library fresh (no window read yet). */
#define _XOPEN_SOURCE 700
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "P_site.h"
#include "gis.h"

#define SURVEY "survey_of_the_northern_district_1998"
#define NOTES "field_notes_of_the_northern_district_1999"

static char root[] = "/tmp/tovak-found-XXXXXX";

static int failed(const char *what, const char *why) {
    fprintf(stderr, "%s: %s\n", what, why);
    return 1;
}

static void make_dir(const char *rel) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s", root, rel);
    mkdir(path, 0777);
}

static void write_file(const char *rel, const char *text) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s", root, rel);
    FILE *fp = fopen(path, "w");
    if (fp) {
        fputs(text, fp);
        fclose(fp);
    }
}

static int write_map(const char *name, CELL value) {
    int fd = G_open_raster_new(name, CELL_TYPE);
    CELL *row = G_allocate_cell_buf();
    for (int c = 0; c < G_window_cols(); ++c)
        row[c] = value;
    int ok = fd >= 0;
    for (int r = 0; ok && r < G_window_rows(); ++r)
        ok = G_put_raster_row(fd, row, CELL_TYPE) == 1;
    G_free(row);
    return ok && G_close_cell(fd) == 1;
}

/* Writes the raster maps and the WIND through the library itself. */
static int make_rasters(void) {
    struct Cell_head w = {0};
    w.proj = 1;
    w.rows = 3;
    w.cols = 4;
    w.north = 3;
    w.east = 4;
    w.ns_res = 1;
    w.ew_res = 1;
    G_set_window(&w);
    G_setenv("MAPSET", "PERMANENT");
    int ok = write_map("soils", 1) && write_map("elev", 1);
    G_setenv("MAPSET", "user1");
    return ok && write_map("elev", 2) && write_map("MASK", 1) && G_put_window(&w) == 1;
}

/* What the library does between the search and the use of its result. */
static void first_window_use(void) { G_free(G_allocate_cell_buf()); }
static void open_another_map(void) { G_close_cell(G_open_cell_old("soils", "")); }
static void mask_descriptor(void) { (void)G_maskfd(); }
static void mask_description(void) { (void)G_mask_info(); }
static void reclass_check(void) {
    char rname[GNAME_MAX], rmapset[GMAPSET_MAX];
    (void)G_is_reclass("elev", "user1", rname, rmapset);
}
static void vector_title(void) { G_free(G_get_dig_title("rivers", NOTES)); }
static void sites_title(void) { G_free(G_get_sites_title("wells", NOTES)); }
static void another_search(void) { (void)G_find_file2("dig_cats", "rivers", NOTES); }

typedef const char *(*Find)(const char *name, const char *mapset);

struct Case {
    const char *what;
    Find find;
    const char *name;
    const char *mapset; /* searched in */
    const char *want;   /* the mapset found */
    CELL cell;          /* the raster map's cells read through the result; 0: a vector map */
    void (*meanwhile)(void);
};

static const struct Case cases[] = {
    {"soils only in PERMANENT, then the window", G_find_cell, "soils", "", "PERMANENT", 1,
     first_window_use},
    {"elev in both, PERMANENT asked, then the window", G_find_cell, "elev", "PERMANENT", "PERMANENT",
     1, first_window_use},
    {"then the mask check of another open", G_find_cell, "elev", "PERMANENT", "PERMANENT", 1,
     open_another_map},
    {"then G_maskfd", G_find_cell, "elev", "PERMANENT", "PERMANENT", 1, mask_descriptor},
    {"then G_mask_info", G_find_cell, "elev", "PERMANENT", "PERMANENT", 1, mask_description},
    {"then G_is_reclass", G_find_cell, "elev", "PERMANENT", "PERMANENT", 1, reclass_check},
    {"vector, then a title of another mapset", G_find_vector, "roads", SURVEY, SURVEY, 0,
     vector_title},
    {"vector2, then a site list title", G_find_vector2, "roads", SURVEY, SURVEY, 0, sites_title},
    {"vector, then another search", G_find_vector, "roads", SURVEY, SURVEY, 0, another_search},
};

static int run_case(const struct Case *c) {
    const char *m = c->find(c->name, c->mapset);
    if (!m)
        return failed(c->what, "not found");
    c->meanwhile();
    if (strcmp(m, c->want) != 0)
        return failed(c->what, "the found mapset changed");
    if (c->find(c->name, c->want) != m)
        return failed(c->what, "a second search gave another pointer");
    if (c->cell == 0)
        return 0;
    int fd = G_open_cell_old(c->name, m);
    if (fd < 0)
        return failed(c->what, "the found map does not open");
    CELL *row = G_allocate_cell_buf();
    int ok = G_get_raster_row(fd, row, 0, CELL_TYPE) == 1 && row[0] == c->cell;
    G_free(row);
    G_close_cell(fd);
    return ok ? 0 : failed(c->what, "another map was opened");
}

/* Runs f(arg) in a child process: its exit status, or 1 when it died. */
static int in_child(int (*f)(const void *), const void *arg) {
    fflush(NULL);
    pid_t pid = fork();
    if (pid == 0)
        _exit(f(arg));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

static int setup_child(const void *arg) {
    (void)arg;
    return make_rasters() ? 0 : 1;
}

static int case_child(const void *arg) { return run_case(arg); }

static int remove_entry(const char *path, const struct stat *st, int flag, struct FTW *ftw) {
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

int main(void) {
    if (!mkdtemp(root))
        return failed("setup", "no temporary directory");
    const char *dirs[] = {"demo",
                          "demo/PERMANENT",
                          "demo/user1",
                          "demo/" SURVEY,
                          "demo/" SURVEY "/dig",
                          "demo/" NOTES,
                          "demo/" NOTES "/dig_cats",
                          "demo/" NOTES "/site_lists"};
    for (size_t i = 0; i < sizeof dirs / sizeof dirs[0]; ++i)
        make_dir(dirs[i]);
    write_file("demo/" SURVEY "/dig/roads", "");
    write_file("demo/" NOTES "/dig_cats/rivers", "# 3 categories\nRivers of the district\n");
    write_file("demo/" NOTES "/site_lists/wells", "name|wells\ndesc|Wells\n");
    G_setenv("GISDBASE", root);
    G_setenv("LOCATION_NAME", "demo");
    G_setenv("MAPSET", "user1");

    int failures = 0;
    if (in_child(setup_child, NULL) != 0)
        failures = failed("setup", "the maps were not written");
    else
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
            failures += in_child(case_child, &cases[i]);
    nftw(root, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    return failures == 0 ? 0 : 1;
}

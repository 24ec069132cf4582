/* Colour files, rules and ramps called from C, on a database of its own:
 * rules of every form are read, kept with the map, read back and colour
 * every value as before; the ramps installed with the library are found
 * wherever the library is.  Prints "colour files from C: ok". */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gis.h"

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "colour files from C: %s\n", what);
        ++failures;
    }
}

static int read_rules(struct Colors *colors, const char *text, DCELL min, DCELL max) {
    FILE *fp = tmpfile();
    int result;
    fputs(text, fp);
    rewind(fp);
    result = G_read_color_rules(colors, fp, min, max);
    fclose(fp);
    return result;
}

static int same_colors(struct Colors *a, struct Colors *b) {
    const DCELL values[] = {-5, 0, 0.5, 12.5, 25, 50, 99.9, 100, 150, NAN};
    size_t i;
    for (i = 0; i < sizeof values / sizeof values[0]; ++i) {
        int ra, ga, ba, rb, gb, bb;
        int sa = G_get_d_raster_color(&values[i], &ra, &ga, &ba, a);
        int sb = G_get_d_raster_color(&values[i], &rb, &gb, &bb, b);
        if (sa != sb || ra != rb || ga != gb || ba != bb)
            return 0;
    }
    return 1;
}

int main(void) {
    char root[] = "/tmp/tovak-color-c-XXXXXX";
    char command[128];
    struct Cell_head window;
    struct Colors rules, back, ramp;
    const char *ramps[] = {"grey", "elevation", "bluered", "rainbow", "viridis"};
    int fd, row, col, i, r, g, b;
    DCELL cells[4], mid = 50;

    if (mkdtemp(root) == NULL)
        return 1;
    /* Writers never make a location or a mapset: they exist first. */
    char dir[sizeof root + 32];
    snprintf(dir, sizeof dir, "%s/loc", root);
    mkdir(dir, 0777);
    snprintf(dir, sizeof dir, "%s/loc/PERMANENT", root);
    mkdir(dir, 0777);
    G_setenv("GISDBASE", root);
    G_setenv("LOCATION_NAME", "loc");
    G_setenv("MAPSET", "PERMANENT");
    memset(&window, 0, sizeof window);
    window.rows = 2;
    window.cols = 4;
    window.north = 2;
    window.east = 4;
    window.ns_res = window.ew_res = 1;
    G_set_window(&window);
    fd = G_open_raster_new("map", DCELL_TYPE);
    for (row = 0; row < 2; ++row) {
        for (col = 0; col < 4; ++col)
            cells[col] = row * 50.0 + col * 12.5;
        G_put_raster_row(fd, cells, DCELL_TYPE);
    }
    check(fd >= 0 && G_close_cell(fd) == 1, "cannot make the map");

    /* Every form of rule; kept with the map and read back. */
    check(read_rules(&rules,
                     "# a ramp\n0% 0:0:255\n25 0 255 0\n50 0 255 0 128\n100% yellow\n"
                     "nv aqua\ndefault 9:9:9\n",
                     0, 100) == 1,
          "rules not read");
    check(G_write_colors("map", "", &rules) == 1, "table not written");
    check(G_read_colors("map", "", &back) == 1, "table not read back");
    check(same_colors(&rules, &back), "a value coloured differently after the round trip");
    G_get_d_raster_color(&mid, &r, &g, &b, &back);
    check(r == 0 && g == 255 && b == 0, "wrong colour at 50");
    G_free_colors(&back);

    /* Errors: an unreadable line leaves the table; removal takes the file. */
    check(read_rules(&rules, "0 red\n1 reed\n", 0, 1) == -1, "a bad colour name was read");
    check(strcmp(G_last_error(),
                 "line 2: \"reed\" is not a colour (r:g:b, r g b or a colour name)") == 0,
          G_last_error());
    check(rules.ordinary_rules.rules != NULL && rules.null_set, "a failed read changed the table");
    G_free_colors(&rules);
    G_remove_colr("map");
    check(G_read_colors("map", "", &back) == 0, "no grey scale after the table was removed");
    G_free_colors(&back);

    /* The ramps installed with the library. */
    for (i = 0; i < 5; ++i) {
        check(G_make_named_ramp_colors(&ramp, ramps[i], 0, 100) == 1, ramps[i]);
        G_free_colors(&ramp);
    }
    G_init_colors(&ramp);
    check(G_make_named_ramp_colors(&ramp, "nosuch", 0, 100) == -1, "an unknown ramp was found");

    snprintf(command, sizeof command, "rm -rf %s", root);
    check(system(command) == 0, "cannot remove the database");
    if (failures == 0)
        puts("colour files from C: ok");
    return failures == 0 ? 0 : 1;
}

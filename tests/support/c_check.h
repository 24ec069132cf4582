/* c_check.h - what the test programs written in C share: a check that
 * counts failures and reports the line with the library's last reason,
 * and a look for temporary files that a writer left behind.  Each program
 * ends with "return failures ? 1 : 0;". */
#ifndef TOVAK_C_CHECK_H
#define TOVAK_C_CHECK_H

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "gis.h"

static int failures = 0;

#define CHECK(cond)                                                                            \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            fprintf(stderr, "%s:%d: CHECK(%s) failed; G_last_error: %s\n", __FILE__, __LINE__, \
                    #cond, G_last_error());                                                    \
            ++failures;                                                                        \
        }                                                                                      \
    } while (0)

/* No hidden temporary file or directory of the library (".tvk-...") is
 * left in dir. */
static inline int no_leftovers(const char *dir) {
    DIR *d = opendir(dir);
    int clean = 1;
    struct dirent *e;
    while (d && (e = readdir(d)) != NULL)
        if (strncmp(e->d_name, ".tvk-", 5) == 0)
            clean = 0;
    if (d)
        closedir(d);
    return clean;
}

#endif

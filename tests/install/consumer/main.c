/* A C program built against an installed tovak: it calls the library and
 * checks that the headers it was compiled with are those of the package
 * that the build found (PACKAGE_VERSION, from pkg-config or find_package). */
#include <gis.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    char buf[1024];
    G_format_easting(-0.000000004, buf, 0);
    printf("%s %s\n", buf, TOVAK_VERSION_STRING);
#ifdef PACKAGE_VERSION
    if (strcmp(PACKAGE_VERSION, TOVAK_VERSION_STRING) != 0) {
        printf("the package is version %s\n", PACKAGE_VERSION);
        return 1;
    }
#endif
    return 0;
}

/* A C program built against the installed tovak. */
#include <gis.h>
#include <stdio.h>

int main(void) {
    char buf[1024];
    G_format_easting(-0.000000004, buf, 0);
    printf("%s\n", buf);
    return 0;
}

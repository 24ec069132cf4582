// trim_dec: trailing zeros after a decimal point, removed in place.
#include "gis.h"

extern "C" int G_trim_decimal(char *buf) {
    char *p = buf;
    while (*p && *p != '.')
        ++p;
    if (*p == '\0')
        return 0;
    char *cut = p;
    for (++p; *p; ++p)
        if (*p != '0')
            cut = p + 1;
    *cut = '\0';
    return 0;
}

// nl_to_spaces: line breaks into spaces, so text fits on one line.
#include "gis.h"

extern "C" int G_newlines_to_spaces(char *s) {
    if (s == nullptr)
        return 0;
    for (char *p = s; *p; ++p)
        if (*p == '\n')
            *p = ' ';
    return 0;
}

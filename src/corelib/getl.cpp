// getl: one line of a stream into a bounded buffer.
#include <cstdio>

#include "getl.hpp"
#include "gis.h"

// The rest of a long line is read and dropped, so that it never turns into
// a second line.
extern "C" int G_getl(char *buf, int n, FILE *fp) {
    if (buf == nullptr || n < 1)
        return 0;
    int len = 0;
    bool got = fp != nullptr && tovak::read_line(fp, [&](char c) {
                   if (len < n - 1)
                       buf[len++] = c;
                   return true;
               });
    buf[len] = '\0';
    return got ? 1 : 0;
}

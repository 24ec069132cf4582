// getl: one line of a stream into a bounded buffer.
#include <cstdio>

#include "getl.hpp"
#include "gis.h"

// Reads up to the end of the line, keeps at most n-1 characters and drops
// the rest, so that a long line never turns into a second line.  Lines end
// as getl.hpp says: at "\n" only, a "\r" before it dropped.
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

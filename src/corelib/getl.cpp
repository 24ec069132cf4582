// getl: one line of a stream into a bounded buffer.
#include <cstdio>

#include "gis.h"

// Reads up to the end of the line, keeps at most n-1 characters and drops
// the rest, so that a long line never turns into a second line.  "\n",
// "\r\n" and a lone "\r" all end a line.
extern "C" int G_getl(char *buf, int n, FILE *fp) {
    if (buf == nullptr || n < 1)
        return 0;
    int len = 0;
    int c = std::getc(fp);
    if (c == EOF) {
        buf[0] = '\0';
        return 0;
    }
    for (; c != EOF && c != '\n'; c = std::getc(fp)) {
        if (c == '\r') {
            int next = std::getc(fp);
            if (next != '\n' && next != EOF)
                std::ungetc(next, fp);
            break;
        }
        if (len < n - 1)
            buf[len++] = static_cast<char>(c);
    }
    buf[len] = '\0';
    return 1;
}

// ascii_chk: reduces a string in place to printable ASCII.
#include "gis.h"

extern "C" int G_ascii_check(char *s) {
    if (s == nullptr)
        return 0;
    char *out = s;
    for (const char *in = s; *in; ++in) {
        auto c = static_cast<unsigned char>(*in);
        if (c >= 0x20 && c <= 0x7E)
            *out++ = static_cast<char>(c);
        else if (c == '\t')
            *out++ = ' ';
    }
    *out = '\0';
    return 0;
}

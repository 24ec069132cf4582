// strip: white space trimmed from both ends of a string, in place.
#include <cstring>

#include "gis.h"
#include "text.hpp"

extern "C" int G_strip(char *s) {
    if (s == nullptr)
        return 0;
    const char *start = s;
    while (tovak::is_space(*start))
        ++start;
    size_t len = std::strlen(start);
    while (len > 0 && tovak::is_space(start[len - 1]))
        --len;
    std::memmove(s, start, len);
    s[len] = '\0';
    return 0;
}

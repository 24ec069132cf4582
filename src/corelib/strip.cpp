// strip: white space trimmed from both ends of a string, in place.
#include <cstring>

#include "gis.h"

namespace {
// White space in the "C" locale, whatever locale the program set.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

extern "C" int G_strip(char *s) {
    if (s == nullptr)
        return 0;
    const char *start = s;
    while (is_space(static_cast<unsigned char>(*start)))
        ++start;
    size_t len = std::strlen(start);
    while (len > 0 && is_space(static_cast<unsigned char>(start[len - 1])))
        --len;
    std::memmove(s, start, len);
    s[len] = '\0';
    return 0;
}

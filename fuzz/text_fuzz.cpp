// Text from users and files through the in-place rewrites: no byte pattern
// may read or write outside the string, and each rewrite keeps its promises
// about length and bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gis.h"

namespace {

void require(bool ok) {
    if (!ok)
        std::abort();
}

bool printable(const std::string &s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The functions see a NUL-terminated string: the input up to its first NUL.
    std::string in(reinterpret_cast<const char *>(data), size);
    in = in.c_str();

    std::string s = in;
    G_tolcase(s.data());
    require(s.size() == in.size() && std::strlen(s.c_str()) == in.size());
    G_toucase(s.data());
    std::string upper = in;
    G_toucase(upper.data());
    require(s == upper);  // case folding loses nothing but the case

    s = in;
    G_ascii_check(s.data());
    std::string kept = s.c_str();
    require(kept.size() <= in.size() && printable(kept));

    s = in;
    G_newlines_to_spaces(s.data());
    require(std::strlen(s.c_str()) == in.size() && s.find('\n') == std::string::npos);
    return 0;
}

// mapcase: ASCII case mapping in place, the same in every locale.
#include "gis.h"

namespace {
namespace mapcase {

// Byte rules used instead of the platform's, which follow the locale and
// would map accented letters of some character sets.
constexpr unsigned char tolower(unsigned char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

constexpr unsigned char toupper(unsigned char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
}

template <unsigned char (*rule)(unsigned char) noexcept>
char *map(char *s) noexcept {
    if (s == nullptr)
        return s;
    for (char *p = s; *p; ++p)
        *p = static_cast<char>(rule(static_cast<unsigned char>(*p)));
    return s;
}

}  // namespace mapcase
}  // namespace

extern "C" {

char *G_tolcase(char *s) { return mapcase::map<mapcase::tolower>(s); }

char *G_toucase(char *s) { return mapcase::map<mapcase::toupper>(s); }

}  // extern "C"

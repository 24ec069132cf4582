// named_colr: the fixed table of colour names, components 0.0..1.0.
#include <cstring>

#include "gis.h"
#include "guard.hpp"

namespace {

// One entry of the table, with each component a fraction from 0.0 to 1.0.
struct NamedColor {
    const char *name;
    float red, grn, blu;
};

// The end is the entry with the empty name, not a count.
constexpr NamedColor colors[] = {
    {"white", 1.0f, 1.0f, 1.0f},   {"black", 0.0f, 0.0f, 0.0f},   {"red", 1.0f, 0.0f, 0.0f},
    {"green", 0.0f, 1.0f, 0.0f},   {"blue", 0.0f, 0.0f, 1.0f},    {"yellow", 1.0f, 1.0f, 0.0f},
    {"magenta", 1.0f, 0.0f, 1.0f}, {"cyan", 0.0f, 1.0f, 1.0f},    {"aqua", 0.0f, 0.75f, 0.75f},
    {"grey", 0.75f, 0.75f, 0.75f}, {"gray", 0.75f, 0.75f, 0.75f}, {"orange", 1.0f, 0.5f, 0.0f},
    {"brown", 0.75f, 0.5f, 0.25f}, {"purple", 0.5f, 0.0f, 1.0f},  {"violet", 0.5f, 0.0f, 1.0f},
    {"indigo", 0.0f, 0.5f, 1.0f},  {"", 0.0f, 0.0f, 0.0f},
};

}  // namespace

extern "C" {

// The outputs are zeroed first, so an unknown name leaves black with the -1 result; matching is
// exact and case-sensitive, so "Red" is not found.
int G_color_values(const char *name, float *red, float *grn, float *blu) {
    *red = *grn = *blu = 0.0f;
    for (const NamedColor *c = colors; c->name[0] != '\0'; ++c) {
        if (std::strcmp(name, c->name) == 0) {
            *red = c->red;
            *grn = c->grn;
            *blu = c->blu;
            return 1;
        }
    }
    return tovak::fail(-1, "no colour named <%s>", name);
}

// Walks the table counting n down to zero, so 2 gives "red"; grey and gray are 9 and 10, one
// colour under two numbers.
const char *G_color_name(int n) {
    // n is used up by the count, so its first value is kept for the reason.
    int number = n;
    if (n >= 0)
        for (const NamedColor *c = colors; c->name[0] != '\0'; ++c, --n)
            if (n == 0)
                return c->name;
    // A negative n skips the loop, and 16 or more reaches the empty-named end; both set the reason
    // and return nullptr.
    return tovak::set_reason("no colour number %d (they are 0 to 15)", number), nullptr;
}

}  // extern "C"

// color_free: release of everything a colour table owns.  Rule nodes and
// cache arrays come from G_malloc/G_calloc, whose blocks free() releases.
#include <cstdlib>

#include "gis.h"

extern "C" {

int G__color_free_rules(struct Color_Rule_Set *cp) {
    for (Color_Rule *rule = cp->rules; rule != nullptr;) {
        Color_Rule *next = rule->next;  // read before the node goes
        std::free(rule);
        rule = next;
    }
    cp->rules = nullptr;
    return 0;
}

int G__color_free_lookup(struct Color_Rule_Set *cp) {
    if (cp->lookup.active) {
        std::free(cp->lookup.red);
        std::free(cp->lookup.grn);
        std::free(cp->lookup.blu);
        std::free(cp->lookup.set);
        cp->lookup.active = 0;
    }
    return 0;
}

int G__color_free_fp_lookup(struct Color_Rule_Set *cp) {
    if (cp->fp_lookup.active) {
        std::free(cp->fp_lookup.vals);
        std::free(cp->fp_lookup.rules);
        cp->fp_lookup.active = 0;
        cp->fp_lookup.count = 0;
    }
    return 0;
}

int G__color_reset(struct Colors *colors) {
    G__color_free_lookup(&colors->ordinary_rules);
    G__color_free_lookup(&colors->modular_rules);
    // The floating-point caches go too: G_init_colors after a reset clears
    // their flags, and arrays left behind would be lost.
    G__color_free_fp_lookup(&colors->ordinary_rules);
    G__color_free_fp_lookup(&colors->modular_rules);
    G__color_free_rules(&colors->ordinary_rules);
    G__color_free_rules(&colors->modular_rules);
    colors->status = 0;
    return 0;
}

int G_free_colors(struct Colors *colors) {
    G__color_reset(colors);
    G_init_colors(colors);
    return 0;
}

}  // extern "C"

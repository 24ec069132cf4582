// ask_vctrs: prompts for vector maps (element "dig", label "vector").
#include "gis.h"

extern "C" {

const char *G_ask_vector_new(const char *prompt, char *name) {
    return G_ask_new(prompt, name, "dig", "vector");
}

const char *G_ask_vector_old(const char *prompt, char *name) {
    return G_ask_old(prompt, name, "dig", "vector");
}

const char *G_ask_vector_any(const char *prompt, char *name) {
    return G_ask_any(prompt, name, "dig", "vector", 1);
}

const char *G_ask_vector_in_mapset(const char *prompt, char *name) {
    return G_ask_in_mapset(prompt, name, "dig", "vector");
}

}  // extern "C"

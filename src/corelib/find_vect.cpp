// find_vect: which mapset holds a vector map (element "dig").
#include "gis.h"

extern "C" {

const char *G_find_vector(const char *name, const char *mapset) {
    return G_find_file("dig", name, mapset);
}

const char *G_find_vector2(const char *name, const char *mapset) {
    return G_find_file2("dig", name, mapset);
}

}  // extern "C"

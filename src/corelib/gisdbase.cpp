// gisdbase: the directory of the database.
#include "gis.h"

extern "C" const char *G_gisdbase(void) { return G_getenv("GISDBASE"); }

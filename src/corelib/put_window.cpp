// put_window: the window stored in a window file of the current mapset.
#include "gis.h"
#include "internal.hpp"

extern "C" {

// A failed write or close is a failure: a full disk must not pass for a
// stored window.
int G__put_window(const struct Cell_head *window, const char *element, const char *name) {
    return tovak::store_cell_head(element, name, *window, 0) ? 1 : -1;
}

int G_put_window(const struct Cell_head *window) {
    return G__put_window(window, "", "WIND");
}

}  // extern "C"

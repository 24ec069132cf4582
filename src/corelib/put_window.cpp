// put_window: the window stored in a window file of the current mapset.
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "text.hpp"

extern "C" {

// A failed write or close is a failure: a full disk must not pass for a
// stored window.
int G__put_window(const struct Cell_head *window, const char *element, const char *name) {
    return tovak::guarded(-1, [&] {
        return tovak::replace_file(element, name, tovak::cell_head_text(*window, false)) ==
                       tovak::Replaced::done
                   ? 1
                   : -1;
    });
}

int G_put_window(const struct Cell_head *window) { return G__put_window(window, "", "WIND"); }

}  // extern "C"

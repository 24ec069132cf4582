// put_window: the window stored in a window file of the current mapset.
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "text.hpp"

extern "C" {

// 1 when the whole window file was written; -1 when it could not be
// created, or a write or the close failed (a full disk must not pass for
// a stored window).  The file is replaced whole, so a failure leaves the
// old window as it was.
int G__put_window(const struct Cell_head *window, const char *element, const char *name) {
    return tovak::guarded(-1, [&] {
        return tovak::replace_file(element, name, tovak::cell_head_text(*window, false)) == tovak::Replaced::done
                   ? 1
                   : -1;
    });
}

// The current mapset's "WIND".
int G_put_window(const struct Cell_head *window) {
    return G__put_window(window, "", "WIND");
}

}  // extern "C"

// window: the window of this process and the mapset's "WIND" file.
#include <cstdio>

#include "G.h"
#include "gis.h"
#include "guard.hpp"

extern "C" {

struct G__state G__ = {};

int G_get_window(struct Cell_head *window) {
    FILE *fd = G_fopen_old("", "WIND", G_mapset());
    if (!fd)
        return -1;
    int ok = G__read_Cell_head(fd, window, 0);
    std::fclose(fd);
    if (ok != 1)
        tovak::prefix_reason("window <WIND> of mapset <%s> is damaged",
                             *G_mapset() ? G_mapset() : "PERMANENT");
    return ok;
}

int G_set_window(const struct Cell_head *window) {
    G__.window = *window;
    G__.window_set = 1;
    return 1;
}

void G__init_window(void) {
    if (G__.window_set)
        return;
    // Without a readable WIND the window is empty, never one left over
    // from an earlier database; a WIND that appears later is still read.
    struct Cell_head wind {};
    tovak::KeepReason keep;  // an empty window is no failure here
    if (G_get_window(&wind) == 1)
        G_set_window(&wind);
    else
        G__.window = wind;
}

int G_get_set_window(struct Cell_head *window) {
    G__init_window();
    if (!G__.window_set) {
        // Read again for the cause: the first read keeps no reason.
        struct Cell_head wind {};
        if (G_get_window(&wind) == 1)
            tovak::set_reason("no window set");  // WIND appeared just now
        tovak::prefix_reason("no window set");
        return -1;
    }
    *window = G__.window;
    return 0;
}

int G_window_rows(void) {
    G__init_window();
    return G__.window.rows;
}

int G_window_cols(void) {
    G__init_window();
    return G__.window.cols;
}

int G_projection(void) {
    G__init_window();
    return G__.window.proj;
}

}  // extern "C"

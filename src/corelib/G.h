/*
 * G.h - the global state record of the core library (library-internal).
 *
 * One record, G__, holds what several modules share: the window of this
 * process and the raster files that are open in it, with the state of the
 * automatic mask.  Programs never include this header.
 */
#ifndef TOVAK_G_H
#define TOVAK_G_H

#include "gis.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Most raster maps open at once (the raster store keeps the table of
 * open maps itself). */
#define G_MAX_OPEN_RASTERS 256

struct G__state {
    struct Cell_head window; /* the window of this process */
    int window_set;          /* non-zero once the window is known */
    int auto_mask;           /* positive while a mask is in force */
    int mask_fd;             /* descriptor of the open mask */
};

extern struct G__state G__;

/* Makes sure G__.window holds the window: the one set by G_set_window, or
 * the current mapset's "WIND" read on first use. */
void G__init_window(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_G_H */

// maskfd: the descriptor of the open mask.
#include "G.h"
#include "gis.h"

extern "C" int G_maskfd(void) {
    G__check_for_auto_masking();
    if (G__.auto_mask <= 0)
        return -1;
    return G__.mask_fd;
}

// maskfd: the descriptor of the open mask.
#include "guard.hpp"
#include "raster.hpp"

extern "C" int G_maskfd(void) {
    int fd = tovak::raster::mask_descriptor();
    if (fd < 0)
        tovak::set_reason(
            "no mask is in force: no raster map <MASK> that opens in the current mapset <%s>",
            G_mapset());
    return fd;
}

// maskfd: the descriptor of the open mask.
#include "raster.hpp"

extern "C" int G_maskfd(void) { return tovak::raster::mask_descriptor(); }

// auto_mask: keeping the raster "MASK" of the current mapset open while
// it exists.
#include <cstring>

#include "guard.hpp"
#include "raster.hpp"

namespace {

int refresh_mask() {
    using namespace tovak::raster;
    // No mask, or a damaged one, is a state, not a failure: the searches
    // and opens below leave G_last_error as it was.
    tovak::KeepReason keep;
    // Only the mask's own descriptor is reused: G__ is open to every
    // module, and a flag left standing must never make another map the mask.
    OpenMap *current = G__.auto_mask > 0 ? lookup(G__.mask_fd, reading) : nullptr;
    const bool open = current && current->is_mask;
    // Without a current mapset there is no mask: an empty mapset would
    // search PERMANENT too.
    const char *mapset = G_mapset();
    OpenMap *mask =
        *mapset && G_find_cell("MASK", mapset) ? open_for_reading("MASK", mapset) : nullptr;
    if (!mask) {
        if (open)
            release(G__.mask_fd);
        G__.auto_mask = 0;
        return 0;
    }
    mask->is_mask = true;
    // Opened afresh every time, so that a MASK written or reclassed since
    // the last check counts; the descriptor stays the same.
    if (open) {
        reuse_descriptor(G__.mask_fd, mask);
    } else {
        int fd = take_descriptor(mask, reading);
        if (fd < 0) {
            G__.auto_mask = 0;
            return 0;
        }
        G__.mask_fd = fd;
    }
    G__.auto_mask = 1;
    return 1;
}

}  // namespace

extern "C" int G__check_for_auto_masking(void) { return tovak::guarded(0, refresh_mask); }

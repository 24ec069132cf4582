// raster_table: the table of open maps.  The store alone owns it: a
// descriptor is an index into it, and G__.fileinfo only mirrors each
// entry's mode and cell type for the modules that read those.
#include <unistd.h>

#include <array>

#include "raster.hpp"

namespace tovak::raster {

namespace {

std::array<OpenMap *, G_MAX_OPEN_RASTERS> maps{};

}  // namespace

OpenMap::OpenMap() {
    static std::uint64_t opened = 0;
    serial = ++opened;
}

OpenMap::~OpenMap() {
    if (data_fd >= 0)
        ::close(data_fd);
    free_decoder(decoder);
}

OpenMap *lookup(int fd, OpenMode mode) noexcept {
    if (fd < 0 || fd >= G_MAX_OPEN_RASTERS || G__.fileinfo[fd].open_mode != mode)
        return nullptr;
    // cppcheck-suppress CastIntegerToAddressAtReturn ; an element of an array of pointers
    return maps[static_cast<std::size_t>(fd)];
}

int install(OpenMap *map, OpenMode mode) noexcept {
    for (int fd = 0; fd < G_MAX_OPEN_RASTERS; ++fd) {
        G__fileinfo &fi = G__.fileinfo[fd];
        if (!maps[static_cast<std::size_t>(fd)]) {
            fi.open_mode = mode;
            fi.map_type = map->type;
            maps[static_cast<std::size_t>(fd)] = map;
            return fd;
        }
    }
    delete map;
    return -1;
}

void replace(int fd, OpenMap *map) noexcept {
    OpenMap *&slot = maps[static_cast<std::size_t>(fd)];
    delete slot;
    slot = map;
    G__.fileinfo[fd].map_type = map->type;
}

void release(int fd) noexcept {
    OpenMap *&slot = maps[static_cast<std::size_t>(fd)];
    delete slot;
    slot = nullptr;
    G__.fileinfo[fd] = G__fileinfo{};
    if (fd == G__.mask_fd && G__.auto_mask > 0)
        G__.auto_mask = 0;
}

int mask_descriptor() noexcept {
    G__check_for_auto_masking();
    return G__.auto_mask > 0 ? G__.mask_fd : -1;
}

}  // namespace tovak::raster

// raster_table: the table of open maps.  The store alone owns it: a
// descriptor is an index into it; other modules ask through raster.hpp or
// the public functions (G_get_raster_map_type, G_maskfd).
#include <unistd.h>

#include <array>
#include <cstring>

#include "guard.hpp"
#include "raster.hpp"

namespace tovak::raster {

namespace {

// Parallel arrays indexed by descriptor: a null pointer in maps marks a free slot, and modes
// records how a taken slot is open.
std::array<OpenMap *, G_MAX_OPEN_RASTERS> maps{};
std::array<OpenMode, G_MAX_OPEN_RASTERS> modes{};

}  // namespace

OpenMap::OpenMap() {
    // Each constructed map gets the next serial, counting from 1.
    static std::uint64_t opened = 0;
    serial = ++opened;
}

OpenMap::~OpenMap() {
    if (data_fd >= 0)
        ::close(data_fd);
    free_decoder(decoder);
}

OpenMap *lookup(int fd, OpenMode mode) noexcept {
    if (fd < 0 || fd >= G_MAX_OPEN_RASTERS || modes[static_cast<std::size_t>(fd)] != mode)
        return nullptr;
    // cppcheck-suppress CastIntegerToAddressAtReturn ; an element of an array of pointers
    return maps[static_cast<std::size_t>(fd)];
}

OpenMap *lookup_or_fail(int fd, OpenMode mode) {
    if (OpenMap *map = lookup(fd, mode))
        return map;
    // The other mode is tried only to explain the failure, telling apart a map open the other way
    // from a descriptor that holds nothing.
    const OpenMode other = mode == reading ? writing : reading;
    if (OpenMap *map = lookup(fd, other))
        set_reason("descriptor %d is raster map <%s> open for %s, not for %s", fd, map->name.c_str(),
                   other == reading ? "reading" : "writing",
                   mode == reading ? "reading" : "writing");
    else
        set_reason("descriptor %d is not an open raster map", fd);
    return nullptr;
}

// Returns true, with a reason set, for any type that valid_type refuses.
bool type_refused(int map_type, const std::string &map) {
    if (valid_type(map_type))
        return false;
    set_reason("raster map <%s>: map type %d is not CELL_TYPE, FCELL_TYPE or DCELL_TYPE",
               map.c_str(), map_type);
    return true;
}

// A slot is free when its pointer is null. The table owns map from here: with no free slot, map is
// deleted and -1 is returned.
int take_descriptor(OpenMap *map, OpenMode mode) noexcept {
    for (std::size_t fd = 0; fd < maps.size(); ++fd) {
        if (!maps[fd]) {
            modes[fd] = mode;
            maps[fd] = map;
            return static_cast<int>(fd);
        }
    }
    set_reason("raster map <%s>: no free descriptor (%d maps are open)", map->name.c_str(),
               G_MAX_OPEN_RASTERS);
    delete map;
    return -1;
}

// fd must be in range. The slot keeps its open mode.
void reuse_descriptor(int fd, OpenMap *map) noexcept {
    OpenMap *&slot = maps[static_cast<std::size_t>(fd)];
    delete slot;
    slot = map;
}

void release(int fd) noexcept {
    OpenMap *&slot = maps[static_cast<std::size_t>(fd)];
    delete slot;
    slot = nullptr;
    modes[static_cast<std::size_t>(fd)] = closed;
    // Closing the mask descriptor switches automatic masking off.
    if (fd == G__.mask_fd && G__.auto_mask > 0)
        G__.auto_mask = 0;
}

int mask_descriptor() noexcept {
    // The mask check runs first, so the answer reflects the current mask state.
    G__check_for_auto_masking();
    return G__.auto_mask > 0 ? G__.mask_fd : -1;
}

}  // namespace tovak::raster

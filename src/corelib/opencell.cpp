// opencell: opening and closing raster maps.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "internal.hpp"
#include "raster.hpp"

namespace {

using tovak::raster::Codec;
using tovak::raster::OpenMap;

// The compression that TOVAK_COMPRESSION chooses for new maps: "zstd" (also
// when unset or empty) or "none".  False for any other value.
bool chosen_codec(Codec &codec) {
    const char *v = G_getenv("TOVAK_COMPRESSION");
    if (!v || !*v || std::strcmp(v, "zstd") == 0)
        codec = Codec::zstd;
    else if (std::strcmp(v, "none") == 0)
        codec = Codec::none;
    else
        return false;
    return true;
}

// A window that a map can be written over: one that the reader takes and
// that the header text holds as it is - finite edges, resolutions that are
// positive and do not print as 0 - so that a map reported as written
// always opens.  The text is read back to be sure.
bool writable_window(const Cell_head &w) {
    if (!tovak::raster::sound_grid(w))
        return false;
    Cell_head back{};
    return tovak::raster::parse_header_text(tovak::raster::header_text_of(w), back) &&
           tovak::raster::sound_grid(back) && back.rows == w.rows && back.cols == w.cols;
}

int open_new(const char *name, RASTER_MAP_TYPE type) {
    if (!name || !tovak::is_legal_file_name(name) || !tovak::raster::valid_type(type))
        return -1;
    G__init_window();
    const Cell_head &w = G__.window;
    Codec codec = Codec::zstd;
    if (!writable_window(w) || !chosen_codec(codec))
        return -1;
    auto map = std::make_unique<OpenMap>();
    map->type = type;
    map->head = w;
    map->row_bytes = static_cast<std::size_t>(w.cols) * tovak::raster::type_bytes(type);
    map->writer = std::make_unique<tovak::raster::MapWriter>();
    if (!map->writer->begin(name, type, w, codec))
        return -1;
    return tovak::raster::install(map.release(), tovak::raster::writing);
}

}  // namespace

extern "C" {

int G_open_raster_new(const char *name, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] { return open_new(name, map_type); });
}

int G_open_cell_old(const char *name, const char *mapset) {
    return tovak::guarded(-1, [&] {
        G__check_for_auto_masking();
        OpenMap *map = tovak::raster::open_for_reading(name, mapset);
        if (!map)
            return -1;
        // The MASK itself is read as it is, also when opened by name.
        const char *found = G_find_cell(name, mapset);
        map->is_mask = found && std::strcmp(found, G_mapset()) == 0 &&
                       std::string_view(name).substr(0, std::string_view(name).find('@')) == "MASK";
        return tovak::raster::install(map, tovak::raster::reading);
    });
}

int G_close_cell(int fd) {
    return tovak::guarded(-1, [&] {
        if (OpenMap *map = tovak::raster::lookup(fd, tovak::raster::writing)) {
            bool ok = map->writer->finish();
            tovak::raster::release(fd);
            return ok ? 1 : -1;
        }
        if (tovak::raster::lookup(fd, tovak::raster::reading)) {
            tovak::raster::release(fd);
            return 1;
        }
        return -1;
    });
}

RASTER_MAP_TYPE G_get_raster_map_type(int fd) {
    if (OpenMap *map = tovak::raster::lookup(fd, tovak::raster::reading))
        return map->type;
    if (OpenMap *map = tovak::raster::lookup(fd, tovak::raster::writing))
        return map->type;
    return -1;
}

}  // extern "C"

// opencell: opening and closing raster maps, and abandoning a new one.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "text.hpp"
#include "values.hpp"

namespace {

using tovak::raster::Codec;
using tovak::raster::OpenMap;

// The compression that TOVAK_COMPRESSION chooses for new maps: "zstd" (also
// when unset or empty: rows compressed in blocks, the fastest to read in
// order), "zstd-rows" (each row on its own: for maps read a few scattered
// rows at a time) or "none".  False for any other value.
bool chosen_codec(Codec &codec, const std::string &label) {
    const char *v = G_getenv("TOVAK_COMPRESSION");
    if (!v || !*v || std::strcmp(v, "zstd") == 0)
        codec = Codec::zstd_blocks;
    else if (std::strcmp(v, "zstd-rows") == 0)
        codec = Codec::zstd;
    else if (std::strcmp(v, "none") == 0)
        codec = Codec::none;
    else {
        tovak::set_reason("cannot create raster map <%s>: TOVAK_COMPRESSION <%s> is not zstd, "
                          "zstd-rows or none",
                          label.c_str(), v);
        return false;
    }
    return true;
}

// Why a map cannot be written over window w, or null when it can: the
// reader must take the window, and the header text must hold it as it is
// (finite edges, resolutions that are positive and do not print as 0),
// so that a map reported as written always opens.  The text is read back
// to be sure.
const char *window_refused(const Cell_head &w) {
    if (w.rows <= 0 || w.cols <= 0)
        return "the window has no cells";
    if (!std::isfinite(w.north) || !std::isfinite(w.south) || !std::isfinite(w.east) ||
        !std::isfinite(w.west))
        return "an edge of the window is not finite";
    if (!tovak::raster::sound_grid(w))
        return "a resolution of the window is not a positive finite number";
    Cell_head back{};
    if (!tovak::raster::parse_header_text(tovak::cell_head_text(w, true), back) ||
        !tovak::raster::sound_grid(back) || back.rows != w.rows || back.cols != w.cols)
        return "the window does not survive its header text (a resolution too fine to write)";
    return nullptr;
}

int open_new(const char *name, RASTER_MAP_TYPE type) {
    if (!name)
        return tovak::fail(-1, "cannot create a raster map without a name (null)");
    const std::string label = tovak::qualified_name(name, G_mapset());
    if (!tovak::is_legal_file_name(name))
        return tovak::fail(-1, "cannot create raster map <%s>: <%s> is not a legal map name", name,
                           name);
    if (tovak::raster::type_refused(type, label))
        return -1;
    Cell_head w{};
    {
        tovak::KeepReason steps(true);
        if (G_get_set_window(&w) != 0)
            return tovak::fail(-1, "cannot create raster map <%s>: %s", label.c_str(),
                               steps.cause("there is no window").c_str());
    }
    if (const char *why = window_refused(w))
        return tovak::fail(
            -1, "cannot create raster map <%s>: %s (%d rows, %d columns, resolutions %g and %g)",
            label.c_str(), why, w.rows, w.cols, w.ns_res, w.ew_res);
    Codec codec = Codec::zstd_blocks;
    if (!chosen_codec(codec, label))
        return -1;
    auto map = std::make_unique<OpenMap>();
    map->name = label;
    map->type = type;
    map->head = w;
    map->row_bytes = static_cast<std::size_t>(w.cols) * tovak::type_bytes(type);
    map->writer = std::make_unique<tovak::raster::MapWriter>();
    if (!map->writer->begin(name, type, w, codec))
        return -1;
    return tovak::raster::take_descriptor(map.release(), tovak::raster::writing);
}

}  // namespace

extern "C" {

int G_open_raster_new(const char *name, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] { return open_new(name, map_type); });
}

int G_open_cell_old(const char *name, const char *mapset) {
    return tovak::guarded(-1, [&] {
        {
            // A mask that is missing or damaged is no failure of this call.
            tovak::KeepReason keep;
            G__check_for_auto_masking();
        }
        OpenMap *map = tovak::raster::open_for_reading(name, mapset);
        if (!map)
            return -1;
        // The MASK itself is read as it is, also when opened by name.
        const char *found = G_find_cell(name, mapset);
        map->is_mask = found && std::strcmp(found, G_mapset()) == 0 &&
                       tovak::split_map_name(name).name == "MASK";
        return tovak::raster::take_descriptor(map, tovak::raster::reading);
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
        return tovak::fail(-1, "descriptor %d is not an open raster map", fd);
    });
}

int G_unopen_cell(int fd) {
    return tovak::guarded(-1, [&] {
        // The map's rows are only in its temporary file, which goes with
        // the writer; the map of that name was never touched.
        if (!tovak::raster::lookup_or_fail(fd, tovak::raster::writing))
            return -1;
        tovak::raster::release(fd);
        return 1;
    });
}

RASTER_MAP_TYPE G_get_raster_map_type(int fd) {
    if (OpenMap *map = tovak::raster::lookup(fd, tovak::raster::reading))
        return map->type;
    if (OpenMap *map = tovak::raster::lookup(fd, tovak::raster::writing))
        return map->type;
    return tovak::fail(-1, "descriptor %d is not an open raster map", fd);
}

}  // extern "C"

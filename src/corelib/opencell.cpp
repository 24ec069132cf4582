// opencell: opening and closing raster maps.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "internal.hpp"
#include "raster.hpp"

namespace {

using tovak::raster::OpenMap;

// The header that G_close_cell writes: the map's grid and its layout.
Cell_head header_of(const OpenMap &map) {
    Cell_head h = map.head;
    h.format = static_cast<int>(tovak::raster::type_bytes(map.type)) - 1;
    h.compressed = 0;
    return h;
}

int open_new(const char *name, RASTER_MAP_TYPE type) {
    if (!name || !tovak::is_legal_file_name(name) || !tovak::raster::valid_type(type))
        return -1;
    G__init_window();
    const Cell_head &w = G__.window;
    if (w.rows <= 0 || w.cols <= 0)
        return -1;
    auto map = std::make_unique<OpenMap>();
    map->type = type;
    map->head = w;
    map->row_bytes = static_cast<std::size_t>(w.cols) * tovak::raster::type_bytes(type);
    map->name = name;
    std::string path = tovak::new_file_path("cell", name);
    if (path.empty() || !map->data.begin(path))
        return -1;
    tovak::raster::DataHeader head{{}, type, w.rows, w.cols};
    std::memcpy(head.magic, tovak::raster::data_magic, sizeof head.magic);
    if (std::fwrite(&head, sizeof head, 1, map->data.stream()) != 1)
        return -1;
    return tovak::raster::install(map.release(), tovak::raster::writing);
}

// Pads the rows never written with nulls, then puts the data file and the
// header in place.  The old map stays intact until the data is complete.
bool finish_new(OpenMap &map) {
    if (!map.failed && map.rows_written < map.head.rows) {
        map.row.resize(map.row_bytes);
        G_set_null_value(map.row.data(), map.head.cols, map.type);
        for (; map.rows_written < map.head.rows; ++map.rows_written)
            if (std::fwrite(map.row.data(), map.row_bytes, 1, map.data.stream()) != 1) {
                map.failed = true;
                break;
            }
    }
    bool ok = map.data.close() && !map.failed;
    Cell_head h = header_of(map);
    ok = ok && G_put_cellhd(map.name.c_str(), &h) == 0 && map.data.install();
    return ok;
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
            bool ok = finish_new(*map);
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

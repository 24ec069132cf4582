// get_cellhd: the header of a raster map, as the store uses it on open.
//
// A map's header file may be stale (a rewrite stopped between its two
// renames) or written on purpose since (G_put_cellhd); the store then takes
// the grid its data file names, and so does this.  A reclass map gives its
// own header, the copy G_put_reclass made (or one written on purpose
// since): reading it needs neither its base map nor that base's data.
#include <algorithm>
#include <memory>
#include <string>

#include "files.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"

namespace {

int get_cellhd(const char *name, const char *mapset, Cell_head *cellhd) {
    using namespace tovak::raster;
    if (!cellhd)
        return tovak::fail(-1, "raster map <%s>: no header record given (null)", name ? name : "");
    const int reclass = G_is_reclass(name, mapset, nullptr, nullptr);
    if (reclass < 0)
        return -1;  // not found, with its reason
    if (reclass > 0) {
        const char *found = G_find_cell(name, mapset);
        if (!found) {  // removed since
            reason_not_found(name, mapset);
            return -1;
        }
        const std::string where = found;
        const std::string bare(tovak::split_map_name(name).name);
        const std::string path = tovak::file_path("cellhd", bare.c_str(), where);
        std::string text;
        Cell_head h{};
        if (!read_small_file(path, max_header_text, text) || !parse_header_text(text, h))
            return tovak::fail(-1, "reclass map <%s@%s>: its header <%s> is missing or damaged",
                               bare.c_str(), where.c_str(), path.c_str());
        *cellhd = h;
        return 0;
    }
    std::unique_ptr<OpenMap> map(open_for_reading(name, mapset));
    if (!map)
        return -1;
    *cellhd = map->head;
    return 0;
}

}  // namespace

extern "C" int G_get_cellhd(const char *name, const char *mapset, struct Cell_head *cellhd) {
    return tovak::guarded(-1, [&] { return get_cellhd(name, mapset, cellhd); });
}

// reclass: finding raster maps, and maps that stand for another map.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "text.hpp"

namespace {

// The reclass record of map bare in mapset, or a kind other than reclass.
tovak::raster::DataKind read_kind(const std::string &bare, const std::string &mapset) {
    std::string path = tovak::file_path("cell", bare.c_str(), mapset);
    // An empty path or a failed open gives a default-constructed DataKind, which is_reclass
    // compares against DataKind::reclass like any other kind.
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // A record is short: its longest form is all that need be read.
    std::string start;
    // Only the first reclass_max bytes are read and the descriptor is closed whatever the outcome,
    // so a failed read also yields the default kind.
    const bool read = tovak::raster::read_data_start(fd, tovak::raster::reclass_max, start);
    ::close(fd);
    if (!read)
        return {};
    return tovak::raster::parse_data_start(start);
}

// Returns 1 once the record and header copy are installed, or -1 through tovak::fail with the
// reason recorded.
int put_reclass(const char *name, const char *base_name, const char *base_mapset) {
    if (!name || !base_name)
        return tovak::fail(-1, "cannot make reclass map <%s>: no %s given (null)", name ? name : "",
                           name ? "base map" : "name");
    // The name qualified with the current mapset labels every later message.
    const std::string label = tovak::qualified_name(name, G_mapset());
    if (!tovak::is_legal_file_name(name))
        return tovak::fail(-1, "cannot make reclass map <%s>: <%s> is not a legal map name", name,
                           name);
    const char *found = G_find_cell(base_name, base_mapset);
    if (!found) {
        tovak::raster::reason_not_found(base_name, base_mapset);
        // The text is copied before tovak::fail records its own reason, which may replace what
        // G_last_error points to.
        const std::string why = G_last_error();
        return tovak::fail(-1, "cannot make reclass map <%s>: its base %s", label.c_str(),
                           why.c_str());
    }
    std::string mapset = found;
    // Any @mapset suffix is dropped from the base name, since the mapset found above is used
    // instead.
    const std::string base(tovak::split_map_name(base_name).name);
    // Only the same name in the current mapset is refused: for example name "soils" with base
    // "soils@PERMANENT" is accepted when the current mapset is not PERMANENT.
    if (base == name && mapset == G_mapset())
        return tovak::fail(-1, "cannot make reclass map <%s>: a map cannot stand for itself",
                           label.c_str());
    struct Cell_head head {};
    std::FILE *fp = G_fopen_old("cellhd", base.c_str(), mapset.c_str());
    if (!fp)
        return tovak::fail(
            -1, "cannot make reclass map <%s>: cannot read the header of base map <%s@%s>: %s",
            label.c_str(), base.c_str(), mapset.c_str(), std::strerror(errno ? errno : EIO));
    int ok = G__read_Cell_head(fp, &head, 1);
    std::fclose(fp);
    // The header copy written later comes from this parsed Cell_head, so a damaged base header
    // stops the work before any file is touched.
    if (ok != 1)
        return tovak::fail(-1,
                           "cannot make reclass map <%s>: the header of base map <%s@%s> is damaged",
                           label.c_str(), base.c_str(), mapset.c_str());
    // The record and the copy of the header go in place as a new map does:
    // the record is the map, and a failure leaves the old map whole.
    tovak::KeepReason steps(true);
    tovak::raster::sweep_element("cell");
    tovak::raster::sweep_element("cellhd");
    const std::string data_path = tovak::new_file_path("cell", name);
    const std::string head_path = tovak::new_file_path("cellhd", name);
    tovak::Replacement record;
    // An empty path means new_file_path could not name the file, and begin records its own reason
    // on failure.
    if (data_path.empty() || head_path.empty() || !record.begin(data_path))
        return tovak::fail(-1, "cannot make reclass map <%s>: %s", label.c_str(),
                           steps.cause("cannot make its files in elements cell and cellhd").c_str());
    const std::string text = tovak::raster::reclass_record(base, mapset);
    // The record goes into the Replacement's memory stream and reaches the file in one write when
    // the replacement closes.
    std::fwrite(text.data(), 1, text.size(), record.stream());
    // This is checked before install_map runs, so it describes the header as it was before the new
    // one.
    const bool had_header = ::access(head_path.c_str(), F_OK) == 0;
    if (!tovak::raster::install_map(name, record, tovak::cell_head_text(head, true), had_header))
        return tovak::fail(-1, "cannot make reclass map <%s>: %s", label.c_str(),
                           steps.cause("cannot put its files in place").c_str());
    return 1;
}

// Returns -1 when the map is not found or name is null, 0 for any other kind, and 1 after copying
// the base name and mapset.
int is_reclass(const char *name, const char *mapset, char *rname, char *rmapset) {
    const char *found = name ? G_find_cell(name, mapset) : nullptr;
    if (!found) {
        tovak::raster::reason_not_found(name, mapset);
        return -1;
    }
    // The record is read in the mapset where the map was found, so a search across mapsets reads
    // the same map it located.
    tovak::raster::DataKind k = read_kind(std::string(tovak::split_map_name(name).name), found);
    if (k.kind != tovak::raster::DataKind::reclass)
        return 0;
    // The record's names are shorter than GNAME_MAX and GMAPSET_MAX.
    if (rname)
        std::memcpy(rname, k.name.c_str(), k.name.size() + 1);
    // Null buffers are skipped, and each copy includes the terminating NUL.
    if (rmapset)
        std::memcpy(rmapset, k.mapset.c_str(), k.mapset.size() + 1);
    return 1;
}

}  // namespace

extern "C" {

// A raster map is found by its header in element "cellhd", not by its data.
const char *G_find_cell(const char *name, const char *mapset) {
    return G_find_file("cellhd", name, mapset);
}

int G_put_reclass(const char *name, const char *base_name, const char *base_mapset) {
    // The work runs inside tovak::guarded with -1 as its fallback result.
    return tovak::guarded(-1, [&] { return put_reclass(name, base_name, base_mapset); });
}

int G_is_reclass(const char *name, const char *mapset, char *rname, char *rmapset) {
    return tovak::guarded(-1, [&] { return is_reclass(name, mapset, rname, rmapset); });
}

}  // extern "C"

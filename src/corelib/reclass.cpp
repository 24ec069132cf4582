// reclass: finding raster maps, and maps that stand for another map.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal.hpp"
#include "raster.hpp"

namespace {

// The reclass record of map bare in mapset, or a kind other than reclass.
tovak::raster::DataKind read_kind(const std::string &bare, const std::string &mapset) {
    std::string path = tovak::file_path("cell", bare.c_str(), mapset);
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char start[tovak::raster::reclass_max];
    ssize_t got = 0;
    do
        got = ::pread(fd, start, sizeof start, 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got < 0)
        return {};
    return tovak::raster::parse_data_start({start, static_cast<std::size_t>(got)});
}

std::string bare_name(const char *name) {
    std::string s = name;
    return s.substr(0, s.find('@'));
}

int put_reclass(const char *name, const char *base_name, const char *base_mapset) {
    if (!name || !base_name || !tovak::is_legal_file_name(name))
        return -1;
    const char *found = G_find_cell(base_name, base_mapset);
    if (!found)
        return -1;
    std::string mapset = found;
    std::string base = bare_name(base_name);
    if (base == name && mapset == G_mapset())
        return -1;  // a map cannot stand for itself
    struct Cell_head head {};
    std::FILE *fp = G_fopen_old("cellhd", base.c_str(), mapset.c_str());
    if (!fp)
        return -1;
    int ok = G__read_Cell_head(fp, &head, 1);
    std::fclose(fp);
    if (ok != 1)
        return -1;
    // The record and the copy of the header go in place as a new map does:
    // the record is the map, and a failure leaves the old map whole.
    tovak::raster::sweep_element("cell");
    tovak::raster::sweep_element("cellhd");
    const std::string data_path = tovak::new_file_path("cell", name);
    const std::string head_path = tovak::new_file_path("cellhd", name);
    tovak::Replacement record;
    if (data_path.empty() || head_path.empty() || !record.begin(data_path))
        return -1;
    const std::string text = tovak::raster::reclass_record(base, mapset);
    std::fwrite(text.data(), 1, text.size(), record.stream());
    const bool had_header = ::access(head_path.c_str(), F_OK) == 0;
    if (!tovak::raster::install_map(name, record, tovak::raster::header_text_of(head), had_header))
        return -1;
    return 1;
}

int is_reclass(const char *name, const char *mapset, char *rname, char *rmapset) {
    if (!name)
        return -1;
    const char *found = G_find_cell(name, mapset);
    if (!found)
        return -1;
    tovak::raster::DataKind k = read_kind(bare_name(name), found);
    if (k.kind != tovak::raster::DataKind::reclass)
        return 0;
    // The record's names are shorter than GNAME_MAX and GMAPSET_MAX.
    if (rname)
        std::memcpy(rname, k.name.c_str(), k.name.size() + 1);
    if (rmapset)
        std::memcpy(rmapset, k.mapset.c_str(), k.mapset.size() + 1);
    return 1;
}

}  // namespace

extern "C" {

const char *G_find_cell(const char *name, const char *mapset) {
    return G_find_file("cellhd", name, mapset);
}

int G_put_reclass(const char *name, const char *base_name, const char *base_mapset) {
    return tovak::guarded(-1, [&] { return put_reclass(name, base_name, base_mapset); });
}

int G_is_reclass(const char *name, const char *mapset, char *rname, char *rmapset) {
    return tovak::guarded(-1, [&] { return is_reclass(name, mapset, rname, rmapset); });
}

}  // extern "C"

// What the commands ask of the database: finding a map, its header, the
// paths of its files, and its range.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"

namespace tovak::tool {

void check_map_name(const std::string &name) {
    // The database's rule for a file name, checked here without the
    // message that G_legal_filename prints, so the failure stays one line.
    bool legal = !name.empty() && name[0] != '.';
    for (char c : name)
        legal = legal && c >= '!' && c <= '~' && c != '/' && c != '"' && c != '\'';
    if (!legal)
        fail("<%s> is not a legal map name (printable ASCII without blanks, '/', '\"' or '\'', "
             "not starting with '.')",
             name.c_str());
}

FoundMap find_map(const std::string &name) {
    const char *mapset = G_find_cell(name.c_str(), "");
    if (mapset == nullptr)
        fail("raster map <%s> not found", name.c_str());
    return {name.substr(0, name.find('@')), mapset};
}

Cell_head read_map_header(const std::string &name, const std::string &mapset) {
    // The header as an open uses it: a header left stale by a crash is
    // never the grid of the map.
    Cell_head head{};
    const Reason why;
    if (G_get_cellhd(name.c_str(), mapset.c_str(), &head) != 0)
        fail("the header of raster map <%s@%s> cannot be read: %s", name.c_str(), mapset.c_str(),
             why.text().c_str());
    return head;
}

OpenedMap::OpenedMap(const std::string &name, const std::string &mapset) {
    const Reason why;
    fd_ = G_open_cell_old(name.c_str(), mapset.c_str());
    if (fd_ < 0)
        fail("cannot open raster map <%s@%s>: %s", name.c_str(), mapset.c_str(), why.text().c_str());
}

std::string database_path(const std::string &element, const std::string &name,
                          const std::string &mapset) {
    char path[4096];
    if (G__file_name(path, sizeof path, element.c_str(), name.c_str(), mapset.c_str()) != 0)
        fail("no path for %s/%s: %s", element.c_str(), name.c_str(), G_last_error());
    return path;
}

std::string misc_path(const std::string &map, const std::string &file, const std::string &mapset) {
    return database_path("cell_misc/" + map, file, mapset);
}

Range map_range(int fd, bool progress, const char *what) {
    const int rows = G_window_rows();
    std::vector<DCELL> row(static_cast<std::size_t>(G_window_cols()) + 1);
    Range r;
    Progress bar(what, rows, progress);
    const Reason why;
    for (int i = 0; i < rows; ++i) {
        if (G_get_raster_row(fd, row.data(), i, DCELL_TYPE) < 0)
            fail("row %d cannot be read: %s", i, why.text().c_str());
        for (int c = 0; c < G_window_cols(); ++c) {
            DCELL v = row[static_cast<std::size_t>(c)];
            if (G_is_null_value(&v, DCELL_TYPE)) {
                ++r.nulls;
                continue;
            }
            r.min = r.any ? std::min(r.min, v) : v;
            r.max = r.any ? std::max(r.max, v) : v;
            r.any = true;
            r.integral = r.integral && v == std::trunc(v);
        }
        bar.advance_to(i + 1);
    }
    return r;
}

}  // namespace tovak::tool

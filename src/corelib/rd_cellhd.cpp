// rd_cellhd: the text of a window or raster header file read back into a
// Cell_head; the exact inverse of G__write_Cell_head.
#include <charconv>
#include <cstring>
#include <string_view>

#include "gis.h"
#include "ll_format.hpp"

namespace {

enum Field { PROJ, ZONE, NORTH, SOUTH, EAST, WEST, COLS, ROWS, EWRES, NSRES, FORMAT, COMPRESSED, NFIELDS };

constexpr std::string_view labels[NFIELDS] = {
    "proj", "zone", "north", "south", "east", "west",
    "cols", "rows", "e-w resol", "n-s resol", "format", "compressed"};

bool parse_int(std::string_view v, int &out) {
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Plain decimals, or degrees text when the record is latitude-longitude.
bool parse_coord(std::string_view v, int proj, char kind, double &out) {
    if (proj == PROJECTION_LL)
        return tovak::scan_ll(v, kind, out);
    const char *b = v.data();
    if (!v.empty() && *b == '+')
        return false;
    auto r = std::from_chars(b, b + v.size(), out);
    return r.ec == std::errc() && r.ptr == b + v.size();
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

extern "C" int G__read_Cell_head(FILE *fp, struct Cell_head *cellhd, int is_cellhd) {
    // Collect the value text of each label first: the coordinates can only
    // be read once "proj" is known, wherever it stands.
    char values[NFIELDS][1024];
    bool seen[NFIELDS] = {};
    char line[1024];
    while (G_getl(line, sizeof line, fp)) {
        std::string_view l = line;
        if (trimmed(l).empty())
            continue;
        auto colon = l.find(':');
        if (colon == std::string_view::npos)
            return -1;
        std::string_view label = trimmed(l.substr(0, colon));
        int f = 0;
        while (f < NFIELDS && labels[f] != label)
            ++f;
        if (f == NFIELDS || seen[f])
            return -1;
        seen[f] = true;
        std::string_view v = trimmed(l.substr(colon + 1));
        std::memcpy(values[f], v.data(), v.size());
        values[f][v.size()] = '\0';
    }
    int last = is_cellhd ? NFIELDS : FORMAT;
    for (int f = 0; f < last; ++f)
        if (!seen[f])
            return -1;

    struct Cell_head h = *cellhd;
    bool ok = parse_int(values[PROJ], h.proj) && parse_int(values[ZONE], h.zone) &&
              parse_int(values[COLS], h.cols) && parse_int(values[ROWS], h.rows) &&
              parse_coord(values[NORTH], h.proj, 'n', h.north) &&
              parse_coord(values[SOUTH], h.proj, 'n', h.south) &&
              parse_coord(values[EAST], h.proj, 'e', h.east) &&
              parse_coord(values[WEST], h.proj, 'e', h.west) &&
              parse_coord(values[EWRES], h.proj, 'r', h.ew_res) &&
              parse_coord(values[NSRES], h.proj, 'r', h.ns_res);
    // The window form describes no cell data: its record says "format 0,
    // not compressed" rather than keep what the caller's record held, so
    // that every member is set and the record may go on to G_put_cellhd.
    h.format = 0;
    h.compressed = 0;
    if (ok && seen[FORMAT])
        ok = parse_int(values[FORMAT], h.format);
    if (ok && seen[COMPRESSED])
        ok = parse_int(values[COMPRESSED], h.compressed);
    if (!ok)
        return -1;
    *cellhd = h;
    return 1;
}

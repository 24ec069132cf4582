// rd_cellhd: the text of a window or raster header file read back into a
// Cell_head; the exact inverse of G__write_Cell_head.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "gis.h"
#include "guard.hpp"
#include "ll_format.hpp"
#include "text.hpp"

namespace {

enum Field {
    PROJ,
    ZONE,
    NORTH,
    SOUTH,
    EAST,
    WEST,
    COLS,
    ROWS,
    EWRES,
    NSRES,
    FORMAT,
    COMPRESSED,
    NFIELDS
};

constexpr std::string_view labels[NFIELDS] = {"proj",      "zone",      "north",  "south",
                                              "east",      "west",      "cols",   "rows",
                                              "e-w resol", "n-s resol", "format", "compressed"};

bool parse_int(std::string_view v, int &out) {
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Decimal numbers, or degrees text when the record is latitude-longitude.
// "nan" and "inf" are no coordinates: a header holding them is damaged.
bool parse_coord(std::string_view v, int proj, tovak::LlKind kind, double &out) {
    if (proj == PROJECTION_LL)
        return tovak::scan_ll(v, kind, out);
    const char *b = v.data();
    if (!v.empty() && *b == '+')
        return false;
    double x = 0.0;
    auto r = std::from_chars(b, b + v.size(), x);
    if (r.ec != std::errc() || r.ptr != b + v.size() || !std::isfinite(x))
        return false;
    out = x;
    return true;
}

}  // namespace

namespace {

int read_cell_head(FILE *fp, struct Cell_head *cellhd, int is_cellhd) {
    if (!fp || !cellhd)
        return tovak::fail(-1, "no %s given to the header reader", fp ? "record" : "stream");
    // Collect the value text of each label first: the coordinates can only
    // be read once "proj" is known, wherever it stands.
    char values[NFIELDS][1024];
    int line_of[NFIELDS] = {};
    char line[1024];
    int number = 0;
    while (G_getl(line, sizeof line, fp)) {
        ++number;
        std::string_view l = line;
        if (tovak::trim_blanks(l).empty())
            continue;
        auto colon = l.find(':');
        if (colon == std::string_view::npos)
            return tovak::fail(-1, "line %d <%s> has no ':'", number, line);
        std::string label(tovak::trim_blanks(l.substr(0, colon)));
        int f = 0;
        while (f < NFIELDS && labels[f] != label)
            ++f;
        if (f == NFIELDS)
            return tovak::fail(-1, "line %d: unknown label <%s>", number, label.c_str());
        if (line_of[f])
            return tovak::fail(-1, "line %d: label <%s> repeats line %d", number, label.c_str(),
                               line_of[f]);
        line_of[f] = number;
        std::string_view v = tovak::trim_blanks(l.substr(colon + 1));
        std::memcpy(values[f], v.data(), v.size());
        values[f][v.size()] = '\0';
    }
    int last = is_cellhd ? NFIELDS : FORMAT;
    for (int f = 0; f < last; ++f)
        if (!line_of[f])
            return tovak::fail(-1, "no <%s:> line", std::string(labels[f]).c_str());

    struct Cell_head h = *cellhd;
    // The window form describes no cell data: its record says "format 0,
    // not compressed" rather than keep what the caller's record held, so
    // that every member is set and the record may go on to G_put_cellhd.
    h.format = 0;
    h.compressed = 0;
    struct {
        Field f;
        int *out;
    } ints[] = {{PROJ, &h.proj}, {ZONE, &h.zone},     {COLS, &h.cols},
                {ROWS, &h.rows}, {FORMAT, &h.format}, {COMPRESSED, &h.compressed}};
    for (const auto &i : ints)
        if (line_of[i.f] && !parse_int(values[i.f], *i.out))
            return tovak::fail(-1, "line %d: <%s> is not a whole number for <%s:>", line_of[i.f],
                               values[i.f], std::string(labels[i.f]).c_str());
    using tovak::LlKind;
    struct {
        Field f;
        LlKind kind;
        double *out;
    } coords[] = {{NORTH, LlKind::latitude, &h.north},    {SOUTH, LlKind::latitude, &h.south},
                  {EAST, LlKind::longitude, &h.east},     {WEST, LlKind::longitude, &h.west},
                  {EWRES, LlKind::resolution, &h.ew_res}, {NSRES, LlKind::resolution, &h.ns_res}};
    for (const auto &c : coords)
        if (!parse_coord(values[c.f], h.proj, c.kind, *c.out))
            return tovak::fail(-1, "line %d: <%s> is not a %s for <%s:> (proj %d)", line_of[c.f],
                               values[c.f],
                               c.kind == LlKind::resolution ? "resolution" : "coordinate",
                               std::string(labels[c.f]).c_str(), h.proj);
    *cellhd = h;
    return 1;
}

}  // namespace

// The reader builds strings: running out of memory is the fatal error of
// the allocators, never an exception in the caller.
extern "C" int G__read_Cell_head(FILE *fp, struct Cell_head *cellhd, int is_cellhd) {
    return tovak::guarded(-1, [&] { return read_cell_head(fp, cellhd, is_cellhd); });
}

// tovak info: what a map is and holds.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "colors.hpp"
#include "commands.hpp"
#include "metadata.hpp"

namespace tovak::tool {

namespace {

const char *info_usage =
    "usage: tovak info MAP\n"
    "\n"
    "Prints the raster map MAP (searched in the current mapset, then PERMANENT,\n"
    "or MAP@MAPSET) as 'key: value' lines: its mapset, the header (edges,\n"
    "rows, columns, resolutions, projection), the cell type, the compression,\n"
    "the bytes it takes on disk (data, header, colour table and further\n"
    "files), the range of its values (as recorded when the map was written),\n"
    "its colour table or none, the name of the reference system kept at\n"
    "import, and the metadata kept beside it.\n";

// Any type that is neither CELL_TYPE nor FCELL_TYPE is reported as DCELL.
const char *type_name(RASTER_MAP_TYPE t) {
    return t == CELL_TYPE ? "CELL" : t == FCELL_TYPE ? "FCELL" : "DCELL";
}

// Bytes of a file, or of every file below a directory; 0 when missing.
unsigned long long disk_bytes(const std::string &path) {
    // The error_code overloads report failures through ec instead of throwing, so a missing path
    // is neither a regular file nor a directory and the function returns 0.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return std::filesystem::file_size(path, ec);
    unsigned long long total = 0;
    // A directory counts the sizes of the regular files found anywhere below it, so a directory of
    // several files gives their sum.
    if (std::filesystem::is_directory(path, ec))
        for (const auto &e : std::filesystem::recursive_directory_iterator(path, ec))
            if (e.is_regular_file(ec))
                total += e.file_size(ec);
    return total;
}

// The name of a reference system from its WKT: the text of the first
// quoted word ("WGS 84" of GEOGCRS["WGS 84",...]).
std::string crs_name(const std::string &wkt) {
    // The name is the text between the first quote and the next one: for GEOGCRS["WGS 84",...] it
    // is WGS 84. With no quote, or a single one, close is npos and the name is empty.
    auto open = wkt.find('"');
    auto close = open == std::string::npos ? open : wkt.find('"', open + 1);
    return close == std::string::npos ? "" : wkt.substr(open + 1, close - open - 1);
}

void line(const char *key, const std::string &value) {
    // The key and its colon are padded to 12 columns, so "rows:" is followed by eight spaces and
    // then a separating space; "compression:" fills all 12 columns and is followed only by the
    // separating space.
    std::printf("%-12s %s\n", (std::string(key) + ":").c_str(), value.c_str());
}

std::string number(double v, int proj) {
    char buf[128];
    // A latitude-longitude projection is formatted as XY, so its edges and resolutions print as
    // plain numbers rather than in the latitude form.
    G_format_northing(v, buf, proj == PROJECTION_LL ? PROJECTION_XY : proj);
    return buf;
}

}  // namespace

int cmd_info(const Args &args) {
    // Help is checked before the argument count, so --help anywhere among the arguments prints the
    // usage and succeeds.
    if (wants_help(args)) {
        std::fputs(info_usage, stdout);
        return 0;
    }
    if (args.size() != 1)
        fail("usage: tovak info MAP");
    const FoundMap found = find_map(args[0]);
    const std::string &map = found.name;
    const std::string &mapset = found.mapset;
    const Cell_head head = read_map_header(map, mapset);
    // The map's own header is made the window before the map is opened, so it is read on its own
    // grid rather than on the mapset's window.
    G_set_window(&head);
    const OpenedMap opened(map, mapset);
    const int fd = opened.fd();
    const RASTER_MAP_TYPE type = G_get_raster_map_type(fd);
    DCELL lo = 0, hi = 0;
    // range_why supplies the text of the reason when the range cannot be read.
    const Reason range_why;
    // A negative result is a failure; 0 means no range was recorded, which is printed as every
    // cell being null; a positive result gives lo and hi.
    const int has_range = G_get_raster_range(map.c_str(), mapset.c_str(), &lo, &hi);
    if (has_range < 0)
        fail("cannot read the range of <%s@%s>: %s", map.c_str(), mapset.c_str(),
             range_why.text().c_str());

    line("map", map + "@" + mapset);
    line("north", number(head.north, head.proj));
    line("south", number(head.south, head.proj));
    line("east", number(head.east, head.proj));
    line("west", number(head.west, head.proj));
    line("rows", std::to_string(head.rows));
    line("cols", std::to_string(head.cols));
    line("e-w resol", number(head.ew_res, head.proj));
    line("n-s resol", number(head.ns_res, head.proj));
    // Latitude-longitude prints as code 3 with no zone; any other projection prints its code
    // followed by its zone.
    line("projection", head.proj == PROJECTION_LL ? "3 (latitude-longitude)"
                                                  : std::to_string(head.proj) + " (zone " +
                                                        std::to_string(head.zone) + ")");
    line("type", type_name(type));
    // Any nonzero compressed flag is reported as zstd.
    line("compression", head.compressed ? "zstd" : "none");
    // The size adds up the data, header, cell_misc and colour elements of the map; disk_bytes
    // counts any that is missing as 0 bytes.
    const unsigned long long bytes = disk_bytes(database_path("cell", map, mapset)) +
                                     disk_bytes(database_path("cellhd", map, mapset)) +
                                     disk_bytes(database_path("cell_misc", map, mapset)) +
                                     disk_bytes(database_path("colr", map, mapset));
    line("size", std::to_string(bytes) + " bytes on disk");
    line("range",
         has_range ? format_number(lo) + " to " + format_number(hi) : "none (every cell is null)");
    // A null table means the map has no colours.
    std::unique_ptr<ColorTable> colors = ColorTable::read(map, mapset);
    if (colors) {
        DCELL from = 0, to = 0;
        // The range printed is the span of values that the table covers, which can differ from the
        // map's own range.
        G_get_d_color_range(&from, &to, &colors->colors());
        line("colours", "a table for " + format_number(from) + " to " + format_number(to));
    } else {
        line("colours", "none");
    }
    // A missing crs file leaves wkt empty, and that prints as none.
    std::ifstream crs(database_path("cell_misc/" + map, "crs", mapset));
    std::string wkt((std::istreambuf_iterator<char>(crs)), std::istreambuf_iterator<char>());
    line("crs", wkt.empty() ? "none" : crs_name(wkt));
    Metadata meta;
    // A missing metadata file leaves meta empty, so no pairs are printed after crs.
    Metadata::read(misc_path(map, "metadata", mapset), meta);
    const Key_Value &kv = meta.pairs();
    for (int i = 0; i < kv.count; ++i)
        if (kv.values[i][0] != '\0')
            line(kv.keys[i], kv.values[i]);
    return 0;
}

}  // namespace tovak::tool

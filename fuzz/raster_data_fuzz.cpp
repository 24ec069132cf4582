// The raster data file reader: the input is a map's data file.  Its start
// is parsed (a sound start, two legal names that fit their buffers, or
// "bad"), then the map is opened and every row read, in the map's grid and
// through a window of other columns, compressed rows included.  Whatever
// the bytes, nothing is read or written out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "names.hpp"
#include "raster.hpp"

namespace {

// A database made once, with the header of a map "m" of 3 x 4 cells.
struct Db {
    std::string root, data;
    Db() {
        char tmpl[] = "/tmp/tovak-fuzz-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/demo/user1/cellhd");
        std::filesystem::create_directories(root + "/demo/user1/cell");
        G_setenv("GISDBASE", root.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");
        std::ofstream(root + "/demo/user1/cellhd/m")
            << "proj:       1\nzone:       0\nnorth:      30\nsouth:      0\neast:       40\nwest:       0\n"
               "cols:       4\nrows:       3\ne-w resol:  10\nn-s resol:  10\nformat:     3\ncompressed: 1\n";
        data = root + "/demo/user1/cell/m";
    }
};

void check_start(std::string_view bytes) {
    using tovak::raster::DataKind;
    DataKind k = tovak::raster::parse_data_start(bytes);
    switch (k.kind) {
    case DataKind::data:
        if (!tovak::raster::valid_type(k.head.type) || k.head.rows <= 0 || k.head.cols <= 0 ||
            k.head.header_text.size() > tovak::raster::max_header_text)
            std::abort();
        break;
    case DataKind::reclass:
        if (k.name.size() >= GNAME_MAX || k.mapset.size() >= GMAPSET_MAX ||
            !tovak::is_legal_file_name(k.name) || !tovak::is_legal_file_name(k.mapset) ||
            tovak::raster::reclass_record(k.name, k.mapset) != bytes)
            std::abort();
        break;
    case DataKind::bad:
        break;
    }
}

void read_all(const Cell_head &window) {
    G_set_window(&window);
    int fd = G_open_cell_old("m", "");
    if (fd < 0)
        return;
    std::vector<DCELL> row(static_cast<std::size_t>(window.cols) + 1);
    for (int r = 0; r < window.rows; ++r)
        G_get_raster_row(fd, row.data(), r, DCELL_TYPE);
    G_close_cell(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Db db;
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    check_start(bytes);
    std::ofstream(db.data, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    std::unique_ptr<tovak::raster::OpenMap> map(tovak::raster::open_for_reading("m", ""));
    if (!map)
        return 0;
    // The map's own grid (capped, as a window that big is the caller's
    // choice), then three columns across it.
    Cell_head own = map->head;
    own.rows = std::min(own.rows, 64);
    own.cols = std::min(own.cols, 4096);
    map.reset();
    read_all(own);
    Cell_head across = own;
    across.cols = 3;
    across.ew_res = (own.east - own.west) / 3;
    read_all(across);
    return 0;
}

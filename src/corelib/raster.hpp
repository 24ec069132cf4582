// raster.hpp - private helpers of the raster store, shared by its modules
// (raster_store, opencell, put_row, get_row, null_val, reclass, auto_mask,
// writ_zeros).  Never installed.
#ifndef TOVAK_RASTER_HPP
#define TOVAK_RASTER_HPP

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "G.h"
#include "gis.h"
#include "internal.hpp"

namespace tovak::raster {

// The null value of CELL: never a data value.
constexpr CELL cell_null = INT_MIN;

constexpr bool valid_type(int t) noexcept { return t == CELL_TYPE || t == FCELL_TYPE || t == DCELL_TYPE; }
// Bytes of one value; any code other than CELL_TYPE and FCELL_TYPE counts as DCELL.
constexpr std::size_t type_bytes(int t) noexcept { return t == CELL_TYPE || t == FCELL_TYPE ? 4 : 8; }

// The data file starts with this header; the rows follow it.
struct DataHeader {
    char magic[4];
    std::int32_t type;
    std::int32_t rows;
    std::int32_t cols;
};
static_assert(sizeof(DataHeader) == 16);
constexpr char data_magic[4] = {'T', 'V', 'K', 'R'};
// Longest reclass record that can be valid: the three lines with the
// longest names, each ended by "\r\n".
constexpr std::size_t reclass_max = 9 + 7 + GNAME_MAX + 9 + GMAPSET_MAX + 2;

// What the first bytes of a data file say it is.
struct DataKind {
    enum Kind { bad, data, reclass } kind = bad;
    DataHeader head{};         // kind == data
    std::string name, mapset;  // kind == reclass: the base map
};
// Parses the start of a data file (at most reclass_max bytes of it are
// looked at).  Anything that is neither a sound header nor a complete,
// legal reclass record is bad.
DataKind parse_data_start(std::string_view bytes);
// The text of a reclass record.
std::string reclass_record(std::string_view name, std::string_view mapset);

// The replaceable write(2) under G_write_zeros, so tests can make a write
// short, interrupted or failing.
extern ssize_t (*write_fn)(int fd, const void *buf, std::size_t n);

enum OpenMode { closed = 0, reading = 1, writing = 2 };

// One open map: the record behind G__.fileinfo[fd].impl.
struct OpenMap {
    RASTER_MAP_TYPE type = CELL_TYPE;
    struct Cell_head head {};  // the map's grid
    std::size_t row_bytes = 0; // head.cols values of type

    // reading
    int data_fd = -1;
    bool is_mask = false;  // this map is the mask (or the mask's base)
    struct Cell_head mapped {};  // the window that col_of was made for
    bool have_map = false;
    bool identity = false;  // window columns are the map's columns
    std::vector<int> col_of; // map column under each window column, or -1
    int span_lo = 0, span_hi = -1; // map columns the window needs
    std::vector<unsigned char> scratch; // those columns of one map row
    std::vector<unsigned char> gathered; // one window row in the map's type

    // writing
    std::string name;
    Replacement data; // the new data file, in place only at G_close_cell
    int rows_written = 0;
    bool failed = false;
    std::vector<unsigned char> row; // one row converted to the map's type

    OpenMap() = default;
    OpenMap(const OpenMap &) = delete;
    OpenMap &operator=(const OpenMap &) = delete;
    ~OpenMap();
};

// The open map behind fd in that mode, or null for a descriptor that is
// out of range, not open or open in the other mode.
OpenMap *lookup(int fd, OpenMode mode) noexcept;
// Takes the lowest free descriptor for map (which it then owns), or -1.
int install(OpenMap *map, OpenMode mode) noexcept;
// Puts map in place of the map open under fd (the descriptor stays).
void replace(int fd, OpenMap *map) noexcept;
// Frees descriptor fd and the map behind it.
void release(int fd) noexcept;

// Opens name (possibly "name@mapset") of mapset for reading, following
// reclass maps; null when it cannot.
OpenMap *open_for_reading(const char *name, const char *mapset);

// Reads window row `row` of map into buf as n values of type, without
// the mask.  False when the data file cannot supply the row.
bool read_row(OpenMap &map, void *buf, int row, RASTER_MAP_TYPE type);

// Converts n values from one cell type to another, nulls to nulls.
void convert(const void *src, RASTER_MAP_TYPE from, void *dst, RASTER_MAP_TYPE to, int n) noexcept;

// pread/full read that retries interruptions and short reads; false on an
// error or end of file before n bytes.
bool read_at(int fd, void *buf, std::size_t n, off_t offset) noexcept;

// Writes text to element/name of the current mapset through a temporary
// file and a rename, so a failure leaves the old file intact.
bool replace_file(const char *element, const char *name, std::string_view text);

}  // namespace tovak::raster

#endif  // TOVAK_RASTER_HPP

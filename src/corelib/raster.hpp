// raster.hpp - private interface of the raster store, shared by its modules
// (raster_format, raster_convert, raster_table, raster_read, raster_write,
// opencell, put_row, get_row, raster_range, null_val, reclass, auto_mask).
// Other modules reach open maps only through the few functions at the end
// and the public ones.  Never installed.
#ifndef TOVAK_RASTER_HPP
#define TOVAK_RASTER_HPP

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "G.h"
#include "files.hpp"
#include "gis.h"

namespace tovak::raster {

constexpr bool valid_type(int t) noexcept {
    return t == CELL_TYPE || t == FCELL_TYPE || t == DCELL_TYPE;
}

// --- the data file (raster_format) --------------------------------------
//
// docs/raster-and-color.md describes both layouts byte by byte.  The
// first layout ("TVKR", 16 bytes, native byte order, no grid) is still
// read; every map is now written in the second ("TVKM", little-endian,
// the grid and the header text inside, rows optionally compressed).

constexpr char first_magic[4] = {'T', 'V', 'K', 'R'};
constexpr char map_magic[4] = {'T', 'V', 'K', 'M'};
constexpr std::uint32_t map_version = 2;
constexpr std::size_t first_head_bytes = 16;
constexpr std::size_t map_head_bytes = 56;
// Longest header text a data file may carry: twelve lines of at most 1023
// characters each, as the header reader takes them.
constexpr std::size_t max_header_text = std::size_t{12} * 1024;
// Longest reclass record that can be valid: the three lines with the
// longest names, each ended by "\r\n".
constexpr std::size_t reclass_max = 9 + 7 + GNAME_MAX + 9 + GMAPSET_MAX + 2;
// Most bytes parse_data_start needs to see.
constexpr std::size_t data_start_max = map_head_bytes + max_header_text;

// zstd: a frame for each row; zstd_blocks: a frame for each block of rows.
enum class Codec : std::uint32_t { none = 0, zstd = 1, zstd_blocks = 2 };
// What a data file knows of the range of its cells.
enum class RangeState : std::uint32_t { unknown = 0, values = 1, all_null = 2 };

// How a stored row of a compressed map begins.
enum RowKind : unsigned char { row_raw = 0, row_zstd = 1, row_null = 2 };

// The facts at the start of a data file.
struct DataHead {
    int version = 1;  // 1: the first layout, 2: this one
    RASTER_MAP_TYPE type = CELL_TYPE;
    int rows = 0, cols = 0;
    Codec codec = Codec::none;
    RangeState range = RangeState::unknown;
    double min = 0, max = 0;
    std::uint64_t replaced = 0;  // hash of the header text this map replaced
    std::string header_text;     // the header written with the map (version 2)
    std::uint64_t rows_at = 0;   // where the rows, or the row index, begin
};

// What the first bytes of a data file say it is.
struct DataKind {
    enum Kind { bad, data, reclass } kind = bad;
    DataHead head;             // kind == data
    std::string name, mapset;  // kind == reclass: the base map
};
// Parses the start of a data file (at most data_start_max bytes of it are
// looked at).  Anything that is neither a sound start of a map nor a
// complete, legal reclass record is bad.
DataKind parse_data_start(std::string_view bytes);
// The text of a reclass record.
std::string reclass_record(std::string_view name, std::string_view mapset);
// The fixed start of a version 2 data file, with the header text and the
// padding that puts the rows on an 8-byte boundary.
std::string encode_head(const DataHead &h);
// Offset of the 8-byte field that holds DataHead::replaced.
constexpr off_t replaced_at = 48;

// A hash of a header text, never 0 (0 means "no header").
std::uint64_t text_hash(std::string_view text) noexcept;

// Parses a header text as G__read_Cell_head does: false when it does not.
bool parse_header_text(std::string_view text, Cell_head &out);
// A grid the reader can use: finite edges, positive finite resolutions,
// at least one row and one column.
bool sound_grid(const Cell_head &h) noexcept;

// Row codec of compressed maps.  A row of cols values of type, in the
// machine's order, becomes one stored row (a RowKind byte and its bytes).
class RowEncoder {
public:
    RowEncoder(RASTER_MAP_TYPE type, int cols);
    ~RowEncoder();
    RowEncoder(const RowEncoder &) = delete;
    RowEncoder &operator=(const RowEncoder &) = delete;
    // The stored form of row; valid until the next call.  Empty when the
    // compressor fails.
    std::string_view encode(const void *row);

private:
    RASTER_MAP_TYPE type_;
    std::size_t count_, row_bytes_;
    std::vector<unsigned char> work_, out_;
    void *cctx_ = nullptr;
};

// Decodes one stored row into dst (row_bytes of values in the machine's
// order), using work (grown to row_bytes at most) and ctx (a decompression
// context made on first use, freed by free_decoder).  False for a row that
// does not decode to exactly its size.
bool decode_row(std::string_view stored, RASTER_MAP_TYPE type, int cols, void *dst,
                std::vector<unsigned char> &work, void *&ctx);
void free_decoder(void *ctx) noexcept;
// Most bytes a stored row of row_bytes may take.
std::size_t stored_row_max(std::size_t row_bytes) noexcept;

// Block codec of compressed maps (Codec::zstd_blocks).  Rows go in blocks
// of at most block_rows(row_bytes) rows: about block_bytes of values, so
// that zstd reads its tables once for many rows and a block decoded still
// lies in the cache.  A stored block begins with the count of its rows,
// then a byte for each: the count of its low planes stored as they are, or
// block_null_row.
constexpr std::size_t block_bytes = std::size_t{128} * 1024;
constexpr std::size_t max_block_rows = 255;
constexpr unsigned char block_null_row = 255;
int block_rows(std::size_t row_bytes) noexcept;
// Most bytes a stored block of rows of row_bytes may take.
std::size_t stored_block_max(std::size_t row_bytes) noexcept;

class BlockEncoder {
public:
    BlockEncoder(RASTER_MAP_TYPE type, int cols);
    ~BlockEncoder();
    BlockEncoder(const BlockEncoder &) = delete;
    BlockEncoder &operator=(const BlockEncoder &) = delete;
    // Rows in a full block.
    int rows() const noexcept { return rows_; }
    // Rows added since the last take().
    int gathered() const noexcept { return static_cast<int>(kinds_.size()); }
    // Adds a row (cols values of type, in the machine's order) to the block.
    void add(const void *row);
    // The stored form of the rows added, which are then forgotten; valid
    // until the next call.  Empty when the compressor fails.
    std::string_view take();

private:
    RASTER_MAP_TYPE type_;
    std::size_t count_, size_;
    int rows_;
    std::vector<unsigned char> planes_;  // the planes of one row
    std::string kinds_, low_, high_, out_;
    void *cctx_ = nullptr;
};

class BlockDecoder {
public:
    BlockDecoder() = default;
    ~BlockDecoder();
    BlockDecoder(const BlockDecoder &) = delete;
    BlockDecoder &operator=(const BlockDecoder &) = delete;
    // Room for the n stored bytes of the next block.
    char *space(std::size_t n);
    // Decodes the block put in space(): false when the bytes are not a
    // block of rows of cols values of type.
    bool load(RASTER_MAP_TYPE type, int cols);
    // Row pos of the block loaded, into dst; false when it has no such row.
    bool row(int pos, RASTER_MAP_TYPE type, int cols, void *dst) const;

private:
    bool decode(RASTER_MAP_TYPE type, int cols);

    struct Row {
        unsigned char k;        // low planes stored as they are, or block_null_row
        std::size_t low, high;  // where its planes start in stored_ and high_
    };
    std::vector<char> stored_;
    std::vector<unsigned char> high_;  // the planes zstd gives
    std::vector<Row> rows_;
    void *ctx_ = nullptr;
};

// Values between the file's little-endian order and the machine's (a no-op
// on little-endian machines).
void to_little_endian(void *values, std::size_t count, std::size_t size) noexcept;
inline void from_little_endian(void *values, std::size_t count, std::size_t size) noexcept {
    to_little_endian(values, count, size);
}

// --- conversions (raster_convert) --------------------------------------

// Converts n values from one cell type to another, nulls to nulls.
void convert(const void *src, RASTER_MAP_TYPE from, void *dst, RASTER_MAP_TYPE to, int n) noexcept;

// --- open maps (raster_table, raster_read, raster_write) ---------------

enum OpenMode { closed = 0, reading = 1, writing = 2 };

// A new map being written: its data file grows in a temporary file, and
// finish() puts the map in place (raster_write).
class MapWriter {
public:
    MapWriter();
    ~MapWriter();
    MapWriter(const MapWriter &) = delete;
    MapWriter &operator=(const MapWriter &) = delete;

    // Starts map name of type over window: false when its temporary file
    // cannot be made.
    bool begin(const char *name, RASTER_MAP_TYPE type, const Cell_head &window, Codec codec);
    // Appends the next row (cols values of the map's type): false when it
    // cannot be stored.
    bool put(const void *values);
    // Fills the rows never written with nulls and puts the map in place:
    // true when the new map is what readers now find.
    bool finish();

    int rows_written = 0;
    bool failed = false;             // a row was lost: the map cannot be completed
    std::vector<unsigned char> row;  // one row converted to the map's type

private:
    bool flush();
    // Stores the rows the block encoder gathered.
    bool emit_block();
    // Records, when ok is false, the failed write and errno's reason.
    bool written(bool ok);
    // Records "cannot <verb> raster map <name@mapset>: <cause>"; false.
    bool because(const char *verb, const std::string &cause);

    std::string name_, label_;  // the map's name; "name@mapset"
    std::string path_;          // where its data file goes
    Replacement data_;
    int fd_ = -1;
    DataHead head_;
    std::size_t row_bytes_ = 0;
    std::uint64_t end_ = 0;  // file offset after the last row put
    std::string pending_;    // rows not yet written, ending at end_
    std::vector<std::uint64_t> index_;
    std::unique_ptr<RowEncoder> encoder_;
    std::unique_ptr<BlockEncoder> blocks_;
    std::vector<unsigned char> places_;  // each row's place in its block
    std::string last_;                   // the row before: its stored form, or its values in blocks
};

// One open map.
struct OpenMap {
    std::string name;       // "name@mapset", as failures name the map
    std::string data_path;  // its data file (a reclass map's: the base's)
    RASTER_MAP_TYPE type = CELL_TYPE;
    struct Cell_head head {};   // the map's grid
    std::size_t row_bytes = 0;  // head.cols values of type

    // reading
    int data_fd = -1;
    DataHead data;                // the start of the data file
    std::uint64_t file_size = 0;  // bytes the data file holds
    // compressed: where each row's stored bytes begin and end (a row equal
    // to the one before it shares its bytes), and the last row decoded
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extent;
    std::uint64_t cached_at = UINT64_MAX;
    std::vector<unsigned char> cached;
    // blocks of rows: each row's place in its block, and the block loaded
    std::vector<unsigned char> places;
    BlockDecoder block;
    std::uint64_t block_at = UINT64_MAX;
    bool is_mask = false;        // this map is the mask (or the mask's base)
    struct Cell_head mapped {};  // the window that col_of was made for
    bool have_map = false;
    bool identity = false;                    // window columns are the map's columns
    std::vector<int> col_of;                  // map column under each window column, or -1
    int span_lo = 0, span_hi = -1;            // map columns the window needs
    std::vector<unsigned char> scratch;       // those columns of one map row
    std::vector<unsigned char> gathered;      // one window row in the map's type
    std::vector<unsigned char> stored, work;  // one stored row, decoder room
    void *decoder = nullptr;

    // writing
    std::unique_ptr<MapWriter> writer;

    std::uint64_t serial;  // never the same for two maps opened in a process

    OpenMap();
    OpenMap(const OpenMap &) = delete;
    OpenMap &operator=(const OpenMap &) = delete;
    ~OpenMap();
};

// The open map behind fd in that mode, or null for a descriptor that is
// out of range, not open or open in the other mode.
OpenMap *lookup(int fd, OpenMode mode) noexcept;
// Takes the lowest free descriptor for map (which it then owns), or -1.
int take_descriptor(OpenMap *map, OpenMode mode) noexcept;
// Puts map in place of the map open under fd (the descriptor stays).
void reuse_descriptor(int fd, OpenMap *map) noexcept;
// Frees descriptor fd and the map behind it.
void release(int fd) noexcept;

// Opens name (possibly "name@mapset") of mapset for reading, following
// reclass maps; null, with the reason recorded, when it cannot.
OpenMap *open_for_reading(const char *name, const char *mapset);
// Records why G_find_cell(name, mapset) found nothing: "raster map <name>
// not found: <cause>", the cause being what is missing (the database, the
// location, the mapset, the header) or wrong (an illegal name).
void reason_not_found(const char *name, const char *mapset);
// The open map behind fd in that mode; null, with the reason recorded,
// for a descriptor that is not a map open in that mode.
OpenMap *lookup_or_fail(int fd, OpenMode mode);
// The reason of a type code that is not a cell type; false for one.
bool type_refused(int map_type, const std::string &map);
// Reads row mr of the map's own grid (0 <= mr < rows) into dst: cols values
// of the map's type.  False when the data file cannot supply it.
bool read_map_row(OpenMap &map, int mr, void *dst);
// A key of row mr of the map's grid that rows stored once for several
// share, and no other row: the start of its bytes (a frame for each row),
// that plus its place in its block (blocks; a block is longer than its
// count of rows), or mr itself (plain rows).
std::uint64_t stored_row_key(const OpenMap &map, int mr) noexcept;

// Records why row mr of the map's grid cannot be read and gives false:
// why, or else errno's text, or else (errno 0) a file cut short.
bool row_fails(const OpenMap &m, int mr, const char *why);

// Reads window row `row` of map into buf as values of type, one for each
// column of the current window (G__.window.cols), without the mask.  False
// when the data file cannot supply the row.
bool read_row(OpenMap &map, void *buf, int row, RASTER_MAP_TYPE type);

// pread/full read that retries interruptions and short reads; false on an
// error or end of file before n bytes.
bool read_at(int fd, void *buf, std::size_t n, off_t offset) noexcept;
// The first bytes of the data file open as fd, at most max of them (fewer
// when the file is shorter): what parse_data_start looks at.  False, with
// errno, when a read fails.
bool read_data_start(int fd, std::size_t max, std::string &out);
// Whole small file (at most max bytes), or false.
bool read_small_file(const std::string &path, std::size_t max, std::string &out);

// Puts a new map name of the current mapset in place: data (a temporary
// file still open, its bytes written) by a rename, then header_text as its
// header by another.  True when readers now find the new map whole; false
// with the old map whole.  had_header: name had a header before.
bool install_map(const std::string &name, Replacement &data, std::string_view header_text,
                 bool had_header);

// Removes the temporary files that dead writers left in element of the
// current mapset.
void sweep_element(const char *element);

// The store's part of G_put_cellhd: a header written on purpose for an
// existing map of the current mapset is from now on the map's header, even
// when its text equals the one the map's last rewrite replaced.
void header_chosen(const char *name);


// --- the mask, for the modules outside the store ----------------------

// Descriptor of the open mask, or -1 while no mask is in force.
int mask_descriptor() noexcept;

}  // namespace tovak::raster

#endif  // TOVAK_RASTER_HPP

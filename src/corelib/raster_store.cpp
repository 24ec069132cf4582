// raster_store: descriptors of open maps, the data file layout, cell type
// conversion and the opening of a map for reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "getl.hpp"
#include "internal.hpp"
#include "raster.hpp"

namespace tovak::raster {

namespace {

constexpr std::string_view reclass_tag = "reclass";
constexpr int max_reclass_depth = 8;

// Takes the next line off s (lines end as getl.hpp says), or false when
// no "\n" ends one.
bool next_line(std::string_view &s, std::string_view &line) {
    // A final piece with no newline is not a line, so the function returns false and leaves s
    // untouched.
    auto nl = s.find('\n');
    if (nl == std::string_view::npos)
        return false;
    line = line_text(s.substr(0, nl));
    s.remove_prefix(nl + 1);
    return true;
}

// Takes the next line, which must be prefix and a legal name shorter than
// max, and keeps the name in out.
bool take_line(std::string_view &s, std::string_view prefix, std::string &out, std::size_t max) {
    std::string_view v;
    // Only the first prefix.size() bytes are compared, so a line shorter than the prefix fails
    // rather than matching.
    if (!next_line(s, v) || v.substr(0, prefix.size()) != prefix)
        return false;
    v.remove_prefix(prefix.size());
    // Names of max characters or more are refused; with max 40, the longest accepted name has 39.
    if (v.size() >= max || !is_legal_file_name(v))
        return false;
    out.assign(v);
    return true;
}

}  // namespace

DataKind parse_data_start(std::string_view bytes) {
    DataKind k;
    // A start of at least a DataHeader's size that begins with the four magic bytes is taken as a
    // data file, and anything else is tried as reclass text. A data header that fails the checks
    // below returns with kind left at its default.
    if (bytes.size() >= sizeof(DataHeader) && std::memcmp(bytes.data(), data_magic, 4) == 0) {
        std::memcpy(&k.head, bytes.data(), sizeof k.head);
        // The whole file must be addressable with a 64-bit offset.
        const auto limit = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) / 8 - 1;
        // The row count and column count must both be positive, and their product, taken in 64-bit
        // unsigned arithmetic, must stay below limit.
        if (valid_type(k.head.type) && k.head.rows > 0 && k.head.cols > 0 &&
            static_cast<std::uint64_t>(k.head.rows) * static_cast<std::uint64_t>(k.head.cols) < limit)
            k.kind = DataKind::data;
        return k;
    }
    std::string_view tag;
    if (!next_line(bytes, tag) || tag != reclass_tag)
        return k;
    // Both lines must come in this order, and nothing may follow the mapset line's newline.
    // reclass_record builds exactly this layout: soils and PERMANENT give reclass, name: soils,
    // mapset: PERMANENT, with each line ending in a newline.
    if (take_line(bytes, "name: ", k.name, GNAME_MAX) &&
        take_line(bytes, "mapset: ", k.mapset, GMAPSET_MAX) && bytes.empty())
        k.kind = DataKind::reclass;
    return k;
}

std::string reclass_record(std::string_view name, std::string_view mapset) {
    std::string s(reclass_tag);
    s.append("\nname: ").append(name).append("\nmapset: ").append(mapset).append("\n");
    return s;
}

bool read_at(int fd, void *buf, std::size_t n, off_t offset) noexcept {
    auto *p = static_cast<unsigned char *>(buf);
    while (n > 0) {
        // A short read advances the buffer and the offset and asks for the rest, and EINTR
        // retries. An error or end of file before n bytes returns false.
        ssize_t got = ::pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool replace_file(const char *element, const char *name, std::string_view text) {
    std::string path = new_file_path(element, name);
    Replacement file;
    if (path.empty() || !file.begin(path))
        return false;
    // Whether the new file takes the old one's place is decided by commit alone, whose result is
    // returned.
    std::fwrite(text.data(), 1, text.size(), file.stream());
    return file.commit();
}

// --- cell type conversion ------------------------------------------------

namespace {

CELL to_cell(double x) noexcept {
    // NaN fails both comparisons; INT_MIN is the null and so never data.
    double r = std::round(x);
    if (!(r > static_cast<double>(INT_MIN) && r <= static_cast<double>(INT_MAX)))
        return cell_null;
    return static_cast<CELL>(r);
}

FCELL to_fcell(double x) noexcept {
    // Beyond the float range the cast is undefined; saturate to infinity.
    constexpr double fmax = std::numeric_limits<float>::max();
    if (x > fmax)
        return std::numeric_limits<float>::infinity();
    if (x < -fmax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<FCELL>(x);
}

double from_cell(CELL c) noexcept {
    // A null stays null through the floating types: to_cell turns NaN back into cell_null.
    return c == cell_null ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(c);
}

template <class From, class To, class F>
void each(const void *src, void *dst, int n, F f) noexcept {
    const auto *s = static_cast<const From *>(src);
    auto *d = static_cast<To *>(dst);
    for (int i = 0; i < n; ++i)
        d[i] = f(s[i]);
}

}  // namespace

void convert(const void *src, RASTER_MAP_TYPE from, void *dst, RASTER_MAP_TYPE to, int n) noexcept {
    if (n <= 0)
        return;
    // A conversion between equal types is a byte copy; memmove keeps it correct when src and dst
    // overlap.
    if (from == to) {
        std::memmove(dst, src, static_cast<std::size_t>(n) * type_bytes(from));
        return;
    }
    // Each from/to pair is folded into one switch key. A pair with no case label leaves dst
    // unchanged.
    switch (from * 3 + to) {
    case CELL_TYPE * 3 + FCELL_TYPE:
        each<CELL, FCELL>(src, dst, n, [](CELL c) { return static_cast<FCELL>(from_cell(c)); });
        break;
    case CELL_TYPE * 3 + DCELL_TYPE:
        each<CELL, DCELL>(src, dst, n, from_cell);
        break;
    case FCELL_TYPE * 3 + CELL_TYPE:
        each<FCELL, CELL>(src, dst, n, [](FCELL f) { return to_cell(f); });
        break;
    case FCELL_TYPE * 3 + DCELL_TYPE:
        each<FCELL, DCELL>(src, dst, n, [](FCELL f) { return static_cast<DCELL>(f); });
        break;
    case DCELL_TYPE * 3 + CELL_TYPE:
        each<DCELL, CELL>(src, dst, n, to_cell);
        break;
    case DCELL_TYPE * 3 + FCELL_TYPE:
        each<DCELL, FCELL>(src, dst, n, to_fcell);
        break;
    default:
        break;
    }
}

// --- descriptors ------------------------------------------------------

OpenMap::~OpenMap() {
    if (data_fd >= 0)
        ::close(data_fd);
}

OpenMap *lookup(int fd, OpenMode mode) noexcept {
    // The range check comes before the table is indexed. A descriptor open in the other mode, or
    // one with no map, also gives nullptr.
    if (fd < 0 || fd >= G_MAX_OPEN_RASTERS)
        return nullptr;
    const G__fileinfo &fi = G__.fileinfo[fd];
    if (fi.open_mode != mode || !fi.impl)
        return nullptr;
    return static_cast<OpenMap *>(fi.impl);
}

// Takes the first closed slot. The table owns map from here: when every slot is in use, map is
// deleted and -1 is returned, so callers must not touch it after a -1.
int install(OpenMap *map, OpenMode mode) noexcept {
    for (int fd = 0; fd < G_MAX_OPEN_RASTERS; ++fd) {
        G__fileinfo &fi = G__.fileinfo[fd];
        if (fi.open_mode == closed) {
            fi.open_mode = mode;
            fi.map_type = map->type;
            fi.impl = map;
            return fd;
        }
    }
    delete map;
    return -1;
}

// fd must already hold a map. The old map is deleted, and the open mode stays as it was, while the
// map type follows the new map.
void replace(int fd, OpenMap *map) noexcept {
    G__fileinfo &fi = G__.fileinfo[fd];
    delete static_cast<OpenMap *>(fi.impl);
    fi.map_type = map->type;
    fi.impl = map;
}

void release(int fd) noexcept {
    G__fileinfo &fi = G__.fileinfo[fd];
    delete static_cast<OpenMap *>(fi.impl);
    // Resets the entry to a value-initialised record. Releasing the mask descriptor also turns
    // automatic masking off.
    fi = G__fileinfo{};
    if (fd == G__.mask_fd && G__.auto_mask > 0)
        G__.auto_mask = 0;
}

// --- opening for reading ---------------------------------------------

namespace {

// Only the origin and the resolutions are tested: all four must be finite, and both resolutions
// must be positive.
bool sound_grid(const Cell_head &h) {
    return std::isfinite(h.north) && std::isfinite(h.west) && std::isfinite(h.ns_res) &&
           std::isfinite(h.ew_res) && h.ns_res > 0 && h.ew_res > 0;
}

}  // namespace

OpenMap *open_for_reading(const char *name, const char *mapset) {
    if (!name)
        return nullptr;
    std::string want = name;
    std::string where = mapset ? mapset : "";
    // Each pass opens one data file, and a reclass record sends the next pass to its target. At
    // most max_reclass_depth + 1 = 9 files are tried.
    for (int depth = 0; depth <= max_reclass_depth; ++depth) {
        const char *found = G_find_cell(want.c_str(), where.c_str());
        if (!found)
            return nullptr;
        where = found;
        // Drops an @mapset suffix, so elev@PERMANENT becomes elev; with no @, find gives npos and
        // min keeps the whole name.
        want.resize(std::min(want.size(), want.find('@')));
        std::string path = file_path("cell", want.c_str(), where);
        if (path.empty())
            return nullptr;
        auto map = std::make_unique<OpenMap>();
        map->data_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Every early return below frees map, and its destructor closes data_fd.
        if (map->data_fd < 0)
            return nullptr;
        // Only the first reclass_max bytes are read, so a data header must fit in them to be
        // recognised.
        char start[reclass_max];
        ssize_t got = 0;
        do
            got = ::pread(map->data_fd, start, sizeof start, 0);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return nullptr;
        DataKind k = parse_data_start({start, static_cast<std::size_t>(got)});
        if (k.kind == DataKind::bad)
            return nullptr;
        if (k.kind == DataKind::reclass) {
            want = k.name;
            where = k.mapset;
            continue;
        }
        Cell_head h{};
        std::FILE *fp = G_fopen_old("cellhd", want.c_str(), where.c_str());
        if (!fp)
            return nullptr;
        int ok = G__read_Cell_head(fp, &h, 1);
        std::fclose(fp);
        // The header file must agree with the data file on rows and columns, and it must describe
        // a sound grid.
        if (ok != 1 || h.rows != k.head.rows || h.cols != k.head.cols || !sound_grid(h))
            return nullptr;
        map->type = k.head.type;
        map->head = h;
        // Gives the bytes of one uncompressed row; for example, 1000 columns of a 4-byte type give
        // 4000.
        map->row_bytes = static_cast<std::size_t>(h.cols) * type_bytes(map->type);
        return map.release();
    }
    return nullptr;  // a chain too long, or a loop
}

}  // namespace tovak::raster

// raster_read: opening a map for reading - its header and data file taken
// together, so that a reader sees one whole map - and reading the rows of
// its own grid.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "files.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "values.hpp"

namespace tovak::raster {

namespace {

constexpr int max_reclass_depth = 8;
// A reader retries this often while writers keep replacing the map.
constexpr int max_attempts = 64;

// Closes a descriptor at the end of a scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// The grid of a version 2 map.  The data file is the authority: its own
// header text says the grid it was written with.  The header file agrees
// with it, or is stale (the text the map's last rewrite replaced, left
// when the rewrite stopped between its two renames), or was written on
// purpose since by G_put_cellhd (a map moved, its projection or zone
// fixed); that one counts when it is sound and keeps the data's rows and
// columns.  False for a data file whose own text is damaged.
bool choose_grid(const std::string &text, const DataHead &d, Cell_head &out) {
    Cell_head own{};
    if (!parse_header_text(d.header_text, own) || own.rows != d.rows || own.cols != d.cols ||
        !sound_grid(own))
        return false;
    out = own;
    if (text == d.header_text || text_hash(text) == d.replaced)
        return true;
    Cell_head chosen{};
    if (parse_header_text(text, chosen) && chosen.rows == d.rows && chosen.cols == d.cols &&
        sound_grid(chosen))
        out = chosen;
    return true;
}

// The row index of a compressed map: rows + 1 offsets in order, all within
// the file and after the index itself.  A row whose start is the next
// row's start has the bytes of the row before it; the first row has its own.
bool load_row_index(OpenMap &m, const std::vector<std::uint64_t> &index) {
    const std::size_t n = index.size();
    if (index[1] == index[0])
        return false;
    m.extent.resize(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        m.extent[i] = index[i + 1] == index[i] ? m.extent[i - 1] : std::pair{index[i], index[i + 1]};
    return true;
}

// Maps compressed in blocks: each row's block starts at its offset and ends
// where the next block (the next greater offset) begins; after the offsets
// lies a byte for each row, its place in the block.
bool load_block_index(OpenMap &m, const std::vector<std::uint64_t> &index) {
    const std::size_t rows = index.size() - 1;
    const std::uint64_t at = m.data.rows_at + index.size() * 8;
    if (index[0] < at + rows)
        return false;
    m.places.resize(rows);
    if (!read_at(m.data_fd, m.places.data(), rows, static_cast<off_t>(at)))
        return false;
    m.extent.resize(rows);
    std::uint64_t end = index[rows];
    for (std::size_t i = rows; i-- > 0;) {
        if (index[i + 1] > index[i])
            end = index[i + 1];
        if (end == index[i])
            return false;  // a block with no bytes
        m.extent[i] = {index[i], end};
    }
    return true;
}

bool load_index(OpenMap &m) {
    const auto n = static_cast<std::uint64_t>(m.data.rows) + 1;
    const std::uint64_t end = m.data.rows_at + n * 8;
    if (end > m.file_size)
        return false;  // never allocate for entries the file does not hold
    std::vector<std::uint64_t> index(n);
    if (!read_at(m.data_fd, index.data(), n * 8, static_cast<off_t>(m.data.rows_at)))
        return false;
    from_little_endian(index.data(), n, 8);
    if (index[0] < end || index[n - 1] > m.file_size)
        return false;
    for (std::uint64_t i = 0; i + 1 < n; ++i)
        if (index[i + 1] < index[i])
            return false;
    return m.data.codec == Codec::zstd_blocks ? load_block_index(m, index)
                                              : load_row_index(m, index);
}

// Row mr of a map compressed in blocks: its block is read and decoded once
// for all its rows, and a row stored once for several is decoded once for
// the rows that follow it (only such a row is kept).
bool read_block_row(OpenMap &m, int mr, void *dst) {
    const auto row = static_cast<std::size_t>(mr);
    const auto [lo, hi] = m.extent[row];
    const std::uint64_t key = stored_row_key(m, mr);
    if (key == m.cached_at) {
        std::memcpy(dst, m.cached.data(), m.row_bytes);
        return true;
    }
    m.cached_at = UINT64_MAX;
    if (lo != m.block_at) {
        m.block_at = UINT64_MAX;
        const std::uint64_t n = hi - lo;
        if (n > stored_block_max(m.row_bytes))
            return row_fails(m, mr, "does not decode (too many stored bytes)");
        errno = 0;
        if (!read_at(m.data_fd, m.block.space(n), n, static_cast<off_t>(lo)))
            return row_fails(m, mr, nullptr);
        if (!m.block.load(m.type, m.head.cols))
            return row_fails(m, mr, "does not decode");
        m.block_at = lo;
    }
    if (!m.block.row(m.places[row], m.type, m.head.cols, dst))
        return row_fails(m, mr, "does not decode (no such row in its block)");
    if (row + 1 < m.extent.size() && stored_row_key(m, mr + 1) == key) {
        m.cached.assign(static_cast<const unsigned char *>(dst),
                        static_cast<const unsigned char *>(dst) + m.row_bytes);
        m.cached_at = key;
    }
    return true;
}

bool cannot_read(const std::string &label, const char *what, const std::string &path);

// The header text and the start of the data file of one map, read so that
// they belong together: the header is read before and after the data file
// is opened, and must not change in between.  (A writer renames the data
// file first, the header second.)  label names the map in the reasons.
bool read_pair(const std::string &label, const std::string &head_path, const std::string &data_path,
               OpenMap &m, std::string &text, std::string &start) {
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        std::string again;
        if (!read_small_file(head_path, max_header_text, text))
            return cannot_read(label, "header", head_path);
        if (m.data_fd >= 0)
            ::close(m.data_fd);
        m.data_fd = ::open(data_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m.data_fd < 0)
            return cannot_read(label, "data file", data_path);
        if (!read_data_start(m.data_fd, data_start_max, start))
            return cannot_read(label, "data file", data_path);
        if (!read_small_file(head_path, max_header_text, again))
            return cannot_read(label, "header", head_path);
        if (again == text)
            return true;
    }
    set_reason("raster map <%s>: its header changed %d times while it was opened", label.c_str(),
               max_attempts);
    return false;
}

// Records the reason of a header or data file that cannot be read (errno
// says why; 0 for a file that is no regular file or too long).
bool cannot_read(const std::string &label, const char *what, const std::string &path) {
    const int err = errno;
    set_reason("raster map <%s>: cannot read its %s <%s>: %s", label.c_str(), what, path.c_str(),
               err ? std::strerror(err) : "not a regular file of at most 12288 bytes");
    return false;
}

// Records why a map is damaged and gives null.
OpenMap *damaged(const std::string &label, const char *why, const std::string &path) {
    set_reason("raster map <%s>: %s <%s> is damaged", label.c_str(), why, path.c_str());
    return nullptr;
}

bool directory_exists(const std::string &path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a search of the mapsets in `where` (or of the current mapset and
// PERMANENT when it is empty) finds no header of bare.
std::string missing_cause(const std::string &bare, const std::string &where) {
    const char *dbase = G_getenv("GISDBASE");
    const char *location = G_getenv("LOCATION_NAME");
    if (!is_legal_file_name(bare))
        return "<" + bare + "> is not a legal map name";
    if (!dbase || !*dbase)
        return "GISDBASE is not set";
    if (!location || !*location)
        return "LOCATION_NAME is not set";
    if (!is_legal_file_name(location))
        return "<" + std::string(location) + "> is not a legal location name";
    if (!directory_exists(std::string(dbase) + "/" + location))
        return "no location <" + std::string(location) + "> in database <" + dbase + ">";
    std::vector<std::string> mapsets;
    if (!where.empty())
        mapsets.push_back(where);
    else if (*G_mapset())
        mapsets = {G_mapset(), "PERMANENT"};
    else
        mapsets = {"PERMANENT"};
    std::string cause;
    for (const std::string &m : mapsets) {
        if (!cause.empty())
            cause += ", ";
        if (!is_legal_file_name(m))
            cause += "<" + m + "> is not a legal mapset name";
        else if (!directory_exists(mapset_path(m)))
            cause += "no mapset <" + m + "> in location <" + location + ">";
        else
            cause.append("no header cellhd/")
                .append(bare)
                .append(" in mapset <")
                .append(m)
                .append(">");
    }
    return cause;
}

}  // namespace

void reason_not_found(const char *name, const char *mapset) {
    if (!name) {
        set_reason("no raster map name given (null)");
        return;
    }
    const MapName parts = split_map_name(name);
    const std::string bare(parts.name);
    std::string where = mapset ? mapset : "";
    if (parts.qualified) {
        const std::string qualifier(parts.mapset);
        if (!where.empty() && where != qualifier) {
            set_reason("raster map <%s> not found: the name says mapset <%s>, the call mapset <%s>",
                       name, qualifier.c_str(), where.c_str());
            return;
        }
        where = qualifier;
    }
    set_reason("raster map <%s> not found: %s", name, missing_cause(bare, where).c_str());
}

bool sound_grid(const Cell_head &h) noexcept {
    return std::isfinite(h.north) && std::isfinite(h.south) && std::isfinite(h.east) &&
           std::isfinite(h.west) && std::isfinite(h.ns_res) && std::isfinite(h.ew_res) &&
           h.ns_res > 0 && h.ew_res > 0 && h.rows > 0 && h.cols > 0;
}

bool parse_header_text(std::string_view text, Cell_head &out) {
    if (text.empty())
        return false;
    std::string copy(text);
    std::FILE *fp = fmemopen(copy.data(), copy.size(), "r");
    if (!fp)
        return false;
    Cell_head h{};
    int ok = G__read_Cell_head(fp, &h, 1);
    std::fclose(fp);
    if (ok != 1)
        return false;
    out = h;
    return true;
}

bool read_at(int fd, void *buf, std::size_t n, off_t offset) noexcept {
    auto *p = static_cast<unsigned char *>(buf);
    while (n > 0) {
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

bool read_data_start(int fd, std::size_t max, std::string &out) {
    out.resize(max);
    std::size_t have = 0;
    while (have < max) {
        const ssize_t got = ::pread(fd, out.data() + have, max - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return true;
}

bool read_small_file(const std::string &path, std::size_t max, std::string &out) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > max)
        return false;
    // A file that shrank since fstat reads short and is taken as it is.
    return read_data_start(f.fd, static_cast<std::size_t>(st.st_size), out);
}

OpenMap *open_for_reading(const char *name, const char *mapset) {
    if (!name) {
        reason_not_found(name, mapset);
        return nullptr;
    }
    std::string want = name;
    std::string where = mapset ? mapset : "";
    std::string opened;  // "name@mapset" of the map asked for
    for (int depth = 0; depth <= max_reclass_depth; ++depth) {
        const char *found = G_find_cell(want.c_str(), where.c_str());
        if (!found) {
            reason_not_found(want.c_str(), where.c_str());
            if (depth > 0) {
                const std::string why = G_last_error();
                set_reason("raster map <%s> is a reclass of a map that is missing: %s",
                           opened.c_str(), why.c_str());
            }
            return nullptr;
        }
        where = found;
        want = std::string(split_map_name(want).name);
        const std::string label = qualified_name(want, where);
        if (depth == 0)
            opened = label;
        std::string data_path = file_path("cell", want.c_str(), where);
        std::string head_path = file_path("cellhd", want.c_str(), where);
        if (data_path.empty() || head_path.empty()) {
            reason_not_found(label.c_str(), nullptr);
            return nullptr;
        }
        auto map = std::make_unique<OpenMap>();
        std::string text, start;
        errno = 0;
        if (!read_pair(label, head_path, data_path, *map, text, start))
            return nullptr;
        DataKind k = parse_data_start(start);
        if (k.kind == DataKind::bad)
            return damaged(label, "data file", data_path);
        if (k.kind == DataKind::reclass) {
            want = k.name;
            where = k.mapset;
            continue;
        }
        struct stat st {};
        if (::fstat(map->data_fd, &st) != 0) {
            cannot_read(label, "data file", data_path);
            return nullptr;
        }
        map->file_size = static_cast<std::uint64_t>(st.st_size);
        map->data = std::move(k.head);
        Cell_head h{};
        if (map->data.version == 1) {
            // The first layout has no grid of its own: its header is it.
            if (!parse_header_text(text, h) || h.rows != map->data.rows ||
                h.cols != map->data.cols || !sound_grid(h))
                return damaged(label, "header (the grid of its data file)", head_path);
        } else if (!choose_grid(text, map->data, h)) {
            return damaged(label, "the header text inside data file", data_path);
        }
        map->name = opened;
        map->data_path = data_path;
        map->type = map->data.type;
        map->head = h;
        map->row_bytes = static_cast<std::size_t>(h.cols) * type_bytes(map->type);
        if (map->data.codec != Codec::none && !load_index(*map))
            return damaged(label, "the row index of data file", data_path);
        return map.release();
    }
    set_reason("raster map <%s>: a chain of more than %d reclass maps, or a loop", opened.c_str(),
               max_reclass_depth);
    return nullptr;
}

bool read_map_row(OpenMap &m, int mr, void *dst) {
    if (m.data.codec == Codec::none) {
        const std::uint64_t at = m.data.rows_at + static_cast<std::uint64_t>(mr) * m.row_bytes;
        errno = 0;
        if (at + m.row_bytes > m.file_size)
            return row_fails(m, mr, nullptr);
        if (!read_at(m.data_fd, dst, m.row_bytes, static_cast<off_t>(at)))
            return row_fails(m, mr, nullptr);
        if (m.data.version == 2)
            from_little_endian(dst, static_cast<std::size_t>(m.head.cols), type_bytes(m.type));
        return true;
    }
    if (m.data.codec == Codec::zstd_blocks)
        return read_block_row(m, mr, dst);
    const auto [lo, hi] = m.extent[static_cast<std::size_t>(mr)];
    // Rows stored once for several (all-null rows, patches) decode once.
    if (lo != m.cached_at) {
        const std::uint64_t n = hi - lo;
        m.cached_at = UINT64_MAX;
        if (n > stored_row_max(m.row_bytes))
            return row_fails(m, mr, "does not decode (too many stored bytes)");
        m.stored.resize(n);
        m.cached.resize(m.row_bytes);
        errno = 0;
        if (!read_at(m.data_fd, m.stored.data(), n, static_cast<off_t>(lo)))
            return row_fails(m, mr, nullptr);
        if (!decode_row({reinterpret_cast<const char *>(m.stored.data()), n}, m.type, m.head.cols,
                        m.cached.data(), m.work, m.decoder))
            return row_fails(m, mr, "does not decode");
        m.cached_at = lo;
    }
    std::memcpy(dst, m.cached.data(), m.row_bytes);
    return true;
}

std::uint64_t stored_row_key(const OpenMap &m, int mr) noexcept {
    const auto r = static_cast<std::size_t>(mr);
    switch (m.data.codec) {
    case Codec::zstd:
        return m.extent[r].first;
    case Codec::zstd_blocks:
        return m.extent[r].first + m.places[r];
    default:
        return static_cast<std::uint64_t>(mr);
    }
}

bool row_fails(const OpenMap &m, int mr, const char *why) {
    const int err = errno;
    if (why)
        set_reason("raster map <%s>: row %d of data file <%s> %s", m.name.c_str(), mr,
                   m.data_path.c_str(), why);
    else if (err)
        set_reason("raster map <%s>: row %d of data file <%s> cannot be read: %s", m.name.c_str(),
                   mr, m.data_path.c_str(), std::strerror(err));
    else
        set_reason("raster map <%s>: row %d lies beyond the end of data file <%s> (cut short)",
                   m.name.c_str(), mr, m.data_path.c_str());
    return false;
}

}  // namespace tovak::raster

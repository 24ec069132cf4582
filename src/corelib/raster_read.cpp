// raster_read: opening a map for reading - its header and data file taken
// together, so that a reader sees one whole map - and reading the rows of
// its own grid.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "internal.hpp"
#include "raster.hpp"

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
bool load_index(OpenMap &m) {
    const auto n = static_cast<std::uint64_t>(m.data.rows) + 1;
    const std::uint64_t end = m.data.rows_at + n * 8;
    if (end > m.file_size)
        return false;  // never allocate for entries the file does not hold
    std::vector<std::uint64_t> index(n);
    if (!read_at(m.data_fd, index.data(), n * 8, static_cast<off_t>(m.data.rows_at)))
        return false;
    from_little_endian(index.data(), n, 8);
    if (index[0] < end || index[n - 1] > m.file_size || index[1] == index[0])
        return false;
    m.extent.resize(n - 1);
    for (std::uint64_t i = 0; i + 1 < n; ++i) {
        if (index[i + 1] < index[i])
            return false;
        m.extent[i] = index[i + 1] == index[i] ? m.extent[i - 1] : std::pair{index[i], index[i + 1]};
    }
    return true;
}

// The header text and the start of the data file of one map, read so that
// they belong together: the header is read before and after the data file
// is opened, and must not change in between.  (A writer renames the data
// file first, the header second.)
bool read_pair(const std::string &head_path, const std::string &data_path, OpenMap &m,
               std::string &text, std::string &start) {
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        std::string again;
        if (!read_small_file(head_path, max_header_text, text))
            return false;
        if (m.data_fd >= 0)
            ::close(m.data_fd);
        m.data_fd = ::open(data_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m.data_fd < 0)
            return false;
        start.resize(data_start_max);
        ssize_t got = 0;
        do
            got = ::pread(m.data_fd, start.data(), start.size(), 0);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return false;
        start.resize(static_cast<std::size_t>(got));
        if (!read_small_file(head_path, max_header_text, again))
            return false;
        if (again == text)
            return true;
    }
    return false;
}

}  // namespace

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

std::string header_text_of(const Cell_head &h) {
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    if (!fp)
        throw std::bad_alloc();
    G__write_Cell_head(fp, &h, 1);
    std::fclose(fp);
    std::string s(buf, size);
    std::free(buf);
    return s;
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

bool read_small_file(const std::string &path, std::size_t max, std::string &out) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > max)
        return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    // A file that shrank since fstat reads short and is taken as it is.
    std::size_t have = 0;
    while (have < out.size()) {
        ssize_t got = ::read(f.fd, out.data() + have, out.size() - have);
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

OpenMap *open_for_reading(const char *name, const char *mapset) {
    if (!name)
        return nullptr;
    std::string want = name;
    std::string where = mapset ? mapset : "";
    for (int depth = 0; depth <= max_reclass_depth; ++depth) {
        const char *found = G_find_cell(want.c_str(), where.c_str());
        if (!found)
            return nullptr;
        where = found;
        want.resize(std::min(want.size(), want.find('@')));
        std::string data_path = file_path("cell", want.c_str(), where);
        std::string head_path = file_path("cellhd", want.c_str(), where);
        if (data_path.empty() || head_path.empty())
            return nullptr;
        auto map = std::make_unique<OpenMap>();
        std::string text, start;
        if (!read_pair(head_path, data_path, *map, text, start))
            return nullptr;
        DataKind k = parse_data_start(start);
        if (k.kind == DataKind::bad)
            return nullptr;
        if (k.kind == DataKind::reclass) {
            want = k.name;
            where = k.mapset;
            continue;
        }
        struct stat st {};
        if (::fstat(map->data_fd, &st) != 0)
            return nullptr;
        map->file_size = static_cast<std::uint64_t>(st.st_size);
        map->data = std::move(k.head);
        Cell_head h{};
        if (map->data.version == 1) {
            // The first layout has no grid of its own: its header is it.
            if (!parse_header_text(text, h) || h.rows != map->data.rows || h.cols != map->data.cols ||
                !sound_grid(h))
                return nullptr;
        } else if (!choose_grid(text, map->data, h)) {
            return nullptr;
        }
        map->type = map->data.type;
        map->head = h;
        map->row_bytes = static_cast<std::size_t>(h.cols) * type_bytes(map->type);
        if (map->data.codec == Codec::zstd && !load_index(*map))
            return nullptr;
        return map.release();
    }
    return nullptr;  // a chain too long, or a loop
}

bool read_map_row(OpenMap &m, int mr, void *dst) {
    if (m.data.codec == Codec::none) {
        const std::uint64_t at = m.data.rows_at + static_cast<std::uint64_t>(mr) * m.row_bytes;
        if (at + m.row_bytes > m.file_size || !read_at(m.data_fd, dst, m.row_bytes, static_cast<off_t>(at)))
            return false;
        if (m.data.version == 2)
            from_little_endian(dst, static_cast<std::size_t>(m.head.cols), type_bytes(m.type));
        return true;
    }
    const auto [lo, hi] = m.extent[static_cast<std::size_t>(mr)];
    // Rows stored once for several (all-null rows, patches) decode once.
    if (lo != m.cached_at) {
        const std::uint64_t n = hi - lo;
        m.cached_at = UINT64_MAX;
        if (n > stored_row_max(m.row_bytes))
            return false;
        m.stored.resize(n);
        m.cached.resize(m.row_bytes);
        if (!read_at(m.data_fd, m.stored.data(), n, static_cast<off_t>(lo)) ||
            !decode_row({reinterpret_cast<const char *>(m.stored.data()), n}, m.type, m.head.cols, m.cached.data(),
                        m.work, m.decoder))
            return false;
        m.cached_at = lo;
    }
    std::memcpy(dst, m.cached.data(), m.row_bytes);
    return true;
}

}  // namespace tovak::raster

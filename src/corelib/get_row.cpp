// get_row: reading rows of the current window from an open raster map,
// resampled from the map's grid and masked.
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "guard.hpp"
#include "raster.hpp"
#include "values.hpp"

namespace tovak::raster {

namespace {

bool same_columns(const Cell_head &a, const Cell_head &b) {
    return a.cols == b.cols && a.west == b.west && a.ew_res == b.ew_res && a.proj == b.proj;
}

// The map column under the centre of each window column (-1 outside the
// map), made once per window.  Latitude-longitude maps wrap around the
// globe, so a longitude is first brought into the 360 degrees east of the
// map's west edge.
void map_columns(OpenMap &m, const Cell_head &w) {
    const Cell_head &h = m.head;
    const bool wraps = w.proj == PROJECTION_LL && h.proj == PROJECTION_LL;
    m.col_of.assign(static_cast<std::size_t>(w.cols), -1);
    m.identity = w.cols == h.cols;
    m.span_lo = h.cols;
    m.span_hi = -1;
    for (int c = 0; c < w.cols; ++c) {
        double x = w.west + (c + 0.5) * w.ew_res;
        if (wraps) {
            x = std::fmod(x - h.west, 360.0);
            x = h.west + (x < 0 ? x + 360.0 : x);
        }
        double d = std::floor((x - h.west) / h.ew_res);
        int col = d >= 0 && d < h.cols ? static_cast<int>(d) : -1;
        m.col_of[static_cast<std::size_t>(c)] = col;
        m.identity = m.identity && col == c;
        if (col >= 0) {
            m.span_lo = std::min(m.span_lo, col);
            m.span_hi = std::max(m.span_hi, col);
        }
    }
    m.mapped = w;
    m.have_map = true;
}

// The map row under the centre of window row `row`, or -1 outside.
int map_row(const Cell_head &h, const Cell_head &w, int row) {
    double y = w.north - (row + 0.5) * w.ns_res;
    double d = std::floor((h.north - y) / h.ns_res);
    return d >= 0 && d < h.rows ? static_cast<int>(d) : -1;
}

// One window row of the mask in its own type, reused from call to call.
std::vector<CELL> mask_cells;
std::vector<FCELL> mask_fcells;
std::vector<DCELL> mask_dcells;

// Reads window row `row` of the mask into the vector of its type and finds
// the runs it blanks.  False when the mask cannot be read.
template <class M>
bool mask_runs_of(OpenMap &mask, std::vector<M> &cells, int row, int cols,
                  std::vector<std::pair<int, int>> &runs);

// The window columns that the mask blanks (null or 0), as runs [first,
// last), made from one row of the mask.  A mask is mostly large patches:
// while the rows of the window fall on the same stored mask row (the same
// row, or a compressed row stored once for several), the runs are reused
// and the mask is not read again.
struct MaskRuns {
    std::uint64_t serial = 0;        // the open mask they were made from
    std::uint64_t key = UINT64_MAX;  // the stored mask row
    Cell_head window{};              // the window columns they are in
    std::vector<std::pair<int, int>> runs;
} mask_runs;

template <class M>
void find_runs(const M *mask, int cols, std::vector<std::pair<int, int>> &runs) {
    runs.clear();
    for (int c = 0; c < cols;) {
        auto off = [&](int i) {
            if constexpr (std::is_same_v<M, CELL>)
                return mask[i] == cell_null || mask[i] == 0;
            else
                return !(mask[i] < 0 || mask[i] > 0);  // 0 or NaN
        };
        if (!off(c)) {
            ++c;
            continue;
        }
        const int first = c;
        while (c < cols && off(c))
            ++c;
        runs.emplace_back(first, c);
    }
}

template <class M>
bool mask_runs_of(OpenMap &mask, std::vector<M> &cells, int row, int cols,
                  std::vector<std::pair<int, int>> &runs) {
    cells.resize(static_cast<std::size_t>(cols));
    if (!read_row(mask, cells.data(), row, mask.type))
        return false;
    find_runs(cells.data(), cols, runs);
    return true;
}

// Nulls where the mask is null or 0.  False when the mask cannot be read.
bool apply_mask(void *buf, int row, RASTER_MAP_TYPE type, int cols) {
    OpenMap *mask = lookup(G__.mask_fd, reading);
    if (!mask || !mask->is_mask)
        return true;
    const Cell_head &w = G__.window;
    const int mr = map_row(mask->head, w, row);
    std::uint64_t key = UINT64_MAX - 1;  // outside the mask: all of it blanks
    if (mr >= 0)
        // Rows of a compressed mask stored once for several share their runs.
        key = stored_row_key(*mask, mr);
    MaskRuns &m = mask_runs;
    if (m.serial != mask->serial || m.key != key || !same_columns(m.window, w) ||
        m.window.cols != cols) {
        m.key = UINT64_MAX;
        bool ok = mask->type == CELL_TYPE    ? mask_runs_of(*mask, mask_cells, row, cols, m.runs)
                  : mask->type == FCELL_TYPE ? mask_runs_of(*mask, mask_fcells, row, cols, m.runs)
                                             : mask_runs_of(*mask, mask_dcells, row, cols, m.runs);
        if (!ok)
            return false;
        m.serial = mask->serial;
        m.key = key;
        m.window = w;
    }
    auto *p = static_cast<unsigned char *>(buf);
    const std::size_t size = type_bytes(type);
    for (auto [first, last] : m.runs)
        G_set_null_value(p + static_cast<std::size_t>(first) * size, last - first, type);
    return true;
}

}  // namespace

bool read_row(OpenMap &m, void *buf, int row, RASTER_MAP_TYPE type) {
    const Cell_head &w = G__.window;
    if (!m.have_map || !same_columns(m.mapped, w))
        map_columns(m, w);
    const int mr = map_row(m.head, w, row);
    if (mr < 0 || m.span_hi < 0) {
        G_set_null_value(buf, w.cols, type);
        return true;
    }
    const std::size_t size = type_bytes(m.type);
    // The hot path: the window is the map's own grid and the type is the
    // map's, so the row goes straight from the file into the caller's buffer.
    if (m.identity && type == m.type)
        return read_map_row(m, mr, buf);

    if (m.data.codec == Codec::none) {
        // Only the span of map columns that the window needs is read, and
        // never more than the file holds.
        const auto span = static_cast<std::size_t>(std::int64_t{m.span_hi} - m.span_lo + 1);
        const std::uint64_t at = m.data.rows_at + static_cast<std::uint64_t>(mr) * m.row_bytes +
                                 static_cast<std::uint64_t>(m.span_lo) * size;
        errno = 0;
        if (at + span * size > m.file_size)
            return row_fails(m, mr, nullptr);
        m.scratch.resize(span * size);
        if (!read_at(m.data_fd, m.scratch.data(), m.scratch.size(), static_cast<off_t>(at)))
            return row_fails(m, mr, nullptr);
        if (m.data.version == 2)
            from_little_endian(m.scratch.data(), span, size);
    } else {
        // A compressed row is decoded whole; the span is then a part of it.
        m.scratch.resize(m.row_bytes);
        if (!read_map_row(m, mr, m.scratch.data()))
            return false;
        std::memmove(m.scratch.data(), m.scratch.data() + static_cast<std::size_t>(m.span_lo) * size,
                     static_cast<std::size_t>(m.span_hi - m.span_lo + 1) * size);
    }
    if (m.identity) {
        convert(m.scratch.data(), m.type, buf, type, w.cols);
        return true;
    }
    void *gathered = buf;
    if (type != m.type) {
        m.gathered.resize(static_cast<std::size_t>(w.cols) * size);
        gathered = m.gathered.data();
    }
    auto *g = static_cast<unsigned char *>(gathered);
    for (int c = 0; c < w.cols; ++c, g += size) {
        int col = m.col_of[static_cast<std::size_t>(c)];
        if (col < 0)
            G_set_null_value(g, 1, m.type);
        else
            std::memcpy(g, m.scratch.data() + static_cast<std::size_t>(col - m.span_lo) * size,
                        size);
    }
    if (gathered != buf)
        convert(gathered, m.type, buf, type, w.cols);
    return true;
}

}  // namespace tovak::raster

extern "C" int G_get_raster_row(int fd, void *buf, int row, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] {
        using namespace tovak::raster;
        OpenMap *map = lookup_or_fail(fd, reading);
        if (!map)
            return -1;
        if (!buf)
            return tovak::fail(-1, "raster map <%s>: no buffer for row %d (null)", map->name.c_str(),
                               row);
        if (type_refused(map_type, map->name))
            return -1;
        G__init_window();
        const int rows = G__.window.rows, cols = G__.window.cols;
        if (rows <= 0 || cols <= 0)
            return tovak::fail(-1, "raster map <%s>: the window has no cells (%d rows, %d columns)",
                               map->name.c_str(), rows, cols);
        if (row < 0 || row >= rows)
            return tovak::fail(-1, "row %d is outside the window of raster map <%s> (%d rows)", row,
                               map->name.c_str(), rows);
        if (!read_row(*map, buf, row, map_type))
            return -1;
        if (G__.auto_mask > 0 && !map->is_mask && !apply_mask(buf, row, map_type, cols))
            return -1;
        return 1;
    });
}

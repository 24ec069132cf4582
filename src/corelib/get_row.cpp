// get_row: reading rows of the current window from an open raster map,
// resampled from the map's grid and masked.
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "internal.hpp"
#include "raster.hpp"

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

// One window row of mask values, reused from call to call.
std::vector<DCELL> mask_row;

// Nulls where the mask is null or 0.  False when the mask cannot be read.
bool apply_mask(void *buf, int row, RASTER_MAP_TYPE type, int cols) {
    OpenMap *mask = lookup(G__.mask_fd, reading);
    if (!mask || !mask->is_mask)
        return true;
    mask_row.resize(static_cast<std::size_t>(cols));
    if (!read_row(*mask, mask_row.data(), row, DCELL_TYPE))
        return false;
    auto *p = static_cast<unsigned char *>(buf);
    const std::size_t size = type_bytes(type);
    for (int c = 0; c < cols; ++c) {
        DCELL v = mask_row[static_cast<std::size_t>(c)];
        if (std::isnan(v) || v == 0)
            G_set_null_value(p + static_cast<std::size_t>(c) * size, 1, type);
    }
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
    const off_t start = static_cast<off_t>(sizeof(DataHeader)) + static_cast<off_t>(mr) * static_cast<off_t>(m.row_bytes);
    // The hot path: the window is the map's own grid and the type is the
    // map's, so the row goes straight from the file into the caller's buffer.
    if (m.identity && type == m.type)
        return read_at(m.data_fd, buf, m.row_bytes, start);

    const auto span = static_cast<std::size_t>(std::int64_t{m.span_hi} - m.span_lo + 1);
    m.scratch.resize(span * size);
    if (!read_at(m.data_fd, m.scratch.data(), m.scratch.size(), start + static_cast<off_t>(m.span_lo * size)))
        return false;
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
            std::memcpy(g, m.scratch.data() + static_cast<std::size_t>(col - m.span_lo) * size, size);
    }
    if (gathered != buf)
        convert(gathered, m.type, buf, type, w.cols);
    return true;
}

}  // namespace tovak::raster

extern "C" int G_get_raster_row(int fd, void *buf, int row, RASTER_MAP_TYPE map_type) {
    return tovak::guarded(-1, [&] {
        using namespace tovak::raster;
        OpenMap *map = lookup(fd, reading);
        if (!map || !buf || !valid_type(map_type))
            return -1;
        G__init_window();
        const int cols = G__.window.cols;
        if (row < 0 || row >= G__.window.rows || cols <= 0)
            return -1;
        if (!read_row(*map, buf, row, map_type))
            return -1;
        if (G__.auto_mask > 0 && !map->is_mask && !apply_mask(buf, row, map_type, cols))
            return -1;
        return 1;
    });
}

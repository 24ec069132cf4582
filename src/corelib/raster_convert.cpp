// raster_convert: cell values from one cell type to another, nulls to
// nulls, by the rules that G_put_raster_row and G_get_raster_row document.
#include <cmath>
#include <cstring>
#include <limits>

#include "raster.hpp"
#include "values.hpp"

namespace tovak::raster {

namespace {

// x rounded to the nearest CELL (halves away from zero); NaN and values
// that round beyond the CELL values give the null.
CELL round_to_cell_or_null(double x) noexcept {
    // NaN fails both comparisons; INT_MIN is the null and so never data.
    double r = std::round(x);
    if (!(r > static_cast<double>(INT_MIN) && r <= static_cast<double>(INT_MAX)))
        return cell_null;
    return static_cast<CELL>(r);
}

FCELL saturate_to_fcell(double x) noexcept {
    // Beyond the float range the cast is undefined; saturate to infinity.
    constexpr double fmax = std::numeric_limits<float>::max();
    if (x > fmax)
        return std::numeric_limits<float>::infinity();
    if (x < -fmax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<FCELL>(x);
}

double from_cell(CELL c) noexcept {
    return c == cell_null ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(c);
}

template <class From, class To, class F>
void convert_cells(const void *src, void *dst, int n, F f) noexcept {
    const auto *s = static_cast<const From *>(src);
    auto *d = static_cast<To *>(dst);
    for (int i = 0; i < n; ++i)
        d[i] = f(s[i]);
}

}  // namespace

void convert(const void *src, RASTER_MAP_TYPE from, void *dst, RASTER_MAP_TYPE to, int n) noexcept {
    if (n <= 0)
        return;
    if (from == to) {
        std::memmove(dst, src, static_cast<std::size_t>(n) * type_bytes(from));
        return;
    }
    switch (from * 3 + to) {
    case CELL_TYPE * 3 + FCELL_TYPE:
        convert_cells<CELL, FCELL>(src, dst, n,
                                   [](CELL c) { return static_cast<FCELL>(from_cell(c)); });
        break;
    case CELL_TYPE * 3 + DCELL_TYPE:
        convert_cells<CELL, DCELL>(src, dst, n, from_cell);
        break;
    case FCELL_TYPE * 3 + CELL_TYPE:
        convert_cells<FCELL, CELL>(src, dst, n, [](FCELL f) { return round_to_cell_or_null(f); });
        break;
    case FCELL_TYPE * 3 + DCELL_TYPE:
        convert_cells<FCELL, DCELL>(src, dst, n, [](FCELL f) { return static_cast<DCELL>(f); });
        break;
    case DCELL_TYPE * 3 + CELL_TYPE:
        convert_cells<DCELL, CELL>(src, dst, n, round_to_cell_or_null);
        break;
    case DCELL_TYPE * 3 + FCELL_TYPE:
        convert_cells<DCELL, FCELL>(src, dst, n, saturate_to_fcell);
        break;
    default:
        break;
    }
}

}  // namespace tovak::raster

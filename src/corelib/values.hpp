// values.hpp - cell values and the conversions of numbers that several
// modules share.  Never installed.
#ifndef TOVAK_VALUES_HPP
#define TOVAK_VALUES_HPP

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "gis.h"

namespace tovak {

// The null value of CELL, the smallest int: never a data value.  (The
// null of FCELL and DCELL is NaN, any NaN.)
constexpr CELL cell_null = INT_MIN;

// Bytes of one CELL, FCELL and DCELL value, in the order of their codes.
inline constexpr std::size_t type_size[] = {4, 4, 8};

// Bytes of one value of type code t; any code other than CELL_TYPE and
// FCELL_TYPE counts as DCELL_TYPE.
constexpr std::size_t type_bytes(int t) noexcept {
    return type_size[t == CELL_TYPE ? 0 : t == FCELL_TYPE ? 1 : 2];
}

// v truncated toward zero to an int.  Where that does not fit an int the
// conversion would be undefined, so the result saturates at INT_MIN or
// INT_MAX; NaN gives 0.  The bounds are the first values whose truncation
// no longer fits.
inline int truncate_saturated(double v) noexcept {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// A colour component as a colour table keeps it: 0 to 255, with values
// beyond taken to the nearer end.
constexpr unsigned char clamp_component(int c) noexcept {
    return static_cast<unsigned char>(std::clamp(c, 0, 255));
}

}  // namespace tovak

#endif  // TOVAK_VALUES_HPP

// ll_format.hpp - the scanner of latitude-longitude text, and the room
// that the coordinate formatters need (internal).
#ifndef TOVAK_LL_FORMAT_HPP
#define TOVAK_LL_FORMAT_HPP

#include <cstddef>
#include <string_view>

namespace tovak {

// Bytes, the terminator included, that hold the text of any double in each
// coordinate formatter (G_format_northing and its kin, G_lat_format and
// its kin).  The longest is "%.8f" of -DBL_MAX, before its zeros are
// trimmed: a sign, 309 digits, the point and eight decimals.  The degrees text is shorter: up to 309 digits
// and a letter, or a minutes and seconds part only for values below 2^53.
inline constexpr std::size_t max_coordinate_text = 320;

// What a degrees text stands for: the text of G_lat_format, of
// G_lon_format or of G_llres_format.
enum class LlKind { latitude, longitude, resolution };

// Reads the text of the formatter of kind back into degrees, and the
// decimal degrees of a file written by hand (the forms listed at
// G__read_Cell_head); false when it does not parse.
bool scan_ll(std::string_view text, LlKind kind, double &value);

}  // namespace tovak

#endif

// text.hpp - small rules of text that several modules share: white space,
// blanks, the plain decimal form of a number and the text of a Cell_head.
// Never installed.
#ifndef TOVAK_TEXT_HPP
#define TOVAK_TEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "gis.h"

namespace tovak {

// White space as the "C" locale knows it (blank, '\t', '\n', '\v', '\f',
// '\r'), whatever locale the program set, so that text splits and strips
// the same way everywhere.
constexpr bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A blank, the space or the tab: what separates the fields of a line.
constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// s without the blanks at either end.
constexpr std::string_view trim_blanks(std::string_view s) noexcept {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Room for the text of format_double, terminator included: the fixed
// text of any finite double is a sign, at most 309 digits, the point and
// eight decimals.  It is the room of every coordinate formatter: the
// degrees text of G_lat_format and its kin is shorter (up to 309 digits
// and a letter; minutes and seconds only for values below 2^53).
inline constexpr std::size_t fixed_text_size = 320;

// The text of value as "%.8f" gives it, with the trailing zeros after the
// point removed by G_trim_decimal (the point too when only zeros follow),
// into buf of at least fixed_text_size bytes.  Written without the
// process locale: the point is always '.'.  Infinities and NaN give
// "inf", "-inf" and "nan" or "-nan".  Defined in wind_format.
void format_double(double value, char *buf) noexcept;

// The text of a Cell_head as G__write_Cell_head writes it: the twelve
// lines of a raster header when raster_form is set, else the ten of a
// window.  Defined in wr_cellhd.
std::string cell_head_text(const struct Cell_head &cellhd, bool raster_form);

}  // namespace tovak

#endif  // TOVAK_TEXT_HPP

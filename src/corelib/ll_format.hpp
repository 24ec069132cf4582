// ll_format.hpp - the scanner of latitude-longitude text (internal).
#ifndef TOVAK_LL_FORMAT_HPP
#define TOVAK_LL_FORMAT_HPP

#include <string_view>

namespace tovak {

// Reads the text of G_lat_format (kind 'n'), G_lon_format ('e') or
// G_llres_format ('r') back into degrees, and the decimal degrees of a
// file written by hand (the forms listed at G__read_Cell_head); false when
// it does not parse.
bool scan_ll(std::string_view text, char kind, double &value);

}  // namespace tovak

#endif

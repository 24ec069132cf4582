// ll_format.hpp - the scanner of latitude-longitude text (internal).
#ifndef TOVAK_LL_FORMAT_HPP
#define TOVAK_LL_FORMAT_HPP

#include <string_view>

namespace tovak {

// What a degrees text stands for: the text of G_lat_format, of
// G_lon_format or of G_llres_format.
enum class LlKind { latitude, longitude, resolution };

// Reads the text of the formatter of kind back into degrees, and the
// decimal degrees of a file written by hand (the forms listed at
// G__read_Cell_head); false when it does not parse.
bool scan_ll(std::string_view text, LlKind kind, double &value);

}  // namespace tovak

#endif

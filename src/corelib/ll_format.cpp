// ll_format: latitudes, longitudes and resolutions as degrees, minutes and
// seconds ("45:30:15N"), and the scanner that reads them back.
#include <charconv>
#include <cmath>
#include <cstring>

#include "gis.h"
#include "ll_format.hpp"

namespace {

// Seconds as "%.8f" trimmed, zero-padded to two digits before the point,
// into out (16 bytes).  Returns false when they round up to a whole minute.
bool format_seconds(double sec, char *out) {
    char text[32];
    char *end = std::to_chars(text, text + sizeof text - 1, sec, std::chars_format::fixed, 8).ptr;
    *end = '\0';
    G_trim_decimal(text);
    if (std::strcmp(text, "60") == 0)
        return false;
    if (text[1] == '.' || text[1] == '\0')
        *out++ = '0';
    std::strcpy(out, text);
    return true;
}

// Appends ":" and a two-digit number.
char *put_two_digits(char *p, int n) {
    *p++ = ':';
    *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
    return p;
}

// Degrees, and minutes and seconds where they are not zero, then the
// hemisphere letter (none when letters is null).
void format_dms(double value, char *buf, const char *letters) {
    if (!std::isfinite(value)) {
        std::strcpy(buf, std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
        return;
    }
    char letter = letters ? letters[value < 0 ? 1 : 0] : '\0';
    double a = std::fabs(value);
    double deg = std::floor(a);
    double rem = (a - deg) * 60.0;
    double min = std::floor(rem);
    char sec[16];
    if (!format_seconds((rem - min) * 60.0, sec)) {
        std::strcpy(sec, "00");
        if (++min == 60.0) {
            min = 0.0;
            ++deg;
        }
    }
    char *p = std::to_chars(buf, buf + 330, deg, std::chars_format::fixed, 0).ptr;
    bool has_sec = std::strcmp(sec, "00") != 0;
    if (min != 0.0 || has_sec)
        p = put_two_digits(p, static_cast<int>(min));
    if (has_sec) {
        *p++ = ':';
        std::strcpy(p, sec);
        p += std::strlen(sec);
    }
    if (letter)
        *p++ = letter;
    *p = '\0';
}

// Parses digits "D[:MM[:SS[.f]]]" at s, moving s past them.
bool scan_dms(const char *&s, const char *end, double &value) {
    double deg = 0, min = 0, sec = 0;
    // Whole degrees: digits only, no sign and no point.
    const char *digits = s;
    while (digits < end && *digits >= '0' && *digits <= '9')
        ++digits;
    auto r = std::from_chars(s, digits, deg, std::chars_format::fixed);
    if (digits == s || r.ec != std::errc())
        return false;
    s = r.ptr;
    if (s < end && *s == ':') {
        int m = 0;
        auto rm = std::from_chars(s + 1, end, m);
        if (rm.ec != std::errc() || rm.ptr - (s + 1) != 2 || m > 59)
            return false;
        min = m;
        s = rm.ptr;
        if (s < end && *s == ':') {
            auto rs = std::from_chars(s + 1, end, sec, std::chars_format::fixed);
            if (rs.ec != std::errc() || sec < 0 || sec >= 60)
                return false;
            s = rs.ptr;
        }
    }
    value = deg + min / 60.0 + sec / 3600.0;
    return true;
}

}  // namespace

namespace tovak {

bool scan_ll(std::string_view text, char kind, double &value) {
    const char *s = text.data();
    const char *end = s + text.size();
    double v = 0;
    if (!scan_dms(s, end, v))
        return false;
    const char *letters = kind == 'n' ? "NS" : kind == 'e' ? "EW" : "";
    if (*letters) {
        if (end - s != 1)
            return false;
        if (*s == letters[1])
            v = -v;
        else if (*s != letters[0])
            return false;
    } else if (s != end) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace tovak

extern "C" {

int G_lat_format(double lat, char *buf) {
    format_dms(lat, buf, "NS");
    return 0;
}

int G_lon_format(double lon, char *buf) {
    format_dms(lon, buf, "EW");
    return 0;
}

int G_llres_format(double res, char *buf) {
    format_dms(res, buf, nullptr);
    return 0;
}

}  // extern "C"

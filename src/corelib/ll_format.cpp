// ll_format: latitudes, longitudes and resolutions as degrees, minutes and
// seconds ("45:30:15N"), and the scanner that reads them back, decimal
// degrees written by hand ("45.5N", "-45.5") as well.
#include <charconv>
#include <cmath>
#include <cstring>

#include "gis.h"
#include "ll_format.hpp"
#include "text.hpp"

namespace {

// Seconds (0 to 60) as "%.8f" trimmed, zero-padded to two digits before
// the point, into out (16 bytes).  Returns false when they round up to a
// whole minute.
bool format_seconds(double sec, char *out) {
    char text[tovak::fixed_text_size];
    tovak::format_double(sec, text);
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
    char *p = std::to_chars(buf, buf + tovak::fixed_text_size, deg, std::chars_format::fixed, 0).ptr;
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

// One field of degrees text: digits, and a decimal fraction ('.' and at
// least one digit) where fraction allows it.  Exactly width digits before
// the point when width is not 0.  Only digits and the point are looked
// at, so "nan", "inf", signs, blanks and exponents never parse.
bool scan_field(std::string_view field, int width, bool fraction, double &out) {
    std::size_t digits = 0;
    while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9')
        ++digits;
    if (digits == 0 || (width != 0 && digits != static_cast<std::size_t>(width)))
        return false;
    if (digits < field.size()) {
        std::string_view rest = field.substr(digits + 1);
        if (!fraction || field[digits] != '.' || rest.empty() ||
            rest.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
    }
    auto r =
        std::from_chars(field.data(), field.data() + field.size(), out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

// Degrees without sign or letter: "D", "D:MM" or "D:MM:SS", the last field
// with an optional decimal fraction; minutes and seconds below 60.
bool scan_degrees(std::string_view text, double &value) {
    std::string_view fields[3];
    int n = 0;
    for (;;) {
        auto colon = text.find(':');
        if (n == 2 && colon != std::string_view::npos)
            return false;
        fields[n++] = text.substr(0, colon);
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    double deg = 0, min = 0, sec = 0;
    if (!scan_field(fields[0], 0, n == 1, deg))
        return false;
    if (n >= 2 && (!scan_field(fields[1], 2, n == 2, min) || min >= 60))
        return false;
    if (n == 3 && (!scan_field(fields[2], 0, true, sec) || sec >= 60))
        return false;
    value = deg + min / 60.0 + sec / 3600.0;
    return true;
}

}  // namespace

namespace tovak {

bool scan_ll(std::string_view text, LlKind kind, double &value) {
    // A latitude or longitude has its hemisphere letter, or else may carry
    // a minus sign; never both.  A resolution has neither: the writer
    // prints no sign for it, so a negative one could not be read back.
    const char *letters = kind == LlKind::latitude ? "NS" : kind == LlKind::longitude ? "EW" : "";
    bool negative = false;
    if (*letters && !text.empty()) {
        if (text.back() == letters[0] || text.back() == letters[1]) {
            negative = text.back() == letters[1];
            text.remove_suffix(1);
        } else if (text.front() == '-') {
            negative = true;
            text.remove_prefix(1);
        }
    }
    double v = 0;
    if (!scan_degrees(text, v))
        return false;
    value = negative ? -v : v;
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
    // No letter carries the sign of a resolution: a minus does.
    if (res < 0 && std::isfinite(res))
        *buf++ = '-';
    format_dms(res, buf, nullptr);
    return 0;
}

}  // extern "C"

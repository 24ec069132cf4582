// color_file.hpp - private helpers of the colour table files and of the
// colour rules that people write (color_write, color_read, color_rules,
// color_ramp).  Never installed.
//
// Both texts are read line by line: a line ends at "\n" (a "\r" before it
// is dropped), fields are separated by blanks, and lines that are blank or
// whose first non-blank byte is '#' are skipped.
#ifndef TOVAK_COLOR_FILE_HPP
#define TOVAK_COLOR_FILE_HPP

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "gis.h"
#include "guard.hpp"
#include "text.hpp"

namespace tovak::colour {

// The first line of every colour table file; the number is the version of
// the format.
inline constexpr std::string_view table_format_line = "tovak colour table 1";

// The text of the colour table file that keeps colors (color_write).
std::string format_table(const Colors &colors);

// Initialises table and builds in it the table that text describes
// (color_read): true, or false with the reason in why ("line N: ...") and
// table empty, every rule released.
bool parse_table(std::string_view text, Colors &table, std::string &why);

// Initialises table and builds in it the table that colour rules text
// describes over the range min..max (color_rules): true, or false with the
// reason in why ("line N: ...") and table empty, every rule released.
bool parse_rules(std::string_view text, DCELL min, DCELL max, Colors &table, std::string &why);

// Appends the rest of stream fp to text: false on a read error.
bool read_stream(std::FILE *fp, std::string &text);

// The directory of the ready ramps (color_ramp): <directory of the
// library>/<the install tree's path from the library directory to the
// ramps>, or ramp_directory_override when that is not empty.
std::string ramp_directory();
// A test program holds the library code itself, so it is not where an
// installed library would be; its tests point this at the build tree.
extern std::string ramp_directory_override;

// Every failure that a colour file or rules function reports through its
// result passes through here: -1, with its reason for G_last_error.
inline int failure(const std::string &why) { return fail(-1, "%s", why.c_str()); }

// ---------------------------------------------------------------------
// Scanning, shared by the two readers.

// The lines of a text, numbered from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    // The next line without its end; false at the end of the text.
    bool next(std::string_view &line) {
        if (rest_.empty())
            return false;
        auto end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    std::string_view rest_;
    int number_ = 0;
};

// A line with nothing to read: blank, or a comment.
inline bool skipped(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    return i == line.size() || line[i] == '#';
}

// The next field of line, separated by blanks (and by the extra
// separators given), or an empty view when none is left.
inline std::string_view next_field(std::string_view &line, std::string_view extra = {}) {
    auto sep = [&](char c) { return is_blank(c) || extra.find(c) != std::string_view::npos; };
    std::size_t start = 0;
    while (start < line.size() && sep(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !sep(line[end]))
        ++end;
    std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

// A whole field as a number in the "C" locale's form: an optional sign,
// digits with an optional point and exponent, or "inf" and "nan".
inline bool parse_number(std::string_view s, double &v) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

// A whole field as a whole number of type T, decimal, optional '-'.
template <class T>
bool parse_whole(std::string_view s, T &v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// One colour component: a whole number 0..255.
inline bool parse_component(std::string_view s, int &c) {
    return parse_whole(s, c) && c >= 0 && c <= 255 && s.front() != '-';
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// "r:g:b" with three components.
inline bool parse_rgb(std::string_view s, Rgb &c) {
    auto colon1 = s.find(':');
    if (colon1 == std::string_view::npos)
        return false;
    auto colon2 = s.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos)
        return false;
    return parse_component(s.substr(0, colon1), c.r) &&
           parse_component(s.substr(colon1 + 1, colon2 - colon1 - 1), c.g) &&
           parse_component(s.substr(colon2 + 1), c.b);
}

// "line N: " and the rest of a reason.
inline std::string at_line(int number, std::string_view what) {
    std::string out = "line ";
    out += std::to_string(number);
    out += ": ";
    out += what;
    return out;
}

// A field quoted in a reason, cut so that a long one keeps the reason short.
inline std::string quoted(std::string_view field) {
    constexpr std::size_t longest = 40;
    std::string out = "\"";
    out += field.substr(0, longest);
    if (field.size() > longest)
        out += "...";
    out += '"';
    return out;
}

}  // namespace tovak::colour

#endif  // TOVAK_COLOR_FILE_HPP

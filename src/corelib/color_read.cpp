// color_read: a raster map's colour table read back from its file, or a
// grey scale over the map's values when the map has no table.
//
// The reader takes what color_write writes, and what a person may make of
// it: lines in any order after the first, any run of blanks between
// fields, blank and '#' lines, "\r\n" line ends, a '+' before a number.
// Each of floating, inverted, shift, range, null and default comes at most
// once; a missing one keeps the value of an empty table, and a missing
// range is the one the rules make.  Anything else is a damaged file.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "color_file.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"
#include "text.hpp"

namespace tovak::color {

namespace {

struct Rule {
    double v1, v2;
    Rgb c1, c2;
};

// What the lines of a table file say, before any of it goes into a table.
struct Parsed {
    int floating = 0, inverted = 0;
    double shift = 0.0;
    bool have_range = false;
    double min = 0.0, max = -1.0;
    bool have_null = false, have_default = false;
    Rgb null_color, default_color;
    std::vector<Rule> ordinary, modular;
};

class TableParser {
public:
    bool parse(std::string_view text, Parsed &out, std::string &why) {
        Lines lines(text);
        std::string_view line;
        if (!lines.next(line) || trim_blanks(line) != table_format_line)
            return bad(why, "line 1: not a colour table file (the first line is not \"" +
                                std::string(table_format_line) + "\")");
        while (lines.next(line)) {
            if (line.find('\0') != std::string_view::npos)
                return bad(why, at_line(lines.number(), "a NUL byte"));
            if (skipped(line))
                continue;
            std::string problem;
            if (!parse_line(line, out, problem))
                return bad(why, at_line(lines.number(), problem));
        }
        return true;
    }

private:
    static bool bad(std::string &why, std::string what) {
        why = std::move(what);
        return false;
    }

    // A keyword that may come once: false (with the problem) the second time.
    bool first_time(std::string_view keyword, bool &seen, std::string &problem) {
        if (seen) {
            problem = "a second " + quoted(keyword) + " line";
            return false;
        }
        seen = true;
        return true;
    }

    bool parse_line(std::string_view line, Parsed &out, std::string &problem) {
        std::string_view keyword = next_field(line);
        std::vector<std::string_view> f;
        for (auto field = next_field(line); !field.empty(); field = next_field(line))
            f.push_back(field);
        auto want = [&](std::size_t n) {
            if (f.size() == n)
                return true;
            problem = quoted(keyword);
            problem += " takes ";
            problem += std::to_string(n);
            problem += n == 1 ? " field, not " : " fields, not ";
            problem += std::to_string(f.size());
            return false;
        };
        auto number = [&](std::string_view s, double &v) {
            if (parse_number(s, v))
                return true;
            problem = quoted(s) + " is not a number";
            return false;
        };
        auto whole = [&](std::string_view s, int &v) {
            if (parse_whole(s, v))
                return true;
            problem = quoted(s) + " is not a whole number";
            return false;
        };
        auto color = [&](std::string_view s, Rgb &c) {
            if (parse_rgb(s, c))
                return true;
            problem = quoted(s) + " is not a colour r:g:b with components 0 to 255";
            return false;
        };

        if (keyword == "floating")
            return first_time(keyword, seen_floating_, problem) && want(1) &&
                   whole(f[0], out.floating);
        if (keyword == "inverted")
            return first_time(keyword, seen_inverted_, problem) && want(1) &&
                   whole(f[0], out.inverted);
        if (keyword == "shift")
            return first_time(keyword, seen_shift_, problem) && want(1) && number(f[0], out.shift);
        if (keyword == "range")
            return first_time(keyword, out.have_range, problem) && want(2) &&
                   number(f[0], out.min) && number(f[1], out.max);
        if (keyword == "null")
            return first_time(keyword, out.have_null, problem) && want(1) &&
                   color(f[0], out.null_color);
        if (keyword == "default")
            return first_time(keyword, out.have_default, problem) && want(1) &&
                   color(f[0], out.default_color);
        if (keyword == "rule" || keyword == "modular") {
            Rule r{};
            if (!(want(4) && number(f[0], r.v1) && color(f[1], r.c1) && number(f[2], r.v2) &&
                  color(f[3], r.c2)))
                return false;
            if (keyword == "rule") {
                if (!std::isfinite(r.v1) || !std::isfinite(r.v2)) {
                    problem = "the ends of a rule must be finite";
                    return false;
                }
                out.ordinary.push_back(r);
                return true;
            }
            if (!category(r.v1) || !category(r.v2)) {
                problem = "the ends of a modular rule must be whole numbers of the CELL range";
                return false;
            }
            out.modular.push_back(r);
            return true;
        }
        problem = "unknown keyword " + quoted(keyword);
        return false;
    }

    static bool category(double v) { return std::floor(v) == v && v >= INT_MIN && v <= INT_MAX; }

    bool seen_floating_ = false, seen_inverted_ = false, seen_shift_ = false;
};

void build(const Parsed &p, Colors &table) {
    for (const Rule &r : p.ordinary)
        G_add_d_raster_color_rule(&r.v1, r.c1.r, r.c1.g, r.c1.b, &r.v2, r.c2.r, r.c2.g, r.c2.b,
                                  &table);
    for (const Rule &r : p.modular)
        G_add_modular_color_rule(static_cast<CELL>(r.v1), r.c1.r, r.c1.g, r.c1.b,
                                 static_cast<CELL>(r.v2), r.c2.r, r.c2.g, r.c2.b, &table);
    table.floating = p.floating;
    table.inverted = p.inverted;
    table.shift = p.shift;
    // The range as it was kept, not as G_set_d_color_range would order it:
    // it decides which values the modular rules colour.
    if (p.have_range) {
        table.min = p.min;
        table.max = p.max;
    }
    if (p.have_null)
        G_set_null_value_color(p.null_color.r, p.null_color.g, p.null_color.b, &table);
    if (p.have_default)
        G_set_default_color(p.default_color.r, p.default_color.g, p.default_color.b, &table);
}

}  // namespace

bool parse_table(std::string_view text, Colors &table, std::string &why) {
    G_init_colors(&table);
    Parsed parsed;
    if (!TableParser().parse(text, parsed, why))
        return false;
    build(parsed, table);
    return true;
}

bool read_stream(std::FILE *fp, std::string &text) {
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        text.append(buf, n);
    return !std::ferror(fp);
}

namespace {

// The grey scale over the values of a map without a table: 0, or -1 when
// the map cannot be read.  A map of nulls keeps the empty table.
int grey_scale_of(const char *name, const char *mapset, Colors &colors) {
    DCELL min = 0.0, max = 0.0;
    int range = G_get_raster_range(name, mapset, &min, &max);
    if (range < 0)
        return failure(std::string("cannot read the values of raster map <") + name + ">");
    if (range > 0)
        G_make_grey_scale_fp_colors(&colors, min, max);
    return 0;
}

enum class FileState { absent, read, unreadable };

FileState read_file(const std::string &path, std::string &text) {
    if (path.empty())
        return FileState::absent;
    std::FILE *fp = std::fopen(path.c_str(), "r");
    if (fp == nullptr) {
        struct stat st {};
        return errno == ENOENT && stat(path.c_str(), &st) != 0 ? FileState::absent
                                                               : FileState::unreadable;
    }
    bool ok = read_stream(fp, text);
    std::fclose(fp);
    return ok ? FileState::read : FileState::unreadable;
}

int read_colors(const char *name, const char *mapset, Colors &colors) {
    G_init_colors(&colors);
    const char *found = name ? G_find_cell(name, mapset) : nullptr;
    if (found == nullptr)
        return failure(std::string("raster map <") + (name ? name : "") + "> not found");
    const std::string where = found;
    const std::string bare(split_map_name(name).name);

    // The current mapset's own table for the map comes first.
    std::string element = "colr2/" + where;
    std::string text;
    FileState state = FileState::absent;
    if (*G_mapset() != '\0')
        state = read_file(file_path(element.c_str(), bare.c_str(), {}), text);
    if (state == FileState::absent) {
        element = "colr";
        state = read_file(file_path(element.c_str(), bare.c_str(), where), text);
    }
    if (state == FileState::absent)
        return grey_scale_of(bare.c_str(), where.c_str(), colors);
    if (state == FileState::unreadable)
        return failure("cannot read the colour file " + element + "/" + bare);

    std::string why;
    if (!parse_table(text, colors, why))
        return failure("colour file " + element + "/" + bare + ": " + why);
    return 1;
}

}  // namespace

}  // namespace tovak::color

extern "C" int G_read_colors(const char *name, const char *mapset, struct Colors *colors) {
    return tovak::guarded(-1, [&] {
        if (colors == nullptr)
            return tovak::color::failure("no colour table");
        return tovak::color::read_colors(name, mapset, *colors);
    });
}

// color_write: a raster map's colour table kept as a text file beside it.
//
// The text (docs/colour-files.md gives it byte by byte):
//
//   tovak colour table 1
//   floating 0
//   inverted 0
//   shift 0
//   range 0 100
//   null 0:191:191                  only when the null colour was set
//   default 0:0:0                   only when the default colour was set
//   rule 0 0:0:0 50 255:255:255     the ordinary rules, oldest first
//   modular 1 255:0:0 1 255:0:0     the modular rules, oldest first
//
// Rules are written oldest first, so a reader that adds them line by line
// makes the same list, and where rules overlap the later line wins.
// Numbers are the shortest text that reads back as the same double (plain
// decimals where that is at most max_plain_digits long), so a table read
// back colours every value exactly as the one written.
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "color_file.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

namespace tovak::colour {

namespace {

// Longest plain decimal written for a number; longer ones are written
// with an exponent.
constexpr std::size_t max_plain_digits = 24;

void put_number(std::string &out, double v) {
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    std::string_view shortest(buf.data(), static_cast<std::size_t>(end - buf.data()));
    if (ec == std::errc() && shortest.find('e') != std::string_view::npos) {
        std::array<char, max_plain_digits> plain{};
        auto [pend, pec] =
            std::to_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::fixed);
        if (pec == std::errc()) {
            out.append(plain.data(), pend);
            return;
        }
    }
    out += shortest;
}

void put_int(std::string &out, long long v) {
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec;  // 24 bytes hold every long long
    out.append(buf.data(), end);
}

void put_rgb(std::string &out, int r, int g, int b) {
    put_int(out, r);
    out += ':';
    put_int(out, g);
    out += ':';
    put_int(out, b);
}

void put_end(std::string &out, const Color_Value &end, bool whole) {
    if (whole)
        put_int(out, static_cast<long long>(end.value));
    else
        put_number(out, end.value);
    out += ' ';
    put_rgb(out, end.red, end.grn, end.blu);
}

// The rules of a set, oldest first (the list holds the newest first).
void put_rules(std::string &out, const Color_Rule_Set &set, const char *keyword, bool whole) {
    std::vector<const Color_Rule *> rules;
    for (const Color_Rule *r = set.rules; r != nullptr; r = r->next)
        rules.push_back(r);
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
        out += keyword;
        out += ' ';
        put_end(out, (*it)->low, whole);
        out += ' ';
        put_end(out, (*it)->high, whole);
        out += '\n';
    }
}

}  // namespace

std::string format_table(const Colors &colors) {
    std::string out;
    out.reserve(128 + 40 * static_cast<std::size_t>(colors.ordinary_rules.rule_count > 0
                                                        ? colors.ordinary_rules.rule_count
                                                        : 0));
    out += table_format_line;
    out += "\nfloating ";
    put_int(out, colors.floating);
    out += "\ninverted ";
    put_int(out, colors.inverted);
    out += "\nshift ";
    put_number(out, colors.shift);
    out += "\nrange ";
    put_number(out, colors.min);
    out += ' ';
    put_number(out, colors.max);
    out += '\n';
    if (colors.null_set) {
        out += "null ";
        put_rgb(out, colors.null_red, colors.null_grn, colors.null_blu);
        out += '\n';
    }
    if (colors.undef_set) {
        out += "default ";
        put_rgb(out, colors.undef_red, colors.undef_grn, colors.undef_blu);
        out += '\n';
    }
    put_rules(out, colors.ordinary_rules, "rule", false);
    // Modular rules are made from CELL categories, so their ends are whole.
    put_rules(out, colors.modular_rules, "modular", true);
    return out;
}

namespace {

// The mapset of the map name (or "name@mapset") as G_find_cell finds it,
// and the bare name; false when there is no such map.
bool locate_map(const char *name, const char *mapset, std::string &bare, std::string &where) {
    const char *found = G_find_cell(name, mapset);
    if (found == nullptr)
        return false;
    where = found;
    bare = split_map_name(name).name;
    return true;
}

int write_colors(const char *name, const char *mapset, const Colors &colors) {
    std::string bare, where;
    if (name == nullptr || !locate_map(name, mapset, bare, where))
        return failure(std::string("raster map <") + (name ? name : "") + "> not found");
    const std::string current = G_mapset();
    // A map of another mapset gets a table of the current mapset's own.
    const std::string element = where == current ? "colr" : "colr2/" + where;
    switch (replace_file(element.c_str(), bare.c_str(), format_table(colors))) {
    case Replaced::not_begun:
        return failure("cannot create the colour file " + element + "/" + bare);
    case Replaced::not_written:
        return failure("cannot write the colour file " + element + "/" + bare);
    case Replaced::done:
        break;
    }
    // A table that the current mapset keeps for its own map in "colr2"
    // would be read in place of the one just written.
    if (where == current)
        G_remove(("colr2/" + current).c_str(), bare.c_str());
    return 1;
}

}  // namespace

}  // namespace tovak::colour

extern "C" int G_write_colors(const char *name, const char *mapset, const struct Colors *colors) {
    return tovak::guarded(-1, [&] {
        if (colors == nullptr)
            return tovak::colour::failure("no colour table");
        return tovak::colour::write_colors(name, mapset, *colors);
    });
}

// names.hpp - the rules of names in the database: legal file names and
// elements, and map names qualified by their mapset ("name@mapset").
// Never installed.
#ifndef TOVAK_NAMES_HPP
#define TOVAK_NAMES_HPP

#include <string>
#include <string_view>

namespace tovak {

// A legal file name of the database: not empty, not starting with '.', and
// only the printable ASCII bytes '!' to '~' less '/', '"' and '\''.  A name
// that passes can be joined into a path without leaving its directory.
constexpr bool legal_file_byte(unsigned char c) noexcept {
    return c >= '!' && c <= '~' && c != '/' && c != '"' && c != '\'';
}

constexpr bool is_legal_file_name(std::string_view s) noexcept {
    if (s.empty() || s.front() == '.')
        return false;
    for (char c : s)
        if (!legal_file_byte(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// An element is one or more legal file names joined by '/' (such as
// "colr2/PERMANENT"), or empty for the mapset directory itself.
constexpr bool is_legal_element(std::string_view s) noexcept {
    while (!s.empty()) {
        auto slash = s.find('/');
        if (!is_legal_file_name(s.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            break;
        s.remove_prefix(slash + 1);
        if (s.empty())
            return false;
    }
    return true;
}

// A map name as callers write it: "name", or "name@mapset".  The split is
// at the first '@'; everything behind it, a further '@' included, is the
// mapset.  Neither part is checked here.
struct MapName {
    std::string_view name;    // the text before the first '@' (all of it when there is none)
    std::string_view mapset;  // the text behind the first '@'; empty when there is none
    bool qualified = false;   // the text holds an '@'
};

constexpr MapName split_map_name(std::string_view text) noexcept {
    const auto at = text.find('@');
    if (at == std::string_view::npos)
        return {text, {}, false};
    return {text.substr(0, at), text.substr(at + 1), true};
}

// "name@mapset", as reasons name a map.
inline std::string qualified_name(std::string_view name, std::string_view mapset) {
    std::string s(name);
    s += '@';
    s += mapset;
    return s;
}

}  // namespace tovak

#endif  // TOVAK_NAMES_HPP

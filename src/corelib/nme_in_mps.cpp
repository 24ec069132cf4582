// nme_in_mps: map names qualified by mapset, as "name in mapset" and as
// "name@mapset".  Pure string work: no file is opened, no state kept.
#include <cstring>
#include <string_view>

#include "gis.h"
#include "guard.hpp"
#include "names.hpp"
#include "text.hpp"

namespace {

using tovak::is_space;

// The next white-space separated word of text, or an empty view when only
// white space is left; text is advanced behind the word.
std::string_view next_word(std::string_view &text) {
    size_t start = 0;
    while (start < text.size() && is_space(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !is_space(text[end]))
        ++end;
    std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

// Copies word into buf of size bytes; false, leaving buf alone, when the
// word and its terminator do not fit.  The callers' buffers carry no size,
// so the limit is the one gis.h gives for names and mapsets.
bool copy_if_fits(char *buf, size_t size, std::string_view word) {
    if (word.size() >= size)
        return false;
    std::memcpy(buf, word.data(), word.size());
    buf[word.size()] = '\0';
    return true;
}

}  // namespace

extern "C" {

int G__name_in_mapset(const char *input, char *name, char *mapset) {
    if (!input || !name || !mapset)
        return tovak::fail(0, "no %s given", !input ? "name" : "buffer");
    std::string_view text = input;
    std::string_view first = next_word(text);
    std::string_view middle = next_word(text);
    std::string_view third = next_word(text);
    // A word that does not fit its buffer makes the whole input unusable:
    // a truncated name would silently name another map.
    if (first.size() >= GNAME_MAX || third.size() >= GMAPSET_MAX) {
        name[0] = '\0';
        mapset[0] = '\0';
        return tovak::fail(0, "<%s> is too long: a name holds at most %d bytes, a mapset %d", input,
                           GNAME_MAX - 1, GMAPSET_MAX - 1);
    }
    // Like a scan of three words: each buffer is written only when its
    // word was there; text behind the third word is ignored.
    if (!first.empty())
        copy_if_fits(name, GNAME_MAX, first);
    if (third.empty())
        return tovak::fail(0, "<%s> is not of the form \"name in mapset\": fewer than three words",
                           input);
    copy_if_fits(mapset, GMAPSET_MAX, third);
    if (middle != "in")
        return tovak::fail(
            0, "<%s> is not of the form \"name in mapset\": the second word is not \"in\"", input);
    return 1;
}

int G__name_is_fully_qualified(const char *fullname, char *name, char *mapset) {
    if (!name || !mapset)
        return tovak::fail(0, "no buffer given");
    mapset[0] = '\0';
    name[0] = '\0';
    if (!fullname)
        return tovak::fail(0, "no name given");
    const tovak::MapName parts = tovak::split_map_name(fullname);
    if (!parts.qualified)
        return tovak::fail(0, "<%s> is not qualified as name@mapset: it holds no '@'", fullname);
    const std::string_view left = parts.name;
    const std::string_view right = parts.mapset;
    if (left.size() >= GNAME_MAX || right.size() >= GMAPSET_MAX)
        return tovak::fail(0, "<%s> is too long: a name holds at most %d bytes, a mapset %d",
                           fullname, GNAME_MAX - 1, GMAPSET_MAX - 1);
    copy_if_fits(name, GNAME_MAX, left);
    copy_if_fits(mapset, GMAPSET_MAX, right);
    if (!name[0] || !mapset[0])
        return tovak::fail(0, "<%s> is not qualified as name@mapset: the %s is empty", fullname,
                           name[0] ? "mapset" : "name");
    return 1;
}

char *G_fully_qualified_name(const char *name, const char *mapset) {
    std::string_view n = name ? name : "";
    std::string_view m = mapset ? mapset : "";
    // A name that is already qualified keeps its own mapset.  The text is
    // sized to the input, so no length of name or mapset is cut.
    bool qualified = tovak::split_map_name(n).qualified;
    size_t len = qualified ? n.size() : n.size() + 1 + m.size();
    auto *text = static_cast<char *>(G_malloc(len + 1));
    std::memcpy(text, n.data(), n.size());
    if (!qualified) {
        text[n.size()] = '@';
        std::memcpy(text + n.size() + 1, m.data(), m.size());
    }
    text[len] = '\0';
    return text;
}

}  // extern "C"

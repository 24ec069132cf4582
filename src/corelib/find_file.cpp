// find_file: which mapset holds a file of the database.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

namespace {

bool is_file(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What a file of an element is to the user, so that "not found" names it
// as the program knows it.
std::string object_of(const char *element, const char *name) {
    static constexpr struct {
        std::string_view element;
        const char *kind;
    } kinds[] = {{"cellhd", "raster map"},
                 {"cell", "raster map"},
                 {"dig", "vector map"},
                 {"dig_cats", "vector map categories"},
                 {"site_lists", "site list"}};
    for (const auto &k : kinds)
        if (k.element == element)
            return std::string(k.kind) + " <" + name + ">";
    if (!*element && std::string_view(name) == "WIND")
        return "window <WIND>";
    return "file <" + tovak::element_name(element, name) + ">";
}

// The mapset holding element/bare in where, or null with the cause.
const char *find_in(const char *element, const std::string &bare, const std::string &where) {
    std::string path = tovak::file_path(element, bare.c_str(), where);
    if (path.empty() || !tovak::mapset_exists(where))
        return nullptr;
    if (!is_file(path)) {
        tovak::set_reason("no file <%s>", path.c_str());
        return nullptr;
    }
    return tovak::mapset_name(where);
}

const char *search(const char *element, const char *name, const char *mapset) {
    if (!element || !name)
        return tovak::set_reason("no %s given", element ? "map name" : "element"), nullptr;
    const tovak::MapName parts = tovak::split_map_name(name);
    const std::string bare(parts.name);
    std::string where = mapset ? mapset : "";
    if (parts.qualified) {
        const std::string qualifier(parts.mapset);
        // A qualified name names its mapset; it must agree with a given one.
        if (!where.empty() && where != qualifier) {
            tovak::set_reason("the name is qualified by mapset <%s> but mapset <%s> was given",
                              qualifier.c_str(), where.c_str());
            return nullptr;
        }
        where = qualifier;
    }
    if (!where.empty())
        return find_in(element, bare, where);
    const std::string current = G_mapset();
    if (!current.empty()) {
        tovak::KeepReason keep;  // found in PERMANENT is no failure
        if (const char *found = find_in(element, bare, current))
            return found;
    }
    if (const char *found = find_in(element, bare, "PERMANENT"))
        return found;
    // The search failed; say where it looked, unless PERMANENT's own
    // cause (no database, a bad name) says more.
    if (tovak::file_path(element, bare.c_str(), "PERMANENT").empty())
        return nullptr;
    if (!tovak::mapset_exists("PERMANENT")) {
        if (current.empty())
            return nullptr;
        tovak::prefix_reason("not in mapset <%s>", current.c_str());
        return nullptr;
    }
    if (current.empty())
        tovak::set_reason("not in mapset <PERMANENT> (MAPSET is not set)");
    else
        tovak::set_reason("not in mapset <%s> nor in <PERMANENT>", current.c_str());
    return nullptr;
}

const char *find_with_reason(const char *element, const char *name, const char *mapset) {
    const char *found = search(element, name, mapset);
    if (!found)
        tovak::prefix_reason("%s not found",
                             object_of(element ? element : "", name ? name : "").c_str());
    return found;
}

}  // namespace

namespace tovak {

const char *mapset_name(std::string_view name) {
    // Callers keep a found mapset while the library goes on searching by
    // itself (the window's first read, the mask check, the title readers),
    // so no later search may move or change it.  Each distinct name is
    // stored once and never released, not even at exit, so that a name
    // is still there for an exit handler.  Only names of mapsets that
    // exist are kept, and a database has few.
    static auto *names = new std::unordered_set<std::string>;
    return names->emplace(name).first->c_str();
}

}  // namespace tovak

extern "C" {

const char *G_find_file(const char *element, const char *name, const char *mapset) {
    return tovak::guarded<const char *>(nullptr,
                                        [&] { return find_with_reason(element, name, mapset); });
}

const char *G_find_file2(const char *element, const char *name, const char *mapset) {
    return G_find_file(element, name, mapset);
}

}  // extern "C"

// find_file: which mapset holds a file of the database.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "gis.h"
#include "internal.hpp"

namespace {

bool is_file(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char *find(const char *element, const char *name, const char *mapset) {
    if (!element || !name)
        return nullptr;
    std::string bare = name;
    std::string where = mapset ? mapset : "";
    if (auto at = bare.find('@'); at != std::string::npos) {
        std::string qualifier = bare.substr(at + 1);
        bare.resize(at);
        // A qualified name names its mapset; it must agree with a given one.
        if (!where.empty() && where != qualifier)
            return nullptr;
        where = qualifier;
    }
    if (!where.empty()) {
        if (!is_file(tovak::file_path(element, bare.c_str(), where)))
            return nullptr;
        return tovak::mapset_name(where);
    }
    for (const std::string &candidate : {std::string(G_mapset()), std::string("PERMANENT")}) {
        if (!candidate.empty() && is_file(tovak::file_path(element, bare.c_str(), candidate)))
            return tovak::mapset_name(candidate);
    }
    return nullptr;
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
    return tovak::guarded<const char *>(nullptr, [&] { return find(element, name, mapset); });
}

const char *G_find_file2(const char *element, const char *name, const char *mapset) {
    return G_find_file(element, name, mapset);
}

}  // extern "C"

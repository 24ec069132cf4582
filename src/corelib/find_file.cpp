// find_file: which mapset holds a file of the database.
#include <sys/stat.h>

#include <string>

#include "gis.h"
#include "internal.hpp"

namespace {

bool is_file(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The found mapset's name; kept valid until the next search.
std::string found;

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
        found = where;
        return found.c_str();
    }
    for (const std::string &candidate : {std::string(G_mapset()), std::string("PERMANENT")}) {
        if (!candidate.empty() && is_file(tovak::file_path(element, bare.c_str(), candidate))) {
            found = candidate;
            return found.c_str();
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

const char *G_find_file(const char *element, const char *name, const char *mapset) {
    return tovak::guarded<const char *>(nullptr, [&] { return find(element, name, mapset); });
}

const char *G_find_file2(const char *element, const char *name, const char *mapset) {
    return G_find_file(element, name, mapset);
}

}  // extern "C"

// open: files of the database, by element and name.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "gis.h"
#include "internal.hpp"

namespace tovak {

std::string mapset_path(std::string_view mapset) {
    const char *dbase = G_getenv("GISDBASE");
    const char *location = G_getenv("LOCATION_NAME");
    if (mapset.empty())
        mapset = G_mapset();
    if (!dbase || !*dbase || !location || !is_legal_file_name(location) ||
        !is_legal_file_name(mapset))
        return {};
    std::string path = dbase;
    path += '/';
    path += location;
    path += '/';
    path += mapset;
    return path;
}

bool make_dirs(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// The path of element/name in a mapset, or "" when a name is illegal.
std::string file_path(const char *element, const char *name, std::string_view mapset) {
    if (!element || !name || !is_legal_element(element) || !is_legal_file_name(name))
        return {};
    std::string dir = mapset_path(mapset);
    if (dir.empty())
        return {};
    if (*element) {
        dir += '/';
        dir += element;
    }
    return dir + '/' + name;
}

namespace {

// Extends dir, a mapset directory, by the directories of element, one by
// one, making those that are missing when make is set.  False when one of
// them is a symbolic link or not a directory (errno ENOTDIR), or is
// missing (ENOENT) and cannot or may not be made: a writer that followed a
// link here would put the mapset's files somewhere else entirely.
bool element_dirs(std::string &dir, std::string_view element, bool make) {
    while (!element.empty()) {
        auto slash = element.find('/');
        dir += '/';
        dir += element.substr(0, slash);
        element.remove_prefix(slash == std::string_view::npos ? element.size() : slash + 1);
        struct stat st {};
        if (lstat(dir.c_str(), &st) != 0) {
            if (errno == ENOENT && !make)
                return false;  // nothing there, and nothing to make
            if (errno != ENOENT || (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) ||
                lstat(dir.c_str(), &st) != 0) {
                set_reason("cannot use directory <%s>: %s", dir.c_str(), std::strerror(errno));
                return false;
            }
        }
        if (!S_ISDIR(st.st_mode)) {
            set_reason("element directory <%s> is %s", dir.c_str(),
                       S_ISLNK(st.st_mode) ? "a symbolic link, which is never followed"
                                           : "not a directory");
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string new_file_path(const char *element, const char *name) {
    if (!element || !name || !is_legal_element(element) || !is_legal_file_name(name))
        return {};
    // The mapset directory itself (and the database above it) may be a
    // link: that is where the user keeps the mapset.
    std::string dir = mapset_path({});
    if (dir.empty() || !make_dirs(dir) || !element_dirs(dir, element, true))
        return {};
    return dir + '/' + name;
}

}  // namespace tovak

extern "C" {

int G__file_name(char *path, size_t size, const char *element, const char *name,
                 const char *mapset) {
    return tovak::guarded(-1, [&] {
        std::string p = tovak::file_path(element, name, mapset ? mapset : "");
        if (p.empty() || p.size() >= size)
            return -1;
        std::memcpy(path, p.c_str(), p.size() + 1);
        return 0;
    });
}

FILE *G_fopen_new(const char *element, const char *name) {
    return tovak::guarded<FILE *>(nullptr, [&]() -> FILE * {
        std::string path = tovak::new_file_path(element, name);
        return path.empty() ? nullptr : tovak::file_ops.open(path.c_str(), "w");
    });
}

FILE *G_fopen_old(const char *element, const char *name, const char *mapset) {
    return tovak::guarded<FILE *>(nullptr, [&]() -> FILE * {
        const char *where = G_find_file2(element, name, mapset);
        if (!where)
            return nullptr;
        std::string bare = name;
        if (auto at = bare.find('@'); at != std::string::npos)
            bare.resize(at);
        std::string path = tovak::file_path(element, bare.c_str(), where);
        return path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    });
}

int G_remove(const char *element, const char *name) {
    return tovak::guarded(-1, [&] {
        if (!element || !name || !tovak::is_legal_element(element) ||
            !tovak::is_legal_file_name(name))
            return -1;
        std::string dir = tovak::mapset_path({});
        if (dir.empty())
            return -1;
        // An element directory that is a link is never followed, so that
        // no file outside the mapset is removed.
        if (!tovak::element_dirs(dir, element, false))
            return errno == ENOENT ? 0 : -1;
        std::string path = dir + '/' + name;
        if (std::remove(path.c_str()) == 0)
            return 1;
        return errno == ENOENT ? 0 : -1;
    });
}

}  // extern "C"

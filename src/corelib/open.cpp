// open: files of the database, by element and name.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

namespace tovak {

namespace {

bool is_dir(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why text is not a legal name: the first rule it breaks, so that the
// reason says which byte to change.
void record_illegal(const char *kind, std::string_view text) {
    std::string t(text);
    if (t.empty())
        set_reason("the %s is empty", kind);
    else if (t.front() == '.')
        set_reason("<%s> is not a legal %s: it begins with '.'", t.c_str(), kind);
    else
        for (char c : t) {
            auto u = static_cast<unsigned char>(c);
            if (legal_file_byte(u))
                continue;
            if (u >= ' ' && u <= '~')
                set_reason("<%s> is not a legal %s: character <%c> not allowed", t.c_str(), kind, c);
            else
                set_reason("<%s> is not a legal %s: byte 0x%02x not allowed", t.c_str(), kind, u);
            break;
        }
}

}  // namespace

std::string mapset_path(std::string_view mapset) {
    const char *dbase = G_getenv("GISDBASE");
    const char *location = G_getenv("LOCATION_NAME");
    bool current = mapset.empty();
    if (current)
        mapset = G_mapset();
    if (!dbase || !*dbase) {
        set_reason("no database: GISDBASE is not set");
        return {};
    }
    if (!location || !*location) {
        set_reason("no location: LOCATION_NAME is not set");
        return {};
    }
    if (!is_legal_file_name(location)) {
        record_illegal("location name", location);
        return {};
    }
    if (current && mapset.empty()) {
        set_reason("no current mapset: MAPSET is not set");
        return {};
    }
    if (!is_legal_file_name(mapset)) {
        record_illegal("mapset name", mapset);
        return {};
    }
    std::string path = dbase;
    path += '/';
    path += location;
    path += '/';
    path += mapset;
    return path;
}

bool mapset_exists(std::string_view mapset) {
    std::string path = mapset_path(mapset);
    if (path.empty())
        return false;
    if (is_dir(path))
        return true;
    // Name the first missing step, so that a mistyped variable shows.
    const char *dbase = G_getenv("GISDBASE");
    std::string location = path.substr(0, path.find_last_of('/'));
    std::string name = path.substr(location.size() + 1);
    if (!is_dir(dbase))
        set_reason("database <%s> (GISDBASE) is not a directory", dbase);
    else if (!is_dir(location))
        set_reason("no location <%s> in database <%s>", G_location(), dbase);
    else
        set_reason("no mapset <%s> in location <%s>", name.c_str(), G_location());
    return false;
}

std::string file_path(const char *element, const char *name, std::string_view mapset) {
    if (!element || !name) {
        set_reason("no %s given", element ? "file name" : "element");
        return {};
    }
    if (!is_legal_element(element)) {
        set_reason("<%s> is not a legal element name", element);
        return {};
    }
    if (!is_legal_file_name(name)) {
        record_illegal("file name", name);
        return {};
    }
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

std::string element_name(const char *element, const char *name) {
    std::string s = element ? element : "";
    if (!s.empty())
        s += '/';
    return s + (name ? name : "");
}

std::string new_file_path(const char *element, const char *name) {
    // Files are made only inside the current mapset as it exists: the
    // database, the location and the mapset are made on purpose
    // (G_make_location, G_make_mapset), never by a mistyped variable.  The
    // mapset directory itself (and the database above it) may be a link:
    // that is where the user keeps the mapset.
    std::string path = file_path(element, name, {});
    if (path.empty() || !mapset_exists({})) {
        prefix_reason("cannot write <%s>", element_name(element, name).c_str());
        return {};
    }
    std::string dir = mapset_path({});
    if (!element_dirs(dir, element, true))
        return {};
    return dir + '/' + name;
}

}  // namespace tovak

extern "C" {

int G__file_name(char *path, size_t size, const char *element, const char *name,
                 const char *mapset) {
    return tovak::guarded(-1, [&] {
        std::string p = tovak::file_path(element, name, mapset ? mapset : "");
        if (p.empty()) {
            tovak::prefix_reason("no path for <%s>", tovak::element_name(element, name).c_str());
            return -1;
        }
        if (p.size() >= size)
            return tovak::fail(-1, "path <%s> does not fit in %zu bytes", p.c_str(), size);
        std::memcpy(path, p.c_str(), p.size() + 1);
        return 0;
    });
}

FILE *G_fopen_new(const char *element, const char *name) {
    return tovak::guarded<FILE *>(nullptr, [&]() -> FILE * {
        std::string path = tovak::new_file_path(element, name);
        if (path.empty())
            return nullptr;
        FILE *fp = tovak::file_ops.open(path.c_str(), "w");
        if (!fp)
            tovak::set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(errno));
        return fp;
    });
}

FILE *G_fopen_old(const char *element, const char *name, const char *mapset) {
    return tovak::guarded<FILE *>(nullptr, [&]() -> FILE * {
        const char *where = G_find_file2(element, name, mapset);
        if (!where)
            return nullptr;
        const std::string bare(tovak::split_map_name(name).name);
        std::string path = tovak::file_path(element, bare.c_str(), where);
        if (path.empty())
            return nullptr;
        FILE *fp = std::fopen(path.c_str(), "r");
        if (!fp)
            tovak::set_reason("cannot read <%s>: %s", path.c_str(), std::strerror(errno));
        return fp;
    });
}

int G_remove(const char *element, const char *name) {
    return tovak::guarded(-1, [&] {
        std::string path = tovak::file_path(element, name, {});
        if (path.empty()) {
            tovak::prefix_reason("cannot remove <%s>", tovak::element_name(element, name).c_str());
            return -1;
        }
        // An element directory that is a link is never followed, so that
        // no file outside the mapset is removed.
        std::string dir = tovak::mapset_path({});
        if (!tovak::element_dirs(dir, element, false)) {
            if (errno == ENOENT)
                return tovak::fail(0, "nothing to remove: no file <%s>", path.c_str());
            tovak::prefix_reason("cannot remove <%s>", path.c_str());
            return -1;
        }
        if (std::remove(path.c_str()) == 0)
            return 1;
        if (errno == ENOENT)
            return tovak::fail(0, "nothing to remove: no file <%s>", path.c_str());
        return tovak::fail(-1, "cannot remove <%s>: %s", path.c_str(), std::strerror(errno));
    });
}

}  // extern "C"

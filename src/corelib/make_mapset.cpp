// make_mapset: a new mapset of the current location, made on purpose.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"
#include "text.hpp"

namespace {

bool is_dir(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The default region of the location as a window: PERMANENT's DEFAULT_WIND,
// else its WIND; read and checked, so that a damaged file is never copied.
bool default_window(const std::string &permanent, struct Cell_head &window) {
    for (const char *file : {"DEFAULT_WIND", "WIND"}) {
        std::string path = permanent + '/' + file;
        tovak::File fp(std::fopen(path.c_str(), "r"));
        if (!fp)
            continue;
        if (G__read_Cell_head(fp.get(), &window, 0) == 1)
            return true;
        tovak::prefix_reason("window file <%s> is damaged", path.c_str());
        return false;
    }
    tovak::set_reason("location <%s> has no default region", permanent.c_str());
    return false;
}

int make_mapset(const char *mapset) {
    if (!mapset || !tovak::is_legal_file_name(mapset))
        return tovak::fail(-1, "<%s> is not a legal mapset name", mapset ? mapset : "");
    std::string permanent = tovak::mapset_path("PERMANENT");
    if (permanent.empty())
        return tovak::fail(-1, "cannot make mapset <%s>: GISDBASE or LOCATION_NAME is not set",
                           mapset);
    if (!is_dir(permanent))
        return tovak::fail(-1, "cannot make mapset <%s>: no location <%s> (no <%s>)", mapset,
                           G_location(), permanent.c_str());
    std::string location = permanent.substr(0, permanent.find_last_of('/'));
    if (is_dir(location + '/' + mapset))
        return 0;

    struct Cell_head window {};
    if (!default_window(permanent, window))
        return -1;
    tovak::NewDir dir;
    if (!dir.begin(location, mapset) ||
        !dir.write_file("WIND", tovak::cell_head_text(window, false)))
        return -1;
    return dir.install();  // 0: another process made it meanwhile
}

}  // namespace

extern "C" int G_make_mapset(const char *mapset) {
    return tovak::guarded(-1, [&] { return make_mapset(mapset); });
}

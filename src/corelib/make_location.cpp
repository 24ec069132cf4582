// make_location: a new location of the database, made on purpose.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"
#include "text.hpp"

namespace {

// A region that rows can be read and written through: a grid of at least
// one cell with finite edges in order and positive resolutions.
bool usable_region(const struct Cell_head &r) {
    // Every test is needed because an infinite resolution passes "> 0" but fails isfinite, and
    // equal edges fail the strict order, so north 10 with south 10 is refused.
    return r.rows > 0 && r.cols > 0 && std::isfinite(r.north) && std::isfinite(r.south) &&
           std::isfinite(r.east) && std::isfinite(r.west) && r.north > r.south && r.east > r.west &&
           r.ns_res > 0 && r.ew_res > 0 && std::isfinite(r.ns_res) && std::isfinite(r.ew_res);
}

// Checks run database, name, region, so the reason names the first fault; returns 1 when made and
// -1 on failure.
int make_location(const char *location, const struct Cell_head *region) {
    const char *dbase = G_getenv("GISDBASE");
    if (!dbase || !*dbase)
        return tovak::fail(-1, "cannot make location: GISDBASE is not set");
    // stat follows links, so a database that is a link to a directory passes.
    struct stat st {};
    if (stat(dbase, &st) != 0 || !S_ISDIR(st.st_mode))
        return tovak::fail(-1, "cannot make location: database <%s> is not a directory", dbase);
    if (!location || !tovak::is_legal_file_name(location))
        return tovak::fail(-1, "<%s> is not a legal location name", location ? location : "");
    if (!region || !usable_region(*region))
        return tovak::fail(-1, "cannot make location <%s>: the region has no cells", location);

    // The same text goes into DEFAULT_WIND and WIND, so the current region of the new location
    // starts as its default.
    std::string wind = tovak::cell_head_text(*region, false);
    tovak::NewDir dir;
    if (!dir.begin(dbase, location) || !dir.make_subdir("PERMANENT") ||
        !dir.write_file("PERMANENT/DEFAULT_WIND", wind) || !dir.write_file("PERMANENT/WIND", wind))
        return -1;
    // install gives 0 when a directory of that name is already there, since the no-replace rename
    // met EEXIST; on every early return NewDir's destructor removes the half-built tree.
    int made = dir.install();
    if (made == 0)
        return tovak::fail(-1, "cannot make location <%s>: it exists already in <%s>", location,
                           dbase);
    return made;
}

}  // namespace

extern "C" int G_make_location(const char *location, const struct Cell_head *region) {
    // guarded turns anything that escapes make_location into the -1 result.
    return tovak::guarded(-1, [&] { return make_location(location, region); });
}

// tovak location create, tovak mapset create; and the grid of a raster
// file, which import shares.
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands.hpp"
#include "grid.hpp"

namespace tovak::tool {

namespace {

const char *location_usage =
    "usage: tovak location create NAME --from FILE\n"
    "       tovak location create NAME --region n=N s=S e=E w=W res=R [--latlon]\n"
    "\n"
    "Makes the location NAME in the database directory $GISDBASE (made when it\n"
    "is missing), with its mapset PERMANENT whose default region and window are\n"
    "the grid of the raster file FILE, or the region given: north, south, east\n"
    "and west edges and the cell size (rows and columns are the extent over the\n"
    "cell size, rounded to the nearest whole number, and the resolutions follow\n"
    "from them).  A file in geographic coordinates, or --latlon, gives a\n"
    "latitude-longitude location; a UTM file gives a UTM location with its zone.\n"
    "Set LOCATION_NAME=NAME (and MAPSET) to work in it.\n";

const char *mapset_usage =
    "usage: tovak mapset create NAME\n"
    "\n"
    "Makes the mapset NAME in the current location ($GISDBASE/$LOCATION_NAME),\n"
    "with the location's default region as its window.  A mapset that exists\n"
    "already is left as it is.  Set MAPSET=NAME to work in it.\n";

// Parses the text after "key=". It fails on an empty number ("n="), on trailing characters
// ("n=12x" stops at the x), and on infinity or NaN.
double region_value(const std::string &word, const char *key) {
    const std::string prefix = std::string(key) + "=";
    char *end = nullptr;
    double v = std::strtod(word.c_str() + prefix.size(), &end);
    if (end == word.c_str() + prefix.size() || *end != '\0' || !std::isfinite(v))
        fail("'%s' is not a number for %s=", word.c_str() + prefix.size(), key);
    return v;
}

// Each word must begin with one of the five keys. "res=10" does not match "e=" because only the
// prefix is tested. A key given twice keeps its last value.
Cell_head region_from_words(const Args &words, bool latlon) {
    double n = NAN, s = NAN, e = NAN, w = NAN, res = NAN;
    for (const std::string &word : words) {
        auto is = [&](const char *key) { return word.rfind(std::string(key) + "=", 0) == 0; };
        if (is("n"))
            n = region_value(word, "n");
        else if (is("s"))
            s = region_value(word, "s");
        else if (is("e"))
            e = region_value(word, "e");
        else if (is("w"))
            w = region_value(word, "w");
        else if (is("res"))
            res = region_value(word, "res");
        else
            fail("unknown region setting '%s' (n=, s=, e=, w=, res=)", word.c_str());
    }
    // NaN marks a setting that was never given.
    if (std::isnan(n) || std::isnan(s) || std::isnan(e) || std::isnan(w) || std::isnan(res))
        fail("a region needs n=, s=, e=, w= and res=");
    // Rejects a cell size of zero or less and an extent that is empty or reversed.
    if (res <= 0 || n <= s || e <= w)
        fail("the region n=%g s=%g e=%g w=%g res=%g is empty", n, s, e, w, res);
    Cell_head r{};
    r.proj = latlon ? PROJECTION_LL : PROJECTION_XY;
    r.north = n, r.south = s, r.east = e, r.west = w;
    // Rows are the extent divided by the cell size, rounded, and at least 1. With n=100 s=0 res=30
    // there are 3 rows and ns_res becomes 33.33; with res=300 the 0.33 rounds to 0, is raised to
    // 1, and ns_res becomes 100.
    r.rows = std::max(1, static_cast<int>(std::lround((n - s) / res)));
    r.cols = std::max(1, static_cast<int>(std::lround((e - w) / res)));
    r.ns_res = (n - s) / r.rows;
    r.ew_res = (e - w) / r.cols;
    return r;
}

int location_create(const Args &args) {
    if (args.size() < 2)
        fail("location create needs a NAME and --from FILE or --region");
    const std::string name = args[1];
    Cell_head region{};
    // --from takes exactly one FILE: create NAME --from FILE is four words.
    if (args.size() == 4 && args[2] == "--from") {
        gdal_init();
        RasterFile file(args[3]);
        region = file.grid().head;
    } else if (args.size() >= 3 && args[2] == "--region") {
        Args words(args.begin() + 3, args.end());
        bool latlon = false;
        // Assigning true also makes the lambda's result true, so each --latlon is erased from the
        // words and sets the flag; every other word is kept.
        std::erase_if(words,
                      [&](const std::string &w) { return w == "--latlon" && (latlon = true); });
        region = region_from_words(words, latlon);
    } else {
        fail("location create needs a NAME and --from FILE or --region (see --help)");
    }
    const char *db = G_getenv("GISDBASE");
    if (db == nullptr || *db == '\0')
        fail("GISDBASE is not set: name the database directory with it");
    std::error_code ec;
    // An error here is ignored; a database directory that still cannot be used shows up as a
    // failure of G_make_location.
    std::filesystem::create_directories(db, ec);
    // G_make_location returns 1 on success; any other value is a failure.
    if (G_make_location(name.c_str(), &region) != 1)
        fail("cannot make location <%s>: %s", name.c_str(), G_last_error());
    std::printf("location <%s> made in %s: %d rows, %d columns%s\n", name.c_str(), db, region.rows,
                region.cols, region.proj == PROJECTION_LL ? ", latitude-longitude" : "");
    return 0;
}

}  // namespace

// Every argument is scanned, so a map or file literally named -h or --help cannot be passed to any
// command.
bool wants_help(const Args &args) {
    for (const std::string &a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

int cmd_location(const Args &args) {
    if (wants_help(args)) {
        std::fputs(location_usage, stdout);
        return 0;
    }
    if (args.empty() || args[0] != "create")
        fail("unknown location command (tovak location create --help)");
    // The whole list is passed on, so the location's NAME is found at args[1].
    return location_create(args);
}

int cmd_mapset(const Args &args) {
    if (wants_help(args)) {
        std::fputs(mapset_usage, stdout);
        return 0;
    }
    if (args.size() != 2 || args[0] != "create")
        fail("usage: tovak mapset create NAME");
    // A negative result is a failure, 1 means the mapset was made, and any other value means it
    // already existed.
    int made = G_make_mapset(args[1].c_str());
    if (made < 0)
        fail("cannot make mapset <%s>: %s", args[1].c_str(), G_last_error());
    std::printf("mapset <%s> %s in location <%s>\n", args[1].c_str(),
                made == 1 ? "made" : "exists already", G_location());
    return 0;
}

}  // namespace tovak::tool

// tovak-demo: one GIS program walking through the tovak library on a
// database it makes under ./demo-db (or --db DIR).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "demo.hpp"
#include "gis.h"

namespace {

const char *usage =
    "usage: tovak-demo [--db DIR] [--ll] [--mask] [--random] [--help]\n"
    "\n"
    "Makes a GIS database under DIR (default ./demo-db) with location \"demo\"\n"
    "and mapsets \"PERMANENT\" and \"user1\", and walks through the library as\n"
    "one program would:\n"
    "  - registers its name, prints the host name and tidies a typed title;\n"
    "  - stores a region (WIND) and a raster header (cellhd) and prints both;\n"
    "  - writes the terrain raster \"elevation\" (DCELL), reads it back, prints\n"
    "    its header, value range and null count (under a MASK with --mask);\n"
    "  - colours the raster elevation row by row and writes relief.png;\n"
    "  - writes the metadata file of map elevation, updates its units, looks them up;\n"
    "  - prints the area of the region: planimetric, or on WGS84 with --ll;\n"
    "\n"
    "  --db DIR   the database directory\n"
    "  --ll       use a latitude-longitude region\n"
    "  --mask     put a MASK in force while reading\n"
    "  --random   colour with random colours instead of a grey scale\n"
    "Running it again replaces its own maps.\n";

// The database: GISDBASE, location "demo", mapsets PERMANENT and user1.
bool make_database(const DemoOptions &opt) {
    std::error_code ec;
    for (const char *mapset : {"PERMANENT", "user1"})
        std::filesystem::create_directories(opt.db + "/demo/" + mapset, ec);
    if (ec) {
        std::fprintf(stderr, "tovak-demo: cannot make %s: %s\n", opt.db.c_str(),
                     ec.message().c_str());
        return false;
    }
    std::string abs = std::filesystem::absolute(opt.db).string();
    G_setenv("GISDBASE", abs.c_str());
    G_setenv("LOCATION_NAME", "demo");
    G_setenv("MAPSET", "user1");
    std::printf("database: %s (location demo, mapsets PERMANENT and user1)\n", abs.c_str());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    DemoOptions opt;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--db" && i + 1 < argc) {
            opt.db = argv[++i];
        } else if (a == "--ll") {
            opt.ll = true;
        } else if (a == "--mask") {
            opt.mask = true;
        } else if (a == "--random") {
            opt.random = true;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (!make_database(opt))
        return 1;
    if (!step_process(argv[0]))
        return 1;
    bool ok = step_region(opt);
    ok = ok && step_raster(opt);
    ok = ok && step_colour(opt);
    ok = ok && step_keyvalue(opt);
    ok = ok && step_measure(opt);
    if (ok)
        G_done_msg("The demo database is ready.");  // on a terminal only
    return ok ? 0 : 1;
}

// tovak-demo: one GIS program walking through the tovak library on a
// database it makes under ./demo-db (or --db DIR).  This file is the table
// of contents: the options, the database, and one step per family.
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo.hpp"
#include "gis.h"

namespace {

// Printed to standard output for --help or -h (exit 0), and to standard error for any argument not
// recognised below, including --db with no DIR or an empty one (exit 2).
const char *usage = "usage: tovak-demo [--db DIR] [--ll] [--mask] [--random] [--help]\n"
                    "\n"
                    "Makes a GIS database under DIR (default ./demo-db) with location \"demo\"\n"
                    "and mapsets \"PERMANENT\" and \"user1\", and walks through the library as\n"
                    "one program would:\n"
                    "  - registers its name, prints the host name and the interrupt key, and\n"
                    "    tidies a typed title;\n"
                    "  - stores a region (user1/WIND) and a raster header (cellhd/elevation)\n"
                    "    and prints both;\n"
                    "  - writes the terrain raster \"elevation\" (DCELL, a lake of null cells),\n"
                    "    reads it back and prints its value range, its null count and the mask\n"
                    "    status (with --mask a MASK over the western two thirds is in force);\n"
                    "  - colours elevation with the \"elevation\" ramp (water, land, snow) over\n"
                    "    its values, keeps the table with the map (colr/elevation), reads it\n"
                    "    back and colours the map row by row from it into relief.png, one pixel\n"
                    "    a cell, in the current directory (null and masked cells in aqua; with\n"
                    "    --random in random colours through a copy in whole metres, the raster\n"
                    "    \"elevation.cat\"), then makes and removes the colour files of a map\n"
                    "    \"scratch\";\n"
                    "  - writes the metadata file of elevation (cell_misc/elevation/metadata),\n"
                    "    updates its units and looks them up;\n"
                    "  - prints the area of the region: planimetric, and with --ll also on the\n"
                    "    WGS84 ellipsoid;\n"
                    "  - prints \"tovak-demo complete. ...\" when it runs on a terminal under\n"
                    "    the user's own login.\n"
                    "While it writes and colours rows it shows a progress line on standard\n"
                    "error, only when standard error is a terminal.  Running it again replaces\n"
                    "its own maps, files and relief.png.\n"
                    "\n"
                    "  --db DIR   the database directory\n"
                    "  --ll       use a latitude-longitude region\n"
                    "  --mask     put a MASK in force while reading and colouring\n"
                    "  --random   colour with random colours instead of the elevation ramp\n"
                    "  --help     print this text\n"
                    "Exit status: 0 when every step worked, 1 when one failed, 2 for a bad\n"
                    "option.\n";

// The database: GISDBASE, location "demo", mapsets PERMANENT and user1.
// The database directory is the demo's own choice, so it makes it; the
// location and mapset are made through the library, once.
bool make_database(const DemoOptions &opt) {
    // The error_code overloads turn a failure into a message through fail and exit status 1,
    // instead of an exception ending the program.
    std::error_code ec;
    // A directory that already exists is not an error here, so running the demo again on the same
    // DIR goes on.
    std::filesystem::create_directories(opt.db, ec);
    if (ec)
        return fail("cannot make %s: %s", opt.db.c_str(), ec.message().c_str());
    // GISDBASE gets an absolute path, so what is built from it keeps pointing at the same place
    // whatever the current directory becomes.
    std::string abs = std::filesystem::absolute(opt.db, ec).string();
    if (ec)
        return fail("cannot find %s: %s", opt.db.c_str(), ec.message().c_str());
    G_setenv("GISDBASE", abs.c_str());
    // The region matters only when the location is new: when demo/PERMANENT already exists it is
    // kept as it was made, so --ll on a later run does not change the location's stored region.
    struct Cell_head region = demo_region(opt.ll);
    if (!std::filesystem::is_directory(abs + "/demo/PERMANENT") &&
        G_make_location("demo", &region) != 1)
        return fail("cannot make location demo: %s", G_last_error());
    G_setenv("LOCATION_NAME", "demo");
    // Unlike the location, this is called on every run; only a negative result counts as a
    // failure.
    if (G_make_mapset("user1") < 0)
        return fail("cannot make mapset user1: %s", G_last_error());
    // MAPSET is set only once the mapset has been made, so that the following steps work in user1.
    G_setenv("MAPSET", "user1");
    std::printf("database: %s (location demo, mapsets PERMANENT and user1)\n", abs.c_str());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    DemoOptions opt;
    // Options are taken in order, so a repeated --db keeps the last DIR; the first unknown
    // argument stops parsing at once.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--db" && i + 1 < argc && argv[i + 1][0] != '\0') {
            // An empty DIR would put the location at the file system's root.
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
    // The && chain runs the steps in order and stops at the first that returns false. step_process
    // runs first so that every fail message, including those from make_database, carries the
    // program name. argv[0] is read only when argc > 0.
    bool ok = step_process(argc > 0 ? argv[0] : "tovak-demo") && make_database(opt) &&
              step_region(opt) && step_raster(opt) && step_color(opt) && step_keyvalue(opt) &&
              step_measure(opt);
    // The failing step has already printed its message, so main only sets the exit status.
    if (!ok)
        return 1;
    // On a terminal only: nothing is printed into a pipe or a log.
    std::fflush(stdout);
    // The flush above sends the steps' buffered standard output before this closing message.
    G_done_msg("The demo database is ready.");
    return 0;
}

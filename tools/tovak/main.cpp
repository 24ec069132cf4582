// tovak: real rasters in and out of a database, and a look at its maps.
// This file reads the subcommand; each command lives in a file of its own.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.hpp"

namespace {

const char *usage =
    "usage: tovak COMMAND [ARGS] [--help]\n"
    "\n"
    "Commands:\n"
    "  location create NAME (--from FILE | --region n=N s=S e=E w=W res=R [--latlon])\n"
    "                      make a location in $GISDBASE\n"
    "  mapset create NAME  make a mapset in the current location\n"
    "  import FILE MAP [--band N]\n"
    "                      a raster file that GDAL reads as a map of the current mapset\n"
    "  export MAP FILE [--format NAME]\n"
    "                      a map as a raster file (a ZSTD-compressed GeoTIFF by default)\n"
    "  info MAP            header, type, size, range, colours and metadata of a map\n"
    "  render MAP OUT.png [--ramp NAME | --rules FILE]\n"
    "                      a map coloured through the current window, as a PNG picture\n"
    "\n"
    "The database is named by the variables GISDBASE, LOCATION_NAME and MAPSET.\n"
    "'tovak COMMAND --help' tells more of each command.  Exit status: 0 when the\n"
    "command worked, 1 with a one-line reason on standard error when it did not.\n";

// Pairs a subcommand's name with the function that runs it on the remaining arguments.
struct Command {
    const char *name;
    int (*run)(const tovak::tool::Args &);
};

// Searched in order by main; the first entry whose name matches runs.
const Command commands[] = {
    {"location", tovak::tool::cmd_location}, {"mapset", tovak::tool::cmd_mapset},
    {"import", tovak::tool::cmd_import},     {"export", tovak::tool::cmd_export},
    {"info", tovak::tool::cmd_info},         {"render", tovak::tool::cmd_render},
};

}  // namespace

int main(int argc, char **argv) {
    G_set_program_name("tovak");
    if (argc < 2) {
        std::fputs("tovak: no command given (tovak --help lists them)\n", stderr);
        return 1;
    }
    std::string name = argv[1];
    // The help words are recognised only in the command position; tovak info --help reaches the
    // info command, which prints its own usage.
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    // The command receives only the words after its own name.
    tovak::tool::Args args(argv + 2, argv + argc);
    for (const Command &c : commands) {
        if (name != c.name)
            continue;
        // Any std::exception from a command becomes one line on standard error and exit status 1,
        // matching the exit status the usage text describes.
        try {
            return c.run(args);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tovak %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    // Reached only when no entry in the table matches the name.
    std::fprintf(stderr, "tovak: unknown command '%s' (tovak --help lists them)\n", name.c_str());
    return 1;
}

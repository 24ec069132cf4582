// color_crash_writer DB MAPSET: replaces the colour table of map "map" of
// MAPSET in the database DB (location "demo", current mapset "user1") with
// the new table of the crash test, under the kill shim.  Exit
// status 0 when the table was written, 3 when the writer said it failed.
#include <cstdlib>

#include "color_crash.hpp"
#include "gis.h"

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    G_setenv("GISDBASE", argv[1]);
    G_setenv("LOCATION_NAME", "demo");
    G_setenv("MAPSET", "user1");
    Colors table;
    tovak::testing::new_crash_table(table);
    int result = G_write_colors("map", argv[2], &table);
    G_free_colors(&table);
    // No exit handlers: a coverage build's would write its counts through
    // the kill shim's counted calls.
    std::_Exit(result == 1 ? 0 : 3);
}

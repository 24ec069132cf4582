// writer: one write of the library in a process of its own, so that a test
// can run it under the kill shim (killshim.c) and look at the disk after it
// died.  The database comes from the environment (GISDBASE, LOCATION_NAME,
// MAPSET).  Exit status 0 when the library reported success, 1 when it
// reported failure, 2 for a usage error.
//
//   writer window <rows>                   G_put_window of a small window
//   writer cellhd <map> <rows>             G_put_cellhd of the same record
//   writer kv-write <file> <key> <value>   G_write_key_value_file of one pair
//   writer kv-update <file> <key> <value>  G_update_key_value_file
#include <cstdlib>
#include <cstring>

#include "cell_head.hpp"
#include "gis.h"

namespace {

// The window of the replacement tests, with its rows from the command line.
struct Cell_head record(const char *rows) {
    return tovak::testing::grid(std::atoi(rows), 24).res(10, 12.5).corner(250, 100).proj(1, 0);
}

int run(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        struct Cell_head h = record(argv[2]);
        return G_put_window(&h) == 1 ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "cellhd") == 0) {
        struct Cell_head h = record(argv[3]);
        return G_put_cellhd(argv[2], &h) == 0 ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "kv-write") == 0) {
        struct Key_Value *kv = G_create_key_value();
        G_set_key_value(argv[3], argv[4], kv);
        int stat = 0;
        G_write_key_value_file(argv[2], kv, &stat);
        G_free_key_value(kv);
        return stat == 0 ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "kv-update") == 0)
        return G_update_key_value_file(argv[2], argv[3], argv[4]) == 0 ? 0 : 1;
    return 2;
}

}  // namespace

// Ends without the exit handlers: what they write (coverage counts) is not
// the library's work and must neither be counted by the shim nor be cut by
// its kill.
int main(int argc, char **argv) { std::_Exit(run(argc, argv)); }

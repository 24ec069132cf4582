// crash_writer: the writer that the crash and concurrency tests run in a
// process of its own (under the kill shim, or beside a reader).
//   crash_writer <gisdbase> A|B|C     writes that version of map "m"
//   crash_writer <gisdbase> reclass   makes "m" a reclass of map "base"
//   crash_writer <gisdbase> loop <n>  writes A and B in turn, n times
// Exit status 0 when every write succeeded.  The process ends with _exit
// right after its work, so that no file-system call of the exit handlers
// (coverage counts, for one) falls under the kill shim's count.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "map_versions.hpp"

namespace {

int run(int argc, char **argv) {
    using namespace tovak::testing;
    if (argc < 3)
        return 2;
    G_setenv("GISDBASE", argv[1]);
    G_setenv("LOCATION_NAME", "demo");
    G_setenv("MAPSET", "user1");
    const char *what = argv[2];
    if (std::strcmp(what, "reclass") == 0)
        return G_put_reclass("m", "base", "") == 1 ? 0 : 1;
    if (std::strcmp(what, "loop") == 0) {
        const int n = argc > 3 ? std::atoi(argv[3]) : 0;
        for (int i = 0; i < n; ++i)
            if (!write_version("m", versions[i % 2 ? B : A]))
                return 1;
        return 0;
    }
    if (what[0] < 'A' || what[0] > 'C' || what[1])
        return 2;
    return write_version("m", versions[what[0] - 'A']) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) { _exit(run(argc, argv)); }

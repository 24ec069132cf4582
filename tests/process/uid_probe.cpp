// uid_probe: run set-user-ID by the priority and identity tests.  Each
// argument is one step; after each it prints the step's result, the real,
// effective and saved user IDs and the nice value, and at the end whether
// the super-user's ID can still be taken back.
//   seteuid-user  seteuid(getuid()), as a program that put its rights aside
//   drop          set_uid_to_user()
//   raise         set_priority()
//   lower         unset_priority()
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gis.h"

namespace {

int step(const char *name) {
    if (std::strcmp(name, "seteuid-user") == 0)
        return seteuid(getuid());
    if (std::strcmp(name, "drop") == 0)
        return set_uid_to_user();
    if (std::strcmp(name, "raise") == 0)
        return set_priority();
    if (std::strcmp(name, "lower") == 0)
        return unset_priority();
    return 99;
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        int result = step(argv[i]);
        uid_t real = 0, effective = 0, saved = 0;
        getresuid(&real, &effective, &saved);
        errno = 0;
        int nice_value = getpriority(PRIO_PROCESS, 0);
        std::printf("%s: %d ids %u %u %u nice %d\n", argv[i], result, real, effective, saved,
                    nice_value);
    }
    std::printf("super-user: %s\n", seteuid(0) == 0 ? "reachable" : "gone");
    std::fflush(nullptr);
    // No exit handlers: a program that gave up its rights could not write
    // what they would write (coverage counts) into the build tree.
    _exit(0);
}

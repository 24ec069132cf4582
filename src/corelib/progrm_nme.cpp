// progrm_nme: the name a program registers for the library's messages.
#include <cstring>
#include <vector>

#include "gis.h"
#include "guard.hpp"

namespace {

constexpr const char *unregistered = "?";

const char *name = unregistered;

// A name replaced by a later registration is never released: callers may
// still hold it.  Keeping it here keeps it reachable rather than leaked, up
// to the very end of the process (the list itself is never destroyed).
std::vector<const char *> &retired() {
    static auto *names = new std::vector<const char *>;
    return *names;
}

}  // namespace

extern "C" {

const char *G_program_name(void) { return name; }

int G_set_program_name(const char *path) {
    if (path == nullptr)
        return 0;
    const char *slash = std::strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    return tovak::guarded(0, [&] {
        retired().reserve(retired().size() + 1);  // the only step that can throw
        if (name != unregistered)
            retired().push_back(name);
        name = G_store(base);
        return 0;
    });
}

}  // extern "C"

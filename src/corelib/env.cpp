// env: the GIS variables of this process and the names derived from them.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"

namespace {

// Variables set with G_setenv; they hide the process environment's.
std::unordered_map<std::string, std::string> &variables() {
    static std::unordered_map<std::string, std::string> vars;
    return vars;
}

}  // namespace

extern "C" {

const char *G_getenv(const char *name) {
    if (name == nullptr)
        return nullptr;
    return tovak::guarded<const char *>(nullptr, [&]() -> const char * {
        auto &vars = variables();
        if (auto it = vars.find(name); it != vars.end())
            return it->second.c_str();
        return std::getenv(name);
    });
}

int G_setenv(const char *name, const char *value) {
    if (name == nullptr)
        return 0;
    return tovak::guarded(0, [&] {
        if (value == nullptr)
            variables().erase(name);
        else
            variables()[name] = value;
        return 0;
    });
}

// Callers keep these names while they set the variables again (a program
// that moves to another mapset), so they are the stored copies, never the
// variable's own text.
const char *G_mapset(void) {
    return tovak::guarded<const char *>("", [] {
        const char *m = G_getenv("MAPSET");
        return m ? tovak::mapset_name(m) : "";
    });
}

const char *G_location(void) {
    return tovak::guarded<const char *>("", [] {
        const char *l = G_getenv("LOCATION_NAME");
        return l ? tovak::mapset_name(l) : "";
    });
}

const char *G_whoami(void) {
    return tovak::guarded<const char *>(nullptr, []() -> const char * {
        static std::string login;
        static bool looked_up = false;
        if (!looked_up) {
            looked_up = true;
            if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
                login = pw->pw_name;
        }
        return login.empty() ? nullptr : login.c_str();
    });
}

}  // extern "C"

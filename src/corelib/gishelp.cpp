// gishelp: shows a help file through the user's pager.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gis.h"
#include "internal.hpp"

namespace {

// Help paths are held to this size, terminator included, as the system's
// help files always were; a longer one is refused, never cut.
constexpr std::size_t path_size = 1024;

// The help file's path, or "" when there is none to show.
std::string help_path(const char *topic, const char *command) {
    const char *base = G_getenv("GISBASE");
    if (base == nullptr || topic == nullptr)
        return {};
    std::string path = std::string(base) + "/txt/" + topic + "/" + command;
    if (path.size() >= path_size || access(path.c_str(), R_OK) != 0)
        return {};
    return path;
}

// The text as one word of the shell: in single quotes, where nothing is
// special, an embedded quote closing the quotes and reopening them.
std::string shell_quoted(const std::string &text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

extern "C" int G_gishelp(const char *topic, const char *command) {
    if (command == nullptr)
        command = "gen_help";
    return tovak::guarded(0, [&] {
        std::string path = help_path(topic, command);
        if (path.empty()) {
            std::fprintf(stderr, "No help available for command [%s]\n", command);
            return 0;
        }
        std::fprintf(stderr, "one moment...\n");
        // The variable stays unquoted so that the shell expands a pager
        // setting with options of its own; only the path is one word.
        std::string pager = "$TOVAK_PAGER " + shell_quoted(path);
        (void)std::system(pager.c_str());  // NOLINT(cert-env33-c): the path is quoted
        return 0;
    });
}

// gishelp: shows a help file through the user's pager.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gis.h"
#include "guard.hpp"

namespace {

// Help paths are held to this size, terminator included, as the system's
// help files always were; a longer one is refused, never cut.
constexpr std::size_t path_size = 1024;

// True when a ".." component would lead out of the help tree.
bool climbs(std::string_view name) {
    while (true) {
        auto slash = name.find('/');
        if (name.substr(0, slash) == "..")
            return true;
        if (slash == std::string_view::npos)
            return false;
        name.remove_prefix(slash + 1);
    }
}

// True when the name is no file name at all: empty, or "." (the topic
// directory itself).
bool no_file_name(std::string_view name) { return name.empty() || name == "."; }

// A readable regular file: a directory, a device or a pipe is no help text.
bool readable_file(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The help file's path, or "" when there is none to show.  The command is
// one file name and the topic stays below txt/: no name shows a file
// outside the help tree.  A path that would begin with '-' (a relative
// GISBASE such as "-r") is given as "./-r/...", so that the pager takes it
// for a file, never for an option.
std::string help_path(const char *topic, const char *command) {
    const char *base = G_getenv("GISBASE");
    if (base == nullptr || topic == nullptr || climbs(topic) || no_file_name(command) ||
        std::string_view(command).find('/') != std::string_view::npos || climbs(command))
        return {};
    std::string path = std::string(base) + "/txt/" + topic + "/" + command;
    if (path.size() >= path_size)
        return {};
    if (path.front() == '-')
        path.insert(0, "./");
    return readable_file(path) ? path : std::string();
}

// True when the pager setting is unset or holds nothing but the shell's
// blanks (space, tab, newline): the shell would then run the help file
// itself as the command.
bool no_pager(const char *setting) {
    return setting == nullptr ||
           std::string_view(setting).find_first_not_of(" \t\n") == std::string_view::npos;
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

void copy_to_stdout(const std::string &path) {
    if (std::FILE *fp = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;)
            std::fwrite(buf, 1, n, stdout);
        std::fclose(fp);
        std::fflush(stdout);
    }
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
        if (no_pager(std::getenv("TOVAK_PAGER"))) {
            copy_to_stdout(path);
            return 0;
        }
        // What the program printed before must come before the help text.
        std::fflush(stdout);
        // The variable stays unquoted so that the shell expands a pager
        // setting with options of its own; only the path is one word.
        std::string pager = "$TOVAK_PAGER " + shell_quoted(path);
        (void)std::system(pager.c_str());  // NOLINT(cert-env33-c): the path is quoted
        return 0;
    });
}

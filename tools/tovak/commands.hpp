// commands.hpp - the subcommands of tovak and what they share.
//
// Each command takes its arguments after the subcommand's name and returns
// the exit status; a failure is thrown as Failure, whose one-line text main
// prints as "tovak: <text>" before it exits with status 1.
#ifndef TOVAK_TOOL_COMMANDS_HPP
#define TOVAK_TOOL_COMMANDS_HPP

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "gis.h"

namespace tovak::tool {

using Args = std::vector<std::string>;

// A failure of a command, with its one-line reason.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throws Failure with the formatted text.
[[noreturn]] void fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The library's reason for a failure since the mark was taken.  A library
// function that fails without recording a reason leaves an older one in
// G_last_error, which would name the wrong cause: that is told as such.
class Reason {
public:
    Reason() : before_(G_last_error()) {}
    std::string text() const {
        std::string now = G_last_error();
        return now.empty() || now == before_ ? std::string("the library gave no reason") : now;
    }

private:
    std::string before_;
};
// GDAL's last error message, or "unknown reason" when it gave none.
std::string gdal_reason();
// GDAL set up once for the process: every driver registered, and its
// messages kept for gdal_reason instead of printed.
void gdal_init();

// --- what the commands do, callable in-process --------------------------

struct ImportOptions {
    int band = 1;
    bool progress = true;  // a progress bar when standard error is a terminal
};
// Imports band `band` of a raster file as map `map` of the current mapset.
void import_raster(const std::string &file, const std::string &map, const ImportOptions &opt);

struct ExportOptions {
    std::string format = "GTiff";
    bool progress = true;
};
// Writes raster map `map` (searched as G_find_cell does) to `file`.
void export_raster(const std::string &map, const std::string &file, const ExportOptions &opt);

// --- the database --------------------------------------------------------

// Failure "<name> is not a legal map name" for a name that the database
// cannot hold.
void check_map_name(const std::string &name);
// A raster map as the database finds it: its name without a mapset, and
// the mapset that holds it.
struct FoundMap {
    std::string name, mapset;
};
// Raster map name ("name" or "name@mapset", split at the first '@'), or
// Failure "raster map <name> not found".
FoundMap find_map(const std::string &name);
// The header of raster map name of mapset (its own grid).
Cell_head read_map_header(const std::string &name, const std::string &mapset);
// Raster map name of mapset open for reading through the current window,
// and closed when this goes; Failure "cannot open raster map
// <name@mapset>: <reason>" when it cannot be opened.
class OpenedMap {
public:
    OpenedMap(const std::string &name, const std::string &mapset);
    ~OpenedMap() { G_close_cell(fd_); }
    OpenedMap(const OpenedMap &) = delete;
    OpenedMap &operator=(const OpenedMap &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};
// Path of element/name of a mapset ("" for the current one).
std::string database_path(const std::string &element, const std::string &name,
                          const std::string &mapset = "");
// The further files of a map: cell_misc/<map>/<file>.
std::string misc_path(const std::string &map, const std::string &file,
                      const std::string &mapset = "");

// Lowest and highest value and the number of nulls of an open map, read
// through the current window.  any is false when every cell is null.
struct Range {
    bool any = false;
    DCELL min = 0, max = 0;
    long long nulls = 0;
    bool integral = true;  // every value is a whole number
};
Range map_range(int fd, bool progress, const char *what);

// --- progress ------------------------------------------------------------

// A progress bar on standard error, "<what> [#####     ]  50%", rewritten in
// place and wiped at the end; shown only when standard error is a terminal
// (and progress is asked for), so a log or a pipe never sees it.
class Progress {
public:
    Progress(std::string what, long long total, bool wanted = true);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
    void advance_to(long long done);
    void finish();

private:
    std::string what_;
    long long total_;
    int shown_ = -1;
    bool on_;
};

// --- the subcommands -----------------------------------------------------

int cmd_location(const Args &args);
int cmd_mapset(const Args &args);
int cmd_import(const Args &args);
int cmd_export(const Args &args);
int cmd_info(const Args &args);
int cmd_render(const Args &args);

// True when args holds --help or -h; the command then prints its usage.
bool wants_help(const Args &args);

}  // namespace tovak::tool

#endif

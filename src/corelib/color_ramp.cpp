// color_ramp: the ready colour ramps, rules files installed with the
// library.
//
// The ramps live in the directory TOVAK_RAMP_DIR_FROM_LIBDIR (set by the build) relative to the
// directory of the library file itself (found with dladdr on a function
// of the library, symbolic links resolved): "../share/tovak/colors" for a
// library in <prefix>/lib.  An installed tree that is moved as a whole
// therefore keeps finding its ramps, and no path of the build machine is
// kept in the library.  The build tree puts a copy of the ramps at the
// same place beside the library it builds.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "color_file.hpp"
#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

#ifndef TOVAK_RAMP_DIR_FROM_LIBDIR
#define TOVAK_RAMP_DIR_FROM_LIBDIR "../share/tovak/colors"
#endif

namespace tovak::color {

std::string ramp_directory_override;

namespace {

// The directory of the file that holds this library's code, or "".
std::string library_directory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&G_make_named_ramp_colors), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    std::unique_ptr<char, decltype(&std::free)> real(realpath(info.dli_fname, nullptr), &std::free);
    std::string file = real ? real.get() : info.dli_fname;
    auto slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

std::string ramp_directory() {
    if (!ramp_directory_override.empty())
        return ramp_directory_override;
    std::string dir = library_directory();
    return dir.empty() ? std::string() : dir + "/" + TOVAK_RAMP_DIR_FROM_LIBDIR;
}

namespace {

int make_ramp(Colors &colors, const char *ramp, DCELL min, DCELL max) {
    // A ramp is a file name: nothing may lead out of the ramp directory.
    if (ramp == nullptr || !is_legal_file_name(ramp))
        return failure(std::string("unknown colour ramp \"") + (ramp ? ramp : "") + "\"");
    std::string dir = ramp_directory();
    std::FILE *fp = dir.empty() ? nullptr : std::fopen((dir + "/" + ramp).c_str(), "r");
    if (fp == nullptr)
        return failure(std::string("unknown colour ramp \"") + ramp + "\" (looked in " + dir + ")");
    std::string text;
    bool read = read_stream(fp, text);
    std::fclose(fp);
    if (!read)
        return failure(std::string("cannot read the colour ramp \"") + ramp + "\"");
    Colors table;
    std::string why;
    if (!parse_rules(text, min, max, table, why))
        return failure(std::string("colour ramp \"") + ramp + "\": " + why);
    colors = table;
    return 1;
}

}  // namespace

}  // namespace tovak::color

extern "C" int G_make_named_ramp_colors(struct Colors *colors, const char *ramp, DCELL min,
                                        DCELL max) {
    return tovak::guarded(-1, [&] {
        if (colors == nullptr)
            return tovak::color::failure("no colour table");
        return tovak::color::make_ramp(*colors, ramp, min, max);
    });
}

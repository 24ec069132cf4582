// The key/value step: the metadata file of the terrain map "elevation",
// written whole, one key updated in it, and one key looked up.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "demo.hpp"
#include "gis.h"

namespace {

std::string now_utc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

}  // namespace

bool step_keyvalue(const DemoOptions &) {
    char path[4096];
    if (G__file_name(path, sizeof path, "cell_misc/elevation", "metadata", nullptr) != 0)
        return fail("no path for the metadata file of elevation");
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec)
        return fail("cannot make the directory of %s: %s", path, ec.message().c_str());

    // Written whole each run: the file of an earlier run is replaced.
    struct Key_Value *meta = G_create_key_value();
    G_set_key_value("title", "Elevation of the demo region", meta);
    G_set_key_value("units", "meters", meta);
    G_set_key_value("source", "tovak-demo synthetic terrain", meta);
    G_set_key_value("creation time", now_utc().c_str(), meta);
    int stat = 0;
    G_write_key_value_file(path, meta, &stat);
    G_free_key_value(meta);
    if (stat != 0)
        return fail("cannot write %s (status %d)", path, stat);

    stat = G_update_key_value_file(path, "units", "meters above sea level");
    if (stat != 0)
        return fail("cannot update %s (status %d)", path, stat);
    if (!print_file("metadata of elevation", "cell_misc/elevation", "metadata"))
        return false;

    char units[256];
    int found = G_lookup_key_value_from_file(path, "units", units, sizeof units);
    if (found != 1)
        return fail("no units in %s (result %d)", path, found);
    std::printf("units looked up: %s\n", units);
    return true;
}

// Fuzz target: the title reader of vector maps, on a "dig_cats" file of a
// real temporary database.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gis.h"

namespace {

std::string make_database() {
    char tmpl[] = "/tmp/tovak-fuzz-XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/demo/user1/dig_cats");
    G_setenv("GISDBASE", root.c_str());
    G_setenv("LOCATION_NAME", "demo");
    G_setenv("MAPSET", "user1");
    std::atexit([] { std::filesystem::remove_all(G_getenv("GISDBASE")); });
    return root + "/demo/user1/dig_cats/roads";
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string file = make_database();
    if (FILE *fp = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    char *title = G_get_dig_title("roads", "user1");
    if (!title)
        std::abort();
    const size_t len = std::strlen(title);
    if (len > 99 || (len && (is_space(title[0]) || is_space(title[len - 1]))))
        std::abort();
    G_free(title);
    return 0;
}

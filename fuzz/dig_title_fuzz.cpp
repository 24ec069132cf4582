// Fuzz target: the title reader of vector maps, on a "dig_cats" file of a
// real temporary database, against a model of the line rule.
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

// The title as the line rule makes it: the second line (only "\n" ends a
// line, and a "\r" directly before it goes with it), its first 99 bytes,
// up to a NUL byte, without white space at either end.
std::string expected_title(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    size_t first_end = text.find('\n');
    if (first_end == std::string::npos || first_end + 1 == text.size())
        return "";
    std::string line = text.substr(first_end + 1);
    if (size_t end = line.find('\n'); end != std::string::npos) {
        line.resize(end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    line = line.substr(0, 99);
    line = line.substr(0, line.find('\0'));
    size_t a = 0, b = line.size();
    while (a < b && is_space(line[a]))
        ++a;
    while (b > a && is_space(line[b - 1]))
        --b;
    return line.substr(a, b - a);
}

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
    if (title != expected_title(data, size))
        std::abort();
    G_free(title);
    return 0;
}

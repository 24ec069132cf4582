// Fuzz target: the two readers of qualified map names and the builder of
// "name@mapset".  Buffers have exactly the documented sizes, so a copy past
// them is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const char *text = input.c_str();  // stops at the first NUL, as callers' strings do
    std::unique_ptr<char[]> name(new char[GNAME_MAX]);
    std::unique_ptr<char[]> mapset(new char[GMAPSET_MAX]);

    name[0] = mapset[0] = '\0';
    if (G__name_in_mapset(text, name.get(), mapset.get()) == 1 && (!*name.get() || !*mapset.get()))
        std::abort();

    if (G__name_is_fully_qualified(text, name.get(), mapset.get()) == 1) {
        // Joining the parts again gives the input back.
        char *full = G_fully_qualified_name(name.get(), mapset.get());
        const bool same = std::strcmp(full, text) == 0;
        G_free(full);
        if (!same)
            std::abort();
    }

    // The input split at its middle byte as name and mapset.
    const std::string left = input.substr(0, size / 2);
    const std::string right = input.substr(size / 2);
    G_free(G_fully_qualified_name(left.c_str(), right.c_str()));
    return 0;
}

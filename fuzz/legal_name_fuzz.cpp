// Fuzz target: the legal file name check, against the rule the database
// files use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gis.h"
#include "names.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const char *name = input.c_str();
    const int got = G_legal_filename(name);
    if (got != (tovak::is_legal_file_name(name) ? 1 : -1))
        std::abort();
    return 0;
}

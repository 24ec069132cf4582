// legal_name: whether a string may name a new map or file of the database,
// and, when not, why.  The rule is the one the database files use.
#include <cstdio>
#include <string_view>

#include "gis.h"
#include "internal.hpp"

extern "C" int G_legal_filename(const char *s) {
    std::string_view name = s ? s : "";
    if (name.empty() || name.front() == '.') {
        std::fprintf(stderr, "Illegal filename.  Cannot be '.' or 'NULL'\n");
        return -1;
    }
    if (tovak::is_legal_file_name(name))
        return 1;
    for (char c : name) {
        if (!tovak::legal_file_byte(static_cast<unsigned char>(c))) {
            // Programs match this text as it stands: it ends without a newline.
            std::fprintf(stderr, "Illegal filename. character <%c> not allowed.", c);
            break;
        }
    }
    return -1;
}

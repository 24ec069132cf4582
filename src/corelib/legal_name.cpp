// legal_name: whether a string may name a new map or file of the database,
// and, when not, why.  The rule is the one the database files use.
#include <cstdio>
#include <string_view>

#include "gis.h"
#include "guard.hpp"
#include "names.hpp"

extern "C" int G_legal_filename(const char *s) {
    std::string_view name = s ? s : "";
    if (name.empty() || name.front() == '.') {
        std::fprintf(stderr, "Illegal filename.  Cannot be '.' or 'NULL'\n");
        if (name.empty())
            return tovak::fail(-1, "the file name is empty");
        return tovak::fail(-1, "<%s> is not a legal file name: it begins with '.'", s);
    }
    if (tovak::is_legal_file_name(name))
        return 1;
    for (char c : name) {
        if (!tovak::legal_file_byte(static_cast<unsigned char>(c))) {
            // Programs match this text as it stands: it ends without a newline.
            std::fprintf(stderr, "Illegal filename. character <%c> not allowed.", c);
            auto u = static_cast<unsigned char>(c);
            if (u >= ' ' && u <= '~')
                tovak::set_reason("<%s> is not a legal file name: character <%c> not allowed", s, c);
            else
                tovak::set_reason("<%s> is not a legal file name: byte 0x%02x not allowed", s, u);
            break;
        }
    }
    return -1;
}

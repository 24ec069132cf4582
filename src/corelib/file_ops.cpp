// file_ops: the replaceable stream layer under the writers of database
// files, and the checked close that tells whether a file was written.
#include <cstdio>

#include "files.hpp"

namespace tovak {

FileOps file_ops = {
    [](const char *path, const char *mode) { return std::fopen(path, mode); },
    [](std::FILE *fp) { return std::fclose(fp); },
};

bool close_checked(std::FILE *fp) noexcept {
    // fflush first: an error of a buffered write shows up here or in the
    // stream's error flag, and fclose must run either way.
    bool ok = std::fflush(fp) == 0;
    ok = !std::ferror(fp) && ok;
    return file_ops.close(fp) == 0 && ok;
}

}  // namespace tovak

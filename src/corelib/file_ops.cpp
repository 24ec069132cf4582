// file_ops: the replaceable file layer under the writers of database
// files, the checked close that tells whether a file was written, and the
// loop that writes a whole buffer.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files.hpp"

namespace tovak {

FileOps file_ops = {
    [](const char *path, const char *mode) { return std::fopen(path, mode); },
    [](int fd, const void *buf, std::size_t n, off_t offset) {
        return offset < 0 ? ::write(fd, buf, n) : ::pwrite(fd, buf, n, offset);
    },
    [](std::FILE *fp) { return std::fclose(fp); },
    [](const char *from, const char *to) { return std::rename(from, to); },
};

bool write_all(int fd, const void *buf, std::size_t n, off_t offset) noexcept {
    const auto *p = static_cast<const unsigned char *>(buf);
    while (n > 0) {
        ssize_t put = file_ops.write(fd, p, n, offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0)
            errno = ENOSPC;  // a write that takes nothing will never take the rest
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<std::size_t>(put);
        if (offset >= 0)
            offset += put;
    }
    return true;
}

bool close_checked(std::FILE *fp) noexcept {
    // fflush first: an error of a buffered write shows up here or in the
    // stream's error flag, and fclose must run either way.
    bool ok = std::fflush(fp) == 0;
    ok = !std::ferror(fp) && ok;
    return file_ops.close(fp) == 0 && ok;
}

}  // namespace tovak

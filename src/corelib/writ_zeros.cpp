// writ_zeros: runs of zero bytes written to an open file.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "raster.hpp"

namespace tovak::raster {
ssize_t (*write_fn)(int fd, const void *buf, std::size_t n) = ::write;
}

namespace {

// Writes all n bytes, going on after a short write and repeating an
// interrupted one.
bool write_all(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        ssize_t put = tovak::raster::write_fn(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

extern "C" int G_write_zeros(int fd, int count) {
    if (count <= 0)
        return 0;
    // Only as much of the area as the first chunk needs is cleared: no
    // later chunk is longer.
    char zeros[1024];
    std::size_t first = count < 1024 ? static_cast<std::size_t>(count) : sizeof zeros;
    std::memset(zeros, 0, first);
    for (std::size_t left = static_cast<std::size_t>(count); left > 0;) {
        std::size_t chunk = left < sizeof zeros ? left : sizeof zeros;
        if (!write_all(fd, zeros, chunk))
            return -1;
        left -= chunk;
    }
    return 0;
}

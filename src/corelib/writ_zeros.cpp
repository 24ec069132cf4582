// writ_zeros: runs of zero bytes written to an open file.
#include <cerrno>
#include <cstring>

#include "files.hpp"
#include "guard.hpp"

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
        // Through the file layer, which goes on after a short write and
        // repeats an interrupted one.
        if (!tovak::write_all(fd, zeros, chunk))
            return tovak::fail(-1, "cannot write zeros to descriptor %d: %s", fd,
                               std::strerror(errno));
        left -= chunk;
    }
    return 0;
}

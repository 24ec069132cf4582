// replace: files replaced whole, through a temporary file and a rename, so
// that a failed write never leaves a cut file in place of a good one.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal.hpp"

namespace tovak {

namespace {

std::string directory_of(const std::string &path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Replacement::~Replacement() {
    if (fp_)
        file_ops.close(fp_);
    if (!temp_.empty())
        std::remove(temp_.c_str());
}

bool Replacement::begin(const std::string &path) {
    static unsigned counter = 0;
    path_ = path;
    std::string dir = directory_of(path);
    // The leading '.' keeps the temporary file out of every list of names.
    for (int attempt = 0; attempt < 100 && !fp_; ++attempt) {
        temp_ = dir + "/.tvk-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        errno = 0;
        fp_ = file_ops.open(temp_.c_str(), "wx");
        if (!fp_ && errno != EEXIST)
            break;
    }
    if (!fp_) {
        set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(errno));
        temp_.clear();
        return false;
    }
    // A private file is never readable by others, not even while it is new.
    struct stat old {};
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        chmod(temp_.c_str(), old.st_mode & 07777) != 0) {
        set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(errno));
        close();
        return false;
    }
    return true;
}

bool Replacement::close() {
    if (!fp_)
        return false;
    std::FILE *fp = fp_;
    fp_ = nullptr;
    errno = 0;
    bool ok = std::fflush(fp) == 0;
    // EINVAL: a file that has nothing to sync.
    if (int fd = fileno(fp); ok && fd >= 0)
        ok = fsync(fd) == 0 || errno == EINVAL;
    int err = errno;
    bool closed = close_checked(fp);
    if (ok && !closed)
        err = errno;
    ok = closed && ok;
    if (!ok) {
        // A write that failed earlier left its errno long ago: EIO then.
        set_reason("cannot write <%s>: %s", path_.c_str(), std::strerror(err ? err : EIO));
        std::remove(temp_.c_str());
        temp_.clear();
    }
    return ok;
}

bool Replacement::install() {
    if (fp_ || temp_.empty())
        return false;
    bool ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        set_reason("cannot replace <%s>: %s", path_.c_str(), std::strerror(errno));
        std::remove(temp_.c_str());
    }
    temp_.clear();
    return ok;
}

}  // namespace tovak

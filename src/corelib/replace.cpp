// replace: files replaced whole, through a temporary file and a rename, so
// that a failed write never leaves a cut file in place of a good one.  The
// rules (links, permissions, owners, writing in place) are told where the
// class is declared, in files.hpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "files.hpp"
#include "guard.hpp"

namespace tovak {

namespace {

// As many links as the system itself follows in one path.
constexpr int max_links = 40;

std::string directory_of(const std::string &path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The text of the symbolic link path, or "" when it cannot be read.
std::string link_text(const std::string &path) {
    std::string text(256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), text.data(), text.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The file that path names, with the symbolic links for the file itself
// followed even where the last one names no file yet; "" for a loop.  A
// relative link is read from the directory that holds it.
std::string follow_links(std::string path) {
    for (int hops = 0; hops <= max_links; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string text = link_text(path);
        if (text.empty())
            return {};
        if (text.front() == '/') {
            path = std::move(text);
        } else {
            std::string next = directory_of(path);
            next += '/';
            next += text;
            path = std::move(next);
        }
    }
    errno = ELOOP;
    return {};
}

// A directory with the sticky bit lets only the owner of a file (or of the
// directory) replace it, whatever the file's own permissions say.
bool sticky_forbids_rename(const std::string &path, const struct stat &old) {
    struct stat dir {};
    uid_t me = geteuid();
    return stat(directory_of(path).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && me != 0 &&
           me != old.st_uid && me != dir.st_uid;
}

// Gives the new file the old one's owner and group where the process may
// (chown clears the set-ID bits, so it comes before the mode), then the
// old permission bits: false when the bits cannot be set.
bool keep_owner_and_mode(int fd, const struct stat &old) {
    struct stat now {};
    if (fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Where neither may be kept, the new file stays the writer's.
        bool kept = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                    fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        (void)kept;
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// Flushes fp to disk and closes it: true when ok and every step succeeds;
// otherwise errno holds the first failure's cause.
bool finish(std::FILE *fp, bool ok) noexcept {
    ok = ok && std::fflush(fp) == 0;
    // EINVAL: a file that has nothing to sync (a pipe, a terminal).
    if (int fd = fileno(fp); ok && fd >= 0)
        ok = fsync(fd) == 0 || errno == EINVAL;
    const int cause = ok ? 0 : errno;
    ok = close_checked(fp) && ok;
    if (!ok && cause != 0)
        errno = cause;
    return ok;
}

// Copies the whole scratch file over the file at path, truncated first.
bool copy_over(std::FILE *scratch, const std::string &path) {
    errno = 0;
    std::FILE *out = file_ops.open(path.c_str(), "w");
    if (!out)
        return false;
    char buf[65536];
    bool ok = true;
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(fileno(scratch), buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_all(fileno(out), buf, static_cast<std::size_t>(n));
        at += n;
    }
    return finish(out, ok);
}

// Records why path cannot be written, from errno, and gives false.
bool cannot_write(const std::string &path) noexcept {
    int err = errno ? errno : EIO;
    set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(err));
    return false;
}

}  // namespace

Replacement::~Replacement() {
    if (text_)
        std::fclose(text_);
    std::free(text_buf_);
    if (fp_)
        file_ops.close(fp_);
    if (!temp_.empty())
        std::remove(temp_.c_str());
}

std::FILE *Replacement::stream() {
    // The text goes to the file in one write at the close, so that it
    // passes through file_ops.write as the rows of a raster map do.
    if (!text_ && fp_) {
        text_ = open_memstream(&text_buf_, &text_size_);
        if (!text_)
            throw std::bad_alloc();
    }
    return text_;
}

bool Replacement::begin(const std::string &path) {
    path_ = follow_links(path);
    if (path_.empty())
        return cannot_write(path);
    struct stat old {};
    bool exists = stat(path_.c_str(), &old) == 0;
    if (exists) {
        // The rename would need only the directory's permission: the file
        // itself must be writable, as it is for an open for writing.
        if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0)
            return cannot_write(path_);
        if (!S_ISREG(old.st_mode))
            return open_where_it_is();
        if (sticky_forbids_rename(path_, old))
            return open_in_place();
    }
    if (!open_temporary()) {
        bool refused = errno == EACCES || errno == EPERM;
        if (exists && refused)
            return open_in_place();
        return cannot_write(path_);
    }
    if (exists && !keep_owner_and_mode(fileno(fp_), old)) {
        cannot_write(path_);
        close();
        return false;
    }
    return true;
}

bool Replacement::open_temporary() {
    static unsigned counter = 0;
    std::string dir = directory_of(path_);
    // The leading '.' keeps the temporary file out of every list of names.
    for (int attempt = 0; attempt < 100 && !fp_; ++attempt) {
        temp_ = dir + "/.tvk-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        errno = 0;
        fp_ = file_ops.open(temp_.c_str(), "wx");
        if (!fp_ && errno != EEXIST)
            break;
    }
    if (!fp_)
        temp_.clear();
    return fp_ != nullptr;
}

bool Replacement::open_where_it_is() {
    in_place_ = true;
    errno = 0;
    fp_ = file_ops.open(path_.c_str(), "w");
    return fp_ != nullptr || cannot_write(path_);
}

bool Replacement::open_in_place() {
    // The new text gathers in a scratch file and goes over the old one at
    // close: until then the old file stays as it was, so that a writer
    // that gives up or stops leaves it whole.
    in_place_ = staged_ = true;
    errno = 0;
    fp_ = std::tmpfile();
    if (!fp_)
        set_reason("cannot write <%s>: no scratch file for its new text: %s", path_.c_str(),
                   std::strerror(errno ? errno : EIO));
    return fp_ != nullptr;
}

bool Replacement::close() {
    if (!fp_)
        return false;
    std::FILE *fp = fp_;
    fp_ = nullptr;
    errno = 0;
    bool ok = true;
    if (text_) {
        // Closing the memory stream puts its whole text in text_buf_.
        ok = std::fclose(text_) == 0;
        text_ = nullptr;
        ok = ok && write_all(fileno(fp), text_buf_, text_size_);
        std::free(text_buf_);
        text_buf_ = nullptr;
    }
    if (staged_) {
        ok = ok && std::fflush(fp) == 0 && copy_over(fp, path_);
        const int cause = ok ? 0 : errno;
        std::fclose(fp);  // the scratch file, which goes with it
        errno = cause;
    } else {
        ok = finish(fp, ok);
    }
    if (!ok)
        cannot_write(path_);
    if (!ok && !temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
    written_ = ok;
    return ok;
}

bool Replacement::install() {
    if (fp_ || !written_)
        return false;
    written_ = false;
    if (in_place_)
        return true;
    bool ok = file_ops.rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        cannot_write(path_);
        std::remove(temp_.c_str());
    }
    temp_.clear();
    return ok;
}

Replaced replace_file(const char *element, const char *name, std::string_view text) {
    const std::string path = new_file_path(element, name);
    Replacement file;
    if (path.empty() || !file.begin(path))
        return Replaced::not_begun;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        cannot_write(path);
        return Replaced::not_written;
    }
    return file.commit() ? Replaced::done : Replaced::not_written;
}

}  // namespace tovak

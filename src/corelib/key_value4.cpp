// key_value4: one key set in, or looked up from, a key/value file.  Both
// read the whole file into a list, which they release before returning.
//
// An update holds an exclusive lock (flock) on the file for its whole
// read, change and write, so that updates from several processes follow
// one another and none is lost.  The lock is taken on the file itself
// rather than on a lock file beside it: that needs no right to write the
// directory and leaves nothing behind.  The write replaces the file by a
// rename, so the locked file may have been replaced by the time the lock
// is granted: the update then drops it and locks the new file, until the
// file it locked is the one the name gives.  The text is read through the
// locked descriptor, and the lock is let go only after the new file is in
// place.  A plain write and a lookup take no lock: the rename shows them
// the old text or the new.  Where the file system offers no locks (or the
// file is a pipe or a device), the update goes on without one.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gis.h"
#include "guard.hpp"
#include "key_value.hpp"

namespace {

// Waits for the exclusive lock: false when the file system has none.
bool lock(int fd) {
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// True while the name still gives the file open on fd.
bool still_named(int fd, const char *file) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && stat(file, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The file opened for reading and locked (null with -1 when it cannot be
// opened); its close lets the lock go.
std::FILE *open_locked(const char *file) {
    for (;;) {
        int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat st {};
        bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!regular || !lock(fd) || still_named(fd, file)) {
            std::FILE *fp = fdopen(fd, "r");
            if (!fp)
                ::close(fd);
            return fp;
        }
        ::close(fd);  // replaced while we waited: lock the new file
    }
}

struct Fclose {
    void operator()(std::FILE *fp) const noexcept { std::fclose(fp); }
};

int update(const char *file, const char *key, const char *value) {
    std::unique_ptr<std::FILE, Fclose> fp(file ? open_locked(file) : nullptr);
    if (!fp)
        return tovak::fail(-1, "cannot read <%s>: %s", file ? file : "", std::strerror(errno));
    int stat;
    struct Key_Value *kv = tovak::read_key_value_stream(fp.get(), stat);
    if (stat != 0) {
        tovak::prefix_reason("cannot read <%s>", file);
        return stat;
    }
    if (!G_set_key_value(key, value, kv)) {
        G_free_key_value(kv);
        tovak::prefix_reason("cannot update <%s>", file);
        return -2;
    }
    G_write_key_value_file(file, kv, &stat);
    G_free_key_value(kv);
    return stat;
}

}  // namespace

extern "C" {

int G_update_key_value_file(const char *file, const char *key, const char *value) {
    return tovak::guarded(-2, [&] { return update(file, key, value); });
}

int G_lookup_key_value_from_file(const char *file, const char *key, char value[], int n) {
    // With n below 1 (or no buffer) there is not even room for the
    // terminator: nothing is copied, and the result is still the one the
    // file gives.
    bool copy = value != nullptr && n >= 1;
    if (copy)
        value[0] = '\0';
    int stat;
    struct Key_Value *kv = G_read_key_value_file(file, &stat);
    if (stat != 0)
        return stat;
    int result = 0;
    if (const char *v = G_find_key_value(key, kv)) {
        if (copy) {
            // All n bytes are written (NUL padding), and a longer value is
            // cut to n-1 characters so that the buffer stays terminated.
            std::strncpy(value, v, static_cast<size_t>(n));
            value[n - 1] = '\0';
        }
        result = 1;
    } else {
        tovak::set_reason("key <%s> not found in <%s>", key ? key : "", file);
    }
    G_free_key_value(kv);
    return result;
}

}  // extern "C"

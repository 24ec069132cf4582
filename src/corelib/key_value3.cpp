// key_value3: a Key_Value list as a named text file, with a status code.
//
// A file is never rewritten in place: the new text goes into a temporary
// file beside it, which replaces the old file by a rename only once every
// pair was written and the data reached the disk.  A failed or partial
// write therefore leaves the old file as it was, and a reader at the same
// moment sees either the old text or the new, never a part of it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gis.h"
#include "internal.hpp"

namespace {

// The file that a write replaces: a symbolic link is followed, so that the
// file it names is replaced and the link stays.
std::string target_of(const char *file) {
    struct stat st {};
    if (lstat(file, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = realpath(file, nullptr)) {
            std::string t = real;
            std::free(real);
            return t;
        }
    }
    return file;
}

// Status of writing kv to file: 0, -3 (the file cannot be written) or -4
// (writing failed; an ordinary file is then untouched).
// A pipe or a device (or a directory, which fails to open) is written
// where it is: renaming a file over it would replace it.
int write_in_place(const std::string &target, const struct Key_Value *kv) {
    std::FILE *fp = tovak::file_ops.open(target.c_str(), "w");
    if (!fp)
        return tovak::fail(-3, "cannot write <%s>: %s", target.c_str(), std::strerror(errno));
    int written = G_fwrite_key_value(fp, kv);
    if (written != 0) {
        tovak::close_checked(fp);
        tovak::prefix_reason("cannot write <%s>", target.c_str());
        return -4;
    }
    if (!tovak::close_checked(fp))
        return tovak::fail(-4, "cannot write <%s>: %s", target.c_str(), std::strerror(errno));
    return 0;
}

int write_file(const char *file, const struct Key_Value *kv) {
    std::string target = target_of(file);
    struct stat old {};
    bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return write_in_place(target, kv);
    // A file that the user may not write still refuses to be written.
    if (exists && access(target.c_str(), W_OK) != 0)
        return tovak::fail(-3, "cannot write <%s>: %s", target.c_str(), std::strerror(errno));

    tovak::Replacement replacement;
    if (!replacement.begin(target))
        return -3;
    int written = G_fwrite_key_value(replacement.stream(), kv);
    if (written != 0) {
        {
            tovak::KeepReason keep;  // the refused or failed pair is the cause
            replacement.close();
        }
        tovak::prefix_reason("cannot write <%s>", target.c_str());
        return -4;
    }
    if (!replacement.close() || !replacement.install())
        return -4;
    return 0;
}

}  // namespace

extern "C" {

int G_write_key_value_file(const char *file, const struct Key_Value *kv, int *stat) {
    int status = tovak::guarded(-3, [&] {
        if (!file)
            return tovak::fail(-3, "cannot write a key/value file: no file name given");
        return write_file(file, kv);
    });
    if (stat)
        *stat = status;
    return status != 0 ? 1 : 0;
}

struct Key_Value *G_read_key_value_file(const char *file, int *stat) {
    int status = 0;
    struct Key_Value *kv = nullptr;
    std::FILE *fp = file ? std::fopen(file, "r") : nullptr;
    if (!fp) {
        status = file ? tovak::fail(-1, "cannot read <%s>: %s", file, std::strerror(errno))
                      : tovak::fail(-1, "cannot read a key/value file: no file name given");
    } else {
        kv = G_fread_key_value(fp);
        // A stream that failed part-way (or a directory, which opens but
        // cannot be read) must not pass for a shorter file: an update
        // would write the short list back and lose the rest.
        bool read_failed = std::ferror(fp) != 0;
        int read_errno = read_failed ? errno : 0;
        std::fclose(fp);
        if (!kv) {
            tovak::prefix_reason("cannot read <%s>", file);
            status = -2;
        } else if (read_failed) {
            G_free_key_value(kv);
            kv = nullptr;
            status = tovak::fail(-1, "cannot read <%s>: %s", file,
                                 read_errno ? std::strerror(read_errno) : "read error");
        }
    }
    if (stat)
        *stat = status;
    return kv;
}

}  // extern "C"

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
        return -3;
    int written = G_fwrite_key_value(fp, kv);
    return tovak::close_checked(fp) && written == 0 ? 0 : -4;
}

int write_file(const char *file, const struct Key_Value *kv) {
    std::string target = target_of(file);
    struct stat old {};
    bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return write_in_place(target, kv);
    // A file that the user may not write still refuses to be written.
    if (exists && access(target.c_str(), W_OK) != 0)
        return -3;

    tovak::Replacement replacement;
    if (!replacement.begin(target))
        return -3;
    int written = G_fwrite_key_value(replacement.stream(), kv);
    if (!replacement.close() || written != 0 || !replacement.install())
        return -4;
    return 0;
}

}  // namespace

extern "C" {

int G_write_key_value_file(const char *file, const struct Key_Value *kv, int *stat) {
    int status = tovak::guarded(-3, [&] { return file ? write_file(file, kv) : -3; });
    if (stat)
        *stat = status;
    return status != 0 ? 1 : 0;
}

struct Key_Value *G_read_key_value_file(const char *file, int *stat) {
    int status = 0;
    struct Key_Value *kv = nullptr;
    std::FILE *fp = file ? std::fopen(file, "r") : nullptr;
    if (!fp) {
        status = -1;
    } else {
        kv = G_fread_key_value(fp);
        // A stream that failed part-way (or a directory, which opens but
        // cannot be read) must not pass for a shorter file: an update
        // would write the short list back and lose the rest.
        bool read_failed = std::ferror(fp) != 0;
        std::fclose(fp);
        if (!kv) {
            status = -2;
        } else if (read_failed) {
            G_free_key_value(kv);
            kv = nullptr;
            status = -1;
        }
    }
    if (stat)
        *stat = status;
    return kv;
}

}  // extern "C"

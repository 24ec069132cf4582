// key_value3: a Key_Value list as a named text file, with a status code.
//
// A file is never rewritten in place: the new text goes into a temporary
// file beside it, which replaces the old file by a rename only once every
// pair was written and the data reached the disk.  A failed or partial
// write therefore leaves the old file as it was, and a reader at the same
// moment sees either the old text or the new, never a part of it.  The
// exceptions, and how links, permissions and owners are treated, are those
// of every file the library replaces whole (files.hpp): a symbolic link
// is followed, a file the process may not write is refused (-3), the owner
// and group are kept where the process may set them, and a pipe or a
// writable file in a directory that the process may not write is written
// in place (the one case that is not crash-safe).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "key_value.hpp"

namespace {

// Status of writing kv to file: 0, -3 (the file cannot be written) or -4
// (writing failed; a file replaced whole is then untouched).
int write_file(const char *file, const struct Key_Value *kv) {
    tovak::Replacement replacement;
    if (!replacement.begin(file))
        return -3;
    int written = G_fwrite_key_value(replacement.stream(), kv);
    if (!replacement.close())
        return -4;
    if (written != 0) {
        // The pair that was refused or failed is the cause.
        tovak::prefix_reason("cannot write every pair to <%s>", file);
        return -4;
    }
    return replacement.install() ? 0 : -4;
}

}  // namespace

namespace tovak {

struct Key_Value *read_key_value_stream(std::FILE *fp, int &status) {
    struct Key_Value *kv = G_fread_key_value(fp);
    // A stream that failed part-way (or a directory, which opens but
    // cannot be read) must not pass for a shorter file: an update would
    // write the short list back and lose the rest.
    if (!kv) {
        status = -2;
        set_reason("%s", "the key/value list cannot be built");
    } else if (std::ferror(fp)) {
        set_reason("%s", "a read failed before the end");
        G_free_key_value(kv);
        kv = nullptr;
        status = -1;
    } else {
        status = 0;
    }
    return kv;
}

}  // namespace tovak

extern "C" {

int G_write_key_value_file(const char *file, const struct Key_Value *kv, int *stat) {
    int status = tovak::guarded(-3, [&] {
        return file ? write_file(file, kv)
                    : tovak::fail(-3, "cannot write a key/value file: no file name given");
    });
    if (stat)
        *stat = status;
    return status != 0 ? 1 : 0;
}

struct Key_Value *G_read_key_value_file(const char *file, int *stat) {
    int status = -1;
    struct Key_Value *kv = nullptr;
    if (std::FILE *fp = file ? std::fopen(file, "r") : nullptr) {
        kv = tovak::read_key_value_stream(fp, status);
        std::fclose(fp);
        if (!kv)
            tovak::prefix_reason("cannot read <%s>", file);
    } else {
        tovak::set_reason("cannot read <%s>: %s", file ? file : "", std::strerror(errno));
    }
    if (stat)
        *stat = status;
    return kv;
}

}  // extern "C"

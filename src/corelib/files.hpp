// files.hpp - the files of the database: the file operations that tests
// can make fail (file_ops), the paths of mapsets and their files (open,
// find_file), new directories built aside (new_dir) and files replaced
// whole (replace).  Never installed.
#ifndef TOVAK_FILES_HPP
#define TOVAK_FILES_HPP

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tovak {

// The file operations that the writers of database files go through, so
// that tests can make any one open, write, close or rename fail on purpose.
// Every byte that the library writes into a file of the database goes
// through write: the text of a replaced file (Replacement) and the rows of
// a raster map alike.
struct FileOps {
    std::FILE *(*open)(const char *path, const char *mode);
    // n bytes of buf to fd at offset, or at the file's position when offset
    // is negative (a pipe has none): a result and errno as pwrite or write.
    ssize_t (*write)(int fd, const void *buf, std::size_t n, off_t offset);
    int (*close)(std::FILE *fp);
    int (*rename)(const char *from, const char *to);
};
extern FileOps file_ops;

// Writes all n bytes through file_ops.write, at offset (at the file's
// position when negative), going on after a short write: false, with errno
// set, when they do not all go.
bool write_all(int fd, const void *buf, std::size_t n, off_t offset = -1) noexcept;

// Closes through file_ops.close; RAII for streams the library opens itself.
struct FileCloser {
    void operator()(std::FILE *fp) const noexcept { file_ops.close(fp); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Closes fp through file_ops and reports whether everything written to it
// reached the file: false when an earlier write failed or the close did.
bool close_checked(std::FILE *fp) noexcept;

// Path of a mapset directory (empty view: the current mapset), or "" when
// the database is unset or a name is illegal (the reason is recorded).
std::string mapset_path(std::string_view mapset = {});

// Whether the directory of a mapset (empty view: the current mapset)
// exists; when not, records which of database, location and mapset is
// missing, or why there is no path.
bool mapset_exists(std::string_view mapset = {});

// Path of element/name in a mapset (empty view: the current mapset), or ""
// when the element, the name or the database is not usable (the reason is
// recorded).
std::string file_path(const char *element, const char *name, std::string_view mapset);

// "element/name" ("name" for the empty element), as reasons show a file.
std::string element_name(const char *element, const char *name);

// The one stored copy of a mapset name (or of a location name, for
// G_location): the pointer stays valid, and the text unchanged, for the
// life of the process.  Every function that hands a found mapset, the
// current mapset or the current location to its caller hands out this
// pointer.
const char *mapset_name(std::string_view name);

// Path of element/name in the current mapset with its directory made, for
// a file about to be written; "" (with the reason) when a name is illegal,
// the current mapset is not an existing directory, a directory of the
// element cannot be made, or one (such as "colr2" or "colr2/PERMANENT") is
// a symbolic link: a writer never follows one out of the mapset.  Only
// element directories are ever made here, never the database, a location
// or a mapset.
std::string new_file_path(const char *element, const char *name);

// A directory of the database (a location, a mapset) built aside under a
// hidden temporary name in its parent, then put in place by one rename that
// never replaces: it appears with all its files or not at all.  Each step
// records its reason on failure.
class NewDir {
public:
    NewDir() = default;
    NewDir(const NewDir &) = delete;
    NewDir &operator=(const NewDir &) = delete;
    ~NewDir();  // a tree not installed is removed

    // Starts parent/name as an empty temporary directory in parent.
    bool begin(const std::string &parent, const std::string &name);
    // A directory or a file (flushed to disk) below the new directory.
    bool make_subdir(const std::string &relative);
    bool write_file(const std::string &relative, const std::string &text);
    // Renames the tree to parent/name: 1, 0 when parent/name exists
    // already, -1 on any other failure (the tree is then removed).
    int install();

private:
    std::string parent_, name_, temp_;
};

// A file replaced whole.  The new text goes into a temporary file beside
// the old one (with the old file's owner, group and permission bits before
// any byte is written) and takes its place by a rename only when every
// write, the flush to disk and the close succeeded; the open, the writes,
// the close and the rename go through file_ops.
// So a failure or a kill at any point leaves the old file as it was, a
// reader sees the old text or the new and never a part, and no temporary
// file is left (after a kill, at most a hidden ".tvk-*" file beside it).
//
// The file is the one that path names:
// - a symbolic link (a chain of them, or one that names no file yet) is
//   followed: the file it names is written and the link stays;
// - a file that the process may not write, judged with its effective IDs
//   as an open for writing would judge it, is refused, although the rename
//   would need only the directory's permission;
// - the owner and group of the old file are kept where the process may
//   set them (the super-user always; anyone else at most the group, and
//   only one of his own); otherwise the new file is the writer's, with the
//   old permission bits;
// - a pipe or a device is written where it is (a rename would replace it);
// - a file that may be written in a directory that may not (or in a
//   directory with the sticky bit where another user owns the file) is
//   written in place: the new text gathers in a scratch file (tmpfile)
//   and is copied over the old file, truncated first, at close.  Until
//   then the old file is whole, also when the writer gives up or fails;
//   a failure or a kill during that copy leaves a cut file, the one case
//   that is not crash-safe.
// Every failure records its reason for G_last_error.
class Replacement {
public:
    Replacement() = default;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();  // an uncommitted temporary file is closed and removed

    // Starts the new version of path: false when the file may not be
    // written, or no temporary file can be made beside it and it cannot be
    // written in place either.
    bool begin(const std::string &path);
    // The stream that takes the new text.  It gathers the text in memory;
    // close() writes it to the file through file_ops.write.
    std::FILE *stream();
    // The file's descriptor, for a writer that writes through write_all
    // itself (the rows of a raster map) and never through stream().
    int fd() const { return fp_ ? fileno(fp_) : -1; }
    // Writes the gathered text, flushes it to disk and closes the file:
    // true when every byte is there.  After a failure the temporary file
    // is gone.
    bool close();
    // Renames the closed temporary file over the file: true when it is
    // there (a file written in place is there once closed).
    bool install();
    bool commit() { return close() && install(); }

private:
    bool open_temporary();
    bool open_in_place();     // a regular file, through a scratch file
    bool open_where_it_is();  // a pipe, a device: opened at once

    std::string path_, temp_;
    std::FILE *fp_ = nullptr;
    std::FILE *text_ = nullptr;  // the memory stream of stream(), once asked for
    char *text_buf_ = nullptr;
    std::size_t text_size_ = 0;
    bool in_place_ = false;
    bool staged_ = false;  // in place, through a scratch file
    bool written_ = false;
};

// Writes text as file element/name of the current mapset (its directory
// made as new_file_path makes it), replacing any old file whole as a
// Replacement does.  A failure leaves the old file as it was and records
// its reason: not_begun when the file could not be started (an illegal
// name, no mapset, a file that may not be written), not_written when the
// text could not be written whole or put in place.
enum class Replaced { done, not_begun, not_written };
Replaced replace_file(const char *element, const char *name, std::string_view text);

}  // namespace tovak

#endif  // TOVAK_FILES_HPP

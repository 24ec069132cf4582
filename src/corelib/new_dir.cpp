// new_dir: a directory of the database built aside and put in place whole,
// so that a location or a mapset is there with all its files or not at all.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files.hpp"
#include "guard.hpp"

namespace tovak {

namespace {

// Removes a tree that this process built (plain files and directories).
void remove_tree(const std::string &path) {
    if (DIR *dir = opendir(path.c_str())) {
        while (const dirent *e = readdir(dir)) {
            std::string_view n = e->d_name;
            if (n == "." || n == "..")
                continue;
            std::string child = path + '/' + e->d_name;
            struct stat st {};
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

bool sync_dir(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

NewDir::~NewDir() {
    if (!temp_.empty())
        remove_tree(temp_);
}

bool NewDir::begin(const std::string &parent, const std::string &name) {
    parent_ = parent;
    name_ = name;
    // The leading '.' keeps the half-built directory out of every list of
    // locations and mapsets.
    temp_ = parent + "/.tvk-new-" + name + "-" + std::to_string(getpid());
    remove_tree(temp_);  // left by an earlier process of the same id
    if (mkdir(temp_.c_str(), 0777) != 0) {
        set_reason("cannot make <%s>: %s", temp_.c_str(), std::strerror(errno));
        temp_.clear();
        return false;
    }
    return true;
}

bool NewDir::make_subdir(const std::string &relative) {
    std::string path = temp_ + '/' + relative;
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    set_reason("cannot make <%s>: %s", path.c_str(), std::strerror(errno));
    return false;
}

bool NewDir::write_file(const std::string &relative, const std::string &text) {
    std::string path = temp_ + '/' + relative;
    std::FILE *fp = file_ops.open(path.c_str(), "w");
    if (!fp) {
        set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    errno = 0;
    bool ok = write_all(fileno(fp), text.data(), text.size()) && fsync(fileno(fp)) == 0;
    int err = errno;
    ok = close_checked(fp) && ok;
    if (!ok)
        set_reason("cannot write <%s>: %s", path.c_str(), std::strerror(err ? err : EIO));
    return ok;
}

int NewDir::install() {
    std::string target = parent_ + '/' + name_;
    if (!sync_dir(temp_)) {
        set_reason("cannot write <%s>: %s", temp_.c_str(), std::strerror(errno));
        return -1;
    }
    // renameat2 with RENAME_NOREPLACE: a plain rename would replace an
    // empty directory of that name, and checking first would race.
    if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        set_reason("cannot make <%s>: %s", target.c_str(), std::strerror(err));
        return err == EEXIST ? 0 : -1;
    }
    temp_.clear();
    sync_dir(parent_);
    return 1;
}

}  // namespace tovak

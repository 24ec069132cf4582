// fail_files.hpp - makes one call of the library's file operations fail on
// purpose, as a full disk, a failing device or a vanished directory would:
// the open, the write, the close or the rename of a file that a writer of
// the database makes (tovak::file_ops, which every such writer goes
// through).
//
// The k-th call (counted from 1) of the kind chosen, or of any kind, fails
// with an error number: an open gives null, a write and a rename -1, and a
// close closes the stream and then reports the failure, as a close whose
// last flush failed does.  fail_each_call runs a writer once for each call
// it makes, failing that call, as SQLite's tests fail each I/O in turn, so
// that no step of a multi-step writer goes untried.
//
// One FailFiles at a time, in the single thread of a test.
#ifndef TOVAK_FAIL_FILES_HPP
#define TOVAK_FAIL_FILES_HPP

#include <cerrno>
#include <cstdio>
#include <string>

#include "capture.hpp"
#include "files.hpp"
#include "gis.h"

namespace tovak::testing {

enum class FileCall { any, open, write, close, rename };

class FailFiles {
public:
    // Fails the k-th call of kind which from now on (k = 0: none, the
    // calls are only counted) and, when persistent, every one after it.
    explicit FailFiles(long k, FileCall which = FileCall::any, int error = EIO,
                       bool persistent = false)
        : saved_(tovak::file_ops), k_(k), which_(which), error_(error), persistent_(persistent) {
        active() = this;
        tovak::file_ops.open = [](const char *path, const char *mode) -> std::FILE * {
            return strike(FileCall::open) ? nullptr : active()->saved_.open(path, mode);
        };
        tovak::file_ops.write = [](int fd, const void *buf, std::size_t n, off_t offset) -> ssize_t {
            return strike(FileCall::write) ? -1 : active()->saved_.write(fd, buf, n, offset);
        };
        tovak::file_ops.close = [](std::FILE *fp) {
            FailFiles *self = active();
            bool fail = strike(FileCall::close);
            int result = self->saved_.close(fp);
            if (!fail)
                return result;
            errno = self->error_;
            return EOF;
        };
        tovak::file_ops.rename = [](const char *from, const char *to) {
            return strike(FileCall::rename) ? -1 : active()->saved_.rename(from, to);
        };
    }
    ~FailFiles() {
        tovak::file_ops = saved_;
        active() = nullptr;
    }
    FailFiles(const FailFiles &) = delete;
    FailFiles &operator=(const FailFiles &) = delete;

    // Calls of the chosen kind so far.
    long calls() const { return calls_; }
    // Whether a call was made to fail, and the kind of the first one.
    bool fired() const { return fired_ != FileCall::any; }
    FileCall fired_at() const { return fired_; }

private:
    static FailFiles *&active() {
        static FailFiles *current = nullptr;
        return current;
    }

    static bool strike(FileCall kind) {
        FailFiles *self = active();
        if (self->which_ != FileCall::any && self->which_ != kind)
            return false;
        ++self->calls_;
        if (self->k_ == 0 || self->calls_ < self->k_ ||
            (self->calls_ > self->k_ && !self->persistent_))
            return false;
        if (self->fired_ == FileCall::any)
            self->fired_ = kind;
        errno = self->error_;
        return true;
    }

    tovak::FileOps saved_;
    long k_;
    FileCall which_;
    int error_;
    bool persistent_;
    long calls_ = 0;
    FileCall fired_ = FileCall::any;
};

// Runs attempt(k) for k = 1, 2, ... for as long as it says that its k-th
// call was made to fail (attempt arms FailFiles(k) itself, after building
// the old state that the failure must leave whole); gives the number of
// calls that were failed, one per run.
template <class Attempt>
long fail_each_call(Attempt attempt) {
    constexpr long limit = 10000;  // a writer that never ends its calls
    long k = 1;
    while (k < limit && attempt(k))
        ++k;
    return k - 1;
}

// What a writer did when its k-th file call failed: whether it reported
// success, the kind of call that failed (any: none did, the writer made
// fewer than k calls), what it wrote on standard error, and its reason.
struct FailedWrite {
    bool ok;
    FileCall failed_call;
    std::string warning, reason;
};

template <class Write>
FailedWrite write_failing(long k, Write write) {
    Capture err;
    FailedWrite r{};
    {
        FailFiles fail(k);
        r.ok = write();
        r.failed_call = fail.fired_at();
    }
    r.warning = err.take();
    r.reason = G_last_error();
    return r;
}

}  // namespace tovak::testing

#endif

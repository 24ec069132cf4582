/* killshim: an LD_PRELOAD library that kills its process with SIGKILL just
 * before the N-th file-system call, to show what a writer leaves on disk
 * when it dies at that point.
 *
 * Environment:
 *   KILLSHIM_AT   N >= 1: the N-th counted call raises SIGKILL before it
 *                 runs.  Unset or 0: the calls are only counted.
 *   KILLSHIM_LOG  a file to which each counted call appends one line,
 *                 "<number> <function>\n" (written with the raw system
 *                 calls, so the log itself is never counted).
 *
 * Counted are the calls that change what is on disk or make it durable:
 * opening (which may create or truncate), writing, syncing, closing,
 * renaming, linking, removing, making directories, changing modes and
 * owners, truncating and locking.  The stdio functions that reach the
 * file (fopen, fwrite, fputs, fprintf, fflush, fclose) are counted as
 * calls of their own, because the C library reaches the system calls
 * under them without passing through these symbols.  Reads and stats
 * change nothing and are not counted.
 *
 * A test runs the writer with N = 1, 2, ... until it exits by itself, and
 * after each kill checks that every file is either old or new.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static unsigned long calls;

static void log_call(unsigned long n, const char *name) {
    const char *log = getenv("KILLSHIM_LOG");
    if (!log || !*log)
        return;
    char line[128];
    int len = snprintf(line, sizeof line, "%lu %s\n", n, name);
    long fd = syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (len > 0)
        (void)syscall(SYS_write, fd, line, (size_t)len);
    (void)syscall(SYS_close, fd);
}

/* Counts one call and dies before it when it is the chosen one. */
static void reached(const char *name) {
    unsigned long n = ++calls;
    log_call(n, name);
    const char *at = getenv("KILLSHIM_AT");
    if (at && strtoul(at, NULL, 10) == n)
        (void)syscall(SYS_kill, (long)getpid(), SIGKILL);
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

/* Calls with a fixed argument list: counted, then passed on unchanged. */
#define PASS(ret, name, params, args)           \
    ret name params {                           \
        reached(#name);                         \
        return NEXT(ret(*) params, #name) args; \
    }

/* open and its relatives take a mode only when they may create a file. */
static mode_t mode_of(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

#define PASS_OPEN(name)                                                         \
    int name(const char *path, int flags, ...) {                                \
        va_list ap;                                                             \
        va_start(ap, flags);                                                    \
        mode_t mode = mode_of(flags, ap);                                       \
        va_end(ap);                                                             \
        reached(#name);                                                         \
        return NEXT(int (*)(const char *, int, ...), #name)(path, flags, mode); \
    }

#define PASS_OPENAT(name)                                                                   \
    int name(int dirfd, const char *path, int flags, ...) {                                 \
        va_list ap;                                                                         \
        va_start(ap, flags);                                                                \
        mode_t mode = mode_of(flags, ap);                                                   \
        va_end(ap);                                                                         \
        reached(#name);                                                                     \
        return NEXT(int (*)(int, const char *, int, ...), #name)(dirfd, path, flags, mode); \
    }

PASS_OPEN(open)
PASS_OPEN(open64)
PASS_OPENAT(openat)
PASS_OPENAT(openat64)
PASS(int, creat, (const char *path, mode_t mode), (path, mode))
PASS(FILE *, fopen, (const char *path, const char *mode), (path, mode))
PASS(FILE *, fopen64, (const char *path, const char *mode), (path, mode))
PASS(FILE *, freopen, (const char *path, const char *mode, FILE *fp), (path, mode, fp))
PASS(int, fclose, (FILE * fp), (fp))
PASS(int, fflush, (FILE * fp), (fp))
PASS(size_t, fwrite, (const void *p, size_t size, size_t n, FILE *fp), (p, size, n, fp))
PASS(int, fputs, (const char *s, FILE *fp), (s, fp))
PASS(ssize_t, write, (int fd, const void *p, size_t n), (fd, p, n))
PASS(ssize_t, pwrite, (int fd, const void *p, size_t n, off_t at), (fd, p, n, at))
PASS(ssize_t, pwrite64, (int fd, const void *p, size_t n, off_t at), (fd, p, n, at))
PASS(int, close, (int fd), (fd))
PASS(int, fsync, (int fd), (fd))
PASS(int, fdatasync, (int fd), (fd))
PASS(int, ftruncate, (int fd, off_t len), (fd, len))
PASS(int, truncate, (const char *path, off_t len), (path, len))
PASS(int, rename, (const char *from, const char *to), (from, to))
PASS(int, renameat, (int fd1, const char *from, int fd2, const char *to), (fd1, from, fd2, to))
PASS(int, renameat2, (int fd1, const char *from, int fd2, const char *to, unsigned flags),
     (fd1, from, fd2, to, flags))
PASS(int, link, (const char *from, const char *to), (from, to))
PASS(int, linkat, (int fd1, const char *from, int fd2, const char *to, int flags),
     (fd1, from, fd2, to, flags))
PASS(int, symlink, (const char *target, const char *path), (target, path))
PASS(int, symlinkat, (const char *target, int fd, const char *path), (target, fd, path))
PASS(int, unlink, (const char *path), (path))
PASS(int, unlinkat, (int fd, const char *path, int flags), (fd, path, flags))
PASS(int, remove, (const char *path), (path))
PASS(int, rmdir, (const char *path), (path))
PASS(int, mkdir, (const char *path, mode_t mode), (path, mode))
PASS(int, mkdirat, (int fd, const char *path, mode_t mode), (fd, path, mode))
PASS(int, chmod, (const char *path, mode_t mode), (path, mode))
PASS(int, fchmod, (int fd, mode_t mode), (fd, mode))
PASS(int, fchmodat, (int fd, const char *path, mode_t mode, int flags), (fd, path, mode, flags))
PASS(int, chown, (const char *path, uid_t uid, gid_t gid), (path, uid, gid))
PASS(int, lchown, (const char *path, uid_t uid, gid_t gid), (path, uid, gid))
PASS(int, fchown, (int fd, uid_t uid, gid_t gid), (fd, uid, gid))
PASS(int, fchownat, (int fd, const char *path, uid_t uid, gid_t gid, int flags),
     (fd, path, uid, gid, flags))
PASS(int, flock, (int fd, int op), (fd, op))

/* fprintf is variadic: count it and hand the list to vfprintf. */
int fprintf(FILE *fp, const char *format, ...) {
    reached("fprintf");
    va_list ap;
    va_start(ap, format);
    int n = NEXT(int (*)(FILE *, const char *, va_list), "vfprintf")(fp, format, ap);
    va_end(ap);
    return n;
}

PASS(int, vfprintf, (FILE * fp, const char *format, va_list ap), (fp, format, ap))

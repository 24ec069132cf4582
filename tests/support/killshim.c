/*
 * killshim.c - an LD_PRELOAD library that kills its process with SIGKILL
 * just before its N-th file-system call (N counted from 0, taken from the
 * environment variable TOVAK_KILL_AT; unset or negative: never).  A crash
 * test runs a writer once for every N, until the writer ends by itself,
 * and looks at the files after each death: a crash at any point.
 *
 * The calls that count are those that create, change, flush, close, name
 * or remove files: the stream calls too, since the C library's own
 * streams write through internal calls that no preload can see.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static long countdown = -2;

static void step(void) {
    if (countdown == -2) {
        const char *v = getenv("TOVAK_KILL_AT");
        countdown = v ? atol(v) : -1;
    }
    if (countdown < 0)
        return;
    if (countdown-- == 0)
        syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t mode_of(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    step();
    return NEXT(open)(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    step();
    return NEXT(open64)(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    step();
    return NEXT(openat)(dir, path, flags, mode);
}

int creat(const char *path, mode_t mode) { step(); return NEXT(creat)(path, mode); }
FILE *fopen(const char *path, const char *mode) { step(); return NEXT(fopen)(path, mode); }
FILE *fopen64(const char *path, const char *mode) { step(); return NEXT(fopen64)(path, mode); }
ssize_t write(int fd, const void *buf, size_t n) { step(); return NEXT(write)(fd, buf, n); }
ssize_t pwrite(int fd, const void *buf, size_t n, off_t at) { step(); return NEXT(pwrite)(fd, buf, n, at); }
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t at) { step(); return NEXT(pwrite64)(fd, buf, n, at); }
size_t fwrite(const void *buf, size_t size, size_t n, FILE *fp) { step(); return NEXT(fwrite)(buf, size, n, fp); }
int fflush(FILE *fp) { step(); return NEXT(fflush)(fp); }
int fclose(FILE *fp) { step(); return NEXT(fclose)(fp); }
int close(int fd) { step(); return NEXT(close)(fd); }
int fsync(int fd) { step(); return NEXT(fsync)(fd); }
int fdatasync(int fd) { step(); return NEXT(fdatasync)(fd); }
int ftruncate(int fd, off_t n) { step(); return NEXT(ftruncate)(fd, n); }
int rename(const char *from, const char *to) { step(); return NEXT(rename)(from, to); }
int renameat(int d1, const char *from, int d2, const char *to) { step(); return NEXT(renameat)(d1, from, d2, to); }
int link(const char *from, const char *to) { step(); return NEXT(link)(from, to); }
int unlink(const char *path) { step(); return NEXT(unlink)(path); }
int unlinkat(int dir, const char *path, int flags) { step(); return NEXT(unlinkat)(dir, path, flags); }
int remove(const char *path) { step(); return NEXT(remove)(path); }
int mkdir(const char *path, mode_t mode) { step(); return NEXT(mkdir)(path, mode); }
int chmod(const char *path, mode_t mode) { step(); return NEXT(chmod)(path, mode); }
int fchmod(int fd, mode_t mode) { step(); return NEXT(fchmod)(fd, mode); }

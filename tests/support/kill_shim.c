/* kill_shim: an LD_PRELOAD library that kills its process at the k-th
 * file-system call, to show what a writer leaves on disk when it dies at
 * any point.  Once the environment holds TOVAK_KILL_ARMED, every call of
 * the functions below is counted; the call numbered TOVAK_KILL_AT is not
 * made: the process sends itself SIGKILL instead (no buffer is flushed,
 * no handler runs).  Calls are counted at the stdio level because the
 * C library's own stdio never goes through the preloadable write(2). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

static long calls = 0;

static void count_call(void) {
    const char *at = getenv("TOVAK_KILL_AT");
    if (getenv("TOVAK_KILL_ARMED") == NULL || at == NULL)
        return;
    if (++calls == atol(at))
        raise(SIGKILL);
}

#define NEXT(name) ((name##_fn)dlsym(RTLD_NEXT, #name))

typedef FILE *(*fopen_fn)(const char *, const char *);
typedef FILE *(*fopen64_fn)(const char *, const char *);
typedef size_t (*fwrite_fn)(const void *, size_t, size_t, FILE *);
typedef int (*fputs_fn)(const char *, FILE *);
typedef int (*fflush_fn)(FILE *);
typedef int (*fclose_fn)(FILE *);
typedef int (*fsync_fn)(int);
typedef int (*rename_fn)(const char *, const char *);
typedef int (*remove_fn)(const char *);
typedef int (*unlink_fn)(const char *);
typedef int (*chmod_fn)(const char *, mode_t);
typedef int (*mkdir_fn)(const char *, mode_t);

FILE *fopen(const char *path, const char *mode) { count_call(); return NEXT(fopen)(path, mode); }
FILE *fopen64(const char *path, const char *mode) { count_call(); return NEXT(fopen64)(path, mode); }
size_t fwrite(const void *p, size_t size, size_t n, FILE *fp) { count_call(); return NEXT(fwrite)(p, size, n, fp); }
int fputs(const char *s, FILE *fp) { count_call(); return NEXT(fputs)(s, fp); }
int fflush(FILE *fp) { count_call(); return NEXT(fflush)(fp); }
int fclose(FILE *fp) { count_call(); return NEXT(fclose)(fp); }
int fsync(int fd) { count_call(); return NEXT(fsync)(fd); }
int rename(const char *from, const char *to) { count_call(); return NEXT(rename)(from, to); }
int remove(const char *path) { count_call(); return NEXT(remove)(path); }
int unlink(const char *path) { count_call(); return NEXT(unlink)(path); }
int chmod(const char *path, mode_t mode) { count_call(); return NEXT(chmod)(path, mode); }
int mkdir(const char *path, mode_t mode) { count_call(); return NEXT(mkdir)(path, mode); }

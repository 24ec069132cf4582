// fail_alloc.cpp - the allocation hook of fail_alloc.hpp: replacements of
// the global operator new and delete and, without AddressSanitizer, of
// malloc, calloc and realloc, that count allocations and fail the armed one.
#include "fail_alloc.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an AddressSanitizer build with this macro; Clang reports the same through
// __has_feature below.
#define TOVAK_HOOK_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAK_HOOK_MALLOC 0
#endif
#endif
#ifndef TOVAK_HOOK_MALLOC
// Neither check found AddressSanitizer, so malloc, calloc and realloc are replaced as well as
// operator new.
#define TOVAK_HOOK_MALLOC 1
#endif

#if TOVAK_HOOK_MALLOC
// The C library's own allocator under its public names, which this file
// takes over: every block still comes from the one heap.
extern "C" void *__libc_malloc(std::size_t n);
extern "C" void *__libc_calloc(std::size_t n, std::size_t size);
extern "C" void *__libc_realloc(void *p, std::size_t n);
extern "C" void *__libc_memalign(std::size_t align, std::size_t n);
extern "C" void __libc_free(void *p);
#endif

namespace {

// Plain integers, constant-initialised: the hook may run before main.
long armed_at = 0;  // 0: off
// Allocations seen since the last arm; it only grows while armed, so count() stays at zero when
// disarmed.
long counted = 0;
bool persistent_failure = false;
bool has_fired = false;

// Counts one allocation and decides whether it fails. For example, arm(3) fails the third call;
// with persistent set, the fourth and later ones fail too, while without it they succeed again.
bool should_fail() noexcept {
    if (armed_at == 0)
        return false;
    ++counted;
    if (counted == armed_at || (persistent_failure && counted > armed_at)) {
        has_fired = true;
        return true;
    }
    return false;
}

// Blocks of operator new, not counted a second time by the malloc hook.
void *raw_alloc(std::size_t n) noexcept {
#if TOVAK_HOOK_MALLOC
    // A zero-byte new must still give a distinct non-null pointer, so one byte is asked for.
    // __libc_malloc goes around the malloc replacement below, which would otherwise count the same
    // allocation a second time.
    return __libc_malloc(n ? n : 1);
#else
    return std::malloc(n ? n : 1);
#endif
}

void *raw_aligned(std::size_t n, std::size_t align) noexcept {
#if TOVAK_HOOK_MALLOC
    return __libc_memalign(align, n ? n : 1);
#else
    void *p = nullptr;
    // posix_memalign reports failure through its result, not through the pointer, so any nonzero
    // result becomes null.
    return posix_memalign(&p, align, n ? n : 1) == 0 ? p : nullptr;
#endif
}

// Every operator delete ends here; frees are never counted or failed.
void raw_free(void *p) noexcept {
#if TOVAK_HOOK_MALLOC
    __libc_free(p);
#else
    std::free(p);
#endif
}

void *new_block(std::size_t n) noexcept { return should_fail() ? nullptr : raw_alloc(n); }

void *new_aligned(std::size_t n, std::align_val_t a) noexcept {
    return should_fail() ? nullptr : raw_aligned(n, static_cast<std::size_t>(a));
}

// Turns a null block into std::bad_alloc for the throwing forms; the nothrow forms pass the null
// on unchanged.
void *or_throw(void *p) {
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

namespace tovak::testing::fail_alloc {

// Resets the count and the fired flag on each call, so count() and fired() describe only the work
// done since this arm.
void arm(long k, bool persistent) {
    armed_at = 0;
    counted = 0;
    has_fired = false;
    persistent_failure = persistent;
    armed_at = k;
}

long count() { return counted; }
bool fired() { return has_fired; }
bool covers_malloc() { return TOVAK_HOOK_MALLOC != 0; }

}  // namespace tovak::testing::fail_alloc

void *operator new(std::size_t n) { return or_throw(new_block(n)); }
void *operator new[](std::size_t n) { return or_throw(new_block(n)); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return new_block(n); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return new_block(n); }
void *operator new(std::size_t n, std::align_val_t a) { return or_throw(new_aligned(n, a)); }
void *operator new[](std::size_t n, std::align_val_t a) { return or_throw(new_aligned(n, a)); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_aligned(n, a);
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_aligned(n, a);
}

// All twelve delete forms ignore size and alignment, since raw_free takes blocks from both
// raw_alloc and raw_aligned.
void operator delete(void *p) noexcept { raw_free(p); }
void operator delete[](void *p) noexcept { raw_free(p); }
void operator delete(void *p, std::size_t) noexcept { raw_free(p); }
void operator delete[](void *p, std::size_t) noexcept { raw_free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { raw_free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { raw_free(p); }
void operator delete(void *p, std::align_val_t) noexcept { raw_free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { raw_free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { raw_free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { raw_free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { raw_free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { raw_free(p); }

#if TOVAK_HOOK_MALLOC
extern "C" {

// A failing malloc sets errno to ENOMEM, as the C library does when the heap is exhausted.
// Otherwise the real allocator serves the request unchanged, zero sizes included.
void *malloc(std::size_t n) noexcept {
    if (should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(n);
}

void *calloc(std::size_t n, std::size_t size) noexcept {
    if (should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(n, size);
}

// A failed realloc does not touch p, so the caller still owns the old block and must free it.
void *realloc(void *p, std::size_t n) noexcept {
    if (should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, n);
}

}  // extern "C"
#endif

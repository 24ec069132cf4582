// fail_alloc.hpp - makes the k-th allocation of a test program fail, to
// show what the library does when memory runs out.
//
// fail_alloc.cpp replaces the global operator new and delete (every form)
// of the program it is linked into; only the out-of-memory test links it.
// A failing operator new throws std::bad_alloc (the nothrow forms give
// null), exactly as when the heap is exhausted.  In a build without
// AddressSanitizer, malloc, calloc and realloc are counted and failed as
// well (they then return null with ENOMEM), which reaches the C library's
// own allocations too (streams, the password database, directories).
// AddressSanitizer owns malloc itself and a second definition would split
// the heap in two, so under it only the C++ allocations are failed; the
// library's C allocations end in G_malloc, G_calloc and G_realloc, whose
// null results are fatal on their own.
//
// Single-threaded, like the library.  Arm it in a child process (fork)
// just before the work to test, so that nothing else is failed.
#ifndef TOVAK_FAIL_ALLOC_HPP
#define TOVAK_FAIL_ALLOC_HPP

namespace tovak::testing::fail_alloc {

// Starts counting allocations from zero: the k-th from now fails (k >= 1)
// and, when persistent, every one after it too.  k = 0 disarms.
void arm(long k, bool persistent = false);
// Allocations counted since the last arm.
long count();
// Whether an allocation was made to fail since the last arm.
bool fired();
// Whether malloc, calloc and realloc are failed too, not only operator new.
bool covers_malloc();

}  // namespace tovak::testing::fail_alloc

#endif

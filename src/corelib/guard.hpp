// guard.hpp - the reasons of failures, for G_last_error, and the one guard
// that keeps exceptions inside the library at its C boundary (error).
// Never installed.
#ifndef TOVAK_GUARD_HPP
#define TOVAK_GUARD_HPP

#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "gis.h"

namespace tovak {

// Records the reason for a failure that a public function is about to
// report through its result, for G_last_error: printf-style, one line.
// Never prints and never allocates.
void set_reason(const char *fmt, ...) noexcept G_PRINTF(1, 2);

// Records the reason and gives result, so that a failure path reads
//     return tovak::fail(-1, "raster map <%s> not found", name);
int fail(int result, const char *fmt, ...) noexcept G_PRINTF(2, 3);

// Room for one reason, terminator included (longer text is cut).
inline constexpr std::size_t reason_capacity = 1024;

// Puts the object before the cause that a helper recorded: the reason
// becomes "<object>: <cause>", as in
//     prefix_reason("raster map <%s> not found", name);
// after the helper recorded "no mapset <x> in location <world>".
void prefix_reason(const char *fmt, ...) noexcept G_PRINTF(1, 2);

// Keeps the reason as it was for its lifetime: a function that succeeds
// while a search or a read inside it failed (a missing WIND that leaves
// the window empty, a colour file that was not there to remove, the mask
// check) must not change what G_last_error says.  With clear set, the
// reason is emptied meanwhile, so that cause() tells what the steps below
// recorded when they failed.
class KeepReason {
public:
    explicit KeepReason(bool clear = false) noexcept;
    KeepReason(const KeepReason &) = delete;
    KeepReason &operator=(const KeepReason &) = delete;
    ~KeepReason();
    // The reason recorded since (fallback when none), for the caller to
    // name as the cause of its own failure: G_last_error is then left to
    // the caller.
    std::string cause(const char *fallback);
    // Leaves the reason recorded since in place (a failure of the caller's
    // own, recorded after this was made).
    void keep_new() noexcept { restore_ = false; }

private:
    char saved_[reason_capacity];
    bool restore_ = true;
};

// Runs f at the C boundary: no exception escapes.  Running out of memory
// is fatal, as for the allocators; any other exception gives fallback,
// with its reason recorded for G_last_error.
template <class R, class F>
R guarded(R fallback, F &&f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc &) {
        G_fatal_error("%s", "Out of memory");
    } catch (const std::exception &e) {
        set_reason("internal error: %s", e.what());
        return fallback;
    } catch (...) {
        set_reason("internal error");
        return fallback;
    }
}

}  // namespace tovak

#endif  // TOVAK_GUARD_HPP

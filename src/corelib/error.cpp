// error: warnings and fatal errors on standard error, and the reason for
// the last failure reported through a result.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gis.h"
#include "guard.hpp"

namespace {

// One line "<label>: <text>\n", written with a single stdio call so that
// the line is not interleaved with other output of the program.
void print_message(const char *label, const char *fmt, va_list ap) {
    char text[2048];
    std::vsnprintf(text, sizeof text, fmt, ap);
    std::fprintf(stderr, "%s: %s\n", label, text);
    std::fflush(stderr);
}

// The reason of the last failure of this thread.  A fixed buffer, so that
// recording a reason never allocates (a reason may follow a failed
// allocation).
constexpr std::size_t reason_size = tovak::reason_capacity;
thread_local char last_reason[reason_size];

}  // namespace

namespace tovak {

namespace {

void record(const char *fmt, va_list ap) noexcept {
    char text[reason_size];
    std::vsnprintf(text, sizeof text, fmt, ap);
    // Names come from callers and files: a control byte or a byte above
    // ASCII must not break the one line that the reason is.
    for (char *p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c < ' ' || c > '~')
            *p = '?';
    }
    std::memcpy(last_reason, text, sizeof text);
}

}  // namespace

void set_reason(const char *fmt, ...) noexcept {
    va_list ap;
    va_start(ap, fmt);
    record(fmt, ap);
    va_end(ap);
}

int fail(int result, const char *fmt, ...) noexcept {
    va_list ap;
    va_start(ap, fmt);
    record(fmt, ap);
    va_end(ap);
    return result;
}

void prefix_reason(const char *fmt, ...) noexcept {
    char cause[reason_size];
    std::memcpy(cause, last_reason, sizeof cause);
    char object[reason_size];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(object, sizeof object, fmt, ap);
    va_end(ap);
    set_reason("%s: %s", object, cause);
}

KeepReason::KeepReason(bool clear) noexcept {
    std::memcpy(saved_, last_reason, sizeof saved_);
    if (clear)
        last_reason[0] = '\0';
}

KeepReason::~KeepReason() {
    if (restore_)
        std::memcpy(last_reason, saved_, sizeof saved_);
}

std::string KeepReason::cause(const char *fallback) {
    restore_ = false;
    return last_reason[0] ? std::string(last_reason) : std::string(fallback);
}

}  // namespace tovak

extern "C" {

const char *G_last_error(void) { return last_reason; }

int G_warning(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    print_message("WARNING", fmt, ap);
    va_end(ap);
    return 0;
}

void G_fatal_error(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    print_message("ERROR", fmt, ap);
    va_end(ap);
    std::exit(1);
}

}  // extern "C"

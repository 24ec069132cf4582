// error: warnings and fatal errors on standard error.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "gis.h"

namespace {

// One line "<label>: <text>\n", written with a single stdio call so that
// the line is not interleaved with other output of the program.
void print_message(const char *label, const char *fmt, va_list ap) {
    char text[2048];
    std::vsnprintf(text, sizeof text, fmt, ap);
    std::fprintf(stderr, "%s: %s\n", label, text);
    std::fflush(stderr);
}

}  // namespace

extern "C" {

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

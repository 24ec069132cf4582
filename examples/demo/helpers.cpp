// Helpers shared by the steps of tovak-demo: failure reports, printing a
// database file, and the progress line.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "demo.hpp"
#include "gis.h"

bool fail(const char *format, ...) {
    std::fprintf(stderr, "%s: ", G_program_name());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return false;
}

bool print_file(const char *heading, const char *element, const char *name) {
    char path[4096];
    if (G__file_name(path, sizeof path, element, name, nullptr) != 0)
        return fail("no path for %s", heading);
    FILE *fp = std::fopen(path, "r");
    if (fp == nullptr)
        return fail("cannot read %s", path);
    std::printf("\n%s: %s\n", heading, path);
    char line[1024];
    while (std::fgets(line, sizeof line, fp))
        std::printf("  %s", line);
    std::fclose(fp);
    return true;
}

Progress::Progress(const char *what, int rows)
    : what_(what), rows_(rows > 0 ? rows : 1), on_(isatty(2) == 1) {}

void Progress::row_done(int row) {
    if (!on_)
        return;
    // Only a new percentage is written: a few hundred short writes at most,
    // however many rows the window has.
    int percent = static_cast<int>((static_cast<long long>(row) + 1) * 100 / rows_);
    if (percent == shown_)
        return;
    shown_ = percent;
    int n = std::fprintf(stderr, "\r%s: %3d%%", what_.c_str(), percent);
    if (n > 1)
        width_ = static_cast<size_t>(n - 1);
    std::fflush(stderr);
}

Progress::~Progress() { done(); }

void Progress::done() {
    if (!on_ || shown_ < 0)
        return;
    // Blanks over the line and the cursor back to its start: the next
    // message begins on a clean line, whatever the terminal.
    std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stderr);
    shown_ = -1;
}

// The progress bar of long work, on a terminal only.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "commands.hpp"

namespace tovak::tool {

namespace {
constexpr int bar_width = 30;
}

Progress::Progress(std::string what, long long total, bool wanted)
    : what_(std::move(what)), total_(total > 0 ? total : 1), on_(wanted && isatty(2) == 1) {}

Progress::~Progress() { finish(); }

void Progress::advance_to(long long done) {
    if (!on_)
        return;
    // Only a new percentage is drawn: at most a hundred short writes,
    // however many rows the work has.
    int percent = static_cast<int>(std::min(done, total_) * 100 / total_);
    if (percent == shown_)
        return;
    shown_ = percent;
    int filled = percent * bar_width / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", what_.c_str(),
                 std::string(std::size_t(filled), '#').c_str(),
                 std::string(std::size_t(bar_width - filled), ' ').c_str(), percent);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!on_ || shown_ < 0)
        return;
    // Blanks over the line and the cursor back to its start, so the next
    // message begins on a clean line.
    std::size_t width = what_.size() + bar_width + 8;
    std::fprintf(stderr, "\r%s\r", std::string(width, ' ').c_str());
    std::fflush(stderr);
    shown_ = -1;
}

}  // namespace tovak::tool

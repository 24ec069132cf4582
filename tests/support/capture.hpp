// capture.hpp - what a piece of a test writes on its standard error (or
// output), taken at the descriptor, so that the C library's streams, C++
// streams and plain write(2) are all caught, in the order written.
//
//     tovak::testing::Capture err;
//     G_warning("%s", "low");
//     EXPECT_EQ(err.take(), "WARNING: low\n");
#ifndef TOVAK_CAPTURE_HPP
#define TOVAK_CAPTURE_HPP

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace tovak::testing {

class Capture {
public:
    // Starts taking what goes to fd (standard error or output).
    explicit Capture(int fd = STDERR_FILENO) : fd_(fd), file_(std::tmpfile()) {
        flush();
        if (file_) {
            saved_ = ::dup(fd_);
            ::dup2(fileno(file_.get()), fd_);
        }
    }
    ~Capture() { stop(); }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    // Ends the capture, gives fd back, and returns everything written to it.
    std::string take() {
        stop();
        std::string text;
        if (!file_)
            return text;
        std::rewind(file_.get());
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_.get())) > 0;)
            text.append(buf, n);
        return text;
    }

private:
    struct Closer {
        void operator()(std::FILE *fp) const { std::fclose(fp); }
    };

    void flush() const { std::fflush(fd_ == STDOUT_FILENO ? stdout : stderr); }
    void stop() {
        if (saved_ < 0)
            return;
        flush();
        ::dup2(saved_, fd_);
        ::close(saved_);
        saved_ = -1;
    }

    int fd_;
    std::unique_ptr<std::FILE, Closer> file_;
    int saved_ = -1;
};

}  // namespace tovak::testing

#endif

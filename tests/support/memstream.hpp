// memstream.hpp - streams in memory for the tests and the fuzz targets: the
// text that a writer puts on a stream, and a stream that reads a text.
// No test framework here: the fuzz targets include it too.
#ifndef TOVAK_MEMSTREAM_HPP
#define TOVAK_MEMSTREAM_HPP

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace tovak::testing {

// The text that write(fp) puts on a stream (write's own result, if any, is
// for the caller to keep through a capture).
template <class Write>
std::string text_written(Write &&write) {
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&buf, &size);
    if (!fp)
        std::abort();
    std::forward<Write>(write)(fp);
    std::fclose(fp);
    std::string text(buf, size);
    std::free(buf);
    return text;
}

// A stream that reads text from memory, closed with the object; the empty
// text reads as a stream at its end.
class TextReader {
public:
    explicit TextReader(std::string text) : text_(std::move(text)) {
        fp_ =
            text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
        if (!fp_)
            std::abort();
    }
    ~TextReader() { std::fclose(fp_); }
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    std::FILE *get() const { return fp_; }
    // The text not read yet.
    std::string rest() const {
        std::string out;
        for (int c; (c = std::getc(fp_)) != EOF;)
            out += static_cast<char>(c);
        return out;
    }

private:
    std::string text_;
    std::FILE *fp_;
};

}  // namespace tovak::testing

#endif

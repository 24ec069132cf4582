// getl.hpp - the one rule by which the library splits text into lines,
// shared by every reader of text (the core line reader G_getl, key/value
// files, site list headers, prompts, reclass records).  Never installed.
//
// Only "\n" ends a line.  A "\r" directly before it belongs to the line
// end and is dropped, so text written with "\r\n" reads as with "\n"; any
// other "\r" is an ordinary byte of the line.  Text with a stray carriage
// return therefore never reads as more lines than it has "\n"s.  The end
// of the input ends the last line, which needs no "\n" (a "\r" just before
// the end of the input is an ordinary byte too).
#ifndef TOVAK_GETL_HPP
#define TOVAK_GETL_HPP

#include <cstdio>
#include <string_view>

namespace tovak {

// Holds a stream's lock for the life of the object, so that reading a
// line byte by byte does not take the lock once per byte.
class StreamLock {
public:
    explicit StreamLock(std::FILE *fp) : fp_(fp) { flockfile(fp_); }
    StreamLock(const StreamLock &) = delete;
    StreamLock &operator=(const StreamLock &) = delete;
    ~StreamLock() { funlockfile(fp_); }

private:
    std::FILE *fp_;
};

// Reads the next line of fp and hands its bytes, in order and without the
// line end, to put(char), which returns false to stop there (the rest of
// the line then stays unread).  Returns false when the input ends before
// the line has a byte or its "\n", that is when no line is left.
template <class Put>
bool read_line(std::FILE *fp, Put &&put) {
    StreamLock lock(fp);
    int c = getc_unlocked(fp);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        if (c == '\r') {
            c = getc_unlocked(fp);
            if (c == '\n')
                break;
            if (!put('\r'))
                return true;
            continue;  // c, already read, is the next byte
        }
        if (!put(static_cast<char>(c)))
            return true;
        c = getc_unlocked(fp);
    }
    return true;
}

// The text of a line, given everything before its "\n".
constexpr std::string_view line_text(std::string_view before_newline) noexcept {
    if (!before_newline.empty() && before_newline.back() == '\r')
        before_newline.remove_suffix(1);
    return before_newline;
}

}  // namespace tovak

#endif  // TOVAK_GETL_HPP

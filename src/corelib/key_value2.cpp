// key_value2: a Key_Value list as text on an open stream, one pair a line:
// the key, a colon, a blank and the value.
#include <cstdio>
#include <cstring>
#include <string>

#include "gis.h"
#include "internal.hpp"
#include "key_value.hpp"

namespace {

constexpr int line_buffer_size = 1024;

bool has_line_break(const char *s) { return std::strpbrk(s, "\r\n") != nullptr; }

// A pair that would read back as something else is never written: a colon
// in the key would move the split, and a line break anywhere would start
// a pair of its own.
bool writable(const char *key, const char *value) {
    return std::strchr(key, ':') == nullptr && !has_line_break(key) && !has_line_break(value);
}

// One line of the stream, of any length, without its terminator ("\n",
// "\r\n" or a lone "\r", as the core line reader takes them).  Lines that
// fit the fixed buffer, the common case, are read there; only a longer
// line spills into a growing string.  Returns the line as a C string (it
// ends at its first NUL byte), or null at the end of input.
class LineReader {
public:
    explicit LineReader(std::FILE *fp) : fp_(fp) {}

    char *next() {
        int c = getc_unlocked(fp_);
        if (c == EOF)
            return nullptr;
        size_t len = 0;
        bool spilled = false;
        for (; c != EOF && c != '\n'; c = getc_unlocked(fp_)) {
            if (c == '\r') {
                int after = getc_unlocked(fp_);
                if (after != '\n' && after != EOF)
                    std::ungetc(after, fp_);
                break;
            }
            if (!spilled && len == sizeof buf_ - 1) {
                long_.assign(buf_, len);
                spilled = true;
            }
            if (spilled)
                long_.push_back(static_cast<char>(c));
            else
                buf_[len++] = static_cast<char>(c);
        }
        if (spilled)
            return long_.data();
        buf_[len] = '\0';
        return buf_;
    }

private:
    std::FILE *fp_;
    char buf_[line_buffer_size] = {};
    std::string long_;
};

struct Pair {
    char *key = nullptr;
    char *value = nullptr;
};

// Splits a line in place at its first colon into a stripped key and value;
// false for a line without a colon.
bool split(char *line, Pair &pair) {
    char *colon = std::strchr(line, ':');
    if (!colon)
        return false;
    *colon = '\0';
    pair.key = line;
    pair.value = colon + 1;
    G_strip(pair.key);
    G_strip(pair.value);
    return true;
}

}  // namespace

extern "C" {

int G_fwrite_key_value(FILE *fd, const struct Key_Value *kv) {
    if (!fd || !kv)
        return -1;
    int err = 0;
    for (int i = 0; i < kv->count; ++i) {
        const char *key = kv->keys[i];
        const char *value = kv->values[i];
        if (*value == '\0')
            continue;
        if (!writable(key, value) || std::fprintf(fd, "%s: %s\n", key, value) < 0)
            err = -1;
    }
    return err;
}

struct Key_Value *G_fread_key_value(FILE *fd) {
    if (!fd)
        return nullptr;
    struct Key_Value *kv = G_create_key_value();
    if (!kv)
        return nullptr;
    return tovak::guarded<struct Key_Value *>(nullptr, [&]() -> struct Key_Value * {
        // Two line buffers take turns: a pair is stored only once the next
        // line is read, so that the search of its key in a large list runs
        // while that line comes in.
        LineReader lines[2] = {LineReader(fd), LineReader(fd)};
        Pair pending;
        for (int turn = 0;;) {
            // A line without a pair is read again into the same buffer;
            // the other one holds the pending pair.
            char *line = lines[turn].next();
            Pair next;
            if (line && !split(line, next))
                continue;
            if (line)
                tovak::prefetch_key(kv, next.key);
            if (pending.key && !G_set_key_value(pending.key, pending.value, kv)) {
                G_free_key_value(kv);
                return nullptr;
            }
            if (!line)
                return kv;
            pending = next;
            turn ^= 1;
        }
    });
}

}  // extern "C"

// key_value2: a Key_Value list as text on an open stream, one pair a line:
// the key, a colon, a blank and the value.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "getl.hpp"
#include "gis.h"
#include "guard.hpp"
#include "key_value.hpp"

namespace {

constexpr int line_buffer_size = 1024;

// A pair that would read back as something else is never written: a colon
// in the key would move the split, and a newline anywhere would start a
// pair of its own.  A carriage return is an ordinary byte of a line (at
// either end of a key or value it is white space, dropped on reading like
// a blank), so it is written as it stands.
bool writable(const char *key, const char *value) {
    return std::strpbrk(key, ":\n") == nullptr && std::strchr(value, '\n') == nullptr;
}

// One line of the stream, of any length, without its line end (lines end
// as getl.hpp says).  Lines that fit the fixed buffer, the common case,
// are read there; only a longer line spills into a growing string.
// Returns the line as a C string (it ends at its first NUL byte), or null
// at the end of input.
class LineReader {
public:
    explicit LineReader(std::FILE *fp) : fp_(fp) {}

    char *next() {
        size_t len = 0;
        bool spilled = false;
        bool got = tovak::read_line(fp_, [&](char c) {
            if (!spilled && len == sizeof buf_ - 1) {
                long_.assign(buf_, len);
                spilled = true;
            }
            if (spilled)
                long_.push_back(c);
            else
                buf_[len++] = c;
            return true;
        });
        if (!got)
            return nullptr;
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
        return tovak::fail(-1, "cannot write pairs: no %s given", fd ? "list" : "stream");
    int err = 0;
    for (int i = 0; i < kv->count; ++i) {
        const char *key = kv->keys[i];
        const char *value = kv->values[i];
        if (*value == '\0')
            continue;
        if (!writable(key, value))
            err = tovak::fail(-1,
                              "pair <%s> not written: a ':' or line break in its key, or a "
                              "line break in its value, would not read back",
                              key);
        else if (std::fprintf(fd, "%s: %s\n", key, value) < 0)
            err = tovak::fail(-1, "pair <%s> not written: %s", key, std::strerror(errno));
    }
    return err;
}

struct Key_Value *G_fread_key_value(FILE *fd) {
    if (!fd)
        return tovak::set_reason("cannot read pairs: no stream given"), nullptr;
    struct Key_Value *kv = G_create_key_value();
    if (!kv)
        return tovak::set_reason("cannot read pairs: no list can be made"), nullptr;
    return tovak::guarded<struct Key_Value *>(
        nullptr, [&]() -> struct Key_Value * {
            // Two line buffers take turns: a pair is stored only once the next
            // line is read, so that the search of its key in a large list runs
            // while that line comes in (bench/keyvalue_bench.cpp races this
            // loop against a plain one).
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
                    tovak::prefix_reason("cannot read pairs");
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

// The key/value file that a map keeps of its source.
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "metadata.hpp"

namespace tovak::tool {

std::string format_number(double v) {
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back to the same double,
    // such as "0.1" for 0.1; 64 bytes is more than any double needs.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

Metadata::Metadata() : kv_(G_create_key_value()) {}

Metadata::~Metadata() { G_free_key_value(kv_); }

void Metadata::read(const std::string &path, Metadata &into) {
    struct stat st {};
    // A file that stat cannot find leaves into unchanged, which is an empty list for a new
    // Metadata.
    if (::stat(path.c_str(), &st) != 0)
        return;
    int status = 0;
    Key_Value *kv = G_read_key_value_file(path.c_str(), &status);
    if (kv == nullptr)
        fail("cannot read %s: %s", path.c_str(), G_last_error());
    // The old list is freed only after the new one has been read, so a failed read leaves into as
    // it was.
    G_free_key_value(into.kv_);
    into.kv_ = kv;
}

void Metadata::write(const std::string &path) const {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int status = 0;
    if (G_write_key_value_file(path.c_str(), kv_, &status) != 0)
        fail("cannot write %s: %s", path.c_str(), G_last_error());
}

void Metadata::set(const std::string &key, const std::string &value) {
    // A value of one line only: the file holds one pair a line.
    std::string one_line = value;
    // Each CR and each LF becomes a space, so "a\r\nb" is stored as "a  b".
    for (char &c : one_line)
        if (c == '\n' || c == '\r')
            c = ' ';
    G_set_key_value(key.c_str(), one_line.c_str(), kv_);
}

std::string Metadata::get(const std::string &key) const {
    const char *v = G_find_key_value(key.c_str(), kv_);
    return v ? v : "";
}

}  // namespace tovak::tool

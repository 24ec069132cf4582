// metadata.hpp - the key/value file that a map keeps of its source
// (cell_misc/<map>/metadata), through the library's key/value functions.
#ifndef TOVAK_TOOL_METADATA_HPP
#define TOVAK_TOOL_METADATA_HPP

#include <string>

#include "commands.hpp"

namespace tovak::tool {

// A number as the shortest text that reads back to the same double.
std::string format_number(double v);

class Metadata {
public:
    Metadata();
    ~Metadata();
    Metadata(const Metadata &) = delete;
    Metadata &operator=(const Metadata &) = delete;

    // Reads the file; a missing file is an empty list, a damaged one Failure.
    static void read(const std::string &path, Metadata &into);
    // Writes the list whole (an empty value leaves its key out), making the
    // directory; Failure when the file cannot be written.
    void write(const std::string &path) const;

    void set(const std::string &key, const std::string &value);
    // The value of key, or "" when it is not there.
    std::string get(const std::string &key) const;
    const Key_Value &pairs() const { return *kv_; }

private:
    Key_Value *kv_;
};

}  // namespace tovak::tool

#endif

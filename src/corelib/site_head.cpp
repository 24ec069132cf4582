// site_head: the text header at the top of a site list file (the format is
// described in P_site.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "P_site.h"
#include "getl.hpp"
#include "gis.h"
#include "guard.hpp"

namespace {

constexpr std::string_view first_line = "site list header";
constexpr std::string_view last_line = "end of header";

// Longest header line, line end excluded.  A reader meeting a longer line
// takes the file for damaged rather than holding an unbounded line.
constexpr size_t line_max = 65535;

struct Member {
    const char *key;
    char *Site_list_head::*field;
};

// The members in the order in which they are written.
constexpr Member members[] = {
    {"name", &Site_list_head::name},     {"title", &Site_list_head::title},
    {"desc", &Site_list_head::desc},     {"form", &Site_list_head::form},
    {"labels", &Site_list_head::labels}, {"time", &Site_list_head::stime},
};

// Reads one line without its line end (lines end as getl.hpp says).  False
// when no line is left, for a line longer than line_max, for a NUL byte,
// which would cut the value short, and for a line that ends in a carriage
// return (one left before "\r\n", or before the end of input): the writer
// never puts one there, since the line end would swallow it.
bool read_line(FILE *fp, std::string &line) {
    line.clear();
    bool damaged = false;
    bool got = tovak::read_line(fp, [&](char c) {
        if (c == '\0' || line.size() == line_max) {
            damaged = true;
            return false;
        }
        line += c;
        return true;
    });
    return got && !damaged && (line.empty() || line.back() != '\r');
}

void release(Site_list_head &head) {
    for (const Member &m : members) {
        G_free(head.*m.field);
        head.*m.field = nullptr;
    }
}

bool read_head(FILE *fp, Site_list_head &head) {
    std::string line;
    if (!read_line(fp, line) || line != first_line)
        return false;
    while (read_line(fp, line)) {
        if (line == last_line)
            return true;
        size_t bar = line.find('|');
        if (bar == std::string::npos)
            return false;
        std::string_view key = std::string_view(line).substr(0, bar);
        const Member *member = nullptr;
        for (const Member &m : members)
            if (key == m.key)
                member = &m;
        // An unknown or repeated key means the header is not one we wrote.
        if (!member || head.*member->field)
            return false;
        head.*member->field = G_store(line.c_str() + bar + 1);
    }
    return false;
}

// A value is written only where it reads back as itself: without a
// newline, which would end its line, without a carriage return as its last
// byte, which "\r\n" would take for part of the line end, and short enough.
bool writable(const char *value, const char *key) {
    const size_t len = std::strlen(value);
    return std::strchr(value, '\n') == nullptr && (len == 0 || value[len - 1] != '\r') &&
           std::strlen(key) + 1 + len <= line_max;
}

}  // namespace

extern "C" {

int G_site_get_head(FILE *fp, struct Site_list_head *head) {
    if (!head)
        return tovak::fail(-1, "cannot read a site list header: no record given");
    // The record may come uninitialised: clear it, never release it.
    for (const Member &m : members)
        head->*m.field = nullptr;
    if (!fp)
        return tovak::fail(-1, "cannot read a site list header: no stream given");
    return tovak::guarded(-1, [&] {
        if (read_head(fp, *head))
            return 0;
        release(*head);
        return tovak::fail(-1, "site list header missing or damaged");
    });
}

int G_site_put_head(FILE *fp, const struct Site_list_head *head) {
    if (!fp || !head)
        return tovak::fail(-1, "cannot write a site list header: no %s given",
                           fp ? "record" : "stream");
    // Check everything before writing, so that a refused header leaves no
    // half header in the file.
    for (const Member &m : members)
        if (const char *value = head->*m.field; value && !writable(value, m.key))
            return tovak::fail(-1,
                               "site list header not written: its <%s> holds a line break, "
                               "ends in a carriage return or is too long",
                               m.key);
    std::fprintf(fp, "%.*s\n", static_cast<int>(first_line.size()), first_line.data());
    for (const Member &m : members)
        if (const char *value = head->*m.field)
            std::fprintf(fp, "%s|%s\n", m.key, value);
    std::fprintf(fp, "%.*s\n", static_cast<int>(last_line.size()), last_line.data());
    if (std::fflush(fp) != 0 || std::ferror(fp))
        return tovak::fail(-1, "site list header not written: %s", std::strerror(errno));
    return 0;
}

}  // extern "C"

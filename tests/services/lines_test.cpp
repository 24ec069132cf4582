// Every reader of text lines splits lines by one rule: only "\n" ends a
// line; a "\r" directly before it goes with it; any other "\r" is an
// ordinary byte of the line.  One table of texts, run through each reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "P_site.h"
#include "gis.h"
#include "memstream.hpp"
#include "raster_fixture.hpp"
#include "testdb.hpp"

using tovak::testing::TestDb;
using tovak::testing::text_written;
using tovak::testing::TextReader;

namespace {

struct Line {
    std::string text;  // the line as a reader must give it
    std::string end;   // "\n", "\r\n", or "" for the end of the input
                       // (a text ending in '\r' takes no "\n" alone)
};

struct Case {
    const char *what;
    std::vector<Line> lines;
};

const Case cases[] = {
    {"newline, CRLF and the end of input", {{"a", "\n"}, {"b", "\r\n"}, {"c", ""}}},
    {"a lone CR inside a line", {{"Survey 1998\rsource: field notes", "\n"}, {"b", "\r\n"}}},
    {"a CR before CRLF", {{"a\r", "\r\n"}, {"b", "\n"}}},
    {"CRs at both ends of lines", {{"\ra", "\n"}, {"b\r", ""}}},
    {"lone CRs only", {{"\r\r", "\r\n"}, {"\r", ""}}},
    {"an empty line between CRLFs", {{"", "\r\n"}, {"x\ry", "\r\n"}}},
};

// The text of the lines, each after prefix(i).
template <class Prefix>
std::string join(const std::vector<Line> &lines, Prefix prefix) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i)
        s += prefix(i) + lines[i].text + lines[i].end;
    return s;
}

std::string no_prefix(size_t) { return ""; }

// White space at both ends removed, as the title and key/value readers do.
std::string trimmed(const std::string &s) {
    const char *space = " \t\n\v\f\r";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

TEST(LineEnds, GetlGivesEachLine) {
    for (const Case &c : cases) {
        std::string text = join(c.lines, no_prefix);
        TextReader in(text);
        std::FILE *fp = in.get();
        std::vector<std::string> got, want;
        char buf[64];
        while (G_getl(buf, sizeof buf, fp))
            got.push_back(buf);
        for (const Line &l : c.lines)
            want.push_back(l.text);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(LineEnds, KeyValueReaderGivesOnePairALine) {
    for (const Case &c : cases) {
        std::string text = join(c.lines, [](size_t i) { return "k" + std::to_string(i) + ": "; });
        TextReader in(text);
        std::FILE *fp = in.get();
        struct Key_Value *kv = G_fread_key_value(fp);
        ASSERT_NE(kv, nullptr) << c.what;
        ASSERT_EQ(kv->count, static_cast<int>(c.lines.size())) << c.what;
        for (int i = 0; i < kv->count; ++i) {
            EXPECT_EQ(kv->keys[i], "k" + std::to_string(i)) << c.what;
            EXPECT_EQ(kv->values[i], trimmed(c.lines[i].text)) << c.what;
        }
        G_free_key_value(kv);
    }
}

TEST(LineEnds, DigTitleIsTheSecondLine) {
    TestDb db;
    for (const Case &c : cases)
        for (const Line &l : c.lines) {
            TestDb::write(db.path("dig_cats/roads"),
                          "first\r\n" + l.text + l.end + (l.end.empty() ? "" : "third\n"));
            char *title = G_get_dig_title("roads", "user1");
            EXPECT_EQ(title, trimmed(l.text)) << c.what;
            G_free(title);
        }
}

// A site list header takes a value as it stands; a line whose text ends in
// "\r" cannot have been written (the line end would swallow it), so such a
// header is damaged.
TEST(LineEnds, SiteHeaderTakesEachLineWhole) {
    TestDb db;
    for (const Case &c : cases)
        for (const Line &l : c.lines) {
            if (l.end.empty())
                continue;  // the header goes on after the line
            std::string text = "site list header" + l.end + "title|" + l.text + l.end +
                               "end of header" + l.end + "10|20|#1\n";
            const bool damaged = !l.text.empty() && l.text.back() == '\r';
            TextReader in(text);
            std::FILE *fp = in.get();
            Site_list_head head;
            ASSERT_EQ(G_site_get_head(fp, &head), damaged ? -1 : 0) << c.what;
            if (!damaged) {
                EXPECT_EQ(head.title, l.text) << c.what;
                char rest[16];
                EXPECT_TRUE(G_getl(rest, sizeof rest, fp));
                EXPECT_STREQ(rest, "10|20|#1") << c.what;
                // What reads writes back as itself.
                std::string out = text_written(
                    [&](std::FILE *w) { EXPECT_EQ(G_site_put_head(w, &head), 0) << c.what; });
                EXPECT_EQ(out, "site list header\ntitle|" + l.text + "\nend of header\n");
                G_free(head.title);
            }

            TestDb::write(db.path("site_lists/wells"), text);
            char *title = G_get_sites_title("wells", "user1");
            EXPECT_EQ(title, damaged ? "" : trimmed(l.text)) << c.what;
            G_free(title);
        }
}

TEST(LineEnds, CellHeaderLinesEndAtNewlineOnly) {
    const std::string lines[] = {"proj: 1",         "zone: 0",      "north: 250", "south: 100",
                                 "east: 400",       "west: 100",    "cols: 24",   "rows: 15",
                                 "e-w resol: 12.5", "n-s resol: 10"};
    struct Ends {
        const char *what;
        std::string end;
        int want;
    };
    const Ends ends[] = {
        {"newline", "\n", 1},
        {"CRLF", "\r\n", 1},
        {"a lone CR is no line end", "\r", -1},
        {"a CR left before CRLF belongs to the value", "\r\r\n", -1},
    };
    for (const Ends &e : ends) {
        std::string text;
        for (const std::string &l : lines)
            text += l + e.end;
        TextReader in(text);
        std::FILE *fp = in.get();
        struct Cell_head h {};
        EXPECT_EQ(G__read_Cell_head(fp, &h, 0), e.want) << e.what;
        if (e.want == 1) {
            EXPECT_EQ(h.north, 250.0) << e.what;
        }
    }
}

TEST(LineEnds, ReclassRecordLinesEndAtNewlineOnly) {
    TestDb db;
    Cell_head w = tovak::testing::grid(2, 2);
    G_set_window(&w);
    tovak::testing::write_map("soils", CELL_TYPE, [](int r, int c) { return r + c; });
    ASSERT_EQ(G_put_reclass("rc", "soils", "user1"), 1);

    struct Ends {
        const char *what;
        std::string end;
        int want;
    };
    const Ends ends[] = {
        {"newline", "\n", 1},
        {"CRLF", "\r\n", 1},
        {"a lone CR is no line end", "\r", 0},
    };
    for (const Ends &e : ends) {
        TestDb::write(db.path("cell/rc"),
                      "reclass" + e.end + "name: soils" + e.end + "mapset: user1" + e.end);
        char name[GNAME_MAX] = "", mapset[GMAPSET_MAX] = "";
        EXPECT_EQ(G_is_reclass("rc", "user1", name, mapset), e.want) << e.what;
        if (e.want == 1) {
            EXPECT_STREQ(name, "soils") << e.what;
            EXPECT_STREQ(mapset, "user1") << e.what;
        }
    }
}

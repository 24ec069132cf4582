// Vector maps and site lists in a real mapset: lookup, titles, site list
// headers, and the database directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "P_site.h"
#include "gis.h"
#include "memstream.hpp"
#include "testdb.hpp"

using tovak::testing::TestDb;
using tovak::testing::text_written;
using tovak::testing::TextReader;

namespace {

// Fails the check on a null result, but still returns "<null>" so the comparison that follows
// fails with a readable value. Every result passes through here, so each string the library
// returns is freed exactly once.
std::string take(char *s) {
    EXPECT_NE(s, nullptr);
    std::string copy = s ? s : "<null>";
    G_free(s);
    return copy;
}

// A header read from text through a real stream.
int read_head(const std::string &text, Site_list_head &head, std::string *rest = nullptr) {
    // rest() gives whatever G_site_get_head left unread, which shows where the reader stopped.
    TextReader in(text);
    int status = G_site_get_head(in.get(), &head);
    if (rest)
        *rest = in.rest();
    return status;
}

// Frees all six fields in the order the struct declares them. Call it only after a read that
// returned 0, since a failed read must leave every field null.
void release(Site_list_head &head) {
    for (char *p : {head.name, head.title, head.desc, head.form, head.labels, head.stime})
        G_free(p);
}

}  // namespace

// The title is the second line with blanks, tabs and '\r' trimmed from both ends and cut to 99
// characters. A missing or blank second line gives "". Worked case: 98 'a' plus " b" is 100
// characters. Cutting to 99 leaves 98 'a' and a space, and trimming then drops the space, so 98
// 'a' remain.
TEST(DigTitle, SecondLineOfTheDigCatsFile) {
    TestDb db;
    struct Case {
        std::string contents, want;
    };
    const Case cases[] = {
        {"# 12 categories\nMain roads\n", "Main roads"},
        {"first\n  \tpadded title \t\nthird\n", "padded title"},
        {"first\r\nWindows title\r\n", "Windows title"},
        {"first\nlast line without end", "last line without end"},
        {"only one line\n", ""},
        {"only one line", ""},
        {"", ""},
        {"first\n\n", ""},
        {"first\n   \n", ""},
        {"first\n" + std::string(150, 'a') + "\n", std::string(99, 'a')},
        {"first\n" + std::string(98, 'a') + " b\n", std::string(98, 'a')},  // cut, then stripped
        // A long first line is skipped whole; its tail is not the title.
        {std::string(99, 'x') + "\nTitle\n", "Title"},
        {std::string(100, 'x') + "\nTitle\n", "Title"},
        {std::string(5000, 'x') + "\nTitle\n", "Title"},
    };
    for (const Case &c : cases) {
        // Every case rewrites the same file, dig_cats/roads, in the default mapset, which is
        // user1.
        TestDb::write(db.path("dig_cats/roads"), c.contents);
        // The first 30 characters of the contents name the failing case without printing the
        // 5000-character line.
        EXPECT_EQ(take(G_get_dig_title("roads", "user1")), c.want) << c.contents.substr(0, 30);
    }
}

// An empty mapset searches and finds rivers in PERMANENT. So does "rivers@PERMANENT" with a null
// mapset. Asking user1 for rivers, or asking for a map that does not exist, gives "". A name that
// climbs out with ".." also gives "", even though the file exists there.
TEST(DigTitle, MapsetsAndMissingMaps) {
    TestDb db;
    TestDb::write(db.path("dig_cats/rivers", "PERMANENT"), "1\nRivers\n");
    EXPECT_EQ(take(G_get_dig_title("rivers", "")), "Rivers");
    EXPECT_EQ(take(G_get_dig_title("rivers@PERMANENT", nullptr)), "Rivers");
    EXPECT_EQ(take(G_get_dig_title("rivers", "user1")), "");
    EXPECT_EQ(take(G_get_dig_title("lakes", "")), "");
    EXPECT_EQ(take(G_get_dig_title("../PERMANENT/dig_cats/rivers", "user1")), "");
}

// The title keeps its leading and trailing blanks through a write and a read. The header reader
// does not trim, while G_get_sites_title does (see the first case under SitesTitle).
TEST(SiteHead, RoundTripLeavesTheStreamAtTheRecords) {
    char name[] = "wells", title[] = " Wells of the valley ", desc[] = "dug | drilled",
         form[] = "||#", labels[] = "east north id", stime[] = "12 Dec 2026";
    const Site_list_head full = {name, title, desc, form, labels, stime};
    // Only the title is set here, so the written text has one key line between the opening and
    // closing lines.
    const Site_list_head sparse = {nullptr, title, nullptr, nullptr, nullptr, nullptr};
    for (const Site_list_head *in : {&full, &sparse}) {
        const std::string text = text_written([&](FILE *out) {
            EXPECT_EQ(G_site_put_head(out, in), 0);
            std::fputs("10|20|#1 well\n", out);
        });

        Site_list_head head;
        std::string rest;
        ASSERT_EQ(read_head(text, head, &rest), 0) << text;
        // The order matches the struct's fields, so the index printed on a failure tells which
        // field differed.
        const char *want[] = {in->name, in->title, in->desc, in->form, in->labels, in->stime};
        const char *got[] = {head.name, head.title, head.desc, head.form, head.labels, head.stime};
        for (int i = 0; i < 6; ++i) {
            if (want[i])
                EXPECT_STREQ(got[i], want[i]) << i;
            else
                EXPECT_EQ(got[i], nullptr) << i;
        }
        // The reader must stop exactly after "end of header" and leave the record line for the
        // caller.
        EXPECT_EQ(rest, "10|20|#1 well\n");
        release(head);
    }
}

TEST(SiteHead, WrittenTextIsTheDocumentedFormat) {
    char name[] = "wells", title[] = "Wells";
    const Site_list_head in = {name, title, nullptr, nullptr, nullptr, nullptr};
    const std::string text =
        text_written([&](FILE *out) { EXPECT_EQ(G_site_put_head(out, &in), 0); });
    // A null field writes no line at all, not an empty "key|" line.
    EXPECT_EQ(text, "site list header\nname|wells\ntitle|Wells\nend of header\n");
}

TEST(SiteHead, DamagedOrMissingHeaders) {
    const std::string ok = "site list header\n";
    // Each case must give -1: empty input; records with no header; no opening line; no end line; a
    // line without '|'; an unknown key; a key given twice; an embedded NUL; a value ending in
    // '\r'; a stray '\r' at the end; and a 65530-character value.
    const std::string cases[] = {
        "",
        "10|20|#1 well\n",
        "name|wells\nend of header\n",
        ok,
        ok + "title|Wells\n",
        ok + "title Wells\nend of header\n",
        ok + "colour|red\nend of header\n",
        ok + "title|one\ntitle|two\nend of header\n",
        ok + std::string("title|W\0lls\nend of header\n", 26),
        ok + "title|Wells\r\r\nend of header\n",  // a value ending in '\r'
        ok + "title|Wells\nend of header\r",      // '\r' before the end of input
        ok + "title|" + std::string(65530, 't') + "\nend of header\n",
    };
    for (const std::string &text : cases) {
        Site_list_head head;
        // After a failure all six fields must be null, even though they started as garbage, so a
        // caller may release them without a crash.
        std::memset(&head, 0xA5, sizeof head);  // uninitialised: must not be released
        EXPECT_EQ(read_head(text, head), -1) << text.substr(0, 40);
        for (char *p : {head.name, head.title, head.desc, head.form, head.labels, head.stime})
            EXPECT_EQ(p, nullptr) << text.substr(0, 40);
    }
    Site_list_head head;
    // A null stream is refused rather than read.
    EXPECT_EQ(G_site_get_head(nullptr, &head), -1);
}

TEST(SiteHead, CrLfAndAnyOrderAreRead) {
    Site_list_head head;
    // Lines ending in "\r\n" are accepted, keys may come in any order, and the key "time" fills
    // stime.
    ASSERT_EQ(read_head("site list header\r\ntime|now\r\ntitle|Wells\r\nend of header\r\n", head),
              0);
    EXPECT_STREQ(head.title, "Wells");
    EXPECT_STREQ(head.stime, "now");
    EXPECT_EQ(head.name, nullptr);
    release(head);
}

TEST(SiteHead, WriterRefusesWhatCannotBeReadBack) {
    char broken[] = "two\nlines", cr[] = "Wells\r", plain[] = "Wells";
    std::string huge(65535, 'd');
    // Each header here is refused: a title with a newline, a desc ending in '\r', and a
    // 65535-character desc. None of them could be read back.
    const Site_list_head refused[] = {
        {plain, broken, nullptr, nullptr, nullptr, nullptr},
        {nullptr, plain, cr, nullptr, nullptr, nullptr},
        {nullptr, plain, huge.data(), nullptr, nullptr, nullptr},
    };
    for (const Site_list_head &in : refused) {
        const std::string text =
            text_written([&](FILE *out) { EXPECT_EQ(G_site_put_head(out, &in), -1); });
        // An empty result shows the checks happen before any byte is written, so a refused header
        // leaves the stream untouched.
        EXPECT_EQ(text, "") << "nothing written";
    }
    // A write that fails is reported.
    const Site_list_head in = {plain, plain, nullptr, nullptr, nullptr, nullptr};
    // Every write to /dev/full fails, so this checks that output errors become -1 and are not lost
    // in buffering.
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(G_site_put_head(full, &in), -1);
    std::fclose(full);
    EXPECT_EQ(G_site_put_head(nullptr, &in), -1);
}

TEST(SitesTitle, TitleFromTheHeaderOfARealSiteList) {
    TestDb db;
    struct Case {
        std::string contents, want;
    };
    // G_get_sites_title trims the header's title. A header with no title, an empty title, a
    // damaged header or an empty file gives "", and a missing map gives "" too.
    const Case cases[] = {
        {"site list header\nname|wells\ntitle|  Wells of the valley \t\ndesc|d\nform|f\n"
         "labels|l\ntime|t\nend of header\n10|20|#1\n",
         "Wells of the valley"},
        {"site list header\nname|wells\nend of header\n", ""},
        {"site list header\ntitle|\nend of header\n", ""},
        {"site list header\nname|wells\ntitle|Wells\n", ""},  // damaged: no end
        {"", ""},
    };
    for (const Case &c : cases) {
        TestDb::write(db.path("site_lists/wells"), c.contents);
        EXPECT_EQ(take(G_get_sites_title("wells", "user1")), c.want) << c.contents.substr(0, 40);
    }
    EXPECT_EQ(take(G_get_sites_title("springs", "")), "");
}

TEST(SitesTitle, WrittenHeaderReadsBackThroughTheDatabase) {
    TestDb db;
    char title[] = "Springs";
    const Site_list_head in = {nullptr, title, nullptr, nullptr, nullptr, nullptr};
    // G_fopen_new creates site_lists/springs in the current mapset. The stream is closed before
    // the lookup reads the file back.
    FILE *fp = G_fopen_new("site_lists", "springs");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(G_site_put_head(fp, &in), 0);
    std::fclose(fp);
    EXPECT_EQ(take(G_get_sites_title("springs", "")), "Springs");
}

TEST(FindVector, LooksInTheDigElement) {
    TestDb db;
    TestDb::write(db.path("dig/roads"), "");
    TestDb::write(db.path("dig/rivers", "PERMANENT"), "");
    TestDb::write(db.path("cellhd/lakes"), "");
    struct Case {
        const char *name, *mapset, *want;
    };
    // Only the dig element counts: lakes exists only under cellhd and is not found. The result is
    // the name of the mapset that holds the map.
    const Case cases[] = {
        {"roads", "", "user1"},       {"rivers", "", "PERMANENT"},
        {"rivers", "user1", nullptr}, {"rivers@PERMANENT", "", "PERMANENT"},
        {"lakes", "", nullptr},
    };
    for (const Case &c : cases) {
        // G_find_vector and G_find_vector2 must agree on every case.
        for (auto find : {G_find_vector, G_find_vector2}) {
            const char *got = find(c.name, c.mapset);
            if (c.want)
                EXPECT_STREQ(got, c.want) << c.name;
            else
                EXPECT_EQ(got, nullptr) << c.name;
        }
    }
}

TEST(Gisdbase, IsTheVariableItself) {
    {
        TestDb db;
        // EXPECT_EQ on the two pointers checks they are the same storage, not just equal text.
        EXPECT_EQ(G_gisdbase(), G_getenv("GISDBASE"));
        EXPECT_EQ(std::string(G_gisdbase()), db.root());
    }
    unsetenv("GISDBASE");
    // Once the variable is removed from the environment, G_gisdbase returns null.
    EXPECT_EQ(G_gisdbase(), nullptr);
}

// A value set with G_setenv stays where it is, and as it is, while other
// variables are set and the table of variables grows around it.
TEST(Gisdbase, ThePointerOutlivesOtherVariables) {
    const std::string dir = "/a/database/path/longer/than/any/short/string/keeps/in/place";
    G_setenv("GISDBASE", dir.c_str());
    const char *p = G_gisdbase();
    // A thousand distinct names make the table of variables grow many times after the pointer was
    // taken.
    for (int i = 0; i < 1000; ++i)
        G_setenv(("TOVAK_TEST_VARIABLE_" + std::to_string(i)).c_str(), "x");
    EXPECT_EQ(G_gisdbase(), p);
    EXPECT_EQ(std::string(p), dir);
}

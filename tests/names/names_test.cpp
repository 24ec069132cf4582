// Map names: the two qualified forms, building "name@mapset", legal names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "capture.hpp"
#include "gis.h"

using tovak::testing::Capture;

namespace {

// Buffers of exactly the documented sizes, on the heap, so that the
// address sanitizer catches a single byte written past them.
struct Buffers {
    // Filled with "untouched" so that a case can tell an unwritten buffer from one set to the
    // empty string.
    std::unique_ptr<char[]> name{new char[GNAME_MAX]};
    std::unique_ptr<char[]> mapset{new char[GMAPSET_MAX]};
    Buffers() {
        std::snprintf(name.get(), GNAME_MAX, "untouched");
        std::snprintf(mapset.get(), GMAPSET_MAX, "untouched");
    }
};

// 255 bytes is the longest name or mapset the cases expect to fit; 256 is one too many.
const std::string n255(255, 'n');
const std::string n256(256, 'n');
const std::string m255(255, 'm');
const std::string m256(256, 'm');

}  // namespace

// The input is cut into words at white space: the first goes to name and the third to mapset,
// written even when the result is 0, and 1 comes only when the second word is exactly the
// lower-case "in"; words after the third are ignored.
TEST(NameInMapset, WordForm) {
    struct Case {
        std::string input;
        int want;
        std::string name, mapset;  // "untouched": the buffer was not written
    };
    const Case cases[] = {
        {"roads in PERMANENT", 1, "roads", "PERMANENT"},
        {"  roads\tin\n PERMANENT  and more", 1, "roads", "PERMANENT"},
        {"roads IN PERMANENT", 0, "roads", "PERMANENT"},
        {"roads inside PERMANENT", 0, "roads", "PERMANENT"},
        {"roads in", 0, "roads", "untouched"},
        {"roads", 0, "roads", "untouched"},
        {"", 0, "untouched", "untouched"},
        {" \t\n", 0, "untouched", "untouched"},
        {n255 + " in " + m255, 1, n255, m255},
        {"roads " + std::string(5000, 'w') + " PERMANENT", 0, "roads", "PERMANENT"},
        // A word too long for its buffer: nothing usable, both buffers empty.
        {n256 + " in PERMANENT", 0, "", ""},
        {"roads in " + m256, 0, "", ""},
        {n256, 0, "", ""},
    };
    for (const Case &c : cases) {
        Buffers b;
        EXPECT_EQ(G__name_in_mapset(c.input.c_str(), b.name.get(), b.mapset.get()), c.want)
            << c.input.substr(0, 40);
        EXPECT_EQ(b.name.get(), c.name) << c.input.substr(0, 40);
        EXPECT_EQ(b.mapset.get(), c.mapset) << c.input.substr(0, 40);
    }
}

// Only the first '@' splits, so the mapset may itself hold '@'; without any '@' both buffers are
// emptied, and 1 needs both parts non-empty.
TEST(NameIsFullyQualified, SplitsAtTheFirstAt) {
    struct Case {
        std::string input;
        int want;
        std::string name, mapset;
    };
    const Case cases[] = {
        {"roads@PERMANENT", 1, "roads", "PERMANENT"},
        {"a@b@c", 1, "a", "b@c"},
        {"roads", 0, "", ""},
        {"", 0, "", ""},
        {"@", 0, "", ""},
        {"roads@", 0, "roads", ""},
        {"@PERMANENT", 0, "", "PERMANENT"},
        {"roads in PERMANENT", 0, "", ""},
        {n255 + "@" + m255, 1, n255, m255},
        // A part too long for its buffer: 0 with both buffers empty.
        {n256 + "@PERMANENT", 0, "", ""},
        {"roads@" + m256, 0, "", ""},
    };
    for (const Case &c : cases) {
        Buffers b;
        EXPECT_EQ(G__name_is_fully_qualified(c.input.c_str(), b.name.get(), b.mapset.get()), c.want)
            << c.input.substr(0, 40);
        EXPECT_EQ(b.name.get(), c.name) << c.input.substr(0, 40);
        EXPECT_EQ(b.mapset.get(), c.mapset) << c.input.substr(0, 40);
    }
}

// The result is allocated to the needed length and released with G_free; a name that already holds
// '@' comes back unchanged and the mapset is ignored, while an empty mapset still gets the '@'.
TEST(FullyQualifiedName, BuildsTheAtFormOfAnyLength) {
    struct Case {
        std::string name, mapset, want;
    };
    const std::string long_name(3000, 'n'), long_mapset(3000, 'm');
    const Case cases[] = {
        {"roads", "PERMANENT", "roads@PERMANENT"},
        {"roads@user1", "PERMANENT", "roads@user1"},
        {"roads@", "PERMANENT", "roads@"},
        {"roads", "", "roads@"},
        {"", "PERMANENT", "@PERMANENT"},
        {long_name, long_mapset, long_name + "@" + long_mapset},
    };
    for (const Case &c : cases) {
        char *got = G_fully_qualified_name(c.name.c_str(), c.mapset.c_str());
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got, c.want);
        G_free(got);
    }
}

// Failures return -1 and print exactly one line to standard error; names beginning with '.' share
// the dot message.
TEST(LegalFilename, ResultsAndMessages) {
    struct Case {
        std::string name;
        int want;
        std::string message;
    };
    const std::string dot = "Illegal filename.  Cannot be '.' or 'NULL'\n";
    auto bad = [](char c) {
        return std::string("Illegal filename. character <") + c + "> not allowed.";
    };
    const Case cases[] = {
        {"roads", 1, ""},
        {"a.b", 1, ""},
        {"roads@PERMANENT", 1, ""},
        {"~", 1, ""},
        {"!", 1, ""},
        {"", -1, dot},
        {".", -1, dot},
        {".hidden", -1, dot},
        {"a b", -1, bad(' ')},
        {"a/b", -1, bad('/')},
        {"a\"b", -1, bad('"')},
        {"a'b", -1, bad('\'')},
        {"a\x7f", -1, bad('\x7f')},
        {"a\x80", -1, bad('\x80')},
        {"a\xff", -1, bad('\xff')},
        {"a\tb/c", -1, bad('\t')},  // only the first offending byte
    };
    for (const Case &c : cases) {
        Capture err;
        int got = G_legal_filename(c.name.c_str());
        EXPECT_EQ(err.take(), c.message) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Besides the result, each failing check leaves a text in G_last_error that names the input and
// the rule; a byte that cannot be printed shows as '?'.
TEST(NameChecks, FailuresGiveTheTextAndTheRuleBroken) {
    struct Case {
        const char *check;  // "legal", "at" (name@mapset) or "in" (name in mapset)
        std::string input;
        const char *reason;
    };
    const Case cases[] = {
        {"legal", "", "the file name is empty"},
        {"legal", ".hidden", "<.hidden> is not a legal file name: it begins with '.'"},
        {"legal", "my map", "<my map> is not a legal file name: character < > not allowed"},
        {"legal", "a\x80", "<a?> is not a legal file name: byte 0x80 not allowed"},
        {"at", "roads", "<roads> is not qualified as name@mapset: it holds no '@'"},
        {"at", "@PERMANENT", "<@PERMANENT> is not qualified as name@mapset: the name is empty"},
        {"at", "roads@", "<roads@> is not qualified as name@mapset: the mapset is empty"},
        {"at", std::string(GNAME_MAX, 'n') + "@m", "is too long: a name holds at most 255 bytes"},
        {"in", "roads", "<roads> is not of the form \"name in mapset\": fewer than three words"},
        {"in", "roads IN PERMANENT", "the second word is not \"in\""},
        {"in", std::string(GNAME_MAX, 'n') + " in m", "is too long"},
    };
    for (const Case &c : cases) {
        char name[GNAME_MAX], mapset[GMAPSET_MAX];
        Capture quiet;
        int got = std::string(c.check) == "legal" ? G_legal_filename(c.input.c_str())
                  : std::string(c.check) == "at"
                      ? G__name_is_fully_qualified(c.input.c_str(), name, mapset)
                      : G__name_in_mapset(c.input.c_str(), name, mapset);
        quiet.take();
        EXPECT_LE(got, 0) << c.input;
        EXPECT_NE(std::strstr(G_last_error(), c.reason), nullptr)
            << c.input << ": " << G_last_error();
    }
    // A check that passes leaves the reason alone.
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    ASSERT_EQ(G__name_is_fully_qualified("roads@PERMANENT", name, mapset), 1);
    ASSERT_EQ(G__name_in_mapset("roads in PERMANENT", name, mapset), 1);
    ASSERT_EQ(G_legal_filename("roads"), 1);
    // The "too long" reason from the last failing case survives three checks that pass.
    EXPECT_NE(std::strstr(G_last_error(), "is too long"), nullptr);
}

// Byte 0 is skipped because it would end the string; the leading 'x' keeps the dot rule out of the
// way, so only the second byte decides: the printable range from '!' to '~', minus '/', '"' and
// '\''.
TEST(LegalFilename, EveryByteFollowsTheRule) {
    for (int byte = 1; byte < 256; ++byte) {
        const bool legal =
            byte >= 0x21 && byte <= 0x7e && byte != '/' && byte != '"' && byte != '\'';
        const std::string name = std::string("x") + static_cast<char>(byte);
        Capture quiet;
        EXPECT_EQ(G_legal_filename(name.c_str()), legal ? 1 : -1) << "byte " << byte;
    }
}

// Prompts for map names, answered through a pipe on standard input.
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "capture.hpp"
#include "gis.h"
#include "testdb.hpp"

using tovak::testing::Capture;
using tovak::testing::TestDb;

namespace {

// Makes standard input a pipe that holds text and then ends.
void feed_stdin(const std::string &text) {
    // The whole text is written before anything reads the pipe, so it has to fit in the pipe's
    // buffer or the write would block; the inputs used here are a few short lines.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the write end lets a read see end of file once the text is used up, which the "end
    // of input" and "no answer" cases rely on.
    close(fds[1]);
    // dup2 swaps the descriptor under stdin, but the FILE keeps whatever it had buffered from the
    // previous case's pipe and its end-of-file flag.
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    // Without dropping the old buffer and clearing the EOF flag, a case would read leftovers of
    // the last input or see end of input at once.
    __fpurge(stdin);
    clearerr(stdin);
}

// A database with the vector map "roads" in the current mapset "user1" and
// "rivers" in PERMANENT.
struct AskTest : testing::Test {
    TestDb db;
    AskTest() {
        // An empty file under dig is enough for the vector map to count as existing; the second
        // argument puts "rivers" in PERMANENT instead of the current mapset.
        TestDb::write(db.path("dig/roads"), "");
        TestDb::write(db.path("dig/rivers", "PERMANENT"), "");
    }
};

using Ask = std::function<const char *(char *name)>;

// The description "vector" is the word that appears in every prompt and message checked below; the
// last argument of G_ask_any chooses whether an existing name brings the overwrite question (1) or
// is taken as it is (0).
Ask old_map = [](char *n) { return G_ask_old("Map to read", n, "dig", "vector"); };
Ask new_map = [](char *n) { return G_ask_new("Map to write", n, "dig", "vector"); };
Ask any_warn = [](char *n) { return G_ask_any("Map to write", n, "dig", "vector", 1); };
Ask any_quiet = [](char *n) { return G_ask_any("Map to write", n, "dig", "vector", 0); };
Ask in_mapset = [](char *n) { return G_ask_in_mapset("Map to edit", n, "dig", "vector"); };

}  // namespace

// An empty reason is found in any text, so those cases check only the result and the buffer; every
// case expects standard output empty, so prompts and refusals must go to standard error.
TEST_F(AskTest, AnswersRefusalsAndReasons) {
    struct Case {
        const char *what;
        Ask ask;
        std::string input;
        const char *mapset;  // null: the prompt gives null
        std::string name;
        std::string reason;  // a text that standard error must hold
    };
    // GNAME_MAX letters leave no room for the terminator in a GNAME_MAX buffer, so the answer is
    // refused as too long.
    const std::string long_name(GNAME_MAX, 'x');
    const Case cases[] = {
        {"old here", old_map, "roads\n", "user1", "roads", "Enter the name of an existing vector"},
        {"old in PERMANENT", old_map, "rivers\n", "PERMANENT", "rivers", ""},
        {"old qualified", old_map, "rivers@PERMANENT\n", "PERMANENT", "rivers", ""},
        {"old, white space and CR", old_map, "  roads \r\n", "user1", "roads", ""},
        {"old missing", old_map, "lakes\nroads\n", "user1", "roads", "vector <lakes> not found.\n"},
        {"old qualified wrongly", old_map, "roads@PERMANENT\nroads\n", "user1", "roads",
         "<roads@PERMANENT> not found"},
        {"old illegal", old_map, "my roads\nroads\n", "user1", "roads",
         "Illegal filename. character < > not allowed.\n"},
        {"old too long", old_map, long_name + "\nroads\n", "user1", "roads", "too long"},
        {"old half qualified", old_map, "roads@\nroads\n", "user1", "roads",
         "<roads@> is not a name qualified by a mapset"},
        {"empty line cancels", old_map, "\nroads\n", nullptr, "", ""},
        {"end of input", old_map, "", nullptr, "", ""},
        {"new", new_map, "streets\n", "user1", "streets", "Enter a name for a new vector"},
        {"new exists", new_map, "roads\nstreets\n", "user1", "streets",
         "vector <roads> already exists.\n"},
        {"new shadows PERMANENT", new_map, "rivers\n", "user1", "rivers", ""},
        {"new qualified here", new_map, "streets@user1\n", "user1", "streets", ""},
        {"new qualified elsewhere", new_map, "streets@PERMANENT\nstreets\n", "user1", "streets",
         "is not in the current mapset <user1>"},
        {"new dot", new_map, ".roads\nstreets\n", "user1", "streets",
         "Illegal filename.  Cannot be '.' or 'NULL'\n"},
        {"any, overwrite", any_warn, "roads\ny\n", "user1", "roads",
         "vector <roads> exists. Overwrite? (y/n) "},
        {"any, keep", any_warn, "roads\nn\nstreets\n", "user1", "streets", "Overwrite?"},
        {"any, no answer", any_warn, "roads\n", nullptr, "", "Overwrite?"},
        {"any, new", any_warn, "streets\n", "user1", "streets",
         "Enter the name of a new or existing vector"},
        {"any without warning", any_quiet, "roads\n", "user1", "roads", ""},
        {"in mapset", in_mapset, "rivers\nroads\n", "user1", "roads",
         "vector <rivers> not found in mapset <user1>.\n"},
    };
    for (const Case &c : cases) {
        feed_stdin(c.input);
        std::unique_ptr<char[]> name(new char[GNAME_MAX]);  // exact size: overruns show
        Capture err_capture, out_capture(STDOUT_FILENO);
        const char *got = c.ask(name.get());
        std::string out = out_capture.take();
        std::string err = err_capture.take();
        if (c.mapset)
            EXPECT_STREQ(got, c.mapset) << c.what;
        else
            EXPECT_EQ(got, nullptr) << c.what;
        // The buffer is compared even when null comes back: a cancelled or unanswered question
        // must leave it as an empty string.
        EXPECT_EQ(name.get(), c.name) << c.what;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(out, "") << c.what;
    }
}

// GNAME_MAX - 1 letters plus the terminator fill the buffer exactly; rfind(text, 0) == 0 checks
// that standard error begins with the caller's prompt.
TEST_F(AskTest, LongestNameFitsAndPromptShowsTheCallersText) {
    const std::string longest(GNAME_MAX - 1, 'n');
    feed_stdin(longest + "\n");
    std::unique_ptr<char[]> name(new char[GNAME_MAX]);
    Capture err_capture;
    EXPECT_STREQ(G_ask_new("Where shall the roads go?", name.get(), "dig", "vector"), "user1");
    std::string err = err_capture.take();
    EXPECT_EQ(name.get(), longest);
    EXPECT_EQ(err.rfind("Where shall the roads go?\n", 0), 0u) << err;
}

// After ten refused answers the question gives up with null and an empty name, and counting the 15
// newlines still readable from stdin shows it read no further than the tenth line.
TEST_F(AskTest, RepeatedWrongAnswersEndTheQuestion) {
    std::string input;
    for (int i = 0; i < 25; ++i)
        input += "lakes\n";
    feed_stdin(input);
    char name[GNAME_MAX];
    Capture err_capture;
    EXPECT_EQ(G_ask_old("", name, "dig", "vector"), nullptr);
    std::string err = err_capture.take();
    EXPECT_NE(err.find("No valid answer after 10 tries"), std::string::npos);
    EXPECT_STREQ(name, "");
    // Exactly ten answers were consumed; the rest is the program's.
    int left = 0;
    for (int c; (c = std::getchar()) != EOF;)
        left += c == '\n';
    EXPECT_EQ(left, 15);
}

// Each input is chosen so that the prompt succeeds, for example "roads" is refused as new and
// "streets" taken.
TEST_F(AskTest, VectorPromptsUseTheVectorElement) {
    struct Case {
        const char *(*ask)(const char *, char *);
        std::string input;
        const char *mapset;
    };
    const Case cases[] = {
        {G_ask_vector_old, "rivers\n", "PERMANENT"},
        {G_ask_vector_new, "roads\nstreets\n", "user1"},
        {G_ask_vector_any, "roads\ny\n", "user1"},
        {G_ask_vector_in_mapset, "roads\n", "user1"},
    };
    for (const Case &c : cases) {
        feed_stdin(c.input);
        char name[GNAME_MAX];
        Capture err_capture;
        EXPECT_STREQ(c.ask("Vector map", name), c.mapset) << c.input;
        std::string err = err_capture.take();
        EXPECT_NE(err.find("vector"), std::string::npos) << err;
    }
}

// m1 must still read PERMANENT after the second question found user1, so each answer's mapset is
// not kept in one buffer that the next search overwrites.
TEST_F(AskTest, AnsweredMapsetStaysWhatItWas) {
    // A program asks for two maps and uses both answers afterwards.
    feed_stdin("rivers\nroads\n");
    char first[GNAME_MAX], second[GNAME_MAX];
    Capture quiet;
    const char *m1 = G_ask_old("", first, "dig", "vector");
    const char *m2 = G_ask_old("", second, "dig", "vector");
    quiet.take();
    EXPECT_STREQ(m1, "PERMANENT");
    EXPECT_STREQ(m2, "user1");
    // Pointer equality, not text equality: the prompt returns the same string that a later search
    // for the same map hands out.
    EXPECT_EQ(m1, G_find_vector("rivers", ""));  // the one stored name
}

// A plain test without the fixture: with MAPSET unset there is no mapset to write a new map into,
// so the prompt returns null.
TEST(Ask, NoCurrentMapsetGivesNull) {
    G_setenv("MAPSET", nullptr);
    feed_stdin("streets\n");
    char name[GNAME_MAX];
    EXPECT_EQ(G_ask_new("", name, "dig", "vector"), nullptr);
}

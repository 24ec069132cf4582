// The core services: allocators, text helpers, GIS variables, database files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture.hpp"
#include "cell_head.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "memstream.hpp"
#include "testdb.hpp"

using tovak::testing::TestDb;

TEST(Alloc, ZeroSizesGiveFreeableBlocks) {
    void *a = G_malloc(0);
    void *b = G_calloc(0, 8);
    void *c = G_realloc(nullptr, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    G_free(a);
    G_free(b);
    G_free(c);
}

TEST(AllocDeathTest, OverflowingCallocIsFatal) {
    // SIZE_MAX / 2 elements of 4 bytes cannot be counted in a size_t, so the product overflows and
    // the call must end the process with status 1 and a message naming G_calloc.
    EXPECT_EXIT(G_calloc(SIZE_MAX / 2, 4), testing::ExitedWithCode(1), "ERROR: G_calloc");
}

TEST(Text, StoreCopyStrip) {
    char *s = G_store("abc");
    EXPECT_STREQ(s, "abc");
    G_free(s);
    EXPECT_EQ(G_store(nullptr), nullptr);

    char dst[4] = "xyz";
    // Only the 2 requested bytes are copied and no terminator is added, so the third byte of "xyz"
    // survives and gives "abz".
    EXPECT_EQ(G_copy(dst, "ab", 2), 0);
    EXPECT_STREQ(dst, "abz");

    struct Case {
        const char *in, *want;
    };
    // Spaces, tabs and newlines go from both ends, an empty or all-blank string becomes empty, and
    // in the last case the bytes around y are not taken for blanks and stay.
    for (const Case &c : {Case{"  two words \t\n", "two words"}, Case{"", ""}, Case{" \t ", ""},
                          Case{"x", "x"}, Case{"\xa0y\xa0", "\xa0y\xa0"}}) {
        std::string buf = c.in;
        G_strip(buf.data());
        EXPECT_STREQ(buf.c_str(), c.want) << c.in;
    }
}

TEST(Text, GetlReadsBoundedLines) {
    tovak::testing::TextReader in("one\r\ntwo\n0123456789abcdef\n\nlast");
    char buf[8];
    std::vector<std::string> got;
    // With 8 bytes, at most 7 characters fit. "\r\n" and "\n" are dropped, and the final "last",
    // which has no newline, is still returned.
    while (G_getl(buf, sizeof buf, in.get()))
        got.push_back(buf);
    // A long line is cut, and its rest never becomes a line of its own.
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "0123456", "", "last"}));
    // Once input runs out, G_getl returns false and leaves buf as an empty string.
    EXPECT_STREQ(buf, "");
}

TEST(Messages, WarningIsOneLineAndFatalExits) {
    tovak::testing::Capture err;
    // The percent sign inside the argument is printed as it stands, not read as a format.
    G_warning("%s", "map [50%] done");
    EXPECT_EQ(err.take(), "WARNING: map [50%] done\n");
    // The anchored pattern requires the fatal message to be exactly one line.
    EXPECT_EXIT(G_fatal_error("no %s", "luck"), testing::ExitedWithCode(1), "^ERROR: no luck\n$");
}

TEST(Environment, SetHidesProcessEnvironment) {
    setenv("GISBASE", "/from/environment", 1);
    EXPECT_STREQ(G_getenv("GISBASE"), "/from/environment");
    // A value set through G_setenv overrides the process environment, and setting nullptr removes
    // only that override.
    G_setenv("GISBASE", "/set/here");
    EXPECT_STREQ(G_getenv("GISBASE"), "/set/here");
    G_setenv("GISBASE", nullptr);
    EXPECT_STREQ(G_getenv("GISBASE"), "/from/environment");
    unsetenv("GISBASE");
    EXPECT_EQ(G_getenv("GISBASE"), nullptr);
    EXPECT_EQ(G_getenv(nullptr), nullptr);
    G_setenv("MAPSET", nullptr);
    unsetenv("MAPSET");
    // With MAPSET unset both ways, G_mapset gives an empty string, not nullptr.
    EXPECT_STREQ(G_mapset(), "");
    G_setenv("LOCATION_NAME", "here");
    EXPECT_STREQ(G_location(), "here");
    // A kept name outlives a new value of its variable.
    G_setenv("MAPSET", "first_mapset_of_a_long_name");
    const char *first = G_mapset(), *here = G_location();
    G_setenv("MAPSET", "second");
    G_setenv("LOCATION_NAME", "elsewhere");
    EXPECT_STREQ(first, "first_mapset_of_a_long_name");
    EXPECT_STREQ(here, "here");
    EXPECT_STREQ(G_mapset(), "second");
    G_setenv("MAPSET", nullptr);
    const char *who = G_whoami();
    ASSERT_NE(who, nullptr);  // tests run as a user of the password database
    EXPECT_GT(std::strlen(who), 0u);
}

TEST(Database, NewFilesGoIntoElementsOfTheCurrentMapset) {
    TestDb db;
    // An element containing a slash, here "colr2/PERMANENT", becomes nested directories under the
    // current mapset. An empty element puts the file in the mapset directory itself.
    FILE *fp = G_fopen_new("colr2/PERMANENT", "soils");
    ASSERT_NE(fp, nullptr);
    std::fputs("x\n", fp);
    std::fclose(fp);
    EXPECT_EQ(TestDb::slurp(db.path("colr2/PERMANENT/soils")), "x\n");
    fp = G_fopen_new("", "WIND");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    EXPECT_TRUE(std::filesystem::exists(db.path("WIND")));
}

TEST(Database, IllegalNamesAndElementsAreRefused) {
    TestDb db;
    // Refused names include an empty name, a leading dot, slashes, blanks, quotes, a control byte
    // and bytes above 127.
    const char *names[] = {"",     ".x",   "..",  "a/b",  "../x",    "a b",
                           "a\tb", "a\"b", "a'b", "\x7f", "\xc3\xa9"};
    for (const char *name : names)
        EXPECT_EQ(G_fopen_new("cellhd", name), nullptr) << name;
    // Elements that climb out, are absolute, or have an empty or "." component are refused.
    for (const char *element : {"..", "../x", "a//b", "/abs", "a/", "a/../b", "."})
        EXPECT_EQ(G_fopen_new(element, "x"), nullptr) << element;
    EXPECT_EQ(G_remove("cellhd", "../WIND"), -1);
    // Nothing was created outside the mapset.
    size_t entries = 0;
    for (auto &e : std::filesystem::recursive_directory_iterator(db.root())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3u);  // demo, demo/PERMANENT, demo/user1
    // A dot is allowed when it is not first, and "@", "~" and "!" are accepted in names.
    for (const char *good : {"a.b", "x@y", "~!", "MASK"}) {
        FILE *fp = G_fopen_new("cellhd", good);
        EXPECT_NE(fp, nullptr) << good;
        if (fp)
            std::fclose(fp);
    }
}

TEST(Database, FindSearchesCurrentThenPermanent) {
    TestDb db;
    TestDb::write(db.path("dig/roads", "PERMANENT"), "p");
    TestDb::write(db.path("dig/rivers"), "u");
    TestDb::write(db.path("dig/rivers", "PERMANENT"), "p");
    EXPECT_STREQ(G_find_file("dig", "roads", nullptr), "PERMANENT");
    // An empty mapset searches like nullptr: the current mapset user1 is tried before PERMANENT.
    EXPECT_STREQ(G_find_file("dig", "rivers", ""), "user1");
    // An "@mapset" suffix limits the search to that mapset.
    EXPECT_STREQ(G_find_file2("dig", "rivers@PERMANENT", nullptr), "PERMANENT");
    EXPECT_STREQ(G_find_file("dig", "roads", "PERMANENT"), "PERMANENT");
    EXPECT_EQ(G_find_file("dig", "roads", "user1"), nullptr);
    EXPECT_EQ(G_find_file("dig", "roads@user1", nullptr), nullptr);
    EXPECT_EQ(G_find_file("dig", "roads@PERMANENT", "user1"), nullptr);  // disagreeing mapsets
    EXPECT_EQ(G_find_file("dig", "lakes", nullptr), nullptr);
    // Path steps in a name or a mapset are refused, not followed.
    EXPECT_EQ(G_find_file("dig", "../user1/dig/rivers", nullptr), nullptr);
    EXPECT_EQ(G_find_file("dig", "rivers", "../demo/user1"), nullptr);

    FILE *fp = G_fopen_old("dig", "rivers@PERMANENT", nullptr);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(std::fgetc(fp), 'p');
    std::fclose(fp);
    EXPECT_EQ(G_fopen_old("dig", "lakes", nullptr), nullptr);
}

TEST(Database, RemoveCodes) {
    TestDb db;
    TestDb::write(db.path("colr/soils"), "c");
    // The return values are 1 for a removed file, 0 when the file is absent, and -1 for an error.
    EXPECT_EQ(G_remove("colr", "soils"), 1);
    EXPECT_EQ(G_remove("colr", "soils"), 0);
    std::filesystem::create_directories(db.path("colr/dir/inner"));
    EXPECT_EQ(G_remove("colr", "dir"), -1);  // a non-empty directory is not a file
    EXPECT_EQ(G_remove("colr", ""), -1);
}

TEST(Database, FileNameIsBounded) {
    TestDb db;
    char small[8];
    // The full path under the database root needs more than 7 characters, so an 8-byte buffer
    // gives -1 and no truncated path.
    EXPECT_EQ(G__file_name(small, sizeof small, "cellhd", "x", nullptr), -1);
    char path[4096];
    ASSERT_EQ(G__file_name(path, sizeof path, "cellhd", "x", "PERMANENT"), 0);
    EXPECT_EQ(std::string(path), db.path("cellhd/x", "PERMANENT"));
}

TEST(Window, MissingOrDamagedWindGivesEmptyWindow) {
    {
        TestDb earlier;
        struct Cell_head w {};
        w.rows = 7;
        G_put_window(&w);
        EXPECT_EQ(G_window_rows(), 7);
    }
    // Window state does not carry over from one database to the next, so the 7 rows set earlier
    // are gone.
    TestDb db;  // no WIND here: nothing of the earlier window remains
    struct Cell_head w {};
    EXPECT_EQ(G_window_cols(), 0);
    EXPECT_EQ(G_get_window(&w), -1);
    EXPECT_EQ(G_window_rows(), 0);
    // A WIND that lacks the other fields is rejected like a missing one.
    TestDb::write(db.path("WIND"), "proj: 1\n");
    EXPECT_EQ(G_get_window(&w), -1);
}

// The reason store behind G_last_error: empty at first, one printable line,
// cut to its buffer, kept per thread.
TEST(LastError, RecordsOneSafeLinePerThread) {
    EXPECT_STREQ(G_last_error(), "");
    EXPECT_EQ(tovak::fail(-1, "raster map <%s> not found", "a\nb\x7f\xc3\xa9"), -1);
    EXPECT_STREQ(G_last_error(), "raster map <a?b\?\?\?> not found");

    std::string long_name(5000, 'x');
    tovak::set_reason("<%s>", long_name.c_str());
    // The 5002 characters of "<", 5000 x's and ">" are cut to 1023, leaving room for the
    // terminator in a 1024-byte store.
    EXPECT_EQ(std::strlen(G_last_error()), 1023u);

    std::string other;
    // A new thread sees an empty reason, while this thread still holds its own.
    std::thread([&] { other = G_last_error(); }).join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(G_last_error()[0], '<');
}

// The guard at the C boundary: running out of memory is the fatal error,
// any other exception the fallback result with a reason.
TEST(Guard, OutOfMemoryIsFatalOtherExceptionsAreFailures) {
    EXPECT_EQ(tovak::guarded(-1, []() -> int { throw std::length_error("too long"); }), -1);
    // The what() text of a std::exception follows "internal error: ". A thrown int has no text, so
    // the reason is the bare prefix.
    EXPECT_STREQ(G_last_error(), "internal error: too long");
    EXPECT_EQ(tovak::guarded(-2, []() -> int { throw 7; }), -2);
    EXPECT_STREQ(G_last_error(), "internal error");
    EXPECT_EXIT(tovak::guarded(0, []() -> int { throw std::bad_alloc(); }),
                testing::ExitedWithCode(1), "^ERROR: Out of memory\n$");
}

// A location or mapset whose files cannot be written is not made at all:
// the failure of any one call on its files leaves nothing behind.
TEST(MakeDatabase, AFailedFileLeavesNothingHalfMade) {
    TestDb db;
    // This is a 2 x 2 grid of 1-unit cells with its north-west corner at (0, 2), so south is 0 and
    // east is 2, with projection and zone 0.
    struct Cell_head region = tovak::testing::grid(2, 2, 1, 2, 0).proj(0, 0);
    G_setenv("MAPSET", "PERMANENT");
    ASSERT_EQ(G_put_window(&region), 1);
    // The lambda returns true while the k-th file call was made to fail and false once no failure
    // fired. On each failure the call must give -1, report "cannot write" and leave no "fresh"
    // directory.
    long failed = tovak::testing::fail_each_call([&](long k) {
        tovak::testing::FailFiles fail(k);
        const int made = G_make_location("fresh", &region);
        EXPECT_EQ(made, fail.fired() ? -1 : 1);
        if (!fail.fired())
            return false;
        EXPECT_NE(std::string(G_last_error()).find("cannot write"), std::string::npos)
            << G_last_error();
        EXPECT_FALSE(std::filesystem::exists(db.root() + "/fresh"));
        return true;
    });
    EXPECT_GE(failed, 6) << "an open, a write and a close of each of two files";
    {
        // Only the first open is failed, which is enough to stop the mapset from being made.
        tovak::testing::FailFiles fail(1, tovak::testing::FileCall::open);
        EXPECT_EQ(G_make_mapset("user9"), -1);
        EXPECT_NE(std::string(G_last_error()).find("cannot write"), std::string::npos);
    }
    // Neither the failed location attempts nor the failed mapset attempt may leave a hidden
    // ".tvk-" temporary behind.
    for (const auto &e : std::filesystem::recursive_directory_iterator(db.root()))
        EXPECT_EQ(e.path().filename().string().rfind(".tvk-", 0), std::string::npos) << e.path();
    // Because the failed attempt left nothing half-made, a plain retry of the same mapset
    // succeeds.
    EXPECT_EQ(G_make_mapset("user9"), 1);
}

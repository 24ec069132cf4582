// Key/value lists and their text files: the list services, the stream
// reader and writer, whole-file writes that never leave a half-written
// file, and the one-key update and lookup.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "memstream.hpp"
#include "subprocess.hpp"
#include "testdb.hpp"

using tovak::testing::FailFiles;
using tovak::testing::FileCall;
using tovak::testing::TestDb;
using tovak::testing::text_written;
using tovak::testing::TextReader;
namespace fs = std::filesystem;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const struct Key_Value *kv) {
    Pairs p;
    for (int i = 0; i < kv->count; ++i)
        p.emplace_back(kv->keys[i], kv->values[i]);
    return p;
}

struct Key_Value *list_of(const Pairs &p) {
    struct Key_Value *kv = G_create_key_value();
    for (const auto &[k, v] : p)
        EXPECT_EQ(G_set_key_value(k.c_str(), v.c_str(), kv), 1);
    return kv;
}

// Pairs read from text through a memory stream; *null_list tells a null
// list from an empty one.
Pairs read_text(const std::string &text, bool *null_list = nullptr) {
    struct Key_Value *kv = G_fread_key_value(TextReader(text).get());
    if (null_list)
        *null_list = kv == nullptr;
    if (!kv)
        return {};
    Pairs p = pairs_of(kv);
    G_free_key_value(kv);
    return p;
}

// Text that G_fwrite_key_value gives for kv, and its result.
std::string write_text(const struct Key_Value *kv, int *result) {
    return text_written([&](std::FILE *fp) { *result = G_fwrite_key_value(fp, kv); });
}

// Names in a directory, to show that no temporary file was left behind.
std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// ---------------------------------------------------------------- the list

TEST(KeyValueList, AppendsNewKeysAndReplacesInPlace) {
    struct Key_Value *kv = G_create_key_value();
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(kv->count, 0);
    char key[8] = "b";
    char value[8] = "1";
    EXPECT_EQ(G_set_key_value(key, value, kv), 1);
    // The caller's buffers are reused, as the reader does with its line.
    std::strcpy(key, "a");
    std::strcpy(value, "2");
    EXPECT_EQ(G_set_key_value(key, value, kv), 1);
    EXPECT_EQ(G_set_key_value("b", "3", kv), 1);
    EXPECT_EQ(pairs_of(kv), (Pairs{{"b", "3"}, {"a", "2"}}));

    // A value set from the list's own string survives its replacement.
    EXPECT_EQ(G_set_key_value("a", G_find_key_value("b", kv), kv), 1);
    EXPECT_STREQ(G_find_key_value("a", kv), "3");
    EXPECT_EQ(G_find_key_value("c", kv), nullptr);

    // Large values too, new and replacing, and replaced again.
    const std::string big(70000, 'x');
    for (const char *v : {big.c_str(), big.c_str(), "small", big.c_str()})
        EXPECT_EQ(G_set_key_value("big", v, kv), 1);
    EXPECT_EQ(G_find_key_value("big", kv), big);
    EXPECT_EQ(G_set_key_value("big", "", kv), 1);
    EXPECT_EQ(G_set_key_value("bigger", big.c_str(), kv), 1);
    EXPECT_EQ(G_find_key_value("bigger", kv), big);
    EXPECT_EQ(G_find_key_value("", kv), nullptr);

    // Null key or list fails and changes nothing; a null value is "".
    EXPECT_EQ(G_set_key_value(nullptr, "x", kv), 0);
    EXPECT_EQ(G_set_key_value("x", "y", nullptr), 0);
    EXPECT_EQ(G_set_key_value("", nullptr, kv), 1);
    EXPECT_EQ(pairs_of(kv), (Pairs{{"b", "3"}, {"a", "3"}, {"big", ""}, {"bigger", big}, {"", ""}}));
    EXPECT_EQ(G_find_key_value(nullptr, kv), nullptr);
    EXPECT_EQ(G_find_key_value("a", nullptr), nullptr);
    G_free_key_value(kv);
    G_free_key_value(nullptr);

    // A record that G_create_key_value did not make is never written to.
    struct Key_Value local {};
    EXPECT_EQ(G_set_key_value("a", "1", &local), 0);
    EXPECT_EQ(local.count, 0);
    EXPECT_EQ(G_find_key_value("a", &local), nullptr);
}

TEST(KeyValueList, ManyKeysKeepOrderAndIndex) {
    struct Key_Value *kv = G_create_key_value();
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(G_set_key_value(std::to_string(i).c_str(), "v", kv), 1);
    for (int i = 0; i < n; i += 2)
        G_set_key_value(std::to_string(i).c_str(), std::to_string(-i).c_str(), kv);
    ASSERT_EQ(kv->count, n);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(kv->keys[i], std::to_string(i));
        ASSERT_STREQ(G_find_key_value(kv->keys[i], kv), i % 2 ? "v" : std::to_string(-i).c_str());
    }
    G_free_key_value(kv);
}

// ------------------------------------------------------- reading a stream

TEST(KeyValueRead, SplitsAtFirstColonAndStrips) {
    struct Case {
        std::string text;
        Pairs want;
    };
    const std::string nul_line("a\0: b\nc: d\n", 11);
    const std::string nul_value("a: b\0c: d\ne: f\n", 15);
    const std::string long_nul = "k: " + std::string(2000, 'v') + std::string("\0x: y\nz: 1\n", 11);
    const Case cases[] = {
        {"name:  two words  \n", {{"name", "two words"}}},
        {"a:b:c\n:x\nk:\n", {{"a", "b:c"}, {"", "x"}, {"k", ""}}},
        {"no colon\n\n   \n# note\n# note: x\n", {{"# note", "x"}}},
        {"a: 1\nnoise\n\nb: 2\nx\ny\nc: 3\nz", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"", {}},
        {"\n\n", {}},
        // A key read again keeps its first place and takes the later value.
        {"a: 1\nb: 2\na: 3", {{"a", "3"}, {"b", "2"}}},
        // "\r\n" ends a line too, a lone "\r" does not; no line is lost at
        // the end.
        {"a: 1\r\nb: 2\rc: 3\r", {{"a", "1"}, {"b", "2\rc: 3"}}},
        {"\t key \t:\t value \t\n", {{"key", "value"}}},
        // A NUL byte ends the text of its line, never the input: the rest
        // of that line is ignored, in a line of any length.
        {nul_line, {{"c", "d"}}},
        {nul_value, {{"a", "b"}, {"e", "f"}}},
        {long_nul, {{"k", std::string(2000, 'v')}, {"z", "1"}}},
    };
    for (const auto &c : cases) {
        bool null_list = true;
        EXPECT_EQ(read_text(c.text, &null_list), c.want) << c.text;
        EXPECT_FALSE(null_list) << c.text;
    }
    EXPECT_EQ(G_fread_key_value(nullptr), nullptr);
}

TEST(KeyValueRead, LongLinesArriveWhole) {
    // Lengths around the fixed line buffer, and far beyond it.  The value
    // holds a colon past the buffer: the rest of a long line must never
    // become a pair of its own.
    for (size_t len : {1021u, 1022u, 1023u, 1024u, 1025u, 2047u, 2048u, 100000u}) {
        std::string value(len - 3, 'v');
        value.replace(value.size() - 5, 2, "x:");
        std::string text = "k: " + value + "\nnext: 1\n";
        EXPECT_EQ(read_text(text), (Pairs{{"k", value}, {"next", "1"}})) << len;
    }
}

// ------------------------------------------------------- writing a stream

TEST(KeyValueWrite, OneLinePerPairWithoutEmptyValues) {
    struct Key_Value *kv = list_of({{"title", "Elevation"}, {"empty", ""}, {"", "x"}, {"b", "c:d"}});
    int result = 1;
    EXPECT_EQ(write_text(kv, &result), "title: Elevation\n: x\nb: c:d\n");
    EXPECT_EQ(result, 0);
    G_free_key_value(kv);

    kv = list_of({{"a", ""}});
    EXPECT_EQ(write_text(kv, &result), "");
    EXPECT_EQ(result, 0);
    G_free_key_value(kv);
    EXPECT_EQ(G_fwrite_key_value(stdout, nullptr), -1);
}

TEST(KeyValueWrite, PairsThatWouldReadBackAsOthersAreRefused) {
    struct Case {
        std::string key, value;
    };
    const Case cases[] = {
        {"a:b", "1"}, {"a\nb", "1"}, {"k", "1\nb: 2"}, {"k", "1\n"}, {"k\r\n", "1"},
    };
    for (const auto &c : cases) {
        struct Key_Value *kv = list_of({{"first", "1"}, {c.key, c.value}, {"last", "2"}});
        int result = 0;
        std::string text = write_text(kv, &result);
        EXPECT_EQ(result, -1) << c.key << c.value;
        EXPECT_EQ(text, "first: 1\nlast: 2\n") << c.key << c.value;
        G_free_key_value(kv);
    }
}

// A carriage return is an ordinary byte of a line: a pair holding one is
// written, and reads back as itself where it stands inside a key or value.
// At either end it is white space, which the text form never keeps (like
// a blank there); so a value that ends in '\r' is written and reads back
// without it, and no pair the reader gives is ever refused.
TEST(KeyValueWrite, CarriageReturnsAreWrittenAsTheyStand) {
    struct Case {
        std::string key, value, text, read_back;
    };
    const Case cases[] = {
        {"title", "Survey 1998\rsource: field notes", "title: Survey 1998\rsource: field notes\n",
         "Survey 1998\rsource: field notes"},
        {"a\rb", "1", "a\rb: 1\n", "1"},
        {"k", "ends\r", "k: ends\r\n", "ends"},
        {"k", "two\r\r", "k: two\r\r\n", "two"},
        {"k", "\rstarts", "k: \rstarts\n", "starts"},
    };
    for (const auto &c : cases) {
        struct Key_Value *kv = list_of({{c.key, c.value}});
        int result = -1;
        std::string text = write_text(kv, &result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(text, c.text);
        Pairs back = read_text(text);
        ASSERT_EQ(back.size(), 1u) << c.text;
        EXPECT_EQ(back[0].first, c.key) << c.text;
        EXPECT_EQ(back[0].second, c.read_back) << c.text;
        G_free_key_value(kv);
    }
}

TEST(KeyValueWrite, FailingStreamStillAttemptsEveryPair) {
    static int attempts;
    attempts = 0;
    cookie_io_functions_t io{};
    io.write = [](void *, const char *, size_t) -> ssize_t {
        ++attempts;
        return -1;
    };
    std::FILE *fp = fopencookie(nullptr, "w", io);
    ASSERT_NE(fp, nullptr);
    std::setvbuf(fp, nullptr, _IONBF, 0);
    struct Key_Value *kv = list_of({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_EQ(G_fwrite_key_value(fp, kv), -1);
    EXPECT_GE(attempts, 3);
    std::fclose(fp);
    G_free_key_value(kv);
}

// --------------------------------------------------------------- the files

class KeyValueFile : public ::testing::Test {
protected:
    TestDb db;
    std::string dir = db.path("meta");
    std::string file = dir + "/elevation";
    void SetUp() override { fs::create_directories(dir); }
};

TEST_F(KeyValueFile, WritesAndReadsBack) {
    const Pairs pairs{{"title", "Elevation"}, {"units", "meters"}, {"long", std::string(5000, 'z')}};
    struct Key_Value *kv = list_of(pairs);
    int stat = 1;
    EXPECT_EQ(G_write_key_value_file(file.c_str(), kv, &stat), 0);
    EXPECT_EQ(stat, 0);
    G_free_key_value(kv);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"elevation"});

    stat = 1;
    kv = G_read_key_value_file(file.c_str(), &stat);
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(pairs_of(kv), pairs);
    G_free_key_value(kv);

    TestDb::write(file, "");
    kv = G_read_key_value_file(file.c_str(), &stat);
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(kv->count, 0);
    G_free_key_value(kv);
}

TEST_F(KeyValueFile, ReadFailures) {
    // A missing file, and a directory, which opens but cannot be read: a
    // read error must not pass for an empty file.
    for (const std::string &name : {dir + "/missing", dir}) {
        int stat = 0;
        EXPECT_EQ(G_read_key_value_file(name.c_str(), &stat), nullptr) << name;
        EXPECT_EQ(stat, -1) << name;
    }
    int stat = 0;
    EXPECT_EQ(G_read_key_value_file(nullptr, &stat), nullptr);
    EXPECT_EQ(stat, -1);
}

TEST_F(KeyValueFile, KeepsPermissionsAndFollowsLinks) {
    TestDb::write(file, "old: 1\n");
    ::chmod(file.c_str(), 0640);
    fs::create_symlink(file, dir + "/link");
    struct Key_Value *kv = list_of({{"new", "2"}});
    // The new text is never readable by more users than the old one was,
    // not even while it is written.
    static mode_t mode_while_written;
    mode_while_written = 0;
    int stat = 1;
    const tovak::FileOps saved = tovak::file_ops;
    tovak::file_ops.close = [](std::FILE *fp) {
        struct stat st {};
        ::fstat(fileno(fp), &st);
        mode_while_written = st.st_mode & 07777;
        return std::fclose(fp);
    };
    EXPECT_EQ(G_write_key_value_file((dir + "/link").c_str(), kv, &stat), 0);
    tovak::file_ops = saved;
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(mode_while_written, 0640u);
    G_free_key_value(kv);
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    EXPECT_EQ(TestDb::slurp(file), "new: 2\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"elevation", "link"}));
}

TEST_F(KeyValueFile, PipesAreWrittenNotReplaced) {
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Key_Value *kv = list_of({{"a", "1"}});
    int stat = 1;
    EXPECT_EQ(G_write_key_value_file(fifo.c_str(), kv, &stat), 0);
    EXPECT_EQ(stat, 0);
    G_free_key_value(kv);
    char buf[16] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf - 1), 5);
    EXPECT_STREQ(buf, "a: 1\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
}

// Every way a write can fail leaves the old file as it was and nothing else
// in its directory.
TEST_F(KeyValueFile, FailedWriteLeavesOldFileIntact) {
    const std::string old = "old: 1\nkept: yes\n";
    Pairs many;
    for (int i = 0; i < 500; ++i)
        many.emplace_back("key" + std::to_string(i), std::string(40, 'v'));

    struct Case {
        const char *what;
        std::string target;
        Pairs pairs;
        int want;
        FileCall fail;    // the first call of this kind fails (any: none)
        bool small_disk;  // the disk fills part-way
    };
    const Case cases[] = {
        {"the temporary file cannot be made", file, many, -3, FileCall::open, false},
        {"the write fails", file, many, -4, FileCall::write, false},
        {"the close fails", file, many, -4, FileCall::close, false},
        {"the rename fails", file, many, -4, FileCall::rename, false},
        {"the disk fills part-way", file, many, -4, FileCall::any, true},
        {"a pair is refused", file, {{"a", "1"}, {"b:c", "2"}}, -4, FileCall::any, false},
        {"the target is a directory", dir + "/sub", {{"a", "1"}}, -3, FileCall::any, false},
        {"the directory is missing", dir + "/none/file", {{"a", "1"}}, -3, FileCall::any, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDb::write(file, old);
        fs::create_directories(dir + "/sub");
        auto before = names_in(dir);
        struct Key_Value *kv = list_of(c.pairs);
        int stat = 0;
        int result;
        {
            std::optional<FailFiles> fail;
            if (c.fail != FileCall::any)
                fail.emplace(1, c.fail);
            struct rlimit saved {};
            getrlimit(RLIMIT_FSIZE, &saved);
            if (c.small_disk) {
                std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit lim = saved;
                lim.rlim_cur = 1000;
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            result = G_write_key_value_file(c.target.c_str(), kv, &stat);
            setrlimit(RLIMIT_FSIZE, &saved);
            EXPECT_TRUE(!fail || fail->fired());
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(stat, c.want);
        EXPECT_EQ(TestDb::slurp(file), old);
        EXPECT_EQ(names_in(dir), before);
        EXPECT_TRUE(fs::is_directory(dir + "/sub"));
        G_free_key_value(kv);
    }
}

// ------------------------------------------------------ update and lookup

TEST_F(KeyValueFile, UpdateRewritesTheWholeFile) {
    struct Case {
        const char *key;
        const char *value;
        std::string want;
    };
    const std::string before = "# header\ntitle :  Old  \nempty:\nunits: m\n";
    const Case cases[] = {
        {"title", "New", "title: New\nunits: m\n"},
        {"source", "survey", "title: Old\nunits: m\nsource: survey\n"},
        {"empty", "now set", "title: Old\nempty: now set\nunits: m\n"},
        {"title", "", "units: m\n"},
    };
    for (const auto &c : cases) {
        TestDb::write(file, before);
        EXPECT_EQ(G_update_key_value_file(file.c_str(), c.key, c.value), 0) << c.key;
        EXPECT_EQ(TestDb::slurp(file), c.want) << c.key;
    }

    // Failures leave the file (or its absence) as it was.
    TestDb::write(file, before);
    EXPECT_EQ(G_update_key_value_file(file.c_str(), nullptr, "x"), -2);
    EXPECT_EQ(G_update_key_value_file(file.c_str(), "a:b", "x"), -4);
    EXPECT_EQ(G_update_key_value_file(file.c_str(), "title", "two\nlines"), -4);
    EXPECT_EQ(TestDb::slurp(file), before);
    EXPECT_EQ(G_update_key_value_file((dir + "/missing").c_str(), "a", "1"), -1);
    EXPECT_FALSE(fs::exists(dir + "/missing"));
    {
        FailFiles fail(1, FileCall::open);
        EXPECT_EQ(G_update_key_value_file(file.c_str(), "title", "x"), -3);
    }
    EXPECT_EQ(TestDb::slurp(file), before);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"elevation"});
}

// Updates from several processes at once follow one another: none is lost,
// although each replaces the file that the others wait to lock.
TEST_F(KeyValueFile, ConcurrentUpdatesKeepEveryKey) {
    constexpr int processes = 4, keys = 100;
    TestDb::write(file, "start: 1\n");
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            tovak::testing::detail::finish_child([&] {
                for (int k = 0; k < keys; ++k) {
                    std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
                    if (G_update_key_value_file(file.c_str(), key.c_str(), "v") != 0)
                        return 1;
                }
                return 0;
            });
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        EXPECT_EQ(tovak::testing::detail::reap(pid), 0);
    int stat = 1;
    struct Key_Value *kv = G_read_key_value_file(file.c_str(), &stat);
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(kv->count, processes * keys + 1);
    G_free_key_value(kv);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"elevation"});
}

// A lone carriage return never invents a pair, so an update never writes
// one back as real.
TEST_F(KeyValueFile, UpdateKeepsALoneCarriageReturnInsideItsValue) {
    TestDb::write(file, "title: Survey 1998\rsource: field notes\nunits: m\r\n");
    EXPECT_EQ(G_update_key_value_file(file.c_str(), "units", "ft"), 0);
    EXPECT_EQ(TestDb::slurp(file), "title: Survey 1998\rsource: field notes\nunits: ft\n");
    char value[64];
    EXPECT_EQ(G_lookup_key_value_from_file(file.c_str(), "source", value, sizeof value), 0);
    EXPECT_EQ(G_lookup_key_value_from_file(file.c_str(), "title", value, sizeof value), 1);
    EXPECT_STREQ(value, "Survey 1998\rsource: field notes");
    int status = -1;
    struct Key_Value *kv = G_read_key_value_file(file.c_str(), &status);
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kv->count, 2);
    G_free_key_value(kv);
}

TEST_F(KeyValueFile, LookupCopiesAtMostNMinusOne) {
    TestDb::write(file, "name: abcdef\nempty:\n");
    struct Case {
        const char *file;
        const char *key;
        int n;
        int want;
        std::string text;  // the buffer's string afterwards
    };
    const std::string missing = dir + "/missing";
    const Case cases[] = {
        {file.c_str(), "name", 7, 1, "abcdef"},  // exactly n-1 characters
        {file.c_str(), "name", 4, 1, "abc"},     // cut to n-1
        {file.c_str(), "name", 1, 1, ""},        // room for the terminator only
        {file.c_str(), "empty", 8, 1, ""},
        {file.c_str(), "other", 8, 0, ""},
        {missing.c_str(), "name", 8, -1, ""},
        {file.c_str(), "name", 0, 1, "XXXXXXXXXXXXXXX"},  // nothing copied
        {file.c_str(), "other", -3, 0, "XXXXXXXXXXXXXXX"},
        {missing.c_str(), "name", 0, -1, "XXXXXXXXXXXXXXX"},
    };
    for (const auto &c : cases) {
        char buf[16];
        std::memset(buf, 'X', sizeof buf - 1);
        buf[15] = '\0';
        EXPECT_EQ(G_lookup_key_value_from_file(c.file, c.key, buf, c.n), c.want) << c.key << c.n;
        EXPECT_EQ(std::string(buf), c.text) << c.key << c.n;
        // When found, all n bytes are written, the tail with NULs.
        if (c.want == 1 && c.n >= 1) {
            for (int i = static_cast<int>(c.text.size()); i < c.n; ++i)
                EXPECT_EQ(buf[i], '\0') << c.key << c.n << " byte " << i;
        }
        if (c.n >= 1) {
            EXPECT_EQ(buf[c.n], 'X') << "wrote past n";
        }
    }
    EXPECT_EQ(G_lookup_key_value_from_file(file.c_str(), "name", nullptr, 8), 1);
}

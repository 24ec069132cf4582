// Files replaced whole (window, header, key/value, reclass and raster
// writers): permissions judged with the effective IDs, owners kept, links
// followed for the file and never for an element directory, writing in
// place where the directory forbids a rename, and crash safety under the
// kill shim.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.hpp"
#include "cell_head.hpp"
#include "fail_files.hpp"
#include "files.hpp"
#include "gis.h"
#include "guard.hpp"
#include "memstream.hpp"
#include "subprocess.hpp"
#include "testdb.hpp"

namespace fs = std::filesystem;
using namespace tovak::testing;

namespace {

constexpr uid_t nobody = 65534;

// The window of the old and new texts; rows tells them apart.
struct Cell_head window_of(int rows) {
    return grid(rows, 24).res(10, 12.5).corner(250, 100).proj(1, 0);
}

std::string window_text(int rows, bool is_cellhd = false) {
    struct Cell_head h = window_of(rows);
    return text_written([&](FILE *fp) { G__write_Cell_head(fp, &h, is_cellhd); });
}

struct stat stat_of(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

std::set<std::string> names_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

int write_pair(const std::string &file, const char *key, const char *value) {
    struct Key_Value *kv = G_create_key_value();
    G_set_key_value(key, value, kv);
    int stat = 0;
    G_write_key_value_file(file.c_str(), kv, &stat);
    G_free_key_value(kv);
    return stat;
}

// Runs body in a child whose effective user and group are an ordinary
// account's, with no other groups.  The real and saved IDs stay the
// super-user's, so a check with the real IDs (access) would still say yes:
// only the effective IDs refuse.  The child takes the super-user's IDs back
// before it ends, so that its coverage counts are written.
int as_ordinary_user(const std::function<int()> &body) {
    return tovak::testing::run_child([&] {
               if (setgroups(0, nullptr) != 0 || setresgid(0, nobody, 0) != 0 ||
                   setresuid(0, nobody, 0) != 0)
                   return 98;
               int result = body();
               if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
                   return 97;
               return result;
           })
        .status;
}

// A file below the current mapset.
std::string in_mapset(const std::string &rel) {
    return std::string(G_getenv("GISDBASE")) + "/demo/" + G_mapset() + "/" + rel;
}

bool no_temporary_left(const std::string &dir) {
    for (const auto &name : names_in(dir))
        if (name.rfind(".tvk-", 0) == 0)
            return false;
    return true;
}

struct Writer {
    const char *what;
    std::vector<const char *> files;  // below the mapset; all are written
    std::function<bool()> write;
};

// Every writer of files replaced whole (and, for comparison, the open for
// writing), with the result it gives on success.
std::vector<Writer> writers() {
    return {
        {"G_put_window",
         {"WIND"},
         [] {
             struct Cell_head w = window_of(16);
             return G_put_window(&w) == 1;
         }},
        {"G__put_window",
         {"windows/w1"},
         [] {
             struct Cell_head w = window_of(16);
             return G__put_window(&w, "windows", "w1") == 1;
         }},
        {"G_put_cellhd",
         {"cellhd/elev"},
         [] {
             struct Cell_head w = window_of(16);
             return G_put_cellhd("elev", &w) == 0;
         }},
        {"G_write_key_value_file",
         {"meta/kv"},
         [] { return write_pair(in_mapset("meta/kv"), "b", "2") == 0; }},
        {"G_update_key_value_file",
         {"meta/kv"},
         [] { return G_update_key_value_file(in_mapset("meta/kv").c_str(), "b", "2") == 0; }},
        {"G_put_reclass",
         {"cell/elev", "cellhd/elev"},
         [] { return G_put_reclass("elev", "base", "PERMANENT") == 1; }},
        {"G_open_raster_new",
         {"cell/elev", "cellhd/elev"},
         [] {
             int fd = G_open_raster_new("elev", CELL_TYPE);
             return fd >= 0 && G_close_cell(fd) == 1;
         }},
        {"G_fopen_new",
         {"cellhd/elev"},
         [] {
             FILE *fp = G_fopen_new("cellhd", "elev");
             if (fp)
                 std::fputs("new\n", fp), std::fclose(fp);
             return fp != nullptr;
         }},
    };
}

// The old text of every file: a valid window, which the raster writer
// reads from "WIND" and which also reads as key/value pairs.
const std::string old_text = window_text(15);

// A database whose directories an ordinary user can reach, with a window
// and the base map "base" in PERMANENT for the reclass writer.
class ReplaceAsUser : public ::testing::Test {
protected:
    TestDb db;
    std::string mapset = db.path("");
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "taking an ordinary user's IDs needs the super-user";
        fs::permissions(db.root(), fs::perms::all);
        fs::permissions(db.root() + "/demo", fs::perms::all);
        for (const auto &dir : {"cellhd", "cell", "windows", "meta"})
            fs::create_directories(mapset + dir);
        TestDb::write(db.path("cellhd/base", "PERMANENT"), window_text(15, true));
    }
    static void own(const std::string &path, uid_t uid, mode_t mode) {
        ASSERT_EQ(::chown(path.c_str(), uid, uid), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
    // Gives each file of w its old text, owner and mode.
    void arrange(const Writer &w, uid_t owner, mode_t mode) {
        TestDb::write(mapset + "WIND", old_text);
        for (const char *f : w.files) {
            TestDb::write(mapset + f, old_text);
            own(mapset + f, owner, mode);
        }
    }
};

}  // namespace

// A write-protected file is refused by every writer, as the open for
// writing refuses it, and stays as it was.
TEST_F(ReplaceAsUser, FileTheUserMayNotWriteIsRefused) {
    struct Case {
        mode_t mode;
        uid_t owner;
    };
    const Case cases[] = {{0444, nobody}, {0644, 0}};
    own(mapset, nobody, 0755);
    for (const auto &dir : {"cellhd", "cell", "windows", "meta"})
        own(mapset + dir, nobody, 0755);
    for (const auto &c : cases)
        for (const auto &w : writers()) {
            SCOPED_TRACE(std::string(w.what) + " mode " + std::to_string(c.mode));
            arrange(w, c.owner, c.mode);
            // The reason names the file and the cause (the open for writing,
            // which is not ours, gives errno only).
            EXPECT_EQ(as_ordinary_user([&] {
                          if (w.write())
                              return 0;
                          std::string why = G_last_error();
                          const std::string file_reason =
                              "cannot write <" + mapset + w.files[0] + ">: Permission denied";
                          // The raster writers name the map first, then this.
                          const std::string what = w.what;
                          const bool raster = what == "G_open_raster_new" || what == "G_put_reclass";
                          bool told = why == file_reason ||
                                      (raster && why.starts_with("cannot ") &&
                                       why.ends_with(" map <elev@user1>: " + file_reason));
                          return told || what == "G_fopen_new" ? 1 : 2;
                      }),
                      1);
            for (const char *f : w.files) {
                EXPECT_EQ(TestDb::slurp(mapset + f), old_text) << f;
                EXPECT_TRUE(no_temporary_left(fs::path(mapset + f).parent_path()));
            }
        }
}

// Where the user may write the file but not its directory, the file is
// written in place: same file, new text, owner kept.  The same in a
// directory with the sticky bit, where only the owner may replace a file.
// Where the directory allows the rename but the owner cannot be kept, the
// new file is the writer's, with the old permission bits.
TEST_F(ReplaceAsUser, InPlaceWhereTheDirectoryForbidsARename) {
    struct Case {
        const char *what;
        mode_t dir_mode;
        uid_t file_owner;
        mode_t file_mode;
        bool in_place;
    };
    const Case cases[] = {
        {"directory not writable", 0755, nobody, 0644, true},
        {"sticky directory, another user's file", 01777, 0, 0666, true},
        {"writable directory, another user's file", 0777, 0, 0666, false},
    };
    for (const auto &c : cases)
        for (const auto &w : writers()) {
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            arrange(w, c.file_owner, c.file_mode);
            std::vector<ino_t> inodes;
            for (const char *f : w.files) {
                own(fs::path(mapset + f).parent_path(), 0, c.dir_mode);
                inodes.push_back(stat_of(mapset + f).st_ino);
            }
            EXPECT_EQ(as_ordinary_user([&] { return w.write() ? 0 : 1; }), 0);
            for (size_t i = 0; i < w.files.size(); ++i) {
                std::string file = mapset + w.files[i];
                SCOPED_TRACE(file);
                EXPECT_NE(TestDb::slurp(file), old_text);
                struct stat st = stat_of(file);
                bool in_place = c.in_place || std::string(w.what) == "G_fopen_new";
                EXPECT_EQ(st.st_ino == inodes[i], in_place);
                EXPECT_EQ(st.st_uid, in_place ? c.file_owner : nobody);
                EXPECT_EQ(st.st_mode & 07777, c.file_mode);
                EXPECT_TRUE(no_temporary_left(fs::path(file).parent_path()));
                own(fs::path(file).parent_path(), 0, 0755);
            }
        }
    // A new file still needs a directory that may be written.
    own(mapset + "meta", 0, 0755);
    EXPECT_EQ(as_ordinary_user([&] { return write_pair(mapset + "meta/new", "a", "1"); }), 256 - 3);
    EXPECT_FALSE(fs::exists(mapset + "meta/new"));
}

// Written in place, a new map that its writer abandons leaves the old
// files as they were: its rows gather in a scratch file, which only the
// close copies over the old data file.
TEST_F(ReplaceAsUser, InPlaceAnAbandonedMapLeavesTheOldFiles) {
    const char *files[] = {"cell/elev", "cellhd/elev"};
    for (const char *f : files) {
        TestDb::write(mapset + f, old_text);
        own(mapset + f, nobody, 0644);
    }
    TestDb::write(mapset + "WIND", old_text);
    EXPECT_EQ(as_ordinary_user([] {
                  int fd = G_open_raster_new("elev", CELL_TYPE);
                  if (fd < 0)
                      return 1;
                  std::vector<CELL> row(static_cast<std::size_t>(G_window_cols()), 7);
                  if (G_put_raster_row(fd, row.data(), CELL_TYPE) != 1)
                      return 2;
                  return G_unopen_cell(fd) == 1 ? 0 : 3;
              }),
              0);
    for (const char *f : files) {
        EXPECT_EQ(TestDb::slurp(mapset + f), old_text) << f;
        EXPECT_EQ(stat_of(mapset + f).st_uid, nobody) << f;
    }
}

// The super-user replacing another user's file keeps its owner, group and
// permission bits.
TEST_F(ReplaceAsUser, SuperUserKeepsOwnerGroupAndMode) {
    for (const auto &w : writers()) {
        SCOPED_TRACE(w.what);
        arrange(w, nobody, 0640);
        for (const char *f : w.files)
            ASSERT_EQ(::chown((mapset + f).c_str(), nobody, nobody - 1), 0);
        std::vector<ino_t> inodes;
        for (const char *f : w.files)
            inodes.push_back(stat_of(mapset + f).st_ino);
        EXPECT_TRUE(w.write());
        for (size_t i = 0; i < w.files.size(); ++i) {
            std::string file = mapset + w.files[i];
            EXPECT_NE(TestDb::slurp(file), old_text);
            struct stat st = stat_of(file);
            EXPECT_EQ(st.st_ino != inodes[i], std::string(w.what) != "G_fopen_new");
            EXPECT_EQ(st.st_uid, nobody);
            EXPECT_EQ(st.st_gid, nobody - 1);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
    }
}

// A symbolic link for the file itself is followed (also when it names no
// file yet, through a chain, or relative to its own directory): the file it
// names gets the new text and the link stays.  A loop, or a link into a
// missing directory, fails and creates nothing.
TEST(Replace, FollowsLinksForTheFile) {
    TestDb db;
    const std::string mapset = db.path("");
    const std::string outside = db.root() + "/outside";
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links;  // link (below the mapset), text
        std::string target;                                      // "" for a failure
        bool target_exists;
    };
    const Case cases[] = {
        {"relative, to a file", {{"F", "real"}}, mapset + "real", true},
        {"relative, dangling", {{"F", "sub/real"}}, mapset + "sub/real", false},
        {"absolute, dangling, outside", {{"F", outside + "/real"}}, outside + "/real", false},
        {"chain", {{"F", "L2"}, {"L2", "sub/L3"}, {"sub/L3", "../real"}}, mapset + "real", true},
        {"loop", {{"F", "L2"}, {"L2", "self"}}, "", false},
        {"into a missing directory", {{"F", "none/real"}}, "", false},
    };
    struct Target {
        const char *file;  // the name the writer writes, below the mapset
        std::function<bool()> write;
        std::string new_text;
    };
    const Target targets[] = {
        {"WIND",
         [] {
             struct Cell_head w = window_of(16);
             return G_put_window(&w) == 1;
         },
         window_text(16)},
        {"cellhd/F",
         [] {
             struct Cell_head w = window_of(16);
             return G_put_cellhd("F", &w) == 0;
         },
         window_text(16, true)},
        {"meta/F", [] { return write_pair(in_mapset("meta/F"), "b", "2") == 0; }, "b: 2\n"},
    };
    for (const auto &t : targets)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(t.file) + ": " + c.what);
            std::string dir = fs::path(mapset + t.file).parent_path().string() + "/";
            fs::remove_all(mapset);
            fs::remove_all(outside);
            fs::create_directories(dir + "sub");
            fs::create_directories(outside);
            for (const auto &[link, text] : c.links) {
                std::string at = link == "F" ? mapset + t.file : dir + link;
                // "self": back to the name the writer writes.
                fs::create_symlink(text == "self" ? fs::path(t.file).filename().string() : text, at);
            }
            std::string target = c.target;
            if (!target.empty() && target.rfind(mapset, 0) == 0)
                target = dir + target.substr(mapset.size());
            if (c.target_exists)
                TestDb::write(target, "old\n");
            EXPECT_EQ(t.write(), !target.empty());
            EXPECT_TRUE(fs::is_symlink(mapset + t.file));
            if (!target.empty()) {
                EXPECT_EQ(TestDb::slurp(target), t.new_text);
            }
            EXPECT_TRUE(no_temporary_left(dir));
            EXPECT_TRUE(fs::is_empty(outside) || target.rfind(outside, 0) == 0);
        }
}

// A writer never follows a symbolic link for a directory of an element
// (nor for one part of a nested element such as "colr2/PERMANENT"): the
// write fails and nothing appears where the link points.  The mapset
// directory itself may be a link.
TEST(Replace, NeverFollowsALinkForAnElementDirectory) {
    TestDb db;
    const std::string mapset = db.path("");
    const std::string outside = db.root() + "/outside";
    struct Case {
        const char *what;
        const char *link;             // below the mapset, to the outside directory; "" for none
        std::function<bool()> write;  // true when the write succeeded
    };
    const Case cases[] = {
        {"G_put_cellhd, cellhd a link", "cellhd",
         [] {
             struct Cell_head w = window_of(15);
             return G_put_cellhd("elev", &w) == 0;
         }},
        {"G_fopen_new, cellhd a link", "cellhd",
         [] {
             FILE *fp = G_fopen_new("cellhd", "elev");
             if (fp)
                 std::fclose(fp);
             return fp != nullptr;
         }},
        {"G__put_window, colr2 a link", "colr2",
         [] {
             struct Cell_head w = window_of(15);
             return G__put_window(&w, "colr2/PERMANENT", "elev") == 1;
         }},
        {"G__put_window, colr2/PERMANENT a link", "colr2/PERMANENT",
         [] {
             struct Cell_head w = window_of(15);
             return G__put_window(&w, "colr2/PERMANENT", "elev") == 1;
         }},
        {"G_open_raster_new, cell a link", "cell",
         [] { return G_open_raster_new("elev", CELL_TYPE) >= 0; }},
        {"G_put_reclass, cell a link", "cell",
         [] { return G_put_reclass("elev", "base", "PERMANENT") == 1; }},
        {"G_remove, colr2 a link", "colr2", [] { return G_remove("colr2/PERMANENT", "elev") == 1; }},
        {"G_remove_colr, colr2/user1 a link", "colr2/user1",
         [] {
             G_remove_colr("elev");
             return !fs::exists(in_mapset("colr2/user1/elev"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mapset);
        fs::create_directories(mapset);  // writers never make the mapset itself
        fs::remove_all(outside);
        fs::create_directories(outside + "/PERMANENT");
        TestDb::write(outside + "/elev", "outside\n");
        TestDb::write(outside + "/PERMANENT/elev", "outside\n");
        struct Cell_head w = window_of(15);
        ASSERT_EQ(G_put_window(&w), 1);
        TestDb::write(db.path("cellhd/base", "PERMANENT"), window_text(15, true));
        std::string link = mapset + c.link;
        fs::create_directories(fs::path(link).parent_path());
        fs::create_symlink(outside, link);
        EXPECT_FALSE(c.write());
        if (std::string(c.what).rfind("G_remove_colr", 0) != 0) {
            EXPECT_NE(std::string(G_last_error()).find("is a symbolic link, which is never followed"),
                      std::string::npos)
                << G_last_error();
        }
        EXPECT_EQ(names_in(outside), (std::set<std::string>{"PERMANENT", "elev"}));
        EXPECT_EQ(names_in(outside + "/PERMANENT"), std::set<std::string>{"elev"});
        EXPECT_EQ(TestDb::slurp(outside + "/elev"), "outside\n");
        EXPECT_EQ(TestDb::slurp(outside + "/PERMANENT/elev"), "outside\n");
        EXPECT_TRUE(fs::is_symlink(link));
    }

    // A mapset directory that is a link is where the user keeps the mapset.
    fs::remove_all(mapset);
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_symlink(outside, fs::path(mapset).parent_path());
    struct Cell_head w = window_of(15);
    EXPECT_EQ(G_put_cellhd("elev", &w), 0);
    EXPECT_EQ(TestDb::slurp(outside + "/cellhd/elev"), window_text(15, true));
}

// Each call of the file operations that a writer makes fails in turn (an
// open, a write, a close, a rename), as a full disk or a failing device
// would fail it: the writer reports the failure with its cause, and every
// file keeps its old text, with no temporary file left.  The one failure
// that is a success is the rename of a raster header once the new data is
// in place: the old header is then stale, the map reads as the new one,
// and a warning says that the header was not written.
TEST(Replace, EachFailedFileCallLeavesTheOldFiles) {
    for (const auto &w : writers()) {
        if (std::string(w.what) == "G_fopen_new")
            continue;  // its caller writes the file
        SCOPED_TRACE(w.what);
        long failed = fail_each_call([&](long k) {
            TestDb db;
            TestDb::write(db.path("WIND"), old_text);
            TestDb::write(db.path("cellhd/base", "PERMANENT"), window_text(15, true));
            for (const char *f : w.files)
                TestDb::write(db.path(f), old_text);
            tovak::set_reason("%s", "");
            const auto [ok, failed_call, warning, reason] =
                write_failing(k, [&] { return w.write(); });
            if (failed_call == FileCall::any) {
                EXPECT_TRUE(ok) << "with nothing failed";
                return false;
            }
            SCOPED_TRACE("call " + std::to_string(k) + " failed");
            if (ok) {
                EXPECT_EQ(failed_call, FileCall::rename);
                EXPECT_EQ(warning, "WARNING: Unable to create header file for [elev]\n");
                EXPECT_NE(TestDb::slurp(db.path("cell/elev")), old_text);
                EXPECT_EQ(TestDb::slurp(db.path("cellhd/elev")), old_text);
            } else {
                EXPECT_NE(reason.find(std::strerror(EIO)), std::string::npos) << reason;
                for (const char *f : w.files)
                    EXPECT_EQ(TestDb::slurp(db.path(f)), old_text) << f;
            }
            for (const char *f : w.files)
                EXPECT_TRUE(no_temporary_left(fs::path(db.path(f)).parent_path())) << f;
            return true;
        });
        // At least the open, the write, the close and the rename of one file.
        EXPECT_GE(failed, 4);
    }
}

// ------------------------------------------------------- crash safety

namespace {

// Runs the writer program with args under the kill shim, which kills it
// just before its kill_at-th file-system call (0: never).  The exit
// status, 128 + 9 when it was killed; the calls it made are logged.
int run_writer(const TestDb &db, const std::vector<std::string> &args, int kill_at,
               const std::string &log) {
    return tovak::testing::run_child([&] {
               std::vector<std::string> argv{"writer"};
               argv.insert(argv.end(), args.begin(), args.end());
               setenv("GISDBASE", db.root().c_str(), 1);
               setenv("LOCATION_NAME", "demo", 1);
               setenv("MAPSET", G_mapset(), 1);
               setenv("LD_PRELOAD", TOVAK_KILLSHIM, 1);
               setenv("KILLSHIM_AT", std::to_string(kill_at).c_str(), 1);
               setenv("KILLSHIM_LOG", log.c_str(), 1);
               // The shim comes before the sanitizer's runtime.
               std::string asan = "verify_asan_link_order=0";
               if (const char *o = std::getenv("ASAN_OPTIONS"))
                   asan = std::string(o) + ":" + asan;
               setenv("ASAN_OPTIONS", asan.c_str(), 1);
               return tovak::testing::exec(TOVAK_WRITER, argv);
           })
        .status;
}

struct CrashCase {
    const char *what;
    std::vector<std::string> args;                // for the writer program
    std::function<void(const TestDb &)> arrange;  // the old state
    std::string file;                             // the file to look at
    std::string old_text, new_text;               // "" for no file
};

// Kills the writer at each of its file-system calls in turn: the file
// holds the old text or the new, never a mix, and it holds the new once
// the writer ends by itself.  Returns the calls of the complete run.
std::string kill_at_every_call(const TestDb &db, const CrashCase &c) {
    const std::string log = db.root() + "/calls";
    for (int at = 1; at < 500; ++at) {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        fs::remove_all(db.path(""));
        fs::create_directories(db.path(""));
        c.arrange(db);
        fs::remove(log);
        int status = run_writer(db, c.args, at, log);
        std::string now = fs::exists(c.file) ? TestDb::slurp(c.file) : "";
        if (status != 128 + SIGKILL) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(now, c.new_text);
            return TestDb::slurp(log);
        }
        EXPECT_TRUE(now == c.old_text || now == c.new_text) << now;
        if (!fs::exists(c.file)) {
            EXPECT_TRUE(c.old_text.empty() || c.new_text.empty());
        }
    }
    ADD_FAILURE() << "the writer never ended";
    return {};
}

}  // namespace

TEST(ReplaceCrash, OldOrNewAtEveryKill) {
    TestDb db;
    const std::string mapset = db.path("");
    const std::string kv = mapset + "meta/kv";
    const CrashCase cases[] = {
        {"window",
         {"window", "16"},
         [](const TestDb &d) { TestDb::write(d.path("WIND"), window_text(15)); },
         mapset + "WIND",
         window_text(15),
         window_text(16)},
        {"new window", {"window", "16"}, [](const TestDb &) {}, mapset + "WIND", "", window_text(16)},
        {"window through a link",
         {"window", "16"},
         [](const TestDb &d) {
             TestDb::write(d.path("real/WIND"), window_text(15));
             fs::create_symlink("real/WIND", d.path("WIND"));
         },
         mapset + "real/WIND",
         window_text(15),
         window_text(16)},
        {"window through a dangling link",
         {"window", "16"},
         [](const TestDb &d) {
             fs::create_directories(d.path("real"));
             fs::create_symlink("real/WIND", d.path("WIND"));
         },
         mapset + "real/WIND",
         "",
         window_text(16)},
        {"window of another user",
         {"window", "16"},
         [](const TestDb &d) {
             TestDb::write(d.path("WIND"), window_text(15));
             if (::chown(d.path("WIND").c_str(), nobody, nobody) != 0) {
                 // Not the super-user: the file is the test's own.
             }
         },
         mapset + "WIND",
         window_text(15),
         window_text(16)},
        {"raster header",
         {"cellhd", "elev", "16"},
         [](const TestDb &d) { TestDb::write(d.path("cellhd/elev"), window_text(15, true)); },
         mapset + "cellhd/elev",
         window_text(15, true),
         window_text(16, true)},
        {"key/value update",
         {"kv-update", kv, "b", "2"},
         [](const TestDb &d) { TestDb::write(d.path("meta/kv"), "a: 1\n"); },
         kv,
         "a: 1\n",
         "a: 1\nb: 2\n"},
        {"key/value write through a link",
         {"kv-write", mapset + "meta/link", "b", "2"},
         [](const TestDb &d) {
             TestDb::write(d.path("meta/kv"), "a: 1\n");
             fs::create_symlink("kv", d.path("meta/link"));
         },
         kv,
         "a: 1\n",
         "b: 2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string calls = kill_at_every_call(db, c);
        // The kills reached the rename that puts the new file in place.
        EXPECT_NE(calls.find(" rename\n"), std::string::npos) << calls;
        if (std::string(c.what) == "window of another user" && geteuid() == 0) {
            EXPECT_EQ(stat_of(c.file).st_uid, nobody);
        }
    }
}

// The edges of the layer: a name without a directory, a long link, a
// target that turns into a directory before the rename, calls out of turn,
// an element directory that cannot be made, and an update of a directory.
TEST(Replace, Edges) {
    TestDb db;
    const std::string dir = db.path("meta");
    fs::create_directories(dir);
    const auto cwd = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(write_pair("plain", "a", "1"), 0);
    fs::current_path(cwd);
    EXPECT_EQ(TestDb::slurp(dir + "/plain"), "a: 1\n");

    const std::string deep = dir + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    fs::create_directories(deep);
    fs::create_symlink(deep + "/real", dir + "/long");
    EXPECT_EQ(write_pair(dir + "/long", "b", "2"), 0);
    EXPECT_EQ(TestDb::slurp(deep + "/real"), "b: 2\n");

    {
        tovak::Replacement r;
        EXPECT_FALSE(r.close());
        EXPECT_FALSE(r.install());
        ASSERT_TRUE(r.begin(dir + "/late"));
        std::fputs("x\n", r.stream());
        fs::create_directories(dir + "/late/sub");
        EXPECT_FALSE(r.commit());
        EXPECT_NE(std::string(G_last_error()).find("late"), std::string::npos);
    }
    EXPECT_TRUE(no_temporary_left(dir));

    EXPECT_EQ(G_fopen_new(std::string(300, 'x').c_str(), "f"), nullptr);
    EXPECT_NE(std::string(G_last_error()).find("cannot use directory"), std::string::npos);
    EXPECT_EQ(G_update_key_value_file(dir.c_str(), "a", "1"), -1);
}

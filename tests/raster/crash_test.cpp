// A map is never lost and never mixed.  The writer runs in a process of
// its own under the kill shim, killed just before its N-th file-system
// call, for every N until it finishes by itself; after each death the map
// must open as the whole old map or the whole new one.  And a reader
// opening the map over and over while another process rewrites it must
// always find one whole version.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "map_versions.hpp"

extern char **environ;

using namespace tovak::testing;

namespace {

// The writers flush every file to disk; in memory that costs nothing, so
// hundreds of rewrites take seconds.
std::string fast_parent() { return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"; }

// Starts crash_writer with args, the kill shim armed to kill it before its
// call number kill_at, counted from 0 (or not, when negative).
pid_t start_writer(const TestDb &db, std::vector<std::string> args, long kill_at) {
    args.insert(args.begin(), {TOVAK_CRASH_WRITER, db.root()});
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
    for (char **e = environ; *e; ++e) {
        std::string_view v = *e;
        // The first of two entries of a name wins, so the ones set below
        // replace the inherited ones rather than follow them.
        if (kill_at >= 0 && v.rfind("ASAN_OPTIONS=", 0) == 0)
            asan += ":" + std::string(v.substr(13)) + ":verify_asan_link_order=0:detect_leaks=0";
        else if (kill_at < 0 || (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("KILLSHIM_AT=", 0) != 0))
            env.emplace_back(v);
    }
    if (kill_at >= 0) {
        env.push_back("LD_PRELOAD=" TOVAK_KILLSHIM);
        env.push_back("KILLSHIM_AT=" + std::to_string(kill_at + 1));  // the shim counts from 1
        // The sanitizer runtime need not come first when the shim does.
        env.push_back(asan);
    }
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The writer's exit status, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> temporaries(const TestDb &db) {
    std::vector<std::string> left;
    for (const char *element : {"cell", "cellhd"})
        if (std::filesystem::exists(db.path(element)))
            for (auto &e : std::filesystem::directory_iterator(db.path(element)))
                if (e.path().filename().string().rfind(".tvk-", 0) == 0)
                    left.push_back(e.path().string());
    return left;
}

struct Scenario {
    const char *what;
    int old_version;
    const char *writer_arg;
    int new_version;
};

}  // namespace

TEST(RasterCrash, EveryKillLeavesTheOldMapOrTheNewWhole) {
    const Scenario scenarios[] = {
        {"size and type change", A, "B", B},
        {"only the north edge moves", A, "C", C},
        {"an ordinary map becomes a reclass", A, "reclass", B},
        {"a first map", -1, "A", A},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.what);
        int saw_old = 0, saw_new = 0;
        long n = 0;
        for (;; ++n) {
            ASSERT_LT(n, 500) << "the writer never finished";
            TestDb db("user1", fast_parent());
            ASSERT_TRUE(write_version("base", versions[B]));
            if (s.old_version >= 0) {
                ASSERT_TRUE(write_version("m", versions[s.old_version]));
            }
            const int status = wait_for(start_writer(db, {s.writer_arg}, n));
            const int got = version_of("m");
            if (status == 0) {
                EXPECT_EQ(got, s.new_version) << "finished writer, call " << n;
                EXPECT_TRUE(temporaries(db).empty());
                break;
            }
            ASSERT_EQ(status, 128 + SIGKILL) << "call " << n;
            EXPECT_TRUE(got == s.old_version || got == s.new_version)
                << "killed at call " << n << ": " << got;
            saw_old += got == s.old_version;
            saw_new += got == s.new_version;
            if (n % 4 == 0) {
                // The next writer clears what the dead one left.
                ASSERT_TRUE(write_version("other", versions[A]));
                EXPECT_TRUE(temporaries(db).empty()) << "after a kill at call " << n;
            }
        }
        std::printf("%s: %ld kills, %d left the old map, %d the new\n", s.what, n, saw_old, saw_new);
        EXPECT_GT(saw_old, 0);
        // Over an old map, a kill between the data file's rename and the
        // header's leaves the new map with a stale header.  (A first map
        // appears with its header, the writer's last call.)
        if (s.old_version >= 0) {
            EXPECT_GT(saw_new, 0) << "no kill fell between the data file's rename and the header's";
        }
    }
}

TEST(RasterCrash, AReaderAlwaysFindsOneWholeMap) {
    TestDb db("user1", fast_parent());
    ASSERT_TRUE(write_version("m", versions[A]));
    const int rewrites = 300;
    pid_t writer = start_writer(db, {"loop", std::to_string(rewrites)}, -1);
    ASSERT_GT(writer, 0);
    int opens = 0, seen[2] = {0, 0};
    int status = -1;
    for (;;) {
        const bool done = waitpid(writer, &status, WNOHANG) == writer;
        const int got = version_of("m");
        ASSERT_TRUE(got == A || got == B) << "open " << opens << ": " << got;
        ++seen[got == A ? 0 : 1];
        ++opens;
        if (done)
            break;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::printf("%d opens during %d rewrites: %d of A, %d of B\n", opens, rewrites, seen[0],
                seen[1]);
}

// runcmd: exit statuses, argument passing and the main point, default
// interrupt and quit handling for a command started from a shell that
// ignores them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "subprocess.hpp"
#include "testdb.hpp"

using tovak::testing::exec;
using tovak::testing::run_child;
using tovak::testing::run_on_pty;
using tovak::testing::TestDb;

namespace {

const std::string runcmd = RUNCMD_PATH;

tovak::testing::Outcome run_runcmd(std::vector<std::string> args) {
    args.insert(args.begin(), "runcmd");
    return run_child([&] { return exec(runcmd, args); });
}

}  // namespace

TEST(Runcmd, CommandsThatCannotStart) {
    TestDb db;
    std::string plain = db.root() + "/not-executable";
    TestDb::write(plain, "#!/bin/sh\necho ran\n");
    chmod(plain.c_str(), 0644);
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"no command word", {}, 1, ""},
        {"no such command",
         {"tovak-no-such-command", "x"},
         127,
         "tovak-no-such-command: Command not found\n"},
        {"no such path", {"/no/such/dir/cmd"}, 127, "/no/such/dir/cmd: Command not found\n"},
        {"no execute permission", {plain}, 127, plain + ": Command not found\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_runcmd(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(Runcmd, BecomesTheCommandWithItsArgumentsUnchanged) {
    // The shell prints its process ID and its argument vector as the system
    // holds it: the same process as runcmd, the command word as its name,
    // blanks and empty arguments untouched, nothing expanded.
    const std::vector<std::string> args = {"sh",     "-c",  "echo $$; cat /proc/$$/cmdline",
                                           "a b",    " c ", "",
                                           "$HOME;*"};
    auto run = run_child([&] {
        std::printf("%d\n", static_cast<int>(getpid()));
        std::fflush(stdout);
        std::vector<std::string> argv = {"runcmd"};
        argv.insert(argv.end(), args.begin(), args.end());
        return exec(runcmd, argv);
    });
    std::string pid = run.out.substr(0, run.out.find('\n') + 1);
    std::string cmdline;
    for (const auto &a : args)
        cmdline += a + '\0';
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, pid + pid + cmdline);
}

TEST(Runcmd, ExitsWithTheCommandsStatus) {
    struct Case {
        const char *script;
        int status;
    };
    const Case cases[] = {{"exit 0", 0},
                          {"exit 42", 42},
                          {"exit 255", 255},
                          {"kill -TERM $$", 128 + 15}};
    for (const auto &c : cases) {
        auto run = run_runcmd({"sh", "-c", c.script});
        EXPECT_EQ(run.status, c.status) << c.script;
    }
}

TEST(Runcmd, TheTerminalEndsACommandStartedFromAShellThatIgnoresIt) {
    // A shell that ignores interrupt and quit starts a command that reports
    // when it runs, then the terminal's interrupt or quit key is typed.
    // Ignored signals pass to the programs the shell starts; through
    // runcmd the command has them at their default and ends at once.
    struct Case {
        const char *what;
        bool through_runcmd;
        const char *key;
        const char *status;
    };
    const Case cases[] = {
        {"interrupt through runcmd", true, "\x03", "status=130"},
        {"quit through runcmd", true, "\x1C", "status=131"},
        {"interrupt without runcmd", false, "\x03", "status=0"},
        {"quit without runcmd", false, "\x1C", "status=0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string prefix = c.through_runcmd ? "'" + runcmd + "' " : "";
        std::string script = "ulimit -c 0; trap '' INT QUIT; " + prefix +
                             "sh -c 'echo ready; exec sleep 3'; echo status=$?";
        auto run = run_on_pty(
            [&] {
                return exec("/bin/sh", {"sh", "-c", script});
            },
            "ready\r\n", c.key);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string(c.status) + "\n"), std::string::npos) << run.out;
    }
}

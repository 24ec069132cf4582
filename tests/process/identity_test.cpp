// Program name, completion message and host name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "gis.h"
#include "subprocess.hpp"
#include "testdb.hpp"

using tovak::testing::run_child;
using tovak::testing::run_on_pty;
using tovak::testing::TestDb;

namespace {

// A child returns this when the machine cannot give it the login that the
// case needs; the test is then skipped.
constexpr int cannot_arrange = 77;

// Gives this process the login of uid, as a login session would: the
// platform takes the login name from the audit login ID.
bool set_login(uid_t uid) {
    // The write's own result is not checked. Success is judged by what getlogin then returns. A
    // uid of -1 asks for no login, and then success means getlogin returns null.
    std::ofstream("/proc/self/loginuid") << static_cast<unsigned long>(uid);
    const char *login = getlogin();
    const passwd *pw = getpwuid(uid);
    if (uid == static_cast<uid_t>(-1))
        return login == nullptr;
    // Otherwise the login name must be the account name of uid.
    return login && pw && std::strcmp(login, pw->pw_name) == 0;
}

// The login ID is left alone when getlogin already names the user that G_whoami reports. Only
// otherwise is it set to the real user ID.
bool login_as_self() {
    const char *login = getlogin();
    const char *user = G_whoami();
    if (login && user && std::strcmp(login, user) == 0)
        return true;
    return set_login(getuid());
}

}  // namespace

// The name is process-wide state, so this holds only while no earlier test in the same process has
// registered a name.
TEST(ProgramName, IsAQuestionMarkUntilRegistered) { EXPECT_STREQ(G_program_name(), "?"); }

TEST(ProgramName, IsTheLastComponentOfThePath) {
    struct Case {
        const char *path;
        const char *want;
    };
    // The name is the text after the last '/'. A trailing slash or an empty path gives "", and
    // blanks are kept.
    const Case cases[] = {
        {"/usr/local/bin/r.mapcalc", "r.mapcalc"},
        {"g.region", "g.region"},
        {"./bin/v.info", "v.info"},
        {"dir with blanks/name with blanks", "name with blanks"},
        {"/usr/bin/", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(G_set_program_name(c.path), 0);
        EXPECT_STREQ(G_program_name(), c.want) << c.path;
    }
}

// The first pointer must still read "first" after a second name is set, so earlier names are
// neither freed nor overwritten.
TEST(ProgramName, EarlierNamesStayValidAndTheLatestHolds) {
    G_set_program_name("/bin/first");
    const char *first = G_program_name();
    char path[] = "/bin/second";
    G_set_program_name(path);
    std::strcpy(path, "/bin/XXXXXX");  // the library keeps a copy of its own
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(G_program_name(), "second");
    // A null path leaves the registered name as it was.
    G_set_program_name(nullptr);
    EXPECT_STREQ(G_program_name(), "second");
}

TEST(DoneMsg, PrintsOnlyOnATerminalPreferringStandardOutput) {
    // Streams that are not on the child's terminal go to a file, or to a
    // terminal of their own whose output is copied into that file too: the
    // file must stay empty whatever happens.
    enum Stream { Terminal, Redirected, OtherTerminal };
    struct Case {
        const char *what;
        Stream out, err;
        const char *msg;
        int want;
        const char *shown;
    };
    // The message is "<program> complete. " followed by the text and a newline. It is shown, with
    // a return of 0, as long as either stream reaches a terminal. With both redirected it returns
    // 1 and prints nothing.
    const Case cases[] = {
        {"both on the terminal", Terminal, Terminal, "Done.", 0, "r.demo complete. Done.\n"},
        {"an empty message", Terminal, Terminal, "", 0, "r.demo complete. \n"},
        {"output redirected", Redirected, Terminal, "Done.", 0, "r.demo complete. Done.\n"},
        {"error redirected", Terminal, Redirected, "Done.", 0, "r.demo complete. Done.\n"},
        {"each on a terminal of its own", Terminal, OtherTerminal, "Done.", 0,
         "r.demo complete. Done.\n"},
        {"both redirected", Redirected, Redirected, "Done.", 1, ""},
    };
    TestDb db;
    std::string elsewhere = db.root() + "/elsewhere";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(elsewhere.c_str());
        // The lambda runs in a child whose terminal is a pty. run.out holds what appeared on that
        // terminal.
        auto run = run_on_pty([&] {
            if (!login_as_self())
                return cannot_arrange;
            int file = open(elsewhere.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int other_master = -1, other_slave = -1;
            if (c.err == OtherTerminal &&
                openpty(&other_master, &other_slave, nullptr, nullptr, nullptr) != 0)
                return cannot_arrange;
            if (c.out == Redirected)
                dup2(file, 1);
            if (c.err == Redirected)
                dup2(file, 2);
            if (c.err == OtherTerminal)
                dup2(other_slave, 2);
            G_set_program_name("/opt/gis/bin/r.demo");
            int result = G_done_msg(c.msg);
            // The other pty is drained without blocking. Anything written to it is copied into the
            // file, so the check that the file is empty catches output sent there.
            if (other_master >= 0) {
                fcntl(other_master, F_SETFL, O_NONBLOCK);
                char buf[256];
                ssize_t n = read(other_master, buf, sizeof buf);
                if (n > 0)
                    (void)!write(file, buf, static_cast<size_t>(n));
            }
            return result;
        });
        // A skip returns from the whole test, so the remaining cases do not run.
        if (run.status == cannot_arrange)
            GTEST_SKIP() << "this machine gives the test process no login name "
                            "(it needs /proc/self/loginuid and CAP_AUDIT_CONTROL)";
        EXPECT_EQ(run.status, c.want);
        EXPECT_EQ(run.out, c.shown);
        EXPECT_EQ(TestDb::slurp(elsewhere), "");
    }
}

TEST(DoneMsg, IsSilentWithoutTheUsersLogin) {
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char *what;
        uid_t login;
    };
    // Neither an unset login nor the login of "nobody" matches the user running the program. Each
    // must return 1 and print nothing, even on a terminal.
    const Case cases[] = {
        {"no login name", static_cast<uid_t>(-1)},
        {"the login of another user", nobody->pw_uid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_on_pty([&] {
            if (!set_login(c.login))
                return cannot_arrange;
            return G_done_msg("Done.");
        });
        if (run.status == cannot_arrange)
            GTEST_SKIP() << "this machine cannot set the login of the test process";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
    }
}

TEST(MachineName, IsTheHostName) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    // The name must be the node name that uname reports.
    EXPECT_STREQ(G__machine_name(), u.nodename);
}

TEST(MachineName, EveryCallAsksAgainInTheSameBuffer) {
    // A host name of its own in a new namespace, so the machine's stays.
    auto run = run_child([] {
        // The host name is changed only in the child's new UTS namespace, which needs root.
        if (unshare(CLONE_NEWUTS) != 0)
            return cannot_arrange;
        const std::string longest(64, 'h');  // the longest the system allows
        sethostname(longest.data(), longest.size());
        const char *first = G__machine_name();
        if (first != longest)
            return 1;
        sethostname("other", 5);
        const char *second = G__machine_name();
        // The same pointer now reads "other": each call fetches the name again into one buffer, so
        // an earlier result changes under its holder. Returns 1 and 2 tell the two failures apart.
        return second == first && std::string(first) == "other" ? 0 : 2;
    });
    if (run.status == cannot_arrange)
        GTEST_SKIP() << "needs root to give a test process a host name of its own";
    EXPECT_EQ(run.status, 0) << run.err;
}

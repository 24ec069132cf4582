// Priority and user identity, each case in a child process of its own.
#include <gtest/gtest.h>

#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "gis.h"
#include "subprocess.hpp"

using tovak::testing::exec;
using tovak::testing::run_child;

namespace {

#define SKIP_UNLESS_ROOT() \
    if (geteuid() != 0)    \
    GTEST_SKIP() << "changing priorities and user IDs needs root; run as root (CI does)"

int nice_value() {
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

struct Ids {
    uid_t real, effective, saved;
    bool operator==(const Ids &) const = default;
};

// From now on the system refuses every change of user IDs to this process
// (a filter on the system call), as a locked-down container may.
bool refuse_uid_changes() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setuid, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setreuid, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setresuid, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

Ids ids() {
    Ids i{};
    getresuid(&i.real, &i.effective, &i.saved);
    return i;
}

constexpr uid_t user = 1000;
// Two ordinary accounts for set-user-ID programs: one runs them, the other
// owns one.
constexpr uid_t runner = 65533;
constexpr uid_t account = 65534;

// True when set-user-ID programs in dir run as such for anyone: its file
// system honours set-user-ID and every directory on the way may be passed.
bool runs_set_uid_programs(const std::filesystem::path &dir) {
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) != 0 || (fs.f_flag & ST_NOSUID) != 0)
        return false;
    for (auto d = std::filesystem::absolute(dir);; d = d.parent_path()) {
        struct stat st {};
        if (stat(d.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (d == d.parent_path())
            return true;
    }
}

// A copy of uid_probe, set-user-ID to owner, in a directory of its own
// (below /tmp, or else beside the built program) on a file system that
// honours set-user-ID; removed afterwards.  unusable says why the
// environment cannot give one.
class SetUidProbe {
public:
    explicit SetUidProbe(uid_t owner) {
        if (geteuid() != 0) {
            unusable = "installing a set-user-ID program needs root; run as root (CI does)";
            return;
        }
        for (std::filesystem::path parent :
             {std::filesystem::path("/tmp"), std::filesystem::path(UID_PROBE_PATH).parent_path()}) {
            std::string tmpl = (parent / "tovak-setuid-XXXXXX").string();
            if (runs_set_uid_programs(parent) && mkdtemp(tmpl.data()) != nullptr) {
                dir_ = tmpl;
                break;
            }
        }
        if (dir_.empty()) {
            unusable = "neither /tmp nor the build directory runs set-user-ID programs "
                       "(mounted nosuid, or closed to other users)";
            return;
        }
        path = dir_ + "/uid_probe";
        std::filesystem::copy_file(UID_PROBE_PATH, path);
        if (chmod(dir_.c_str(), 0755) != 0 || chown(path.c_str(), owner, 0) != 0 ||
            chmod(path.c_str(), 04755) != 0)
            unusable = "cannot make the program set-user-ID";
    }
    ~SetUidProbe() {
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    SetUidProbe(const SetUidProbe &) = delete;
    SetUidProbe &operator=(const SetUidProbe &) = delete;

    // Runs the program with these steps as the ordinary user runner, with
    // no group of root's.
    tovak::testing::Outcome run(const std::vector<std::string> &steps) const {
        return run_child([&] {
            std::vector<std::string> argv{"uid_probe"};
            argv.insert(argv.end(), steps.begin(), steps.end());
            if (setgroups(0, nullptr) != 0 || setresgid(runner, runner, runner) != 0 ||
                setresuid(runner, runner, runner) != 0)
                return 125;
            return exec(path, argv);
        });
    }

    std::string unusable;
    std::string path;

private:
    std::string dir_;
};

}  // namespace

// A check that fails in a child names itself and its line.
TEST(ChildRequire, AFailedCheckIsReportedWithItsExpressionAndLine) {
    int line = __LINE__ + 2;
    auto run = run_child([] {
        REQUIRE(1 + 1 == 3);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(":" + std::to_string(line) + ": REQUIRE(1 + 1 == 3) failed\n"),
              std::string::npos)
        << run.err;
}

TEST(Priority, RaisesOnceThenLowers) {
    SKIP_UNLESS_ROOT();
    auto run = run_child([] {
        Ids before = ids();
        REQUIRE(set_priority() == 0);
        REQUIRE(nice_value() == -10);
        // Raised already: a second call changes nothing at all.
        setpriority(PRIO_PROCESS, 0, -5);
        REQUIRE(set_priority() == 1);
        REQUIRE(nice_value() == -5);
        REQUIRE(unset_priority() == 0);
        REQUIRE(nice_value() == 0);
        REQUIRE(set_priority() == 0);
        REQUIRE(nice_value() == -10);
        REQUIRE(ids() == before);
        REQUIRE(init_priority() == 0);
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Priority, UnsetLowersEvenWhenNotRaised) {
    SKIP_UNLESS_ROOT();
    auto run = run_child([] {
        setpriority(PRIO_PROCESS, 0, -7);
        REQUIRE(unset_priority() == 0);
        REQUIRE(nice_value() == 0);
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Priority, LeavesExchangedUserIdsAsTheyWere) {
    SKIP_UNLESS_ROOT();
    auto run = run_child([] {
        REQUIRE(setresuid(user, 0, 0) == 0);
        REQUIRE(set_priority() == 0);
        REQUIRE(ids().real == user && ids().effective == 0);
        REQUIRE(unset_priority() == 0);
        REQUIRE(ids().real == user && ids().effective == 0);
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Priority, RaisesWhereverTheIdsAllow) {
    SKIP_UNLESS_ROOT();
    struct Case {
        const char *what;
        Ids start;
        int want_raised;  // the nice value after set_priority
    };
    const Case cases[] = {
        {"the super-user alone", {0, 0, 0}, -10},
        // Exchanging the IDs first would give the rights away.
        {"a set-user-ID-root program run by a user", {user, 0, 0}, -10},
        // Refused as it stands; allowed with the IDs exchanged.
        {"the super-user acting as a user", {0, user, user}, -10},
        {"an ordinary user", {user, user, user}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_child([&] {
            REQUIRE(setpriority(PRIO_PROCESS, 0, 0) == 0);
            REQUIRE(setresuid(c.start.real, c.start.effective, c.start.saved) == 0);
            REQUIRE(set_priority() == 0);  // 0 even when refused
            REQUIRE(nice_value() == c.want_raised);
            REQUIRE(ids() == c.start);
            REQUIRE(unset_priority() == 0);
            REQUIRE(nice_value() == 0);
            REQUIRE(ids() == c.start);
            // Back to the super-user where the IDs allow it, so that the
            // child may write what it records (coverage counts) at its end.
            (void)setresuid(0, 0, 0);
            return 0;
        });
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

TEST(SetUidToUser, DropsPrivilegesForGoodOrSaysItFailed) {
    SKIP_UNLESS_ROOT();
    struct Case {
        const char *what;
        Ids start;
        int want;
        Ids end;
        bool refused = false;  // the system refuses to change the IDs
    };
    const Case cases[] = {
        {"the super-user acting for a user", {user, 0, 0}, 0, {user, user, user}},
        {"an ordinary user", {user, user, user}, 0, {user, user, user}},
        {"the super-user alone", {0, 0, 0}, -1, {0, 0, 0}},
        // The saved ID would let the program become the super-user again.
        {"rights put aside, not given up", {user, user, 0}, 0, {user, user, user}},
        // The real ID would let it, too; the user's ID can be taken for all.
        {"the super-user running as a user", {0, user, 0}, 0, {user, user, user}},
        // No super-user involved: the real ID still says who ran it.
        {"set-user-ID to an ordinary account",
         {runner, account, account},
         0,
         {runner, account, account}},
        // A refusal is seen and said.
        {"a change the system refuses", {user, 0, 0}, -1, {user, 0, 0}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_child([&] {
            REQUIRE(setresuid(c.start.real, c.start.effective, c.start.saved) == 0);
            if (c.refused)
                REQUIRE(refuse_uid_changes());
            int result = set_uid_to_user();
            REQUIRE(ids() == c.end);
            if (result == 0) {  // no way back to the super-user
                REQUIRE(seteuid(0) != 0);
                REQUIRE(setuid(0) != 0);
            }
            return result == c.want ? 0 : 2;
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.want == 0 ? "" : "Set_uid_to_user () failed!\n");
    }
}

// The same as a user meets them: a real set-user-ID program run by an
// ordinary user.
TEST(SetUidProgram, GivesUpRightsForGoodAndRaisesPriority) {
    const std::string u = std::to_string(runner), a = std::to_string(account);
    struct Case {
        const char *what;
        uid_t owner;
        std::vector<std::string> steps;
        std::string want;  // nice values: N is the test's own
    };
    const Case cases[] = {
        {"root's program gives up its rights",
         0,
         {"drop"},
         "drop: 0 ids " + u + " " + u + " " + u + " nice N\nsuper-user: gone\n"},
        {"root's program that put them aside first",
         0,
         {"seteuid-user", "drop"},
         "seteuid-user: 0 ids " + u + " " + u +
             " 0 nice N\n"
             "drop: 0 ids " +
             u + " " + u + " " + u + " nice N\nsuper-user: gone\n"},
        {"an ordinary account's program",
         account,
         {"drop"},
         "drop: 0 ids " + u + " " + a + " " + a + " nice N\nsuper-user: gone\n"},
        {"root's program raises its priority",
         0,
         {"raise", "lower"},
         "raise: 0 ids " + u + " 0 0 nice -10\nlower: 0 ids " + u +
             " 0 0 nice 0\nsuper-user: reachable\n"},
    };
    const std::string own_nice = std::to_string(nice_value());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUidProbe probe(c.owner);
        if (!probe.unusable.empty())
            GTEST_SKIP() << probe.unusable;
        std::string want = c.want;
        for (size_t at; (at = want.find(" N\n")) != std::string::npos;)
            want.replace(at + 1, 1, own_nice);
        auto run = probe.run(c.steps);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, want);
        EXPECT_EQ(run.err, "");
    }
}

// Priority and user identity, each case in a child process of its own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "gis.h"
#include "subprocess.hpp"

using tovak::testing::run_child;

namespace {

#define REQUIRE(cond)                                          \
    do {                                                       \
        if (!(cond)) {                                         \
            std::fprintf(stderr, "%d: %s\n", __LINE__, #cond); \
            return 1;                                          \
        }                                                      \
    } while (0)

#define SKIP_UNLESS_ROOT()                                                         \
    if (geteuid() != 0)                                                            \
    GTEST_SKIP() << "changing priorities and user IDs needs root; run as root (CI does)"

int nice_value() {
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

struct Ids {
    uid_t real, effective, saved;
    bool operator==(const Ids &) const = default;
};

Ids ids() {
    Ids i{};
    getresuid(&i.real, &i.effective, &i.saved);
    return i;
}

constexpr uid_t user = 1000;

}  // namespace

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

TEST(SetUidToUser, DropsPrivilegesForGoodOrSaysItFailed) {
    SKIP_UNLESS_ROOT();
    struct Case {
        const char *what;
        Ids start;
        int want;
        uid_t want_real, want_effective;
    };
    const Case cases[] = {
        {"the super-user acting for a user", {user, 0, 0}, 0, user, user},
        {"an ordinary user", {user, user, user}, 0, user, user},
        {"the super-user alone", {0, 0, 0}, -1, 0, 0},
        // setuid refuses the user's ID here, and the real ID stays 0.
        {"a user identity that cannot be kept", {0, user, 0}, -1, 0, user},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_child([&] {
            REQUIRE(setresuid(c.start.real, c.start.effective, c.start.saved) == 0);
            int result = set_uid_to_user();
            REQUIRE(ids().real == c.want_real && ids().effective == c.want_effective);
            if (result == 0)
                REQUIRE(setuid(0) != 0);  // no way back to the super-user
            return result == c.want ? 0 : 2;
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.want == 0 ? "" : "Set_uid_to_user () failed!\n");
    }
}

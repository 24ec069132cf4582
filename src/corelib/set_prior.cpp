// set_prior: the process's scheduling priority and giving up super-user
// privileges.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "gis.h"

namespace {

int priority_set = 0;

constexpr int raised_priority = -10;
constexpr int normal_priority = 0;

// Exchanges the real and effective user IDs; twice in a row restores them.
int swap_re_uids() {
    (void)setreuid(geteuid(), getuid());
    return 0;
}

// The change is tried first with the IDs as they are: a set-user-ID-root
// program run by a user may change it as it stands, and exchanging its IDs
// would give the super-user's rights away for the moment of the change.
// Only when that is refused is it tried again with the real and effective
// IDs exchanged (a super-user acting as a user); the second exchange puts
// them back, so callers see the same IDs afterwards.
void change_priority(int nice_value) {
    const auto self = static_cast<id_t>(getpid());
    if (setpriority(PRIO_PROCESS, self, nice_value) == 0)
        return;
    swap_re_uids();
    (void)setpriority(PRIO_PROCESS, self, nice_value);
    swap_re_uids();
}

// True when no user ID of the process, saved set-user-ID included, is the
// super-user's and the effective one is user: nothing is left to return to
// the super-user's privileges with.
bool only_user_left(uid_t user) {
    uid_t real = 0, effective = 0, saved = 0;
    return getresuid(&real, &effective, &saved) == 0 && real != 0 && effective == user && saved != 0;
}

}  // namespace

extern "C" {

int init_priority(void) { return 0; }

int set_priority(void) {
    if (priority_set)
        return priority_set;
    change_priority(raised_priority);
    priority_set = 1;
    return 0;
}

int unset_priority(void) {
    change_priority(normal_priority);
    priority_set = 0;
    return 0;
}

int set_uid_to_user(void) {
    uid_t user = geteuid();
    if (user == 0)
        user = getuid();
    if (user != 0) {
        // The effective and saved IDs become the user's; the real ID is
        // kept unless it is the super-user's, so that a program set-user-ID
        // to an ordinary account still knows who ran it.
        const uid_t real = getuid() == 0 ? user : static_cast<uid_t>(-1);
        (void)setresuid(real, user, user);
        if (only_user_left(user))
            return 0;
    }
    std::fprintf(stderr, "Set_uid_to_user () failed!\n");
    return -1;
}

}  // extern "C"

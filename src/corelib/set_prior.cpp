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

// The change is made with the real and effective IDs exchanged; the second
// exchange puts them back, so callers see the same IDs afterwards.
void change_priority(int nice_value) {
    swap_re_uids();
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(getpid()), nice_value);
    swap_re_uids();
}

}  // namespace

extern "C" {

int init_priority(void) {
    return 0;
}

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
    // Privileges count as given up only when no ID is left to return to
    // them: setuid must succeed and leave both IDs the user's.
    if (user != 0 && setuid(user) == 0 && getuid() == user && geteuid() == user)
        return 0;
    std::fprintf(stderr, "Set_uid_to_user () failed!\n");
    return -1;
}

}  // extern "C"

// mach_name: the host name of the machine.
#include <unistd.h>

#include "gis.h"

namespace {

char name[128];

}  // namespace

extern "C" const char *G__machine_name(void) {
    name[0] = '\0';
    // A name that fills the buffer may come back without a terminator (and
    // with an error result, which tells nothing more): the last byte cuts it.
    (void)gethostname(name, sizeof name);
    name[sizeof name - 1] = '\0';
    return name;
}

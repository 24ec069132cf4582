// clear_scrn: clears the terminal screen with the system's "clear".
#include <cstdlib>

#include "gis.h"

extern "C" int G_clear_screen(void) {
    // The terminal's own clear sequence is the business of "clear"; a
    // missing or failing one leaves the screen as it is.
    // A fixed command: nothing of the caller's reaches the shell.
    (void)std::system("clear");  // NOLINT(cert-env33-c)
    return 0;
}

// The process step: the program registers its name, learns the host and
// its terminal's interrupt key, and tidies a map title typed by a user.
#include <cstdio>

#include "demo.hpp"
#include "gis.h"

bool step_process(const char *argv0) {
    G_set_program_name(argv0);
    std::printf("program: %s on host %s\n", G_program_name(), G__machine_name());
    int intr = G_intr_char();
    if (intr < 32)
        std::printf("interrupt key: ^%c\n", intr + '@');
    else
        std::printf("interrupt key: character %d\n", intr);

    char title[] = "Elevation\tof the\r\nDEMO area\x7f";
    // Line breaks first become spaces, so that the words stay apart.
    G_newlines_to_spaces(title);
    G_ascii_check(title);
    std::printf("title as typed, on one printable line: \"%s\"", title);
    std::printf(", in lower case: \"%s\"\n", G_tolcase(title));
    return true;
}

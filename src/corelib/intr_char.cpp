// intr_char: the character that interrupts the program on its terminal.
#include <termios.h>
#include <unistd.h>

#include "gis.h"

namespace {

// Control-C: what most terminals interrupt with, the best guess when
// standard error is no terminal to ask.
constexpr int usual_interrupt = 3;

}  // namespace

extern "C" int G_intr_char(void) {
    termios attributes{};
    if (tcgetattr(2, &attributes) != 0)
        return usual_interrupt;
    // cc_t is unsigned: a character above 127 stays positive.
    return attributes.c_cc[VINTR];
}

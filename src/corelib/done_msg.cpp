// done_msg: the completion message a program prints when its work is done.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "gis.h"

extern "C" int G_done_msg(const char *msg) {
    // Only the user sitting at the terminal is told: the login of the
    // session must be the user the library runs for.
    const char *login = getlogin();
    if (login == nullptr)
        return 1;
    const char *user = G_whoami();
    if (user == nullptr || std::strcmp(login, user) != 0)
        return 1;

    std::FILE *out;
    if (isatty(1))
        out = stdout;
    else if (isatty(2))
        out = stderr;
    else
        return 1;
    std::fprintf(out, "%s complete. %s\n", G_program_name(), msg ? msg : "");
    // Programs often end right after this; the line must not wait in a buffer.
    std::fflush(out);
    return 0;
}

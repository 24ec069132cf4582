// Failures of the commands, and GDAL's set-up and messages.
#include <cpl_error.h>
#include <gdal.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "commands.hpp"

namespace tovak::tool {

void fail(const char *fmt, ...) {
    char text[2048];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    throw Failure(text);
}

std::string gdal_reason() {
    std::string msg = CPLGetLastErrorMsg();
    // GDAL's messages may span lines; the command's reason is one line.
    for (char &c : msg)
        if (c == '\n' || c == '\r')
            c = ' ';
    return msg.empty() ? "unknown reason" : msg;
}

void gdal_init() {
    static bool done = false;
    if (done)
        return;
    done = true;
    GDALAllRegister();
    // GDAL's own messages are kept for gdal_reason: a command says what
    // failed in one line of its own rather than a stack of messages.
    CPLSetErrorHandler(CPLQuietErrorHandler);
}

}  // namespace tovak::tool

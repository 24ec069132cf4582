// error: the last-error store of the date/time library.  One code and one
// message per process; a failing function records here and returns the code,
// and the caller reads both afterwards.
#include <cstring>

#include "datetime.h"

namespace {

// The message is copied, so that a caller may pass a temporary text; 255
// bytes hold every message the library records with room to spare.
constexpr std::size_t message_size = 256;

int error_code = 0;
char error_message[message_size] = "";

}  // namespace

extern "C" int datetime_error(int code, const char *msg) {
    error_code = code;
    const char *text = msg != nullptr ? msg : "";
    std::size_t n = ::strnlen(text, message_size - 1);
    // memmove: a caller may pass the stored message back in, to change only
    // the code.
    std::memmove(error_message, text, n);
    error_message[n] = '\0';
    return code;
}

extern "C" int datetime_error_code(void) { return error_code; }

extern "C" const char *datetime_error_msg(void) { return error_message; }

extern "C" void datetime_clear_error(void) {
    error_code = 0;
    error_message[0] = '\0';
}

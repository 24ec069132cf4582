// The public headers included by a C++ program: the functions keep their C
// names (the call below would not link otherwise).
#include <gis.h>
#include <P_site.h>
#if __has_include(<datetime.h>)
#include <datetime.h>
#endif

#include <cstring>

int main() {
    char buf[64];
    G_format_northing(250, buf, 1);
    return std::strcmp(buf, "250") == 0 ? 0 : 1;
}

// incr3: the type that an increment of a DateTime must have.
#include "datetime.h"

namespace {

// A null output pointer lets a caller ask for only part of the type.
void put(int *out, int value) {
    if (out != nullptr)
        *out = value;
}

}  // namespace

extern "C" int datetime_get_increment_type(const struct DateTime *dt, int *mode, int *from, int *to,
                                           int *extra) {
    if (!datetime_is_valid_type(dt))
        return datetime_error_code();
    // An increment of a point in time spans the whole interval that holds
    // the point's finest unit; an increment of a span has the span's units.
    int first = dt->from_unit;
    if (datetime_is_absolute(dt))
        first = datetime_in_interval_year_month(dt->to_unit) ? DATETIME_YEAR : DATETIME_DAY;
    put(mode, DATETIME_RELATIVE);
    put(from, first);
    put(to, dt->to_unit);
    put(extra, dt->type_extra);
    return 0;
}

extern "C" int datetime_set_increment_type(const struct DateTime *src, struct DateTime *incr) {
    int mode = 0, from = 0, to = 0, extra = 0;
    if (datetime_get_increment_type(src, &mode, &from, &to, &extra) != 0)
        return datetime_error_code();
    return datetime_set_type(incr, mode, from, to, extra);
}

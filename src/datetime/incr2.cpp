// incr2: whether a relative DateTime may serve as the increment of another.
#include "datetime.h"

extern "C" int datetime_check_increment(const struct DateTime *src, const struct DateTime *incr) {
    // The type checks record their own reason; these two results only say
    // which record to blame.
    if (!datetime_is_valid_type(src))
        return 1;
    if (!datetime_is_valid_type(incr))
        return 2;
    if (!datetime_is_relative(incr))
        return datetime_error(-1, "datetime increment mode not relative");
    if (src->to_unit < incr->to_unit)
        return datetime_error(-2, "datetime increment too precise");
    if (datetime_in_interval_year_month(src->to_unit) &&
        !datetime_in_interval_year_month(incr->to_unit))
        return datetime_error(-3, "illegal datetime increment interval");
    if (datetime_in_interval_day_second(src->to_unit) &&
        !datetime_in_interval_day_second(incr->to_unit))
        return datetime_error(-4, "illegal datetime increment interval");
    return 0;
}

extern "C" int datetime_is_valid_increment(const struct DateTime *src, const struct DateTime *incr) {
    return datetime_check_increment(src, incr) == 0;
}

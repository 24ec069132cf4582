// type: the type of a DateTime (mode, unit range, decimals of the seconds),
// its check, and the unit intervals.
#include "datetime.h"

namespace {

bool is_unit(int unit) { return unit >= DATETIME_YEAR && unit <= DATETIME_SECOND; }

// The first rule that the type breaks, recorded as the last error; 0 when
// the type is valid.  Kept apart from the record so that datetime_set_type
// can check a type before it touches the record.
int check_type(int mode, int from, int to, int extra) {
    if (mode != DATETIME_ABSOLUTE && mode != DATETIME_RELATIVE)
        return datetime_error(DATETIME_ERR_MODE, "invalid datetime mode");
    if (!is_unit(from))
        return datetime_error(DATETIME_ERR_FROM, "invalid datetime from unit");
    if (!is_unit(to))
        return datetime_error(DATETIME_ERR_TO, "invalid datetime to unit");
    if (from > to)
        return datetime_error(DATETIME_ERR_ORDER, "datetime from unit finer than to unit");
    // A span of months has no fixed number of days, so a relative value may
    // not mix the two intervals.
    if (mode == DATETIME_RELATIVE &&
        datetime_in_interval_year_month(from) != datetime_in_interval_year_month(to))
        return datetime_error(DATETIME_ERR_INTERVAL, "illegal datetime interval for relative mode");
    if (extra < 0 || extra > DATETIME_MAX_FRACTION)
        return datetime_error(DATETIME_ERR_FRACTION, "invalid datetime fraction digits");
    if (extra != 0 && to != DATETIME_SECOND)
        return datetime_error(DATETIME_ERR_FRACTION_UNIT, "datetime fraction digits need seconds");
    return 0;
}

int null_record() { return datetime_error(DATETIME_ERR_NULL, "datetime record is null"); }

}  // namespace

extern "C" int datetime_set_type(struct DateTime *dt, int mode, int from, int to, int extra) {
    if (dt == nullptr)
        return null_record();
    if (int code = check_type(mode, from, to, extra); code != 0)
        return code;
    // Values of the old type mean nothing under the new one.
    *dt = DateTime{};
    dt->mode = mode;
    dt->from_unit = from;
    dt->to_unit = to;
    dt->type_extra = extra;
    dt->positive = 1;
    return 0;
}

extern "C" int datetime_is_valid_type(const struct DateTime *dt) {
    if (dt == nullptr) {
        null_record();
        return 0;
    }
    return check_type(dt->mode, dt->from_unit, dt->to_unit, dt->type_extra) == 0;
}

extern "C" int datetime_is_relative(const struct DateTime *dt) {
    return dt != nullptr && dt->mode == DATETIME_RELATIVE;
}

extern "C" int datetime_is_absolute(const struct DateTime *dt) {
    return dt != nullptr && dt->mode == DATETIME_ABSOLUTE;
}

extern "C" int datetime_in_interval_year_month(int unit) {
    return unit == DATETIME_YEAR || unit == DATETIME_MONTH;
}

extern "C" int datetime_in_interval_day_second(int unit) {
    return unit >= DATETIME_DAY && unit <= DATETIME_SECOND;
}

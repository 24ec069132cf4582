/*
 * datetime.h - the date/time record of the tovak date/time library.
 *
 * One record, struct DateTime, stands both for a point in time (absolute
 * mode) and for a span of time (relative mode).  Its type is four ints:
 * the mode, the coarsest unit it carries (from_unit), the finest unit it
 * carries (to_unit) and the number of decimals of its seconds (type_extra).
 * The type is given with datetime_set_type and checked with
 * datetime_is_valid_type; the functions are declared in P_datetime.h,
 * which this header includes.  It compiles as C11 and as C++.
 *
 * Records belong to the caller, as a rule as local variables; no function
 * of the library allocates or frees one.
 *
 * Valid types:
 *   - mode is DATETIME_ABSOLUTE or DATETIME_RELATIVE;
 *   - from_unit and to_unit lie in DATETIME_YEAR..DATETIME_SECOND and
 *     from_unit <= to_unit (a larger code is a finer unit);
 *   - a relative type stays inside one interval: year-month (year, month)
 *     or day-second (day, hour, minute, second), since a span of months has
 *     no fixed length in days;
 *   - an absolute type may start at any unit (a month to day type names a
 *     day of the year without the year);
 *   - type_extra is 0..DATETIME_MAX_FRACTION, and non-zero only when
 *     to_unit is DATETIME_SECOND.
 */
#ifndef TOVAK_DATETIME_H
#define TOVAK_DATETIME_H

#include "tovak_version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Modes. */
#define DATETIME_ABSOLUTE 1
#define DATETIME_RELATIVE 2

/* Units, from the coarsest to the finest. */
#define DATETIME_YEAR 1
#define DATETIME_MONTH 2
#define DATETIME_DAY 3
#define DATETIME_HOUR 4
#define DATETIME_MINUTE 5
#define DATETIME_SECOND 6

/* Largest number of decimals of the seconds (type_extra). */
#define DATETIME_MAX_FRACTION 9

/*
 * Error codes that the type checks record (see datetime_error_code).  They
 * lie below the codes -1..-4 of datetime_check_increment, so that a caller
 * can tell a bad type from a bad increment.
 */
#define DATETIME_ERR_NULL (-10)          /* "datetime record is null" */
#define DATETIME_ERR_MODE (-11)          /* "invalid datetime mode" */
#define DATETIME_ERR_FROM (-12)          /* "invalid datetime from unit" */
#define DATETIME_ERR_TO (-13)            /* "invalid datetime to unit" */
#define DATETIME_ERR_ORDER (-14)         /* "datetime from unit finer than to unit" */
#define DATETIME_ERR_INTERVAL (-15)      /* "illegal datetime interval for relative mode" */
#define DATETIME_ERR_FRACTION (-16)      /* "invalid datetime fraction digits" */
#define DATETIME_ERR_FRACTION_UNIT (-17) /* "datetime fraction digits need seconds" */

/*
 * The date/time record.  The first four members are its type; the values
 * of the units follow.  Only the values of the units from from_unit to
 * to_unit are meaningful; datetime_set_type clears them all.
 */
struct DateTime {
    int mode;       /* DATETIME_ABSOLUTE or DATETIME_RELATIVE */
    int from_unit;  /* coarsest unit carried, DATETIME_YEAR..DATETIME_SECOND */
    int to_unit;    /* finest unit carried, from_unit..DATETIME_SECOND */
    int type_extra; /* decimals of the seconds, 0..DATETIME_MAX_FRACTION */
    int year;
    int month;
    int day;
    int hour;
    int minute;
    double second;
    int positive; /* relative mode: 1 for a forward span, 0 for a backward one */
};

#ifdef __cplusplus
}
#endif

#include "P_datetime.h"

#endif /* TOVAK_DATETIME_H */

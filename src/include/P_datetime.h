/*
 * P_datetime.h - functions of the tovak date/time library.
 *
 * Included by datetime.h, which declares struct DateTime, the modes, the
 * units and the error codes; include datetime.h rather than this header
 * (this one also stands alone, as it includes datetime.h).  It compiles as
 * C11 and as C++.
 *
 * Errors: a failing function records a negative code and a message as the
 * library's last error (datetime_error) and returns the code, or a result
 * that says where to look.  The last error stays until the next one is
 * recorded or it is cleared; a success does not clear it.  The store is
 * one per process and not locked: the library is meant for the single
 * thread of a program.
 *
 * A null record counts as a record whose type is not valid; it is never
 * written through.
 */
#ifndef TOVAK_P_DATETIME_H
#define TOVAK_P_DATETIME_H

/* struct DateTime and the codes; when datetime.h came first, it is already
 * complete here, since it includes this header at its end. */
#include "datetime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Export macro: the library is built with hidden visibility, and only the
 * declarations marked DATETIME_API form its interface. */
#ifndef DATETIME_API
#if defined(__GNUC__) || defined(__clang__)
#define DATETIME_API __attribute__((visibility("default")))
#else
#define DATETIME_API
#endif
#endif

struct DateTime;

/* ---- Type ---------------------------------------------------------------- */

/*
 * Gives dt the type (mode, from, to, extra) and clears the values of its
 * units (zero, and positive = 1).  Returns 0; when the type is not valid
 * (see datetime.h) returns the negative code that datetime_is_valid_type
 * records, with its message, and leaves dt as it was.  dt NULL gives
 * DATETIME_ERR_NULL.
 */
DATETIME_API int datetime_set_type(struct DateTime *dt, int mode, int from, int to, int extra);

/*
 * 1 when dt's type (mode, unit range, type_extra) is valid, else 0 with
 * the reason recorded as the last error (a DATETIME_ERR_* code and its
 * message).  dt NULL gives 0 with DATETIME_ERR_NULL.
 */
DATETIME_API int datetime_is_valid_type(const struct DateTime *dt);

/* 1 when dt's mode is DATETIME_RELATIVE, else 0 (also for dt NULL).  The
 * rest of the type is not checked. */
DATETIME_API int datetime_is_relative(const struct DateTime *dt);

/* 1 when dt's mode is DATETIME_ABSOLUTE, else 0 (also for dt NULL).  The
 * rest of the type is not checked. */
DATETIME_API int datetime_is_absolute(const struct DateTime *dt);

/* 1 when unit is DATETIME_YEAR or DATETIME_MONTH, else 0. */
DATETIME_API int datetime_in_interval_year_month(int unit);

/* 1 when unit is DATETIME_DAY, DATETIME_HOUR, DATETIME_MINUTE or
 * DATETIME_SECOND, else 0. */
DATETIME_API int datetime_in_interval_day_second(int unit);

/* ---- Last error ------------------------------------------------------------ */

/*
 * Records code and msg as the library's last error and returns code.  The
 * message is copied, cut to its first 255 bytes; msg NULL records "".
 * Codes are negative by convention; 0 means no error.
 */
DATETIME_API int datetime_error(int code, const char *msg);

/* Code of the last recorded error; 0 when none has been recorded since the
 * start of the process or the last datetime_clear_error. */
DATETIME_API int datetime_error_code(void);

/* Message of the last recorded error ("" when none).  The text lives in the
 * library and is overwritten by the next datetime_error or cleared by
 * datetime_clear_error; copy it to keep it. */
DATETIME_API const char *datetime_error_msg(void);

/* Forgets the last error: the code becomes 0 and the message "". */
DATETIME_API void datetime_clear_error(void);

/* ---- Increments ------------------------------------------------------------ */

/*
 * Checks whether incr may be used as an increment of src.  Tested in this
 * order, the first that holds decides:
 *    1  src's type is not valid (the type check has recorded why);
 *    2  incr's type is not valid (likewise);
 *   -1  incr is not relative: "datetime increment mode not relative";
 *   -2  incr's to_unit is finer than src's: "datetime increment too precise";
 *   -3  src's to_unit is in the year-month interval and incr's is not:
 *       "illegal datetime increment interval" (with valid types -2 always
 *       comes first, so this result is not seen in practice);
 *   -4  src's to_unit is in the day-second interval and incr's is not:
 *       "illegal datetime increment interval";
 *    0  incr is a valid increment of src.
 * The negative results are recorded with their message as the last error.
 * Only the finest units and their intervals are compared, not from_unit.
 */
DATETIME_API int datetime_check_increment(const struct DateTime *src, const struct DateTime *incr);

/* 1 when datetime_check_increment(src, incr) is 0, else 0. */
DATETIME_API int datetime_is_valid_increment(const struct DateTime *src,
                                             const struct DateTime *incr);

/*
 * Computes the type that an increment of dt must have: relative mode, dt's
 * to_unit and type_extra, and as from unit the top of the interval that
 * holds dt's to_unit (DATETIME_YEAR or DATETIME_DAY) when dt is absolute,
 * dt's own from_unit when dt is relative.  Stores it through mode, from, to
 * and extra (a NULL pointer is skipped) and returns 0.  When dt's type is
 * not valid, returns the code that datetime_error_code then gives and
 * writes nothing.
 */
DATETIME_API int datetime_get_increment_type(const struct DateTime *dt, int *mode, int *from,
                                             int *to, int *extra);

/*
 * Gives incr the increment type of src (see datetime_get_increment_type)
 * through datetime_set_type, which clears incr's values.  Returns what
 * datetime_set_type returns (0 on success); when src's type is not valid,
 * returns datetime_error_code() and leaves incr untouched.  src and incr may
 * be the same record.
 */
DATETIME_API int datetime_set_increment_type(const struct DateTime *src, struct DateTime *incr);

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_P_DATETIME_H */

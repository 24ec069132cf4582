// The date/time core: type setting and checking, unit intervals and the
// last-error store.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "datetime.h"

namespace {

constexpr int A = DATETIME_ABSOLUTE, R = DATETIME_RELATIVE;
constexpr int Y = DATETIME_YEAR, MO = DATETIME_MONTH, D = DATETIME_DAY;
constexpr int H = DATETIME_HOUR, MI = DATETIME_MINUTE, S = DATETIME_SECOND;

// A record with every member set, so that a refused call that writes
// anything shows up in a byte comparison.
DateTime filled() {
    DateTime dt;
    std::memset(&dt, 0x5a, sizeof dt);
    return dt;
}

// The four arguments of datetime_set_type.
struct Type {
    int mode, from, to, extra;
};

// Each record starts as 0x5a bytes, so the zero year, minute and second and the positive sign are
// all written by datetime_set_type.
TEST(DatetimeType, ValidTypesAreSetWithClearedValues) {
    const Type cases[] = {
        {A, Y, S, 9}, {A, Y, Y, 0},   {A, MO, D, 0}, {A, S, S, 1},  {A, Y, MI, 0}, {R, Y, MO, 0},
        {R, Y, Y, 0}, {R, MO, MO, 0}, {R, D, S, 3},  {R, H, MI, 0}, {R, S, S, 0},  {R, D, D, 0},
    };
    for (const Type &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ' ' << c.from << ' ' << c.to << ' ' << c.extra);
        DateTime dt = filled();
        ASSERT_EQ(datetime_set_type(&dt, c.mode, c.from, c.to, c.extra), 0);
        EXPECT_EQ(dt.mode, c.mode);
        EXPECT_EQ(dt.from_unit, c.from);
        EXPECT_EQ(dt.to_unit, c.to);
        EXPECT_EQ(dt.type_extra, c.extra);
        EXPECT_EQ(dt.year, 0);
        EXPECT_EQ(dt.minute, 0);
        EXPECT_EQ(dt.second, 0.0);
        EXPECT_EQ(dt.positive, 1);
        EXPECT_EQ(datetime_is_valid_type(&dt), 1);
        EXPECT_EQ(datetime_is_relative(&dt), c.mode == R);
        EXPECT_EQ(datetime_is_absolute(&dt), c.mode == A);
    }
    EXPECT_EQ(datetime_error_code(), 0);
}

TEST(DatetimeType, InvalidTypesRecordTheirReasonAndLeaveTheRecord) {
    struct Case {
        Type type;
        int code;
        const char *msg;
    };
    // The ranges the cases show: mode must be A or R, units run from 1 to 6, and fraction digits
    // from 0 to 9. {A,7,7} is reported for its from unit, so the from unit is checked before the
    // to unit.
    const Case cases[] = {
        {{0, Y, S, 0}, DATETIME_ERR_MODE, "invalid datetime mode"},
        {{3, Y, S, 0}, DATETIME_ERR_MODE, "invalid datetime mode"},
        {{A, 0, S, 0}, DATETIME_ERR_FROM, "invalid datetime from unit"},
        {{A, 7, 7, 0}, DATETIME_ERR_FROM, "invalid datetime from unit"},
        {{A, Y, 0, 0}, DATETIME_ERR_TO, "invalid datetime to unit"},
        {{R, D, 7, 0}, DATETIME_ERR_TO, "invalid datetime to unit"},
        {{A, D, MO, 0}, DATETIME_ERR_ORDER, "datetime from unit finer than to unit"},
        {{R, S, D, 0}, DATETIME_ERR_ORDER, "datetime from unit finer than to unit"},
        {{R, Y, D, 0}, DATETIME_ERR_INTERVAL, "illegal datetime interval for relative mode"},
        {{R, MO, S, 0}, DATETIME_ERR_INTERVAL, "illegal datetime interval for relative mode"},
        {{A, Y, S, -1}, DATETIME_ERR_FRACTION, "invalid datetime fraction digits"},
        {{A, Y, S, 10}, DATETIME_ERR_FRACTION, "invalid datetime fraction digits"},
        {{A, Y, MI, 3}, DATETIME_ERR_FRACTION_UNIT, "datetime fraction digits need seconds"},
        {{R, D, D, 1}, DATETIME_ERR_FRACTION_UNIT, "datetime fraction digits need seconds"},
    };
    for (const Case &c : cases) {
        const Type &t = c.type;
        SCOPED_TRACE(c.msg);
        datetime_clear_error();
        DateTime dt = filled();
        const DateTime before = dt;
        EXPECT_EQ(datetime_set_type(&dt, t.mode, t.from, t.to, t.extra), c.code);
        // A refused type writes nothing into the record.
        EXPECT_EQ(std::memcmp(&dt, &before, sizeof dt), 0);
        EXPECT_EQ(datetime_error_code(), c.code);
        EXPECT_STREQ(datetime_error_msg(), c.msg);

        // A record that already carries the type fails the check alike.
        datetime_clear_error();
        // The fields are written directly, bypassing datetime_set_type.
        dt.mode = t.mode;
        dt.from_unit = t.from;
        dt.to_unit = t.to;
        dt.type_extra = t.extra;
        EXPECT_EQ(datetime_is_valid_type(&dt), 0);
        EXPECT_EQ(datetime_error_code(), c.code);
        EXPECT_STREQ(datetime_error_msg(), c.msg);
    }
}

TEST(DatetimeType, NullRecordIsAnInvalidTypeAndNeverWritten) {
    EXPECT_EQ(datetime_set_type(nullptr, A, Y, S, 0), DATETIME_ERR_NULL);
    EXPECT_STREQ(datetime_error_msg(), "datetime record is null");
    datetime_clear_error();
    EXPECT_EQ(datetime_is_valid_type(nullptr), 0);
    EXPECT_EQ(datetime_error_code(), DATETIME_ERR_NULL);
    EXPECT_EQ(datetime_is_relative(nullptr), 0);
    EXPECT_EQ(datetime_is_absolute(nullptr), 0);
}

TEST(DatetimeType, ModeQuestionsReadOnlyTheMode) {
    // Neither question checks the units: a relative mode with units out of
    // range is still relative.
    DateTime dt = filled();
    dt.mode = R;
    EXPECT_EQ(datetime_is_relative(&dt), 1);
    EXPECT_EQ(datetime_is_absolute(&dt), 0);
    // Mode 3 is neither relative nor absolute.
    dt.mode = 3;
    EXPECT_EQ(datetime_is_relative(&dt), 0);
    EXPECT_EQ(datetime_is_absolute(&dt), 0);
}

TEST(DatetimeType, UnitIntervals) {
    struct Case {
        int unit, year_month, day_second;
    };
    // Only Y and MO are in the year-month interval, and only D through S in the day-second one.
    // Every other value, including 0, 7 and the int extremes, is in neither.
    const Case cases[] = {
        {INT_MIN, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {Y, 1, 0}, {MO, 1, 0},      {D, 0, 1},
        {H, 0, 1},       {MI, 0, 1}, {S, 0, 1}, {7, 0, 0}, {INT_MAX, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(datetime_in_interval_year_month(c.unit), c.year_month);
        EXPECT_EQ(datetime_in_interval_day_second(c.unit), c.day_second);
    }
}

TEST(DatetimeError, StoreKeepsTheLastCodeAndACopyOfItsMessage) {
    EXPECT_EQ(datetime_error_code(), 0);
    EXPECT_STREQ(datetime_error_msg(), "");

    char text[] = "first";
    // datetime_error returns the code it was given.
    EXPECT_EQ(datetime_error(-7, text), -7);
    text[0] = 'X';  // the store holds its own copy
    EXPECT_EQ(datetime_error_code(), -7);
    EXPECT_STREQ(datetime_error_msg(), "first");

    // A success leaves the last error in place, as errno does.
    DateTime dt;
    ASSERT_EQ(datetime_set_type(&dt, A, Y, D, 0), 0);
    EXPECT_EQ(datetime_error_code(), -7);

    // A null message is stored as the empty string.
    EXPECT_EQ(datetime_error(-8, nullptr), -8);
    EXPECT_STREQ(datetime_error_msg(), "");

    const std::string long_text(1000, 'm');
    datetime_error(-9, long_text.c_str());
    // Stored messages are cut to their first 255 characters.
    EXPECT_EQ(std::string(datetime_error_msg()), long_text.substr(0, 255));

    // The stored message may be passed back in to record it again.
    datetime_error(-5, "again");
    // Here the source and the store's buffer are the same memory, yet the text must come through
    // intact.
    EXPECT_EQ(datetime_error(-6, datetime_error_msg()), -6);
    EXPECT_STREQ(datetime_error_msg(), "again");

    // Clearing resets both the code and the message.
    datetime_clear_error();
    EXPECT_EQ(datetime_error_code(), 0);
    EXPECT_STREQ(datetime_error_msg(), "");
}

}  // namespace

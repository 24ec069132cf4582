// Increments: the check of an increment against a date/time, and the type
// that an increment of a date/time must have.
#include <gtest/gtest.h>

#include <cstring>

#include "datetime.h"

namespace {

// Short names for modes and units, so each case fits on one line.
constexpr int A = DATETIME_ABSOLUTE, R = DATETIME_RELATIVE;
constexpr int Y = DATETIME_YEAR, MO = DATETIME_MONTH, D = DATETIME_DAY;
constexpr int H = DATETIME_HOUR, MI = DATETIME_MINUTE, S = DATETIME_SECOND;

struct Type {
    int mode, from, to, extra;
};

// Fails the test, without stopping it, if datetime_set_type refuses the type.
DateTime make(Type t) {
    DateTime dt;
    EXPECT_EQ(datetime_set_type(&dt, t.mode, t.from, t.to, t.extra), 0);
    return dt;
}

// A record whose type is whatever is asked, valid or not.
DateTime raw(Type t) {
    DateTime dt;
    // Every other member gets the 0x5a pattern, so no field happens to be zero. The type fields
    // below are written without any check, which lets invalid types be built.
    std::memset(&dt, 0x5a, sizeof dt);
    dt.mode = t.mode;
    dt.from_unit = t.from;
    dt.to_unit = t.to;
    dt.type_extra = t.extra;
    return dt;
}

// The rules the cases show are these. The increment must be relative (-1). Its to unit must be no
// finer than the date/time's (-2). It must lie in the same interval, year-month or day-second, as
// the date/time's to unit (-4). When both -2 and -4 apply, as with {A,Y,MO} and {R,D,D}, -2 is
// what is reported.
TEST(DatetimeIncrement, CheckOfValidRecords) {
    struct Case {
        Type src, incr;
        int want;
        const char *msg;  // recorded with a negative result
    };
    const Case cases[] = {
        {{A, Y, D, 0}, {R, D, D, 0}, 0, nullptr},
        {{A, Y, S, 3}, {R, D, S, 0}, 0, nullptr},   // equal finest units pass
        {{A, Y, S, 0}, {R, H, MI, 0}, 0, nullptr},  // a coarser increment inside the interval
        {{A, Y, MO, 0}, {R, Y, MO, 0}, 0, nullptr},
        {{R, MO, MO, 0}, {R, Y, Y, 0}, 0, nullptr},
        {{R, D, S, 0}, {R, S, S, 5}, 0, nullptr},  // from units are not compared
        {{A, Y, MO, 0}, {A, Y, MO, 0}, -1, "datetime increment mode not relative"},
        {{A, Y, S, 0}, {A, D, D, 0}, -1, "datetime increment mode not relative"},
        {{R, D, S, 0}, {A, S, S, 0}, -1, "datetime increment mode not relative"},
        {{A, Y, D, 0}, {R, D, S, 0}, -2, "datetime increment too precise"},
        {{A, Y, MO, 0}, {R, D, D, 0}, -2, "datetime increment too precise"},
        {{R, Y, Y, 0}, {R, MO, MO, 0}, -2, "datetime increment too precise"},
        {{A, Y, S, 0}, {R, MO, MO, 0}, -4, "illegal datetime increment interval"},
        {{A, Y, D, 0}, {R, Y, Y, 0}, -4, "illegal datetime increment interval"},
        {{R, H, S, 0}, {R, Y, MO, 0}, -4, "illegal datetime increment interval"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "src " << c.src.mode << ' ' << c.src.from << ' ' << c.src.to << ", incr "
                     << c.incr.mode << ' ' << c.incr.from << ' ' << c.incr.to);
        const DateTime src = make(c.src), incr = make(c.incr);
        // The error is cleared so that the code read afterwards comes from this call alone. A
        // passing check must leave it at 0 with an empty message.
        datetime_clear_error();
        EXPECT_EQ(datetime_check_increment(&src, &incr), c.want);
        EXPECT_EQ(datetime_error_code(), c.want);
        EXPECT_STREQ(datetime_error_msg(), c.msg ? c.msg : "");
        // datetime_is_valid_increment is 1 exactly when the check returns 0.
        EXPECT_EQ(datetime_is_valid_increment(&src, &incr), c.want == 0);
    }
}

// An invalid source gives 1 and an invalid increment gives 2. The source is tested first, so when
// both are bad the result is 1. A null pointer counts as invalid, with DATETIME_ERR_NULL.
TEST(DatetimeIncrement, InvalidRecordsBlameTheDateTimeFirst) {
    // The check keeps the type check's own error; it records none of its own.
    const DateTime good = make({A, Y, S, 0}), step = make({R, D, S, 0});
    // bad_mode has mode 0; bad_order has from unit seconds and to unit day, from finer than to.
    const DateTime bad_mode = raw({0, Y, S, 0}), bad_order = raw({R, S, D, 0});
    struct Case {
        const DateTime *src, *incr;
        int want, code;
    };
    const Case cases[] = {
        {&bad_mode, &step, 1, DATETIME_ERR_MODE},      {&good, &bad_order, 2, DATETIME_ERR_ORDER},
        {&bad_mode, &bad_order, 1, DATETIME_ERR_MODE}, {nullptr, &step, 1, DATETIME_ERR_NULL},
        {&good, nullptr, 2, DATETIME_ERR_NULL},        {nullptr, nullptr, 1, DATETIME_ERR_NULL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        datetime_clear_error();
        EXPECT_EQ(datetime_check_increment(c.src, c.incr), c.want);
        EXPECT_EQ(datetime_error_code(), c.code);
        EXPECT_EQ(datetime_is_valid_increment(c.src, c.incr), 0);
    }
}

// An absolute type becomes relative and keeps its to unit and extra. Its from unit becomes Y when
// the to unit is year or month, and D when the to unit is day to second. For example, {A,MO,H}
// becomes {R,D,H}.
TEST(DatetimeIncrement, IncrementTypes) {
    struct Case {
        Type dt, want;
    };
    const Case cases[] = {
        {{A, Y, MO, 0}, {R, Y, MO, 0}},
        {{A, Y, D, 0}, {R, D, D, 0}},
        {{A, Y, S, 4}, {R, D, S, 4}},
        {{A, Y, Y, 0}, {R, Y, Y, 0}},
        {{A, MO, MO, 0}, {R, Y, MO, 0}},  // an absolute value spans its whole interval
        {{A, MO, H, 0}, {R, D, H, 0}},
        {{R, MO, MO, 0}, {R, MO, MO, 0}},  // a relative value keeps its own units
        {{R, H, S, 9}, {R, H, S, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt.mode << ' ' << c.dt.from << ' ' << c.dt.to);
        const DateTime dt = make(c.dt);
        // The -1 sentinels show whether an output was left unwritten.
        int mode = -1, from = -1, to = -1, extra = -1;
        ASSERT_EQ(datetime_get_increment_type(&dt, &mode, &from, &to, &extra), 0);
        EXPECT_EQ(mode, c.want.mode);
        EXPECT_EQ(from, c.want.from);
        EXPECT_EQ(to, c.want.to);
        EXPECT_EQ(extra, c.want.extra);

        // The target starts with another valid type and a nonzero year. Afterwards its type must
        // be replaced and its year cleared.
        DateTime incr = make({A, Y, S, 1});
        incr.year = 2024;
        ASSERT_EQ(datetime_set_increment_type(&dt, &incr), 0);
        EXPECT_EQ(incr.mode, c.want.mode);
        EXPECT_EQ(incr.from_unit, c.want.from);
        EXPECT_EQ(incr.to_unit, c.want.to);
        EXPECT_EQ(incr.type_extra, c.want.extra);
        EXPECT_EQ(incr.year, 0);
    }
}

TEST(DatetimeIncrement, EveryDerivedIncrementPassesTheCheck) {
    // Over every valid type of date/time, the two modules agree: the type
    // that incr3 gives is one that incr2 accepts.
    int checked = 0;
    for (int mode : {A, R})
        for (int from = Y; from <= S; ++from)
            for (int to = from; to <= S; ++to)
                for (int extra : {0, 9}) {
                    DateTime src;
                    // datetime_set_type refuses relative ranges that cross from month to day, and
                    // a nonzero extra without seconds. For extra 0 that leaves 6 * 7 / 2 = 21
                    // absolute ranges and 3 + 10 = 13 relative ones; for extra 9, 6 absolute and 4
                    // relative ranges, for 44 in all.
                    if (datetime_set_type(&src, mode, from, to, extra) != 0)
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << mode << ' ' << from << ' ' << to << ' ' << extra);
                    DateTime incr;
                    ASSERT_EQ(datetime_set_increment_type(&src, &incr), 0);
                    EXPECT_EQ(datetime_check_increment(&src, &incr), 0);
                    ++checked;
                }
    // 21 absolute and 13 relative unit ranges; 6 and 4 of them end at seconds.
    EXPECT_EQ(checked, 21 + 13 + 6 + 4);
}

TEST(DatetimeIncrement, InvalidSourceWritesNothing) {
    // Extra 3 with minute as the to unit is refused, since fraction digits need seconds.
    const DateTime bad = raw({A, Y, MI, 3});
    int mode = -1, from = -1, to = -1, extra = -1;
    EXPECT_EQ(datetime_get_increment_type(&bad, &mode, &from, &to, &extra),
              DATETIME_ERR_FRACTION_UNIT);
    EXPECT_EQ(datetime_error_code(), DATETIME_ERR_FRACTION_UNIT);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, -1);
    EXPECT_EQ(extra, -1);

    const DateTime before = raw({R, D, S, 0});
    DateTime target = before;
    EXPECT_EQ(datetime_set_increment_type(&bad, &target), DATETIME_ERR_FRACTION_UNIT);
    // The byte comparison shows that a refused source leaves the target fully unchanged.
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
    EXPECT_EQ(datetime_set_increment_type(nullptr, &target), DATETIME_ERR_NULL);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
    EXPECT_EQ(datetime_get_increment_type(nullptr, &mode, &from, &to, &extra), DATETIME_ERR_NULL);
    EXPECT_EQ(mode, -1);
}

TEST(DatetimeIncrement, SettingPassesTheTypeSettersResult) {
    const DateTime src = make({A, Y, S, 0});
    datetime_clear_error();
    // A null target is refused with DATETIME_ERR_NULL, and that code is also recorded as the last
    // error.
    EXPECT_EQ(datetime_set_increment_type(&src, nullptr), DATETIME_ERR_NULL);
    EXPECT_EQ(datetime_error_code(), DATETIME_ERR_NULL);
}

TEST(DatetimeIncrement, PartialAndInPlaceRequests) {
    // Null output pointers are skipped, so a caller may ask for one unit.
    DateTime dt = make({A, Y, S, 2});
    int from = -1;
    // For {A,Y,S}, the to unit is seconds, so the increment starts at day.
    ASSERT_EQ(datetime_get_increment_type(&dt, nullptr, &from, nullptr, nullptr), 0);
    EXPECT_EQ(from, D);

    // The date/time itself may receive its increment type.
    ASSERT_EQ(datetime_set_increment_type(&dt, &dt), 0);
    // With the same record as source and target, the result matches what a separate target would
    // receive.
    EXPECT_EQ(dt.mode, R);
    EXPECT_EQ(dt.from_unit, D);
    EXPECT_EQ(dt.to_unit, S);
    EXPECT_EQ(dt.type_extra, 2);
}

}  // namespace

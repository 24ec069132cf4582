// Coordinate text: trimming, the plain decimal form against "%.8f", and
// the degrees form of latitude-longitude records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gis.h"
#include "text.hpp"

namespace {

std::string trimmed(const char *in) {
    char buf[64];
    std::strcpy(buf, in);
    EXPECT_EQ(G_trim_decimal(buf), 0);
    return buf;
}

// The reference: the platform's "%.8f" trimmed by G_trim_decimal.
std::string reference(double v) {
    // The 1024 bytes leave room for "%.8f" of ±DBL_MAX, which prints 309 integer digits plus the
    // sign, the point and eight decimals.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%.8f", v);
    G_trim_decimal(buf);
    return buf;
}

// proj 0 asks for the plain decimal form, since ProjectionCodeDispatch shows that every code other
// than PROJECTION_LL gives decimal text; the 0 return is checked on each call.
std::string easting(double v, int proj = 0) {
    char buf[1024];
    EXPECT_EQ(G_format_easting(v, buf, proj), 0);
    return buf;
}

}  // namespace

TEST(TrimDecimal, Table) {
    struct Case {
        const char *in, *want;
    };
    // The table fixes the rule. Trailing zeros after the last dot are dropped, and a dot left last
    // goes with them ("12." to "12"). Text without a dot is untouched, so "120" keeps its zero.
    // "1.0x0" loses only its final zero.
    const Case cases[] = {
        {"12.000", "12"},      {"12.50", "12.5"}, {"120", "120"},          {"0.0", "0"},
        {".5", ".5"},          {"12.", "12"},     {"100.00000000", "100"}, {"1.05000000", "1.05"},
        {"-0.00000000", "-0"}, {"", ""},          {"1.20.300", "1.20.3"},  {"1.0x0", "1.0x"},
        {"inf", "inf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trimmed(c.in), c.want) << c.in;
}

TEST(FormatDouble, KnownValues) {
    struct Case {
        double v;
        const char *want;
    };
    // 0.000000004 prints as "0.00000000" and trims to "0", and its negative keeps the sign as
    // "-0". 1.0/512 is exactly 0.001953125, a tie at the ninth decimal that the expected
    // "0.00195312" settles on the even digit.
    const Case cases[] = {
        {250, "250"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.33333333"},
        {0.000000004, "0"},
        {-0.000000004, "-0"},
        {1e20, "100000000000000000000"},
        {-1234.5, "-1234.5"},
        {1.0 / 512, "0.00195312"},
        {0.000000005, "0.00000001"},
    };
    // Each value goes through all three formatters with non-lat-lon codes 0, 1 and 99, so outside
    // lat-lon the three must agree byte for byte.
    for (const Case &c : cases) {
        EXPECT_EQ(easting(c.v), c.want) << c.v;
        char buf[1024];
        G_format_northing(c.v, buf, 1);
        EXPECT_STREQ(buf, c.want);
        G_format_resolution(c.v, buf, 99);
        EXPECT_STREQ(buf, c.want);
    }
}

TEST(FormatDouble, ProjectionCodeDispatch) {
    char buf[1024];
    // Even a negative code gives decimal text; only PROJECTION_LL switches to degrees.
    for (int proj : {0, 1, 2, 99, -1}) {
        G_format_northing(-10.25, buf, proj);
        EXPECT_STREQ(buf, "-10.25");
    }
    // -10.25 degrees is 10 degrees and 0.25 × 60 = 15 minutes. The sign becomes S for a northing
    // and W for an easting, while the resolution has no hemisphere letter.
    G_format_northing(-10.25, buf, PROJECTION_LL);
    EXPECT_STREQ(buf, "10:15S");
    G_format_easting(-10.25, buf, PROJECTION_LL);
    EXPECT_STREQ(buf, "10:15W");
    G_format_resolution(10.25, buf, PROJECTION_LL);
    EXPECT_STREQ(buf, "10:15");
}

// Byte equality with the reference on the awkward values and on a million
// random ones of every magnitude.
TEST(FormatDouble, MatchesPrintfOnAMillionValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // These are the cases where rounding is hardest: signed zeros, exact ties at the ninth
    // decimal, values just below half a unit in the eighth place, the largest and smallest
    // doubles, NaNs, infinities, and integers at the limit of double precision.
    const double awkward[] = {0.0,
                              -0.0,
                              1.0 / 512,
                              -1.0 / 512,
                              3.0 / 512,
                              0.000000005,
                              0.000000015,
                              0.000000025,
                              -0.000000004,
                              1e20,
                              -1e20,
                              DBL_MAX,
                              -DBL_MAX,
                              DBL_MIN,
                              DBL_TRUE_MIN,
                              nan,
                              -nan,
                              inf,
                              -inf,
                              0.5,
                              2.675,
                              1e-9,
                              123456789.123456789,
                              9007199254740993.0,
                              4503599627370495.5};
    // ASSERT stops at the first mismatch, so a broken formatter reports one value rather than a
    // million.
    for (double v : awkward)
        ASSERT_EQ(easting(v), reference(v)) << v;

    // The fixed seed makes the million values the same on every run, so a failing index can be
    // replayed.
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 40);
    std::uniform_int_distribution<long long> cents(-100000000, 100000000);
    for (int i = 0; i < 1000000; ++i) {
        double v;
        // i % 4 cycles through four generators, so each kind makes up a quarter of the values.
        switch (i % 4) {
        case 0:
            // Exponents from -30 to 40 cover values far below the eighth decimal, which round to
            // zero, up to values with 41 integer digits.
            v = unit(rng) * std::pow(10.0, exponent(rng));
            break;
        case 1:
            v = static_cast<double>(cents(rng)) / 100.0;
            break;  // two decimals
        case 2:
            v = static_cast<double>(cents(rng)) / 512.0;
            break;  // ties at the ninth decimal
        default: {
            uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);  // any bit pattern, NaNs included
        }
        }
        // Only i is streamed, so the failing value is recovered by rerunning with the same seed.
        ASSERT_EQ(easting(v), reference(v)) << i;
    }
}

// A comma locale (de_DE, compiled into a temporary directory so that the
// test does not depend on the machine's installed locales) must not change
// the text.
TEST(FormatDouble, IndependentOfTheLocale) {
    // mkdtemp rewrites the XXXXXX in place, so dir must be a writable array rather than a string
    // literal.
    char dir[] = "/tmp/tovak-locale-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string cmd =
        std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "localedef or the de_DE definition is missing";
    // LOCPATH must be set before setlocale so that the C library finds the locale just compiled
    // into dir.
    setenv("LOCPATH", dir, 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.1f", 12.5);
    EXPECT_STREQ(printed, "12,5");  // the locale is really in force
    EXPECT_EQ(easting(12.5), "12.5");
    EXPECT_EQ(easting(-0.125), "-0.125");
    char buf[64];
    G_lat_format(45.25, buf);
    EXPECT_STREQ(buf, "45:15N");
    // 1.5 seconds keeps its fraction, written with a dot even though the locale's decimal sign is
    // a comma.
    G_lat_format(1 + 1.5 / 3600, buf);
    EXPECT_STREQ(buf, "1:00:01.5N");
    // Restoring "C" keeps the comma locale from leaking into later tests in the same process.
    std::setlocale(LC_ALL, "C");
    std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(LatLonFormat, Table) {
    struct Case {
        int which;
        double v;
        const char *want;
    };  // 0 lat, 1 lon, 2 res
    // Parts that are zero at the end are dropped ("10S"), and inner minutes or seconds are padded
    // to two digits ("45:00:03N"). 59.999999999999 rounds up and carries into the degrees as
    // "60N". Zero and -0.0 count as north or east, and a resolution keeps its minus sign except on
    // -0.0.
    const Case cases[] = {
        {0, 45.5 + 15.0 / 3600, "45:30:15N"},
        {0, -10, "10S"},
        {0, 0, "0N"},
        {0, 90, "90N"},
        {0, 45 + 5.0 / 60, "45:05N"},
        {0, 45 + 3.0 / 3600, "45:00:03N"},
        {0, 1 + 1.5 / 3600, "1:00:01.5N"},
        {0, 59.999999999999, "60N"},
        {1, -120.5, "120:30W"},
        {1, 179.75, "179:45E"},
        {1, 0, "0E"},
        {1, -0.0, "0E"},
        {2, 0.25, "0:15"},
        {2, 1.0 / 120, "0:00:30"},
        {2, 1, "1"},
        {2, -0.25, "-0:15"},
        {2, -0.0, "0"},
        {0, std::numeric_limits<double>::quiet_NaN(), "nan"},
        {1, -std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case &c : cases) {
        char buf[64];
        if (c.which == 0)
            G_lat_format(c.v, buf);
        else if (c.which == 1)
            G_lon_format(c.v, buf);
        else
            G_llres_format(c.v, buf);
        EXPECT_STREQ(buf, c.want) << c.v;
    }
}

// Every coordinate formatter's text of any double fits
// tovak::fixed_text_size bytes: the extremes go into a heap buffer of
// exactly that size, where the address sanitizer catches a byte written
// beyond it.  (That the untrimmed "%.8f" of -DBL_MAX needs the whole
// buffer, so that the bound is also the least, the helpers' test shows.)
TEST(CoordinateText, TheLongestTextFitsTheNamedBound) {
    using Format = int (*)(double, char *);
    const Format degrees[] = {G_lat_format, G_lon_format, G_llres_format};
    const double extremes[] = {-DBL_MAX,
                               DBL_MAX,
                               -DBL_TRUE_MIN,
                               -(9007199254740991.0 / 8 + 0.999),
                               -123456789.987654321,
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity()};
    // The buffer sits on the heap with exactly fixed_text_size bytes, so any write past its end
    // lands outside the allocation.
    std::vector<char> buf(tovak::fixed_text_size);
    std::size_t longest = 0;
    for (double v : extremes) {
        // Both the decimal form (0) and the degrees form are measured for every extreme value.
        for (int proj : {0, PROJECTION_LL}) {
            G_format_northing(v, buf.data(), proj);
            // The +1 counts the terminating NUL, which also has to fit within the bound.
            longest = std::max(longest, std::strlen(buf.data()) + 1);
            G_format_easting(v, buf.data(), proj);
            longest = std::max(longest, std::strlen(buf.data()) + 1);
            G_format_resolution(v, buf.data(), proj);
            longest = std::max(longest, std::strlen(buf.data()) + 1);
        }
        for (Format f : degrees) {
            f(v, buf.data());
            longest = std::max(longest, std::strlen(buf.data()) + 1);
        }
    }
    EXPECT_LE(longest, tovak::fixed_text_size);
}

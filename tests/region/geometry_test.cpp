// Window geometry: fitting to a box, the shorter way, latitude limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cell_head.hpp"
#include "gis.h"
#include "testdb.hpp"

using tovak::testing::TestDb;

namespace {

// rows x cols cells from (0, 1000), with a zone, format and compression
// that the fitting must keep.
struct Cell_head window(int rows, int cols, double ns_res, double ew_res) {
    // The zone 13, format 2 and compression 1 given here are what AdjustWindowToBox checks survive
    // the fitting.
    return tovak::testing::grid(rows, cols)
        .res(ns_res, ew_res)
        .corner(1000, 0)
        .proj(1, 13)
        .format(2, 1);
}

void set_projection(int proj) {
    // Only proj is set before the window becomes the process window, because later calls such as
    // G_shortest_way read just the projection from it.
    struct Cell_head w {};
    w.proj = proj;
    G_set_window(&w);
}

}  // namespace

TEST(AdjustWindowToBox, Table) {
    struct Case {
        struct Cell_head src;
        int box_rows, box_cols;
        double res;
        int rows, cols;
    };
    // Worked example: 100 × 10 = 1000 north-south and 200 × 10 = 2000 east-west. A 50 × 50 box
    // needs resolution 20 and 40 respectively; the larger, 40, is taken, giving 1000/40 = 25 rows
    // and 2000/40 = 50 cols. In the last case 990/30 = 33 and 1000/30 = 33.3, which drops to 33.
    const Case cases[] = {
        {window(100, 200, 10, 10), 50, 50, 40, 25, 50},  // the worked example
        {window(100, 100, 10, 10), 50, 50, 20, 50, 50},  // equal candidates
        {window(100, 50, 10, 20), 20, 40, 50, 20, 20},   // unequal resolutions
        {window(100, 99, 10, 10), 40, 33, 30, 33, 33},   // partial cell dropped
    };
    for (const Case &c : cases) {
        struct Cell_head dst {};
        EXPECT_EQ(G_adjust_window_to_box(&c.src, &dst, c.box_rows, c.box_cols), 0);
        EXPECT_EQ(dst.ns_res, c.res);
        EXPECT_EQ(dst.ew_res, c.res);
        EXPECT_EQ(dst.rows, c.rows);
        EXPECT_EQ(dst.cols, c.cols);
        EXPECT_LE(dst.rows, c.box_rows);
        EXPECT_LE(dst.cols, c.box_cols);
        // Everything else is the source's, edges included.
        EXPECT_EQ(dst.north, c.src.north);
        EXPECT_EQ(dst.east, c.src.east);
        EXPECT_EQ(dst.zone, 13);
        EXPECT_EQ(dst.format, 2);
        EXPECT_EQ(dst.compressed, 1);
    }
}

TEST(ShortestWay, LatLonTable) {
    TestDb db;
    set_projection(PROJECTION_LL);
    struct Case {
        double a, b, want_a, want_b;
    };
    // The lesser value is raised by multiples of 360 until the two lie at most 180 apart: -1000
    // becomes 80, and 170 against -170 becomes 170 against 190. Values exactly 180 apart, as in 10
    // and 190, stay put, while 190.000001 moves 10 to 370.
    const Case cases[] = {
        {170, -170, 170, 190}, {-170, 170, 190, 170}, {10, 190, 10, 190},
        {0, 900, 720, 900},    {20, 30, 20, 30},      {10, 190.000001, 370, 190.000001},
        {-1000, 5, 80, 5},     {5, 5, 5, 5},
    };
    for (const Case &c : cases) {
        double a = c.a, b = c.b;
        EXPECT_EQ(G_shortest_way(&a, &b), 0);
        EXPECT_EQ(a, c.want_a) << c.a << " " << c.b;
        EXPECT_EQ(b, c.want_b) << c.a << " " << c.b;
    }
}

TEST(ShortestWay, OtherProjectionsAndHostileValuesTerminate) {
    TestDb db;
    // Under projection 1 the values are left as they are, even when they are 900 apart.
    set_projection(1);
    double a = 0, b = 900;
    G_shortest_way(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 900);

    set_projection(PROJECTION_LL);
    const double inf = std::numeric_limits<double>::infinity();
    double cases[][2] = {{1e300, 0}, {0, -1e300}, {inf, 0}, {0, -inf}, {1e9, 0}};
    for (auto &c : cases) {
        G_shortest_way(&c[0], &c[1]);  // must return at all
        // The 180-degree bound is checked only for finite results whose first value is below 1e15.
        if (std::isfinite(c[0]) && std::isfinite(c[1]) && c[0] < 1e15) {
            EXPECT_LE(std::fabs(c[0] - c[1]), 180);
        }
    }
}

TEST(LimitEdges, Table) {
    struct Case {
        int which;
        double v;
        int proj;
        int want;
        double after;
    };  // 0 north, 1 south
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Under proj 3 a value beyond ±90 is clamped to it and the call returns 0. An unchanged value,
    // including exactly ±90, returns 1. Projections 0 and 1 never clamp.
    const Case cases[] = {
        {0, 95, 3, 0, 90}, {0, 45, 3, 1, 45},   {0, 95, 1, 1, 95},
        {1, 91, 3, 0, 90}, {0, -95, 3, 0, -90}, {1, -91, 3, 0, -90},
        {0, 90, 3, 1, 90}, {1, -90, 3, 1, -90}, {1, 95, 0, 1, 95},
    };
    for (const Case &c : cases) {
        double v = c.v;
        EXPECT_EQ(c.which == 0 ? G_limit_north(&v, c.proj) : G_limit_south(&v, c.proj), c.want);
        EXPECT_EQ(v, c.after);
    }
    // NaN is left as it is and reported as unchanged.
    double v = nan;
    EXPECT_EQ(G_limit_north(&v, 3), 1);
    EXPECT_TRUE(std::isnan(v));
    // East and west are never limited, whether under projection 0 or 3.
    for (int proj : {0, 3}) {
        double e = 500, w = -500;
        EXPECT_EQ(G_limit_east(&e, proj), 1);
        EXPECT_EQ(G_limit_west(&w, proj), 1);
        EXPECT_EQ(e, 500);
        EXPECT_EQ(w, -500);
    }
}

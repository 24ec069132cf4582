// The measure family: zone areas on the ellipsoid and the sphere, the
// planimetric polygon area and the squared distance to a segment.  Every
// test case runs as a process of its own, so the factors and the
// tolerance start unset in each.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "gis.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The two figures behind one face, so that the rules they share are
// checked once for both: begin with a share s, area from the equator, zone.
struct Figure {
    const char *name;
    void (*begin)(double s);
    double (*darea0)(double lat);
    double (*zone)(double north, double south);
};

const Figure figures[] = {
    {"ellipsoid", [](double s) { G_begin_zone_area_on_ellipsoid(1.0, 0.5, s); },
     G_darea0_on_ellipsoid, G_area_for_zone_on_ellipsoid},
    {"sphere", [](double s) { G_begin_zone_area_on_sphere(1.0, s); }, G_darea0_on_sphere,
     G_area_for_zone_on_sphere},
};

const double latitudes[] = {0.0, 1.0, 30.0, 45.0, 60.5, 89.999, 90.0};

}  // namespace

TEST(ZoneArea, BeforeAnyBeginEveryAreaIsZero) {
    for (const Figure &f : figures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.darea0(45.0), 0.0);
        EXPECT_EQ(f.darea0(-90.0), 0.0);
        EXPECT_EQ(f.zone(90.0, -90.0), 0.0);
    }
}

TEST(ZoneArea, KnownValuesToTheLastBit) {
    EXPECT_EQ(G_begin_zone_area_on_ellipsoid(1.0, 0.5, 1.0), 0);
    EXPECT_EQ(G_darea0_on_ellipsoid(45.0), 2.7012124276297866);
    EXPECT_NEAR(G_area_for_zone_on_ellipsoid(90.0, -90.0), 10.199024979092155, 2e-15);

    EXPECT_EQ(G_begin_zone_area_on_sphere(1.0, 1.0), 6);
    EXPECT_EQ(G_area_for_zone_on_sphere(90.0, -90.0), 12.566370614359172);
}

TEST(ZoneArea, SymmetryOrderAndFolding) {
    for (const Figure &f : figures) {
        SCOPED_TRACE(f.name);
        f.begin(1.0);
        EXPECT_EQ(f.darea0(0.0), 0.0);
        for (double lat : latitudes) {
            SCOPED_TRACE(lat);
            double north = f.darea0(lat);
            EXPECT_GE(north, 0.0);
            EXPECT_NEAR(f.darea0(-lat), -north, 1e-13 * north);
            EXPECT_NEAR(f.zone(lat, -lat), 2 * north, 2e-13 * north);
            EXPECT_EQ(f.zone(lat, 0.0), north);
            EXPECT_EQ(f.zone(lat, 12.5), -f.zone(12.5, lat));
            EXPECT_EQ(f.zone(lat, lat), 0.0);
            // Nothing is clamped: past the pole the sine folds back.
            EXPECT_NEAR(f.darea0(180.0 - lat), north, 1e-13);
        }
        // Zones of one degree shrink towards the pole.
        EXPECT_GT(f.zone(46.0, 45.0), f.zone(90.0, 89.0));
        EXPECT_GT(f.zone(90.0, 89.0), 0.0);
    }
}

TEST(ZoneArea, ShareOfLongitudeScalesAndALaterBeginReplaces) {
    for (const Figure &f : figures) {
        SCOPED_TRACE(f.name);
        f.begin(1.0);
        std::vector<double> whole;
        for (double lat : latitudes)
            whole.push_back(f.darea0(lat));
        f.begin(0.5);
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(f.darea0(latitudes[i]), whole[i] / 2) << latitudes[i];
        // A strip one degree wide: a 360th of the whole circle.
        f.begin(1.0 / 360);
        EXPECT_NEAR(f.zone(90.0, -90.0) * 360, 2 * whole.back(), 1e-13);
    }
}

TEST(ZoneArea, EllipsoidAndSphereKeepTheirOwnFactors) {
    G_begin_zone_area_on_ellipsoid(1.0, 0.5, 1.0);
    double ellipsoid = G_darea0_on_ellipsoid(45.0);
    EXPECT_EQ(G_darea0_on_sphere(45.0), 0.0);
    G_begin_zone_area_on_sphere(2.0, 0.25);
    EXPECT_EQ(G_darea0_on_ellipsoid(45.0), ellipsoid);
    EXPECT_EQ(G_area_for_zone_on_sphere(90.0, -90.0), 4 * pi);  // 2 * 0.25 * 2^2 * pi, twice
    EXPECT_EQ(G_darea0_on_ellipsoid(45.0), ellipsoid);
}

TEST(ZoneArea, EllipsoidNeedsAPositiveEccentricity) {
    // A sphere given to the ellipsoid, or a negative e2, has no defined
    // area: the begin function still returns 0 and the areas are NaN.
    for (double e2 : {0.0, -0.1, NaN}) {
        SCOPED_TRACE(e2);
        EXPECT_EQ(G_begin_zone_area_on_ellipsoid(6378137.0, e2, 1.0), 0);
        EXPECT_TRUE(std::isnan(G_darea0_on_ellipsoid(45.0)));
        EXPECT_TRUE(std::isnan(G_area_for_zone_on_ellipsoid(10.0, 5.0)));
    }
}

TEST(ZoneArea, SphereFactorIsTruncatedOrSaturated) {
    // s is chosen so that the factor (s + s) * pi lands where wanted.
    auto share_for = [](double factor) { return factor / (2 * pi); };
    struct Case {
        double r, s;
        int want;
    } cases[] = {
        {1.0, 1.0, 6},
        {1.0, -1.0, -6},
        {0.0, 1.0, 0},
        {1.0, share_for(628318530.7), 628318530},
        {1.0, share_for(2147483647.5), INT_MAX},   // truncates to INT_MAX
        {1.0, share_for(-2147483648.5), INT_MIN},  // truncates to INT_MIN
        {1.0, share_for(2147483648.5), INT_MAX},   // one past: saturated
        {1.0, share_for(-2147483649.5), INT_MIN},  // one past: saturated
        {6371000.0, 1.0, INT_MAX},                 // an earth-sized sphere
        {6371000.0, -1.0, INT_MIN},
        {1e200, 1.0, INT_MAX},  // the factor overflows to inf
        {inf, 1.0, INT_MAX},
        {1.0, -inf, INT_MIN},
        {NaN, 1.0, 0},
        {1.0, NaN, 0},
        {inf, 0.0, 0},  // 0 * inf is NaN
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " s " << c.s);
        EXPECT_EQ(G_begin_zone_area_on_sphere(c.r, c.s), c.want);
    }
    // Saturating the result leaves the factor itself whole.
    G_begin_zone_area_on_sphere(6371000.0, 1.0);
    EXPECT_DOUBLE_EQ(G_area_for_zone_on_sphere(90.0, -90.0), 4 * pi * 6371000.0 * 6371000.0);
}

TEST(PolygonArea, AreaOfRings) {
    struct Case {
        const char *what;
        std::vector<double> x, y;
        double want;
    } cases[] = {
        {"unit square, counter-clockwise", {0, 1, 1, 0}, {0, 0, 1, 1}, 1.0},
        {"unit square, clockwise", {0, 0, 1, 1}, {0, 1, 1, 0}, 1.0},
        {"first vertex repeated", {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, 1.0},
        {"one vertex", {5}, {7}, 0.0},
        {"two vertices", {0, 3}, {0, 4}, 0.0},
        {"triangle", {0, 4, 0}, {0, 0, 3}, 6.0},
        // loops of opposite sense: their signed areas cancel before the absolute value
        {"figure of eight, equal loops", {0, 2, 2, 0}, {0, 2, 0, 2}, 0.0},
        {"figure of eight, loops 16/3 and 4/3", {0, 4, 4, 0}, {0, 4, 0, 2}, 4.0},
        {"concave L", {0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}, 3.0},
        {"far from the origin",
         {600000, 600010, 600010, 600000},
         {5200000, 5200000, 5200010, 5200010},
         100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Arrays of exactly n elements: a read past the last vertex is caught.
        EXPECT_EQ(G_planimetric_polygon_area(c.x.data(), c.y.data(), static_cast<int>(c.x.size())),
                  c.want);
    }
}

TEST(PolygonArea, NoVertexIsReadWithoutAPositiveCount) {
    EXPECT_EQ(G_planimetric_polygon_area(nullptr, nullptr, 0), 0.0);
    EXPECT_EQ(G_planimetric_polygon_area(nullptr, nullptr, -3), 0.0);
    EXPECT_EQ(G_planimetric_polygon_area(nullptr, nullptr, INT_MIN), 0.0);
}

TEST(PolygonArea, ArraysAreLeftUnchanged) {
    const std::vector<double> x0 = {3, 1, 4, 1, 5}, y0 = {9, 2, 6, 5, 3};
    std::vector<double> x = x0, y = y0;
    double area = G_planimetric_polygon_area(x.data(), y.data(), 5);
    EXPECT_GT(area, 0.0);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    // The same ring from another starting vertex has the same area.
    std::vector<double> xr = {1, 5, 3, 1, 4}, yr = {5, 3, 9, 2, 6};
    EXPECT_EQ(G_planimetric_polygon_area(xr.data(), yr.data(), 5), area);
}

TEST(DistanceToLine, SquaredDistances) {
    struct Case {
        const char *what;
        double x, y, x1, y1, x2, y2, want;
    } cases[] = {
        {"foot inside", 0, 1, 0, 0, 2, 0, 1},
        {"beyond the second end", 3, 0, 0, 0, 2, 0, 1},
        {"before the first end", -1, 0, 0, 0, 2, 0, 1},
        {"on the segment", 1, 0, 0, 0, 2, 0, 0},
        {"on an end", 2, 0, 0, 0, 2, 0, 0},
        {"diagonal, foot in the middle", 1, -1, -1, -1, 1, 1, 2},
        {"on the line beyond the segment", 5, 5, -1, -1, 1, 1, 32},
        {"squared, not the distance", 0, 3, 0, 0, 2, 0, 9},
        {"length zero", 4, 5, 1, 1, 1, 1, 25},
        {"below tolerance: the first end", 1, 1, 0, 0, 5e-11, 5e-11, 2},
        {"below tolerance the other way", 1, 1, 0, 0, -5e-11, 9e-11, 2},
        // exactly the tolerance is not degenerate: the nearest point is (1e-10, 0)
        {"tolerance in x", 1, 0, 0, 0, 1e-10, 0, (1 - 1e-10) * (1 - 1e-10)},
        {"tolerance in y", 0, 1, 0, 0, 0, 1e-10, (1 - 1e-10) * (1 - 1e-10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G_distance2_point_to_line(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.want);
    }
}

TEST(DistanceToLine, Tolerance) {
    // (1, 0) to the segment (0, 0)-(0.5, 0.5): 0.5 to its end (0.5, 0.5),
    // 1 when the segment counts as its first end point.
    auto distance = [] { return G_distance2_point_to_line(1, 0, 0, 0, 0.5, 0.5); };
    EXPECT_EQ(distance(), 0.5);
    EXPECT_EQ(G_set_distance_to_line_tolerance(1.0), 0);
    EXPECT_EQ(distance(), 1.0);
    EXPECT_EQ(G_set_distance_to_line_tolerance(0.5), 0);  // 0.5 itself is not degenerate
    EXPECT_EQ(distance(), 0.5);

    // Zero, negative and NaN bring back 1e-10.
    for (double t : {0.0, -5.0, -0.0, NaN, -inf}) {
        SCOPED_TRACE(t);
        G_set_distance_to_line_tolerance(1.0);
        EXPECT_EQ(G_set_distance_to_line_tolerance(t), 0);
        EXPECT_EQ(distance(), 0.5);
        EXPECT_EQ(G_distance2_point_to_line(1, 1, 0, 0, 9e-11, 0), 2.0);
        EXPECT_EQ(G_distance2_point_to_line(1, 0, 0, 0, 1e-10, 0), (1 - 1e-10) * (1 - 1e-10));
    }
}

TEST(DistanceToLine, ShortSegmentBelowATinyToleranceIsNotNaN) {
    // With a tolerance this small, a segment can pass the test and still
    // have a squared length of 0; it counts as its first end point.
    G_set_distance_to_line_tolerance(1e-300);
    EXPECT_EQ(G_distance2_point_to_line(0, 0, 0, 0, 1e-200, 0), 0.0);
    EXPECT_EQ(G_distance2_point_to_line(3, 4, 0, 0, 0, -1e-200), 25.0);
    EXPECT_EQ(G_distance2_point_to_line(3, 4, 0, 0, 0, 0), 25.0);
}

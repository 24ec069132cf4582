// Zone areas on the ellipsoid against an independent library: the area
// from the equator to phi over the whole circle of longitude is half the
// surface of the ellipsoid times sin xi, xi the authalic latitude, and
// GeographicLib computes both by its own route.
#include <gtest/gtest.h>

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/Math.hpp>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gis.h"

namespace {

struct Figure {
    const char *name;
    double a, e2;
};

const Figure figures[] = {
    {"WGS84", 6378137.0, 0.00669437999014},
    {"nearly a sphere", 6378137.0, 1e-6},
    {"strongly flattened", 1.0, 0.1},
    {"flattened as far as the promise goes", 1.0, 0.7},
};

// |phi| from 1e-9 to 90 degrees, a few thousand values, both hemispheres.
std::vector<double> latitudes() {
    std::vector<double> lats;
    for (double phi = 1e-9; phi < 1.0; phi *= 1.5) {
        lats.push_back(phi);
        lats.push_back(-phi);
    }
    for (double phi = 1.0; phi < 90.0; phi += 0.0625) {
        lats.push_back(phi);
        lats.push_back(-phi);
        lats.push_back(phi + 0.0123456789);
    }
    lats.push_back(90.0);
    lats.push_back(-90.0);
    return lats;
}

double relative(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

// The accuracy that the zone area functions promise (their comment in
// gisdefs.h): a relative 2e-15 at every latitude for e2 up to 0.7.
constexpr double promised = 2e-15;

}  // namespace

TEST(ZoneReference, AreaFromTheEquatorMatchesTheAuthalicLatitude) {
    const std::vector<double> lats = latitudes();
    for (const Figure &fig : figures) {
        SCOPED_TRACE(fig.name);
        GeographicLib::Ellipsoid ell(fig.a, 1 - std::sqrt(1 - fig.e2));
        G_begin_zone_area_on_ellipsoid(fig.a, fig.e2, 1.0);
        double worst = 0;
        for (double phi : lats) {
            double want = ell.Area() / 2 * GeographicLib::Math::sind(ell.AuthalicLatitude(phi));
            double got = G_area_for_zone_on_ellipsoid(phi, 0.0);
            double diff = relative(got, want);
            worst = std::max(worst, diff);
            EXPECT_LE(diff, promised) << "phi " << phi << " got " << got << " want " << want;
        }
        std::printf("%s: worst relative difference %.3g\n", fig.name, worst);
    }
}

TEST(ZoneReference, WholeSurfaceAndCellRows) {
    for (const Figure &fig : figures) {
        SCOPED_TRACE(fig.name);
        GeographicLib::Ellipsoid ell(fig.a, 1 - std::sqrt(1 - fig.e2));
        G_begin_zone_area_on_ellipsoid(fig.a, fig.e2, 1.0);
        EXPECT_LE(relative(G_area_for_zone_on_ellipsoid(90.0, -90.0), ell.Area()), promised);

        // Rows of cells 0.5 degrees by 0.25 degrees: the share of a cell's
        // width times the zone between the row's edges.  A row is the
        // difference of two areas from the equator and keeps fewer digits.
        G_begin_zone_area_on_ellipsoid(fig.a, fig.e2, 0.5 / 360);
        for (double south = -88.0; south < 88.0; south += 7.75) {
            double north = south + 0.25;
            double want = ell.Area() / 2 * 0.5 / 360 *
                          (GeographicLib::Math::sind(ell.AuthalicLatitude(north)) -
                           GeographicLib::Math::sind(ell.AuthalicLatitude(south)));
            EXPECT_LE(relative(G_area_for_zone_on_ellipsoid(north, south), want), 1e-9)
                << "row " << south << " to " << north;
        }
    }
}

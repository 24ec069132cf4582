// The measure family against its yardsticks.
//
// Zone areas: the closed form (one sine and one logarithm per edge) against
// GeographicLib's route to the same zone, half the surface times the
// difference of the sines of the authalic latitudes; target at least 5
// times faster.  Polygon area: a ring of 10 million vertices against a
// plain shoelace loop over the same arrays; target within 1.2 times.
#include <benchmark/benchmark.h>

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/Math.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "gis.h"

namespace {

constexpr double wgs84_a = 6378137.0;
constexpr double wgs84_e2 = 0.00669437999014;
constexpr double cell = 0.0125;  // degrees: the rows of a fine latitude-longitude region
constexpr size_t n_zones = 4096;

// South edges of rows all over the globe, in an order the branch
// predictor cannot learn.
std::vector<double> south_edges() {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> lat(-89.0, 89.0);
    std::vector<double> v(n_zones);
    for (double &d : v)
        d = lat(rng);
    return v;
}

void BM_ZoneArea_ClosedForm(benchmark::State &state) {
    const std::vector<double> south = south_edges();
    G_begin_zone_area_on_ellipsoid(wgs84_a, wgs84_e2, cell / 360);
    size_t i = 0;
    for (auto _ : state) {
        double s = south[i++ % n_zones];
        benchmark::DoNotOptimize(G_area_for_zone_on_ellipsoid(s + cell, s));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoneArea_ClosedForm);

void BM_ZoneArea_GeographicLib(benchmark::State &state) {
    const std::vector<double> south = south_edges();
    using GeographicLib::Math;
    const GeographicLib::Ellipsoid ell(wgs84_a, 1 - std::sqrt(1 - wgs84_e2));
    const double half = ell.Area() / 2 * (cell / 360);
    size_t i = 0;
    for (auto _ : state) {
        double s = south[i++ % n_zones];
        benchmark::DoNotOptimize(half * (Math::sind(ell.AuthalicLatitude(s + cell)) -
                                         Math::sind(ell.AuthalicLatitude(s))));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZoneArea_GeographicLib);

constexpr int n_vertices = 10'000'000;

// A ring of 10 million vertices round a circle of radius 10 km with a
// little noise, in metres of a projected region.
struct Ring {
    std::vector<double> x, y;
    Ring() : x(n_vertices), y(n_vertices) {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> noise(-0.5, 0.5);
        for (int i = 0; i < n_vertices; ++i) {
            double t = 2 * 3.141592653589793 * i / n_vertices;
            x[i] = 600000 + 10000 * std::cos(t) + noise(rng);
            y[i] = 5200000 + 10000 * std::sin(t) + noise(rng);
        }
    }
};

const Ring &ring() {
    static const Ring r;
    return r;
}

// The yardstick: the same sum written as the shortest loop there is.
double plain_loop(const double *x, const double *y, int n) {
    double sum = 0;
    for (int i = 0, j = n - 1; i < n; j = i++)
        sum += (y[i] + y[j]) * (x[i] - x[j]);
    return std::fabs(sum * 0.5);
}

void BM_PolygonArea_Library(benchmark::State &state) {
    const Ring &r = ring();
    for (auto _ : state)
        benchmark::DoNotOptimize(G_planimetric_polygon_area(r.x.data(), r.y.data(), n_vertices));
    state.SetItemsProcessed(state.iterations() * n_vertices);
    state.SetBytesProcessed(state.iterations() * n_vertices * 2 * int64_t(sizeof(double)));
}
BENCHMARK(BM_PolygonArea_Library)->Unit(benchmark::kMillisecond);

void BM_PolygonArea_PlainLoop(benchmark::State &state) {
    const Ring &r = ring();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_loop(r.x.data(), r.y.data(), n_vertices));
    state.SetItemsProcessed(state.iterations() * n_vertices);
    state.SetBytesProcessed(state.iterations() * n_vertices * 2 * int64_t(sizeof(double)));
}
BENCHMARK(BM_PolygonArea_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Coordinate text: G_format_easting against the reference, snprintf("%.8f")
// followed by G_trim_decimal, on one fixed set of a million mixed values
// (whole, two-decimal, random, negative, tiny, huge).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "gis.h"

namespace {

// Builds the million values once, on first call, and keeps them; the fixed seed 42 gives both
// benchmarks and every run the same set. Kinds rotate by i % 6, so i = 7 gives kind 1, a whole
// number over 100 such as 1234.56.
const std::vector<double> &values() {
    static const std::vector<double> v = [] {
        std::vector<double> out;
        out.reserve(1000000);
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> coord(-1e7, 1e7);
        std::uniform_int_distribution<int> whole(-1000000, 1000000);
        for (int i = 0; i < 1000000; ++i) {
            switch (i % 6) {
            case 0:
                out.push_back(whole(rng));
                break;  // whole
            case 1:
                out.push_back(whole(rng) / 100.0);
                break;  // two decimals
            case 2:
                out.push_back(coord(rng));
                break;  // random
            case 3:
                out.push_back(-coord(rng) / 1000.0);
                break;  // negative
            case 4:
                // Magnitudes up to 1e-7, down among the last of the eight decimals that %.8f
                // prints.
                out.push_back(coord(rng) * 1e-14);
                break;  // tiny
            default:
                // Magnitudes up to 1e20, so the %.8f text runs past twenty digits; 1,024 bytes
                // hold it.
                out.push_back(coord(rng) * 1e13);
                break;  // huge
            }
        }
        return out;
    }();
    return v;
}

void BM_format_easting(benchmark::State &state) {
    char buf[1024];
    for (auto _ : state) {
        for (double v : values()) {
            G_format_easting(v, buf, 0);
            // Keeps the text from being treated as unused and the call dropped.
            benchmark::DoNotOptimize(buf);
        }
    }
    // Counts each value formatted, so items_per_second compares directly with the reference below.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values().size()));
}

void BM_snprintf_and_trim(benchmark::State &state) {
    char buf[1024];
    for (auto _ : state) {
        for (double v : values()) {
            std::snprintf(buf, sizeof buf, "%.8f", v);
            G_trim_decimal(buf);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values().size()));
}

// Milliseconds, as each pass formats the whole million.
BENCHMARK(BM_format_easting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snprintf_and_trim)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

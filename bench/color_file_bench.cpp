// Colour tables of 1,000 rules kept in and read from their files, and the
// text alone (formatting and parsing, no file), beside the cost of
// replacing a small file whole (the window file, one fsync like every
// writer's).  Targets: G_write_colors and G_read_colors of a 1,000-rule
// table under a millisecond each on the reference machine; the text work
// is what the table adds to the replacement that every writer pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "color_file.hpp"
#include "gis.h"

namespace {

// 1,000 ordinary rules with fractional ends and 100 modular rules, a null
// and a default colour: every kind of line the file has.
void make_table(Colors &c) {
    std::srand(7);
    G_init_colors(&c);
    for (int i = 0; i < 1000; ++i) {
        DCELL lo = i * 1.37, hi = lo + 1.37;
        G_add_d_raster_color_rule(&lo, std::rand() & 255, std::rand() & 255, std::rand() & 255, &hi,
                                  std::rand() & 255, std::rand() & 255, std::rand() & 255, &c);
    }
    G_set_null_value_color(0, 191, 191, &c);
    G_set_default_color(9, 9, 9, &c);
}

// A database of its own with the one-cell map "map"; removed at exit.
class Db {
public:
    Db() {
        char tmpl[] = "/tmp/tovak-bench-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root_ + "/demo/user1");
        G_setenv("GISDBASE", root_.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");
        Cell_head w{};
        w.rows = w.cols = 1;
        w.ns_res = w.ew_res = 1;
        w.north = w.east = 1;
        G_set_window(&w);
        int fd = G_open_raster_new("map", CELL_TYPE);
        CELL one = 1;
        G_put_raster_row(fd, &one, CELL_TYPE);
        G_close_cell(fd);
    }
    ~Db() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_;
};

void BM_write_colors(benchmark::State &state) {
    Db db;
    Colors c;
    make_table(c);
    for (auto _ : state)
        if (G_write_colors("map", "", &c) != 1)
            state.SkipWithError("write failed");
    G_free_colors(&c);
}

void BM_read_colors(benchmark::State &state) {
    Db db;
    Colors c;
    make_table(c);
    G_write_colors("map", "", &c);
    G_free_colors(&c);
    for (auto _ : state) {
        if (G_read_colors("map", "", &c) != 1)
            state.SkipWithError("read failed");
        G_free_colors(&c);
    }
}

// The baseline: a small file replaced whole, as every writer does.
void BM_put_window(benchmark::State &state) {
    Db db;
    Cell_head w{};
    w.rows = w.cols = 1;
    w.ns_res = w.ew_res = 1;
    w.north = w.east = 1;
    for (auto _ : state)
        G_put_window(&w);
}

void BM_format_table(benchmark::State &state) {
    Colors c;
    make_table(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(tovak::color::format_table(c));
    G_free_colors(&c);
}

void BM_parse_table(benchmark::State &state) {
    Colors c;
    make_table(c);
    std::string text = tovak::color::format_table(c);
    G_free_colors(&c);
    std::string why;
    for (auto _ : state) {
        tovak::color::parse_table(text, c, why);
        G_free_colors(&c);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_put_window)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_colors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_read_colors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_format_table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_table)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// Colouring rows of 10,000 cells, through G_get_raster_row_colors (the
// read included) and through the lookup alone: a grey scale against
// tables of 1,000 rules.  Targets: CELL rows at 100 million cells a second or more, and a
// 1,000-rule table within 3 times the time of the grey scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gis.h"

namespace {

constexpr int cols = 10000;

enum Table { grey, random_colours, ramps };

// Categories 1..1000 in a scattered order, with a null every 100 cells.
template <class T>
std::vector<T> make_row(double fraction) {
    std::vector<T> row(cols);
    for (int i = 0; i < cols; ++i)
        row[i] = static_cast<T>(1 + (i * 7919) % 1000 + fraction);
    return row;
}

void make_table(Colors &c, Table table) {
    std::srand(42);
    switch (table) {
    case grey:
        G_make_grey_scale_colors(&c, 1, 1000);
        break;
    case random_colours:  // what G_make_random_colors makes, 1,000 exactly
        G_init_colors(&c);
        for (CELL i = 1; i <= 1000; ++i) {
            int r = std::rand() & 255, g = std::rand() & 255, b = std::rand() & 255;
            G_add_modular_color_rule(i, r, g, b, i, r, g, b, &c);
        }
        G_set_color_range(1, 1000, &c);
        break;
    case ramps:  // 1,000 ordinary rules, each a ramp over one unit
        G_init_colors(&c);
        for (int i = 1; i <= 1000; ++i) {
            DCELL lo = i, hi = i + 1;
            G_add_d_raster_color_rule(&lo, std::rand() & 255, 0, 0, &hi, 0, std::rand() & 255, 0, &c);
        }
        break;
    }
}

template <class T, RASTER_MAP_TYPE type>
void BM_lookup(benchmark::State &state) {
    Colors c;
    make_table(c, static_cast<Table>(state.range(0)));
    auto row = make_row<T>(state.range(1) ? 0.5 : 0.0);
    std::vector<unsigned char> r(cols), g(cols), b(cols), s(cols);
    for (auto _ : state) {
        G_lookup_raster_colors(row.data(), r.data(), g.data(), b.data(), s.data(), cols, &c, type);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * cols);
    G_free_colors(&c);
}

// Arguments: table (0 grey, 1 random colours, 2 ramps); fractional values.
void tables(benchmark::internal::Benchmark *b) {
    b->ArgNames({"table", "frac"});
    for (int t : {grey, random_colours, ramps})
        b->Args({t, 0});
}

void fp_tables(benchmark::internal::Benchmark *b) {
    tables(b);
    for (int t : {grey, random_colours, ramps})
        b->Args({t, 1});
}

// A database of its own with one map of each cell type, one row of cols
// cells holding the row above; removed at exit.
class Maps {
public:
    Maps() {
        char tmpl[] = "/tmp/tovak-bench-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root_ + "/demo/user1");
        G_setenv("GISDBASE", root_.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");
        Cell_head w{};
        w.rows = 1;
        w.cols = cols;
        w.proj = PROJECTION_XY;
        w.ns_res = w.ew_res = 1;
        w.north = 1;
        w.east = cols;
        G_set_window(&w);
        auto row = make_row<DCELL>(0.0);
        for (int t = CELL_TYPE; t <= DCELL_TYPE; ++t) {
            int fd = G_open_raster_new(name(t), t);
            G_put_raster_row(fd, row.data(), DCELL_TYPE);
            G_close_cell(fd);
            fd_[t] = G_open_cell_old(name(t), "");
        }
    }
    ~Maps() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    int fd(int type) const { return fd_[type]; }

private:
    static const char *name(int type) {
        static const char *names[] = {"cells", "fcells", "dcells"};
        return names[type];
    }
    std::string root_;
    int fd_[3] = {-1, -1, -1};
};

// The whole road of a row: read from the map, nulls marked, coloured.
void BM_row_colors(benchmark::State &state) {
    static Maps maps;
    Colors c;
    make_table(c, static_cast<Table>(state.range(1)));
    const int fd = maps.fd(static_cast<int>(state.range(0)));
    std::vector<unsigned char> r(cols), g(cols), b(cols), nulls(cols);
    for (auto _ : state) {
        if (G_get_raster_row_colors(fd, 0, &c, r.data(), g.data(), b.data(), nulls.data()) != 0)
            state.SkipWithError("cannot read the row");
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * cols);
    G_free_colors(&c);
}

// Arguments: cell type; table (0 grey, 1 random colours, 2 ramps).
BENCHMARK(BM_row_colors)->ArgNames({"type", "table"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}});

BENCHMARK(BM_lookup<CELL, CELL_TYPE>)->Apply(tables);
BENCHMARK(BM_lookup<FCELL, FCELL_TYPE>)->Apply(fp_tables);
BENCHMARK(BM_lookup<DCELL, DCELL_TYPE>)->Apply(fp_tables);

}  // namespace

BENCHMARK_MAIN();

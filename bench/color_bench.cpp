// Colouring rows of 10,000 cells, through G_get_raster_row_colors (the
// read included) and through the lookup alone: a grey scale against
// tables of 1,000 rules.  Targets: CELL values under the grey scale at
// 1,000 million cells a second through the lookup and 600 million through
// G_get_raster_row_colors, against BM_memory_copy, the machine's memory
// bandwidth in cells; a 1,000-rule table within 3 times the time of the
// grey scale.
//
// On the real EGM96 grid (Debian's proj-data), when it is there: floating
// rows under ramps of 4 and 16 rules within 1.5 times a plain loop over
// the same rules, and the grid coloured from its map at least 3 times
// faster than GDAL's colour relief of the same grid from a ZSTD GeoTIFF.
// Without the grid file that part is left out, with a note.
#include <benchmark/benchmark.h>

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gis.h"

namespace {

constexpr int cols = 10000;

enum Table { grey, random_colors, ramps };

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
    case random_colors:  // what G_make_random_colors makes, 1,000 exactly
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
            G_add_d_raster_color_rule(&lo, std::rand() & 255, 0, 0, &hi, 0, std::rand() & 255, 0,
                                      &c);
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
    for (int t : {grey, random_colors, ramps})
        b->Args({t, 0});
}

void fp_tables(benchmark::internal::Benchmark *b) {
    tables(b);
    for (int t : {grey, random_colors, ramps})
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
        window_.rows = 1;
        window_.cols = cols;
        window_.proj = PROJECTION_XY;
        window_.ns_res = window_.ew_res = 1;
        window_.north = 1;
        window_.east = cols;
        enter();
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
    // The database and window of these maps, whatever ran before.
    void enter() {
        G_setenv("GISDBASE", root_.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");
        G_set_window(&window_);
    }

private:
    static const char *name(int type) {
        static const char *names[] = {"cells", "fcells", "dcells"};
        return names[type];
    }
    std::string root_;
    Cell_head window_{};
    int fd_[3] = {-1, -1, -1};
};

// The whole road of a row: read from the map, nulls marked, coloured.
void BM_row_colors(benchmark::State &state) {
    static Maps maps;
    maps.enter();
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

// The memory bandwidth, in cells: a copy of the bytes that a CELL row and
// its colours occupy, four bytes in and four out a cell, for a row of
// cols cells (in the caches, as the rows above) and for 64 MiB (from
// memory).  Argument: cells.
void BM_memory_copy(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<CELL> from(n, 7), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * sizeof(CELL));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_memory_copy)->Arg(cols)->Arg(1 << 24);

// --- the EGM96 grid ------------------------------------------------------

const char *const egm96_path = "/usr/share/proj/egm96_15.gtx";

// The grid, north row first, and its ramps: 5 stops over the geoid's
// heights (-107 m to 86 m), or 17 for a ramp of 16 rules.
struct Grid {
    int rows = 0, cols = 0;
    std::vector<FCELL> f;
    std::vector<DCELL> d;
};

struct Stop {
    double value;
    int r, g, b;
};

std::vector<Stop> stops(int rules) {
    std::vector<Stop> s;
    for (int i = 0; i <= rules; ++i) {
        double v = -110.0 + 200.0 * i / rules;
        s.push_back({std::round(v), (i * 255) / rules, (i * 97) % 256, 255 - (i * 255) / rules});
    }
    return s;
}

void make_ramp(Colors &c, int rules) {
    G_init_colors(&c);
    auto s = stops(rules);
    for (int i = 0; i < rules; ++i)
        G_add_d_raster_color_rule(&s[i].value, s[i].r, s[i].g, s[i].b, &s[i + 1].value, s[i + 1].r,
                                  s[i + 1].g, s[i + 1].b, &c);
}

const Grid &egm96() {
    static Grid grid = [] {
        Grid g;
        GDALDatasetH ds = GDALOpen(egm96_path, GA_ReadOnly);
        if (ds == nullptr)
            return g;
        g.rows = GDALGetRasterYSize(ds);
        g.cols = GDALGetRasterXSize(ds);
        g.f.resize(static_cast<std::size_t>(g.rows) * g.cols);
        if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, g.cols, g.rows, g.f.data(), g.cols,
                         g.rows, GDT_Float32, 0, 0) != CE_None)
            g.rows = 0;
        GDALClose(ds);
        g.d.assign(g.f.begin(), g.f.end());
        return g;
    }();
    return grid;
}

// The plain loop that a careful programmer would write for a ramp: a
// linear scan of the rules, then the same interpolation and rounding as
// the library's, nulls and uncovered values black.
struct PlainRule {
    double lo, hi;
    int r1, g1, b1, r2, g2, b2;
};

template <class T>
void plain_colors(const T *cells, int n, const std::vector<PlainRule> &rules, unsigned char *r,
                  unsigned char *g, unsigned char *b, unsigned char *set) {
    for (int i = 0; i < n; ++i) {
        double v = cells[i];
        r[i] = g[i] = b[i] = set[i] = 0;
        if (std::isnan(v))
            continue;
        for (const PlainRule &p : rules) {
            if (v >= p.lo && v <= p.hi) {
                double t = p.hi > p.lo ? (v - p.lo) / (p.hi - p.lo) : 0.0;
                r[i] = static_cast<unsigned char>(static_cast<int>(p.r1 + (p.r2 - p.r1) * t + 0.5));
                g[i] = static_cast<unsigned char>(static_cast<int>(p.g1 + (p.g2 - p.g1) * t + 0.5));
                b[i] = static_cast<unsigned char>(static_cast<int>(p.b1 + (p.b2 - p.b1) * t + 0.5));
                set[i] = 1;
                break;
            }
        }
    }
}

// The whole grid, row by row, through the library (way 0) or the plain
// loop (way 1).  Arguments: way; rules in the ramp.
template <class T, RASTER_MAP_TYPE type>
void BM_egm96_ramp(benchmark::State &state) {
    const Grid &grid = egm96();
    const std::vector<T> &cells = [&]() -> const std::vector<T> & {
        if constexpr (type == FCELL_TYPE)
            return grid.f;
        else
            return grid.d;
    }();
    const int rules = static_cast<int>(state.range(1));
    Colors c;
    make_ramp(c, rules);
    std::vector<PlainRule> plain;
    auto s = stops(rules);
    for (int i = 0; i < rules; ++i)
        plain.push_back({s[i].value, s[i + 1].value, s[i].r, s[i].g, s[i].b, s[i + 1].r, s[i + 1].g,
                         s[i + 1].b});
    std::vector<unsigned char> r(grid.cols), g(grid.cols), b(grid.cols), set(grid.cols);
    for (auto _ : state) {
        for (int row = 0; row < grid.rows; ++row) {
            const T *p = cells.data() + static_cast<std::size_t>(row) * grid.cols;
            if (state.range(0) == 0)
                G_lookup_raster_colors(p, r.data(), g.data(), b.data(), set.data(), grid.cols, &c,
                                       type);
            else
                plain_colors(p, grid.cols, plain, r.data(), g.data(), b.data(), set.data());
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.rows * grid.cols);
    G_free_colors(&c);
}

// The grid as a raster map of its own, as the store keeps its rows, and
// as a ZSTD GeoTIFF in GDAL's memory files; the same 5 stops for both.
class Egm96Maps {
public:
    Egm96Maps() {
        const Grid &grid = egm96();
        char tmpl[] = "/tmp/tovak-egm96-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root_ + "/world/user1");
        window_.rows = grid.rows;
        window_.cols = grid.cols;
        window_.proj = PROJECTION_LL;
        window_.ns_res = window_.ew_res = 0.25;
        window_.north = 90.125;
        window_.south = window_.north - grid.rows * 0.25;
        window_.west = -180.125;
        window_.east = window_.west + grid.cols * 0.25;
        enter();
        int fd = G_open_raster_new("egm96", FCELL_TYPE);
        for (int row = 0; row < grid.rows; ++row)
            G_put_raster_row(fd, grid.f.data() + static_cast<std::size_t>(row) * grid.cols,
                             FCELL_TYPE);
        G_close_cell(fd);

        GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", grid.cols, grid.rows, 1,
                                      GDT_Float32, nullptr);
        double geo[6] = {window_.west, 0.25, 0, window_.north, 0, -0.25};
        GDALSetGeoTransform(mem, geo);
        if (GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, grid.cols, grid.rows,
                         const_cast<FCELL *>(grid.f.data()), grid.cols, grid.rows, GDT_Float32, 0,
                         0) == CE_None) {
            const char *tiff_options[] = {"COMPRESS=ZSTD", "TILED=YES", nullptr};
            GDALDatasetH tif = GDALCreateCopy(GDALGetDriverByName("GTiff"), tiff, mem, FALSE,
                                              const_cast<char **>(tiff_options), nullptr, nullptr);
            if (tif != nullptr)
                GDALClose(tif);
        }
        GDALClose(mem);
        std::string text;
        for (const Stop &s : stops(4))
            text += std::to_string(s.value) + " " + std::to_string(s.r) + " " + std::to_string(s.g) +
                    " " + std::to_string(s.b) + "\n";
        VSILFILE *f = VSIFOpenL(color_file, "wb");
        VSIFWriteL(text.data(), 1, text.size(), f);
        VSIFCloseL(f);
    }
    ~Egm96Maps() {
        VSIUnlink(tiff);
        VSIUnlink(color_file);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void enter() {
        G_setenv("GISDBASE", root_.c_str());
        G_setenv("LOCATION_NAME", "world");
        G_setenv("MAPSET", "user1");
        G_set_window(&window_);
    }
    static constexpr const char *tiff = "/vsimem/egm96.tif";
    static constexpr const char *color_file = "/vsimem/egm96.txt";

private:
    std::string root_;
    Cell_head window_{};
};

// The whole grid coloured from its map, opened for each pass as a program
// would, against GDAL's colour relief from the GeoTIFF to a dataset in
// memory.  Argument: 0 this library, 1 GDAL.
void BM_egm96_relief(benchmark::State &state) {
    static Egm96Maps maps;
    const Grid &grid = egm96();
    maps.enter();
    Colors c;
    make_ramp(c, 4);
    std::vector<unsigned char> r(grid.cols), g(grid.cols), b(grid.cols), nulls(grid.cols);
    const char *argv[] = {"-of", "MEM", nullptr};
    GDALDEMProcessingOptions *options =
        GDALDEMProcessingOptionsNew(const_cast<char **>(argv), nullptr);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            int fd = G_open_cell_old("egm96", "");
            for (int row = 0; row < grid.rows; ++row)
                if (G_get_raster_row_colors(fd, row, &c, r.data(), g.data(), b.data(),
                                            nulls.data()) != 0)
                    state.SkipWithError("cannot read a row");
            G_close_cell(fd);
            benchmark::DoNotOptimize(r.data());
        } else {
            GDALDatasetH src = GDALOpen(Egm96Maps::tiff, GA_ReadOnly);
            GDALDatasetH out = src == nullptr
                                   ? nullptr
                                   : GDALDEMProcessing("", src, "color-relief",
                                                       Egm96Maps::color_file, options, nullptr);
            if (out == nullptr)
                state.SkipWithError("GDAL cannot colour the grid");
            else
                GDALClose(out);
            if (src != nullptr)
                GDALClose(src);
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.rows * grid.cols);
    GDALDEMProcessingOptionsFree(options);
    G_free_colors(&c);
}

void register_egm96() {
    GDALAllRegister();
    CPLSetConfigOption("GDAL_NUM_THREADS", "1");
    if (egm96().rows == 0) {
        std::fprintf(stderr, "note: no EGM96 grid at %s; its benchmarks are left out\n", egm96_path);
        return;
    }
    auto ramp_args = [](benchmark::internal::Benchmark *b) {
        b->ArgNames({"plain", "rules"})
            ->ArgsProduct({{0, 1}, {4, 16}})
            ->Unit(benchmark::kMillisecond);
    };
    ramp_args(
        benchmark::RegisterBenchmark("BM_egm96_ramp<FCELL>", BM_egm96_ramp<FCELL, FCELL_TYPE>));
    ramp_args(
        benchmark::RegisterBenchmark("BM_egm96_ramp<DCELL>", BM_egm96_ramp<DCELL, DCELL_TYPE>));
    benchmark::RegisterBenchmark("BM_egm96_relief", BM_egm96_relief)
        ->ArgNames({"gdal"})
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_egm96();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

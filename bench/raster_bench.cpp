// The raster store against its yardsticks, side by side in one run.  Each
// benchmark times both sides in turn, iteration by iteration, and reports
// their ratio as a counter:
//
//   Size/<map>            ratio = our compressed data file / the smaller of
//                         GDAL's GeoTIFFs (ZSTD and DEFLATE, with their
//                         predictor: 3 for floating values, 2 for integers)
//                         target: <= 1
//   ReadVsGdal/<map>      ratio = GDAL reading its ZSTD GeoTIFF row by row
//                         (GDALRasterIO, one row a call) / our compressed
//                         map read row by row; target: >= 2
//   PlainVsPread/<map>    ratio = pread of the same bytes, one row a call /
//                         our uncompressed map; target: >= 0.8
//   WriteZstdVsNone/<map> ratio = writing compressed / writing uncompressed;
//                         target: <= 3
//   MaskedVsUnmasked/<map>/<compressed>  ratio = reading through a mask /
//                         reading without; target: <= 2
//
// The maps: the EGM96 geoid grid of Debian's proj-data (1440 x 721 FCELL;
// its part is skipped when the file is absent), the demo's terrain (DCELL
// with a lake of nulls) and a CELL map of 300 classes in patches.  The
// database lies in /dev/shm where there is one, so that flushing files to
// disk does not hide the cost of compression.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <gdal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gis.h"

namespace {

constexpr const char *geoid_file = "/usr/share/proj/egm96_15.gtx";

struct Data {
    const char *name;
    RASTER_MAP_TYPE type;
    int rows = 0, cols = 0;
    std::vector<double> cells;  // NaN for null
    bool present = false;
};

double terrain(int row, int col, int rows, int cols) {
    double y = static_cast<double>(row) / rows, x = static_cast<double>(col) / cols;
    if ((x - 0.85) * (x - 0.85) + (y - 0.15) * (y - 0.15) < 0.005)
        return std::nan("");
    return 400 + 900 * std::exp(-12 * ((x - 0.4) * (x - 0.4) + (y - 0.5) * (y - 0.5))) +
           60 * std::sin(9 * x) * std::cos(7 * y);
}

// A class for each patch of about 40 x 40 cells, 300 classes in all.
double patch_class(int row, int col) {
    std::uint32_t h = static_cast<std::uint32_t>(row / 40) * 73856093u ^
                      static_cast<std::uint32_t>(col / 40) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return 1 + h % 300;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Bench {
    std::string root, cell, tiffs;
    std::vector<Data> data;

    Bench() {
        GDALAllRegister();
        const char *parent = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(parent) + "/tovak-bench-XXXXXX";
        root = ::mkdtemp(tmpl.data());
        std::filesystem::create_directories(root + "/demo/user1");
        cell = root + "/demo/user1/cell/";
        tiffs = root + "/tiff/";
        std::filesystem::create_directories(tiffs);
        G_setenv("GISDBASE", root.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");

        data.push_back(geoid());
        Data t{"terrain", DCELL_TYPE, 1000, 1000, {}, true};
        Data k{"classes", CELL_TYPE, 1000, 1000, {}, true};
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 1000; ++c) {
                t.cells.push_back(terrain(r, c, 1000, 1000));
                k.cells.push_back(patch_class(r, c));
            }
        data.push_back(std::move(t));
        data.push_back(std::move(k));
        for (const Data &d : data) {
            if (!d.present)
                continue;
            write_map(d, "zstd", (std::string(d.name) + "_z").c_str());
            write_map(d, "none", (std::string(d.name) + "_n").c_str());
            write_tiff(d, "ZSTD");
            write_tiff(d, "DEFLATE");
        }
        G_setenv("TOVAK_COMPRESSION", nullptr);
    }
    ~Bench() { std::filesystem::remove_all(root); }

    static Data geoid() {
        Data d{"egm96", FCELL_TYPE, 0, 0, {}, false};
        GDALDatasetH ds =
            std::filesystem::exists(geoid_file) ? GDALOpen(geoid_file, GA_ReadOnly) : nullptr;
        if (!ds)
            return d;
        d.cols = GDALGetRasterXSize(ds);
        d.rows = GDALGetRasterYSize(ds);
        std::vector<float> row(static_cast<std::size_t>(d.cols));
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        for (int r = 0; r < d.rows; ++r) {
            if (GDALRasterIO(band, GF_Read, 0, r, d.cols, 1, row.data(), d.cols, 1, GDT_Float32, 0,
                             0) != CE_None)
                return d;
            d.cells.insert(d.cells.end(), row.begin(), row.end());
        }
        GDALClose(ds);
        d.present = true;
        return d;
    }

    static void set_window(const Data &d) {
        Cell_head w{};
        w.rows = d.rows;
        w.cols = d.cols;
        w.proj = PROJECTION_UTM;
        w.ns_res = w.ew_res = 10;
        w.north = d.rows * 10.0;
        w.east = d.cols * 10.0;
        G_set_window(&w);
    }

    static double write_map(const Data &d, const char *codec, const char *name) {
        set_window(d);
        G_setenv("TOVAK_COMPRESSION", codec);
        auto t0 = std::chrono::steady_clock::now();
        int fd = G_open_raster_new(name, d.type);
        for (int r = 0; r < d.rows; ++r)
            G_put_raster_row(fd,
                             d.cells.data() +
                                 static_cast<std::size_t>(r) * static_cast<std::size_t>(d.cols),
                             DCELL_TYPE);
        G_close_cell(fd);
        return seconds_since(t0);
    }

    std::string tiff(const Data &d, const char *compress) const {
        return tiffs + d.name + "_" + compress + ".tif";
    }

    void write_tiff(const Data &d, const char *compress) const {
        GDALDriverH gtiff = GDALGetDriverByName("GTiff");
        std::string c = std::string("COMPRESS=") + compress;
        const char *predictor = d.type == CELL_TYPE ? "PREDICTOR=2" : "PREDICTOR=3";
        const char *options[] = {c.c_str(), predictor, nullptr};
        const GDALDataType gt = d.type == CELL_TYPE    ? GDT_Int32
                                : d.type == FCELL_TYPE ? GDT_Float32
                                                       : GDT_Float64;
        GDALDatasetH ds = GDALCreate(gtiff, tiff(d, compress).c_str(), d.cols, d.rows, 1, gt,
                                     const_cast<char **>(options));
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        if (GDALRasterIO(band, GF_Write, 0, 0, d.cols, d.rows, const_cast<double *>(d.cells.data()),
                         d.cols, d.rows, GDT_Float64, 0, 0) != CE_None)
            std::fprintf(stderr, "cannot write %s\n", tiff(d, compress).c_str());
        GDALClose(ds);
    }

    // Reads every row of the open map fd through G_get_raster_row; false on
    // a failure.
    static bool read_rows(const Data &d, int fd) {
        if (fd < 0)
            return false;
        void *buf = G_allocate_raster_buf(d.type);
        bool ok = true;
        for (int r = 0; r < d.rows; ++r)
            ok = G_get_raster_row(fd, buf, r, d.type) == 1 && ok;
        benchmark::DoNotOptimize(buf);
        G_free(buf);
        return ok;
    }
    static int open_map(const Data &d, const std::string &name) {
        set_window(d);
        return G_open_cell_old(name.c_str(), "");
    }

    bool read_tiff(const Data &d) const {
        GDALDatasetH ds = GDALOpen(tiff(d, "ZSTD").c_str(), GA_ReadOnly);
        if (!ds)
            return false;
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        const GDALDataType gt = d.type == CELL_TYPE    ? GDT_Int32
                                : d.type == FCELL_TYPE ? GDT_Float32
                                                       : GDT_Float64;
        std::vector<double> row(static_cast<std::size_t>(d.cols));
        bool ok = true;
        for (int r = 0; r < d.rows; ++r)
            ok = GDALRasterIO(band, GF_Read, 0, r, d.cols, 1, row.data(), d.cols, 1, gt, 0, 0) ==
                     CE_None &&
                 ok;
        benchmark::DoNotOptimize(row.data());
        GDALClose(ds);
        return ok;
    }

    // pread of each row of the uncompressed data file, as many bytes as ours.
    bool pread_rows(const Data &d) const {
        const std::string path = cell + d.name + "_n";
        const auto row_bytes =
            static_cast<std::size_t>(d.cols) * static_cast<std::size_t>(G_raster_size(d.type));
        const auto size = static_cast<off_t>(std::filesystem::file_size(path));
        const off_t start = size - static_cast<off_t>(row_bytes) * d.rows;
        int fd = ::open(path.c_str(), O_RDONLY);
        std::vector<unsigned char> buf(row_bytes);
        bool ok = fd >= 0;
        for (int r = 0; r < d.rows && ok; ++r)
            ok = ::pread(fd, buf.data(), row_bytes,
                         start + static_cast<off_t>(r) * static_cast<off_t>(row_bytes)) ==
                 static_cast<ssize_t>(row_bytes);
        benchmark::DoNotOptimize(buf.data());
        ::close(fd);
        return ok;
    }

    void write_mask(const Data &d) {
        remove_mask();
        Data m{"MASK", CELL_TYPE, d.rows, d.cols, {}, true};
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.cols; ++c)
                m.cells.push_back(static_cast<int>(patch_class(r, c)) % 3 == 0 ? std::nan("") : 1.0);
        write_map(m, "zstd", "MASK");
        G_setenv("TOVAK_COMPRESSION", nullptr);
    }
    static void remove_mask() {
        G_remove("cell", "MASK");
        G_remove("cellhd", "MASK");
    }
    // Takes the mask out of force, or puts it back, for the next open.
    void hide_mask(bool hide) const {
        const std::string mapset = root + "/demo/user1/";
        for (const char *element : {"cell/", "cellhd/"}) {
            std::string shown = mapset + element + "MASK", hidden = mapset + element + "hidden_mask";
            std::error_code ec;  // already as asked
            std::filesystem::rename(hide ? shown : hidden, hide ? hidden : shown, ec);
        }
    }
};

Bench &bench() {
    static Bench b;
    return b;
}

const Data *data_of(benchmark::State &state) {
    const Data &d = bench().data[static_cast<std::size_t>(state.range(0))];
    if (!d.present) {
        state.SkipWithError("the EGM96 grid of proj-data is not installed");
        return nullptr;
    }
    state.SetLabel(d.name);
    return &d;
}

// Runs a and b in turn for each iteration, each after its set-up (not
// timed); counters a_ms, b_ms and ratio = a / b.
template <class A, class B, class PA, class PB>
void paired(benchmark::State &state, A a, B b, PA prepare_a, PB prepare_b) {
    double ta = 0, tb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare_a();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        if (!a())
            state.SkipWithError("failed");
        ta += seconds_since(t0);
        state.PauseTiming();
        prepare_b();
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        if (!b())
            state.SkipWithError("failed");
        tb += seconds_since(t0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["a_ms"] = ta / n * 1e3;
    state.counters["b_ms"] = tb / n * 1e3;
    state.counters["ratio"] = ta / tb;
}

template <class A, class B>
void paired(benchmark::State &state, A a, B b) {
    paired(
        state, a, b, [] {}, [] {});
}

void BM_Size(benchmark::State &state) {
    const Data *d = data_of(state);
    if (!d)
        return;
    for (auto _ : state) {
    }
    const auto ours = static_cast<double>(std::filesystem::file_size(bench().cell + d->name + "_z"));
    const auto plain =
        static_cast<double>(std::filesystem::file_size(bench().cell + d->name + "_n"));
    const auto zstd = static_cast<double>(std::filesystem::file_size(bench().tiff(*d, "ZSTD")));
    const auto deflate =
        static_cast<double>(std::filesystem::file_size(bench().tiff(*d, "DEFLATE")));
    state.counters["ours_kB"] = ours / 1e3;
    state.counters["plain_kB"] = plain / 1e3;
    state.counters["gdal_zstd_kB"] = zstd / 1e3;
    state.counters["gdal_deflate_kB"] = deflate / 1e3;
    state.counters["ratio"] = ours / std::min(zstd, deflate);
}

void BM_ReadVsGdal(benchmark::State &state) {
    const Data *d = data_of(state);
    if (!d)
        return;
    int fd = Bench::open_map(*d, std::string(d->name) + "_z");
    paired(
        state, [&] { return bench().read_tiff(*d); }, [&] { return Bench::read_rows(*d, fd); });
    G_close_cell(fd);
}

void BM_PlainVsPread(benchmark::State &state) {
    const Data *d = data_of(state);
    if (!d)
        return;
    int fd = Bench::open_map(*d, std::string(d->name) + "_n");
    paired(
        state, [&] { return bench().pread_rows(*d); }, [&] { return Bench::read_rows(*d, fd); });
    G_close_cell(fd);
}

void BM_WriteZstdVsNone(benchmark::State &state) {
    const Data *d = data_of(state);
    if (!d)
        return;
    paired(
        state, [&] { return Bench::write_map(*d, "zstd", "scratch") > 0; },
        [&] { return Bench::write_map(*d, "none", "scratch") > 0; });
    G_setenv("TOVAK_COMPRESSION", nullptr);
}

void BM_MaskedVsUnmasked(benchmark::State &state) {
    const Data *d = data_of(state);
    if (!d)
        return;
    const std::string ours = std::string(d->name) + (state.range(1) ? "_z" : "_n");
    state.SetLabel(ours);
    bench().write_mask(*d);
    int fd = -1;
    // Each side opens the map (untimed) with the mask in force or not.
    auto reopen = [&](bool masked) {
        if (fd >= 0)
            G_close_cell(fd);
        bench().hide_mask(!masked);
        fd = Bench::open_map(*d, ours);
        bench().hide_mask(false);
    };
    paired(
        state, [&] { return Bench::read_rows(*d, fd); }, [&] { return Bench::read_rows(*d, fd); },
        [&] { reopen(true); }, [&] { reopen(false); });
    G_close_cell(fd);
    Bench::remove_mask();
}

}  // namespace

BENCHMARK(BM_Size)->DenseRange(0, 2)->Iterations(1);
BENCHMARK(BM_ReadVsGdal)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVsPread)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteZstdVsNone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedVsUnmasked)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Importing and exporting the EGM96 geoid grid (1440 x 721 floats) with the
// tovak command's own functions, against GDALTranslate, the function behind
// gdal_translate, converting the same grid to a ZSTD-compressed GeoTIFF
// with the floating-point predictor, as the export writes it.  Each
// iteration runs both, side by side; the counter "x_translate" is the
// tool's time over GDALTranslate's.  The target: at most 1.5 for each.
#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <gdal_utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands.hpp"

namespace {

const char *const geoid = "/usr/share/proj/egm96_15.gtx";

// A temporary database whose location is the geoid's grid, made once.
struct Db {
    std::string root;
    Db() {
        char tmpl[] = "/tmp/tovak-bench-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/db");
        G_setenv("GISDBASE", (root + "/db").c_str());
        tovak::tool::gdal_init();
        Cell_head w{};
        w.rows = 721, w.cols = 1440, w.proj = PROJECTION_LL;
        w.ns_res = w.ew_res = 0.25;
        w.north = 90.125, w.south = -90.125, w.west = -180.125, w.east = 179.875;
        G_make_location("geoid", &w);
        G_setenv("LOCATION_NAME", "geoid");
        G_setenv("MAPSET", "PERMANENT");
        tovak::tool::import_raster(geoid, "geoid", {1, false});
    }
    ~Db() { std::filesystem::remove_all(root); }
};

Db &db() {
    static Db d;
    return d;
}

double seconds_of(const auto &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// gdal_translate -of GTiff -co COMPRESS=ZSTD -co PREDICTOR=3 geoid out.tif
void translate(const std::string &out) {
    const char *argv[] = {"-of", "GTiff", "-co", "COMPRESS=ZSTD", "-co", "PREDICTOR=3", nullptr};
    GDALTranslateOptions *opt = GDALTranslateOptionsNew(const_cast<char **>(argv), nullptr);
    GDALDatasetH src = GDALOpen(geoid, GA_ReadOnly);
    GDALDatasetH dst = GDALTranslate(out.c_str(), src, opt, nullptr);
    GDALClose(dst);
    GDALClose(src);
    GDALTranslateOptionsFree(opt);
}

template <class Tool>
void race(benchmark::State &state, const Tool &tool) {
    if (!std::filesystem::exists(geoid)) {
        state.SkipWithError("no EGM96 grid (apt-get install proj-data)");
        return;
    }
    const std::string out = db().root + "/translated.tif";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += seconds_of(tool);
        state.PauseTiming();
        theirs += seconds_of([&] { translate(out); });
        state.ResumeTiming();
    }
    state.counters["x_translate"] = ours / theirs;
}

void BM_ImportGeoid(benchmark::State &state) {
    db();
    race(state, [] { tovak::tool::import_raster(geoid, "geoid2", {1, false}); });
}
BENCHMARK(BM_ImportGeoid)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ExportGeoid(benchmark::State &state) {
    const std::string out = db().root + "/exported.tif";
    race(state, [&] { tovak::tool::export_raster("geoid", out, {"GTiff", false}); });
}
BENCHMARK(BM_ExportGeoid)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();

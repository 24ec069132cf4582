// Reading every row of a 4000 x 4000 map through G_get_raster_row in the
// map's own window, against plain pread calls of one row each on the same
// data file.  The target: the library at least half as fast as pread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gis.h"

namespace {

constexpr int size = 4000;

// A temporary database with one CELL and one DCELL map, made once.
struct Db {
    std::string root;
    Db() {
        char tmpl[] = "/tmp/tovak-bench-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/demo/user1");
        G_setenv("GISDBASE", root.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", "user1");
        Cell_head w{};
        w.rows = w.cols = size;
        w.proj = PROJECTION_UTM;
        w.ns_res = w.ew_res = 10;
        w.north = size * 10.0;
        w.east = size * 10.0;
        G_set_window(&w);
        write("elev_d", DCELL_TYPE);
        write("elev_c", CELL_TYPE);
    }
    ~Db() { std::filesystem::remove_all(root); }
    static void write(const char *name, RASTER_MAP_TYPE type) {
        int fd = G_open_raster_new(name, type);
        std::vector<DCELL> row(size);
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c)
                row[static_cast<std::size_t>(c)] = (r * 7 + c * 3) % 1000;
            G_put_raster_row(fd, row.data(), DCELL_TYPE);
        }
        G_close_cell(fd);
    }
};

Db &db() {
    static Db d;
    return d;
}

const char *name_of(RASTER_MAP_TYPE type) { return type == DCELL_TYPE ? "elev_d" : "elev_c"; }

void BM_GetRasterRow(benchmark::State &state) {
    db();
    auto type = static_cast<RASTER_MAP_TYPE>(state.range(0));
    int fd = G_open_cell_old(name_of(type), "");
    void *buf = G_allocate_raster_buf(type);
    for (auto _ : state)
        for (int r = 0; r < size; ++r)
            if (G_get_raster_row(fd, buf, r, type) != 1)
                state.SkipWithError("read failed");
    state.SetBytesProcessed(state.iterations() * size * static_cast<int64_t>(size) * G_raster_size(type));
    G_free(buf);
    G_close_cell(fd);
}

void BM_PlainPread(benchmark::State &state) {
    db();
    auto type = static_cast<RASTER_MAP_TYPE>(state.range(0));
    std::string path = db().root + "/demo/user1/cell/" + name_of(type);
    int fd = ::open(path.c_str(), O_RDONLY);
    const std::size_t row_bytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(G_raster_size(type));
    std::vector<unsigned char> buf(row_bytes);
    for (auto _ : state)
        for (int r = 0; r < size; ++r)
            if (::pread(fd, buf.data(), row_bytes, 16 + static_cast<off_t>(r) * static_cast<off_t>(row_bytes)) !=
                static_cast<ssize_t>(row_bytes))
                state.SkipWithError("read failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size) * static_cast<int64_t>(row_bytes));
    ::close(fd);
}

}  // namespace

BENCHMARK(BM_GetRasterRow)->Arg(CELL_TYPE)->Arg(DCELL_TYPE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPread)->Arg(CELL_TYPE)->Arg(DCELL_TYPE)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

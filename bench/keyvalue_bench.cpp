// Reading key/value files of 100,000 and 1,000,000 pairs.  The reader must
// stay linear (the million-pair file within 12 times the time of the
// hundred-thousand-pair one) and read at least 2 million pairs a second;
// compare the items_per_second of the two runs.  Each size runs for at
// least two seconds, so that the million-pair file is read several times
// too; on a shared machine, --benchmark_repetitions=5 and the medians.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gis.h"

namespace {

// A file of n pairs such as "elevation.000042: 1200.5 meters above sea".
std::string make_file(int n) {
    std::string path = "/tmp/tovak-kv-bench-" + std::to_string(getpid()) + "-" + std::to_string(n);
    std::FILE *fp = std::fopen(path.c_str(), "w");
    for (int i = 0; i < n; ++i)
        std::fprintf(fp, "elevation.%06d: %d.5 meters above sea\n", i, i % 4000);
    std::fclose(fp);
    return path;
}

void BM_ReadKeyValueFile(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = make_file(n);
    for (auto _ : state) {
        int stat = 0;
        struct Key_Value *kv = G_read_key_value_file(path.c_str(), &stat);
        if (stat != 0 || !kv || kv->count != n)
            state.SkipWithError("the file did not read back whole");
        benchmark::DoNotOptimize(kv);
        G_free_key_value(kv);
    }
    state.SetItemsProcessed(state.iterations() * n);
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_ReadKeyValueFile)->Arg(100000)->Arg(1000000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

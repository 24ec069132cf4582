// Reading key/value files of 100,000 and 1,000,000 pairs.  The reader must
// stay linear (the million-pair file within 12 times the time of the
// hundred-thousand-pair one) and read at least 2 million pairs a second;
// compare the items_per_second of the two runs.  Each size runs for at
// least two seconds, so that the million-pair file is read several times
// too; on a shared machine, --benchmark_repetitions=5 and the medians.
//
// The reader's loop is raced in two forms built here alike: the library's
// (two line buffers taking turns, with a hint that loads the slot of the
// next key while the pair before is stored) and a plain loop that stores
// each pair as soon as it is read.  The library's loop keeps its extra
// lines only while it reads the million-pair file more than 10% faster
// than the plain one (compare the CPU times of the two in one run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "getl.hpp"
#include "gis.h"
#include "key_value.hpp"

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

// One line into a fixed buffer (the benchmark's lines all fit).
struct Line {
    std::FILE *fp;
    char buf[1024];
    char *next() {
        std::size_t len = 0;
        bool got = tovak::read_line(fp, [&](char c) {
            if (len + 1 < sizeof buf)
                buf[len++] = c;
            return true;
        });
        buf[len] = '\0';
        return got ? buf : nullptr;
    }
};

bool split(char *line, char *&key, char *&value) {
    char *colon = std::strchr(line, ':');
    if (!colon)
        return false;
    *colon = '\0';
    key = line;
    value = colon + 1;
    G_strip(key);
    G_strip(value);
    return true;
}

// The library's loop: a pair is stored once the next line is read, and
// the slot of the next key is loaded meanwhile.
struct Key_Value *read_alternating(std::FILE *fp) {
    struct Key_Value *kv = G_create_key_value();
    Line lines[2] = {{fp, {}}, {fp, {}}};
    char *pending_key = nullptr, *pending_value = nullptr;
    for (int turn = 0;;) {
        char *line = lines[turn].next();
        char *key = nullptr, *value = nullptr;
        if (line && !split(line, key, value))
            continue;
        if (line)
            tovak::prefetch_key(kv, key);
        if (pending_key && !G_set_key_value(pending_key, pending_value, kv))
            return G_free_key_value(kv), nullptr;
        if (!line)
            return kv;
        pending_key = key;
        pending_value = value;
        turn ^= 1;
    }
}

// The plain loop: each pair is stored as soon as it is read.
struct Key_Value *read_plain(std::FILE *fp) {
    struct Key_Value *kv = G_create_key_value();
    Line line{fp, {}};
    while (char *text = line.next()) {
        char *key = nullptr, *value = nullptr;
        if (split(text, key, value) && !G_set_key_value(key, value, kv))
            return G_free_key_value(kv), nullptr;
    }
    return kv;
}

template <struct Key_Value *(*Read)(std::FILE *)>
void BM_ReaderLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = make_file(n);
    for (auto _ : state) {
        std::FILE *fp = std::fopen(path.c_str(), "r");
        struct Key_Value *kv = Read(fp);
        std::fclose(fp);
        if (!kv || kv->count != n)
            state.SkipWithError("the file did not read back whole");
        benchmark::DoNotOptimize(kv);
        G_free_key_value(kv);
    }
    state.SetItemsProcessed(state.iterations() * n);
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_ReadKeyValueFile)->Arg(100000)->Arg(1000000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReaderLoop, read_alternating)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReaderLoop, read_plain)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

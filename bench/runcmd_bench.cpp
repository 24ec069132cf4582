// Starting a program through runcmd against starting it through env: the
// whole process, from spawn to reaped exit, of "runcmd true" and "env
// true".  Both look "true" up along PATH and replace themselves with it.
// Target: runcmd costs no more than env, the ratio counter (median start
// through runcmd over median start through env) at most 1.0.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <vector>

extern char **environ;

namespace {

char runcmd_path[] = RUNCMD_PATH;
char env_path[] = "/usr/bin/env";
char runcmd_name[] = "runcmd";
char env_name[] = "env";
char command[] = "true";
char *runcmd_argv[] = {runcmd_name, command, nullptr};
char *env_argv[] = {env_name, command, nullptr};

// Spawns the program and waits for it; false when it could not run.
bool run(const char *path, char *const argv[]) {
    pid_t pid;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Both in turn, so that the load of the machine falls on both alike; the
// medians of the two keep a burst of load on one start from deciding.
void BM_runcmd_against_env(benchmark::State &state) {
    using clock = std::chrono::steady_clock;
    std::vector<double> through_runcmd, through_env;
    for (auto _ : state) {
        auto t0 = clock::now();
        bool ok = run(runcmd_path, runcmd_argv);
        auto t1 = clock::now();
        ok = run(env_path, env_argv) && ok;
        auto t2 = clock::now();
        if (!ok)
            state.SkipWithError("a start failed");
        through_runcmd.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        through_env.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    double runcmd_us = median(through_runcmd), env_us = median(through_env);
    state.counters["runcmd_us"] = runcmd_us;
    state.counters["env_us"] = env_us;
    state.counters["ratio"] = runcmd_us / env_us;
}

}  // namespace

BENCHMARK(BM_runcmd_against_env)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();

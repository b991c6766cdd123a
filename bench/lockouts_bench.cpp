// The lookup at an alert's start with many lockouts, and what they cost on
// disk: bench_lockouts [--benchmark_filter=...]. Lockouts are spread over an
// area the size of a large country, and more densely over one city, since
// a driver's lockouts gather where they drive.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "lockouts/lockout_db.h"
#include "lockouts/lockout_engine.h"

namespace {

using namespace veltra;
using namespace veltra::lockouts;

std::vector<Lockout> Spread(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> lat(47.0, 55.0);
    std::uniform_real_distribution<double> lon(6.0, 15.0);
    std::normal_distribution<double> city(0, 0.1);
    std::uniform_real_distribution<double> heading(0, 360);
    std::vector<Lockout> all;
    for (int i = 0; i < count; ++i) {
        Lockout l;
        l.id = i + 1;
        l.band = i % 3 ? kK : kX;
        l.place = i % 4 ? Place{lat(rng), lon(rng)} : Place{52.52 + city(rng), 13.40 + city(rng)};
        l.heading = heading(rng);
        l.passes = 3;
        l.locked = true;
        l.firstSeen = l.lastSeen = l.lastCounted = 1.8e9;
        all.push_back(l);
    }
    return all;
}

void BM_DecideAtAlertStart(benchmark::State& state) {
    LockoutEngine engine;
    engine.Load(Spread(static_cast<int>(state.range(0)), 1));
    const auto probes = Spread(1024, 2);
    Rules rules;
    std::size_t i = 0;
    int muted = 0;
    for (auto _ : state) {
        const Lockout& p = probes[i++ % probes.size()];
        Observation o{p.place, p.heading, 14.0, 5.0, 1.9e9, 0.2};
        muted += engine.Decide({false, false, true, false}, 3, o, rules) == MuteReason::LockedOut;
    }
    benchmark::DoNotOptimize(muted);
    state.counters["lockouts"] = static_cast<double>(engine.size());
}
BENCHMARK(BM_DecideAtAlertStart)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Opening the file and loading every lockout into the engine, as at start.
void BM_OpenAndLoad(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_lockouts_" + std::to_string(::getpid()));
    const std::string path = (dir / "lockouts.sqlite").string();
    DbProblem problem;
    std::string detail;
    {
        auto db = LockoutDb::Open(path, problem, detail);
        if (!db || !db->SaveAll(Spread(static_cast<int>(state.range(0)), 1))) {
            state.SkipWithError(detail.c_str());
            return;
        }
    }
    for (auto _ : state) {
        auto db = LockoutDb::Open(path, problem, detail);
        LockoutEngine engine(db.get());
        engine.Load(db->LoadAll());
        benchmark::DoNotOptimize(engine.size());
    }
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenAndLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One change (a pass counted), in its own transaction, as on a drive.
void BM_SaveOneChange(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench_lockouts_save_" + std::to_string(::getpid()));
    DbProblem problem;
    std::string detail;
    auto db = LockoutDb::Open((dir / "lockouts.sqlite").string(), problem, detail);
    if (!db) {
        state.SkipWithError(detail.c_str());
        return;
    }
    Lockout l = Spread(1, 3).front();
    for (auto _ : state) {
        ++l.passes;
        db->Saved(l);
    }
    db.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveOneChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

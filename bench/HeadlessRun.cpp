// What the headless host costs: whole runs of the shipped `pelagor` (exec to exit, the Java VM
// included, as a player or a test pays them), the same short run in-process without the VM,
// and the trace writer on its own. Run with --benchmark_counters_tabular=true.
//
//   BM_HeadlessGameRun/S          `pelagor --headless`: launch, S s of the main menu, exit
//   BM_HeadlessGameRunNoJava/S    the same run in-process through host::runGame, no VM
//   BM_Level21                    `pelagor --headless --autoplay` from the menus through level
//                                 21 to the result screen: 1205 s of game time; its counter
//                                 `x_real_time` is game seconds per wall second (goal >= 8000,
//                                 store on disk)
//   BM_TraceLine                  one trace line written and flushed
//
// PELAGOR_BENCH_BEFORE=<another pelagor> adds BM_Level21BeforeAfter: both executables in
// turn, run by run, with the median of the per-pair ratios (before / after) — a before/after
// figure from one run on one machine — once with the store on the disk (/tmp) and once in
// memory (/dev/shm), which tells the game's own cost from the store's syncs on the disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/BenchProcess.h"
#include "bench/BenchTempDir.h"
#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "game/app/GameApplication.h"
#include "host/headless/HeadlessPlatform.h"
#include "host/run/Runner.h"
#include "host/common/TraceFile.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/DesignPoints.h"

namespace {

// Launch and `seconds` of the main menu, traced: the whole process.
void BM_HeadlessGameRun(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    bench::TempDir dir;
    const std::string script = dir.path + "/run.script";
    std::ofstream(script) << "wait " << seconds << "\nstate\n";
    for (auto _ : state) {
        std::filesystem::remove(dir.path + "/store.db");
        const bench::Timed t = bench::timeProcess({bench::pelagor(), "--headless", "--script", script, "--trace",
                                                   dir.path + "/run.trace", "--store", dir.path + "/store.db",
                                                   "--seed", "1"});
        if (!t.ok) state.SkipWithError("the run failed");
        state.SetIterationTime(t.seconds);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(seconds) * 60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessGameRun)->Arg(1)->Arg(10)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same run in-process without the Java VM (a process can start only one): what the host
// and the game cost on their own.
void BM_HeadlessGameRunNoJava(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    bench::TempDir dir;
    const std::string script = dir.path + "/run.script";
    std::ofstream(script) << "wait " << seconds << "\nstate\n";
    host::HostOptions options;
    options.headless = true;
    options.scriptPath = script;
    options.tracePath = dir.path + "/run.trace";
    options.storePath = dir.path + "/store.db";
    options.seed = 1;
    host::RunSetup setup;
    setup.makeApplication = [] { return std::make_unique<GameApplication>(); };
    setup.startJava = false;
    setup.assetDir = PELAGOR_ASSET_DIR;
    for (auto _ : state) {
        host::HeadlessPlatform platform;
        if (host::runGame(options, platform, setup) != 0) state.SkipWithError("the run failed");
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(seconds) * 60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessGameRunNoJava)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// ---- Level 21 ---------------------------------------------------------------------------------

constexpr double kLevel21GameSeconds = 1 + 1 + 1203;  // the script's waits

// The store in a folder under `storeUnder`; the script and the trace in /tmp (the game writes no
// output under /dev, /dev/shm included).
struct Level21 {
    explicit Level21(const std::string& storeUnder = "/tmp") : storeDir(storeUnder) {
        std::ofstream(script) << "wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 1203\nstate\n";
    }
    bench::TempDir dir;
    bench::TempDir storeDir;
    std::string script = dir.path + "/level21.script";
    std::string store = storeDir.path + "/store.db";

    // Saved progress at level 21, written afresh for every run (a run saves the next level).
    bool seed() const {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
        std::string error;
        std::unique_ptr<platform::SqliteStore> s = platform::SqliteStore::open(store, error);
        if (!s) return false;
        s->setBool("InitFirst", true);
        s->setInt("IsFirstAttttttt", 1);
        s->setBool("SoundOn", false);
        s->setInt("CCC_Bullet1", 15);
        s->setInt("CCC_Level", 21);
        return true;
    }

    bench::Timed run(const std::string& game) const {
        if (!seed()) return {};
        return bench::timeProcess({game, "--headless", "--autoplay", "--seed", "7", "--store", store, "--script",
                                   script, "--trace", dir.path + "/level21.trace"});
    }
};

void BM_Level21(benchmark::State& state) {
    Level21 level;
    for (auto _ : state) {
        const bench::Timed t = level.run(bench::pelagor());
        if (!t.ok) state.SkipWithError("the run failed");
        state.SetIterationTime(t.seconds);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kLevel21GameSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Level21)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

struct BeforeAfter {
    double before = 0, after = 0, ratio = 0;  // medians of the times and of the per-pair ratios
};
BeforeAfter g_level21Disk, g_level21Ram;

// Arg 0: the store, the trace and the script in /tmp, on the disk; 1: the store in /dev/shm, in
// memory, where a sync costs nothing — what the run costs besides the store's syncs.
void BM_Level21BeforeAfter(benchmark::State& state) {
    const std::string before = bench::pelagorBefore();
    const bool ram = state.range(0) == 1;
    std::error_code missing;
    if (before.empty() || (ram && !std::filesystem::is_directory("/dev/shm", missing))) {
        state.SkipWithError(before.empty() ? "set PELAGOR_BENCH_BEFORE to the executable to compare with" : "no /dev/shm");
        for (auto _ : state) {
        }
        return;
    }
    BeforeAfter& out = ram ? g_level21Ram : g_level21Disk;
    Level21 level(ram ? "/dev/shm" : "/tmp");
    std::vector<double> beforeSeconds, afterSeconds, ratios;
    for (auto _ : state) {
        const bench::Timed b = level.run(before);
        const bench::Timed a = level.run(bench::pelagor());
        if (!b.ok || !a.ok) state.SkipWithError("a run failed");
        beforeSeconds.push_back(b.seconds);
        afterSeconds.push_back(a.seconds);
        ratios.push_back(b.seconds / a.seconds);
        state.SetIterationTime(a.seconds);
    }
    out.before = bench::median(beforeSeconds);
    out.after = bench::median(afterSeconds);
    out.ratio = bench::median(ratios);
    state.counters["before_ms"] = out.before * 1e3;
    state.counters["after_ms"] = out.after * 1e3;
    state.counters["before_x_real_time"] = kLevel21GameSeconds / out.before;
    state.counters["after_x_real_time"] = kLevel21GameSeconds / out.after;
    state.counters["before/after"] = out.ratio;
}
BENCHMARK(BM_Level21BeforeAfter)->Arg(0)->Arg(1)->ArgName("ram")->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// One traced event with a few fields, flushed to disk as the trace always is.
void BM_TraceLine(benchmark::State& state) {
    bench::TempDir dir;
    host::TraceFile trace;
    std::string error;
    if (!trace.open(dir.path + "/bench.trace", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::setTraceSink(&trace);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        trace.setClock(frame, static_cast<double>(frame) / 60.0);
        engine::traceEvent("effect", [](engine::StateWriter& out) {
            out.field("file", "GunSound.mp3");
            out.field("loop", false);
            out.field("pitch", 1.0f);
            out.field("pan", 0.0f);
            out.field("gain", 1.0f);
        });
    }
    engine::setTraceSink(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceLine);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [where, f] : {std::pair{"store on disk", g_level21Disk}, {"store in memory", g_level21Ram}}) {
        if (f.after <= 0) continue;
        std::printf(
            "level 21, whole process, %s: before %.0f ms (%.0fx real time), after %.0f ms (%.0fx real time); "
            "before / after %.2f (median of the pairs; goal: after >= 8000x on disk)\n",
            where, f.before * 1e3, kLevel21GameSeconds / f.before, f.after * 1e3, kLevel21GameSeconds / f.after,
            f.ratio);
    }
    benchmark::Shutdown();
    return 0;
}

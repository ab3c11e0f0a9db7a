// What the headless host costs: a whole run of the game (launch, frames, shutdown) on a
// script, and the trace writer on its own. Run with --benchmark_counters_tabular=true.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/BenchTempDir.h"
#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "game/app/GameApplication.h"
#include "host/HeadlessPlatform.h"
#include "host/Runner.h"
#include "host/TraceFile.h"

namespace {

// Launch and `seconds` of the main menu, traced: the host's own overhead per frame.
void BM_HeadlessGameRun(benchmark::State& state) {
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
BENCHMARK(BM_HeadlessGameRun)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();

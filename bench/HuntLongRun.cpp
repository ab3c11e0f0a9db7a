// What a long hunt costs: one frame of the infinite hunt under the autoplayer, in-process,
// and a whole hour of it through the headless host (launch, menus, SQLite store, trace), the
// run the long-run test stands for.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/BenchTempDir.h"
#include "engine/Director.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "game/app/GameApplication.h"
#include "game/app/GameValues.h"
#include "game/hunt/Screen22.h"
#include "host/Autoplay.h"
#include "host/HeadlessPlatform.h"
#include "host/Runner.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sqlite/SqliteStore.h"

namespace {

// One frame of a running infinite hunt with the autoplayer shooting; sharks in phase 3 after
// the first 12 minutes of the benchmark's own frames.
void BM_InfiniteHuntFrame(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setOpenGLView(engine::GLView::create("bench"));
    director->openGLView()->setFrameSize(engine::Size(1024, 768));
    engine::PlatformBackends backends;
    backends.images = sdl::createImageDecoder();
    backends.fonts = sdl::createFontBackend();
    engine::installPlatform(backends);
    engine::setResourceRoot(PELAGOR_ASSET_DIR);
    engine::installStore(std::make_shared<engine::MemoryStore>());
    engine::store().setInt("CCC_Bullet1", 15);
    engine::seedRandom(1);
    LevelNo = 22;
    GunNo = 4;
    FireDelay = 0.3f;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(Screen22::create());
    director->runWithScene(scene);
    host::Autoplay player;
    std::size_t nodes = 0;
    for (auto _ : state) {
        player.beforeFrame();
        director->mainLoop(1.0f / 60);
        if (engine::isMessageBoxShowing()) engine::dismissMessageBox();
        nodes = std::max(nodes, director->runningScene()->countNodesInTree());
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["max nodes"] = static_cast<double>(nodes);
    state.counters["kills"] = Hunt;
    director->reset();
}
BENCHMARK(BM_InfiniteHuntFrame)->Iterations(216000)->Unit(benchmark::kMicrosecond);

// `pelagor --headless --autoplay` through an hour of the infinite hunt: menus by script, the
// SQLite store, the trace file; message boxes closed by the script every second.
void BM_HeadlessInfiniteHour(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    bench::TempDir dir;
    const std::string storePath = dir.path + "/store.db";
    {
        std::string error;
        std::unique_ptr<platform::SqliteStore> store = platform::SqliteStore::open(storePath, error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        store->setBool("InitFirst", true);
        store->setInt("IsFirstAttttttt", 1);
        store->setBool("SoundOn", false);
        store->setInt("CCC_Bullet1", 15);
        store->setInt("CCC_Level", 22);
    }
    const std::string script = dir.path + "/run.script";
    {
        std::ofstream out(script);
        out << "wait 1\ntap 578 135\nwait 0.5\ntap 512 395\n";
        for (int s = 0; s < minutes * 60; ++s) out << "wait 1\ndismiss\n";
        out << "state\n";
    }
    host::HostOptions options;
    options.headless = true;
    options.autoplay = true;
    options.scriptPath = script;
    options.tracePath = dir.path + "/run.trace";
    options.storePath = storePath;
    options.seed = 1;
    host::RunSetup setup;
    setup.makeApplication = [] { return std::make_unique<GameApplication>(); };
    setup.startJava = false;
    setup.assetDir = PELAGOR_ASSET_DIR;
    for (auto _ : state) {
        host::HeadlessPlatform platform;
        if (host::runGame(options, platform, setup) != 0) state.SkipWithError("the run failed");
    }
    state.counters["game s/s"] =
        benchmark::Counter(static_cast<double>(minutes) * 60.0, benchmark::Counter::kIsIterationInvariantRate);
    // A run that failed may have left no trace; report 0 rather than throw.
    std::error_code missing;
    const std::uintmax_t traceBytes = std::filesystem::file_size(options.tracePath, missing);
    state.counters["trace MB"] = missing ? 0.0 : static_cast<double>(traceBytes) / 1e6;
}
BENCHMARK(BM_HeadlessInfiniteHour)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

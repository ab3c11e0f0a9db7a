// What a long hunt costs: one frame of the infinite hunt under the autoplayer, in-process,
// and a whole hour of it through the headless host (launch, menus, SQLite store, trace), the
// run the long-run test stands for.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
#include "host/run/Autoplay.h"
#include "host/headless/HeadlessPlatform.h"
#include "host/run/Runner.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/DesignPoints.h"

namespace {

// Resident anonymous memory of this process in kB (/proc/self/status), 0 when unknown.
double anonKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr);
    return 0;
}

// CPU time of the calling thread: the game's logic without the store's waits for the disk.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts what the game asks of the store and how many of those asks change a value.
class CountingStore final : public engine::Store {
public:
    explicit CountingStore(std::shared_ptr<platform::SqliteStore> inner) : inner_(std::move(inner)) {}
    bool getBool(const std::string& key) override { return inner_->getBool(key); }
    std::int32_t getInt(const std::string& key) override { return inner_->getInt(key); }
    void setBool(const std::string& key, bool value) override { setInt(key, value ? 1 : 0); }
    void setInt(const std::string& key, std::int32_t value) override {
        ++sets;
        if (inner_->getInt(key) != value) ++changes;
        inner_->setInt(key, value);
    }
    void flush() override { inner_->flush(); }
    std::uint64_t sets = 0, changes = 0;
    const platform::SqliteStore& file() const { return *inner_; }

private:
    std::shared_ptr<platform::SqliteStore> inner_;
};

// One frame of a running infinite hunt with the autoplayer shooting; sharks in phase 3 after
// the first 12 minutes of the benchmark's own frames. The store is the SQLite file, as in the
// game. Counters: the frame's CPU time as a share of a 1/60 s frame, the growth of anonymous memory from 5
// minutes in to the end of the hour, and store writes: the game's, those that changed a value,
// and those that reached the file (each one commit, so one sync).
void BM_InfiniteHuntFrame(benchmark::State& state) {
    bench::TempDir dir;
    std::string error;
    std::shared_ptr<platform::SqliteStore> file = platform::SqliteStore::open(dir.path + "/store.db", error);
    if (!file) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto store = std::make_shared<CountingStore>(file);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setOpenGLView(engine::GLView::create("bench"));
    director->openGLView()->setFrameSize(engine::Size(1024, 768));
    engine::PlatformBackends backends;
    backends.images = sdl::createImageDecoder();
    backends.fonts = sdl::createFontBackend();
    engine::installPlatform(backends);
    engine::setResourceRoot(PELAGOR_ASSET_DIR);
    engine::installStore(store);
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
    std::uint64_t frame = 0;
    double anonAt5Minutes = 0;
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        player.beforeFrame();
        director->mainLoop(1.0f / 60);
        if (engine::isMessageBoxShowing()) engine::dismissMessageBox();
        nodes = std::max(nodes, director->runningScene()->countNodesInTree());
        if (++frame == 5 * 60 * 60) anonAt5Minutes = anonKb();
    }
    const double seconds = threadCpuSeconds() - start;
    const double anonAtEnd = anonKb();
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["% of 1/60 s"] = 100.0 * 60.0 * seconds / static_cast<double>(frame);
    state.counters["max nodes"] = static_cast<double>(nodes);
    state.counters["kills"] = Hunt;
    state.counters["anon growth %"] = anonAt5Minutes > 0 ? 100.0 * (anonAtEnd - anonAt5Minutes) / anonAt5Minutes : 0;
    state.counters["store sets"] = static_cast<double>(store->sets);
    state.counters["changed"] = static_cast<double>(store->changes);
    state.counters["file writes"] = static_cast<double>(store->file().fileWrites());
    director->reset();
    engine::installStore(nullptr);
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
        out << "wait 1\n"
            << design::kTapPlay << "wait 0.5\n"
            << design::kTapUpperGun;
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

// Start-up against its floor, whole process against whole process, in one run: the shipped
// `pelagor` running one frame (exec to exit: the Java VM, the store, the platform, the main
// menu's pictures, the launch, one frame, shutdown) against bench_StartupFloor doing only what
// any SDL program showing those pictures must (SDL's start, decoding them on one thread; in a
// window also the window, its renderer and one frame shown). The two run in turn, run by run,
// and each figure is the median of its runs; the ratio game / floor is printed at the end
// (goals: headless <= 1.5, window <= 1.3).
//
//   BM_StartupHeadless   pelagor --headless, floor "headless"
//   BM_StartupWindow     pelagor --window 1024x768 (vsync off, no sound device), floor
//                        "window"; needs a display (run under xvfb-run), skipped without one
//
// In the same turns the game also runs without a Java runtime (PELAGOR_LIBJVM pointing
// nowhere; the bridge then logs that no VM is present): what start-up costs besides the VM.
// PELAGOR_BENCH_BEFORE=<another pelagor> runs that one in the same turns, for a before/after
// figure from one run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchTempDir.h"
#include "game/app/GameApplication.h"

namespace {

struct Figures {
    double game = 0, floor = 0, before = 0, noJava = 0;
};
Figures g_headless, g_window;

void measure(benchmark::State& state, bool window, Figures& out) {
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    bench::TempDir dir;
    const std::string script = dir.path + "/one.script";
    std::ofstream(script) << "frames 1\n";
    const std::string store = dir.path + "/store.db";
    const std::vector<std::string> env = {"SDL_RENDERER_PRESENTVSYNC=0", "SDL_AUDIODRIVER=dummy",
                                          "XDG_DATA_HOME=" + dir.path};
    auto gameArgs = [&](const std::string& game) {
        std::vector<std::string> args = {game, "--script", script, "--store", store};
        if (window) args.insert(args.end(), {"--window", "1024x768"});
        else args.push_back("--headless");
        return args;
    };
    std::vector<std::string> floorArgs = {std::string(PELAGOR_BINARY_DIR) + "/bench/bench_StartupFloor"};
    if (window) floorArgs.insert(floorArgs.end(), {"window", "1024", "768"});
    else floorArgs.push_back("headless");
    floorArgs.push_back(PELAGOR_ASSET_DIR);
    for (const std::string& picture : PelagorFirstScreenPictures()) floorArgs.push_back(picture);

    const std::string before = bench::pelagorBefore();
    std::vector<double> game, floor, old, noJava;
    std::vector<std::string> noJavaEnv = env;
    noJavaEnv.push_back("PELAGOR_LIBJVM=/nonexistent/libjvm.so");
    auto fresh = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
    };
    for (auto _ : state) {
        fresh();
        const bench::Timed g = bench::timeProcess(gameArgs(bench::pelagor()), "", env);
        const bench::Timed f = bench::timeProcess(floorArgs, "", env);
        fresh();
        const bench::Timed n = bench::timeProcess(gameArgs(bench::pelagor()), "", noJavaEnv);
        if (!g.ok || !f.ok || !n.ok) state.SkipWithError("a run failed");
        game.push_back(g.seconds);
        floor.push_back(f.seconds);
        noJava.push_back(n.seconds);
        if (!before.empty()) {
            fresh();
            const bench::Timed b = bench::timeProcess(gameArgs(before), "", env);
            if (!b.ok) state.SkipWithError("the run of PELAGOR_BENCH_BEFORE failed");
            old.push_back(b.seconds);
        }
        state.SetIterationTime(g.seconds);
    }
    out.game = bench::median(game);
    out.floor = bench::median(floor);
    out.before = bench::median(old);
    out.noJava = bench::median(noJava);
    state.counters["game_ms"] = out.game * 1e3;
    state.counters["floor_ms"] = out.floor * 1e3;
    state.counters["game/floor"] = out.game / out.floor;
    state.counters["no_java/floor"] = out.noJava / out.floor;
    if (out.before > 0) {
        state.counters["before_ms"] = out.before * 1e3;
        state.counters["before/floor"] = out.before / out.floor;
    }
}

void BM_StartupHeadless(benchmark::State& state) { measure(state, false, g_headless); }
BENCHMARK(BM_StartupHeadless)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

void BM_StartupWindow(benchmark::State& state) { measure(state, true, g_window); }
BENCHMARK(BM_StartupWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void print(const char* what, const Figures& f, double goal) {
    if (f.floor <= 0) return;
    std::printf("start-up %s: game %.1f ms, floor %.1f ms, game / floor %.2f (goal <= %.1f)", what, f.game * 1e3,
                f.floor * 1e3, f.game / f.floor, goal);
    std::printf("; without a Java runtime %.1f ms, / floor %.2f", f.noJava * 1e3, f.noJava / f.floor);
    if (f.before > 0) std::printf("; before %.1f ms, before / floor %.2f", f.before * 1e3, f.before / f.floor);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print("headless", g_headless, 1.5);
    print("in a window", g_window, 1.3);
    benchmark::Shutdown();
    return 0;
}

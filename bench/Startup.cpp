// Start-up to the first frame against its floor, whole process against whole process, in one
// run. The shipped `pelagor` runs `frames 1` then `state` with its trace on standard output;
// the clock stops at the `state` line, which the game writes once its first frame is done (the
// Java VM, the store, the platform, the main menu's pictures, the launch, whose banner is a
// Java call, and that frame). Its floor, bench_StartupFloor (bench/floor/StartupFloor.cpp), does
// only what any program showing those pictures and calling the activity before its first frame
// must: SDL's start, the 8 pictures decoded, and the Java VM created with the game's options,
// the activity class loaded from the jar and one static ()V method called; in a window also the
// window, its renderer and one frame shown. The floor prints a line at its first frame, where
// its clock stops. What either does after that (the game's shutdown) is not counted.
//
//   BM_StartupHeadless   pelagor --headless
//   BM_StartupWindow     pelagor --window 1024x768 (no sound device); needs a display (run under
//                        xvfb-run), skipped without one
//
// Each turn runs the floor, a first launch (no store, no settings yet) and a regular launch
// (the store and settings the first one left) of the game, in that order; with
// PELAGOR_BENCH_BEFORE=<another pelagor> also that one's first and regular launch, each right
// after the game's. A figure is the median of its per-turn ratios (goal: game / floor <= 1.10
// headless, <= 1.05 in a window); the times are medians too. 31 turns each: with 15, one
// build run against itself gave window medians up to 0.08 apart.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchTempDir.h"
#include "bench/FloorCommand.h"

namespace {

// Medians over the turns: times in ms, and the per-turn ratios.
struct Figures {
    double floor = 0, first = 0, regular = 0, beforeFirst = 0, beforeRegular = 0;
    double firstRatio = 0, regularRatio = 0, beforeFirstRatio = 0, beforeRegularRatio = 0;
};
Figures g_headless, g_window;

constexpr const char* kFirstFrame = "\"kind\":\"state\"";

void measure(benchmark::State& state, bool window, Figures& out) {
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    bench::TempDir dir;
    const std::string script = dir.path + "/one.script";
    std::ofstream(script) << "frames 1\nstate\n";
    const std::string before = bench::pelagorBefore();

    const std::vector<std::string> floorArgs = bench::floorCommand(window, false);

    std::vector<double> floor, first, regular, beforeFirst, beforeRegular;
    std::vector<double> firstRatio, regularRatio, beforeFirstRatio, beforeRegularRatio;
    int turn = 0;
    // A first launch in a new home, then a regular one in the same home; time to the first frame.
    auto launches = [&](const std::string& game, std::vector<double>& a, std::vector<double>& b) {
        const std::string home = dir.path + "/home-" + std::to_string(turn++);
        std::filesystem::create_directories(home);
        const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                              "XDG_CONFIG_HOME=" + home + "/config"};
        std::vector<std::string> args = {game, "--script", script, "--store", home + "/store.db", "--trace", "-"};
        if (window) args.insert(args.end(), {"--window", "1024x768"});
        else
            args.push_back("--headless");
        const bench::Timed one = bench::timeProcess(args, kFirstFrame, env);
        const bench::Timed two = bench::timeProcess(args, kFirstFrame, env);
        if (!one.ok || !two.ok || one.markSeconds < 0 || two.markSeconds < 0) state.SkipWithError(("a run of " + game + " failed").c_str());
        a.push_back(one.markSeconds);
        b.push_back(two.markSeconds);
        std::filesystem::remove_all(home);
    };
    for (auto _ : state) {
        const bench::Timed f = bench::timeProcess(floorArgs, "first frame");
        if (!f.ok || f.markSeconds < 0) state.SkipWithError("the floor failed");
        floor.push_back(f.markSeconds);
        launches(bench::pelagor(), first, regular);
        firstRatio.push_back(first.back() / floor.back());
        regularRatio.push_back(regular.back() / floor.back());
        if (!before.empty()) {
            launches(before, beforeFirst, beforeRegular);
            beforeFirstRatio.push_back(beforeFirst.back() / floor.back());
            beforeRegularRatio.push_back(beforeRegular.back() / floor.back());
        }
        state.SetIterationTime(regular.back());
    }
    out.floor = bench::median(floor) * 1e3;
    out.first = bench::median(first) * 1e3;
    out.regular = bench::median(regular) * 1e3;
    out.firstRatio = bench::median(firstRatio);
    out.regularRatio = bench::median(regularRatio);
    state.counters["floor_ms"] = out.floor;
    state.counters["first_ms"] = out.first;
    state.counters["regular_ms"] = out.regular;
    state.counters["first/floor"] = out.firstRatio;
    state.counters["regular/floor"] = out.regularRatio;
    if (!before.empty()) {
        out.beforeFirst = bench::median(beforeFirst) * 1e3;
        out.beforeRegular = bench::median(beforeRegular) * 1e3;
        out.beforeFirstRatio = bench::median(beforeFirstRatio);
        out.beforeRegularRatio = bench::median(beforeRegularRatio);
        state.counters["before_first/floor"] = out.beforeFirstRatio;
        state.counters["before_regular/floor"] = out.beforeRegularRatio;
    }
}

void BM_StartupHeadless(benchmark::State& state) { measure(state, false, g_headless); }
BENCHMARK(BM_StartupHeadless)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_StartupWindow(benchmark::State& state) { measure(state, true, g_window); }
BENCHMARK(BM_StartupWindow)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

void print(const char* what, const Figures& f, double goal) {
    if (f.floor <= 0) return;
    std::printf(
        "start-up to the first frame, %s: floor %.1f ms; first launch %.1f ms, / floor %.2f; regular launch %.1f ms, "
        "/ floor %.2f (goal <= %.2f)",
        what, f.floor, f.first, f.firstRatio, f.regular, f.regularRatio, goal);
    if (f.beforeFirst > 0)
        std::printf("; before: first %.1f ms, / floor %.2f; regular %.1f ms, / floor %.2f", f.beforeFirst, f.beforeFirstRatio,
                    f.beforeRegular, f.beforeRegularRatio);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print("headless", g_headless, 1.10);
    print("in a window", g_window, 1.05);
    benchmark::Shutdown();
    return 0;
}

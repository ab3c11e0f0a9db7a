// Quit against its floor, whole process against whole process, in one run: from the player's
// quit to the process's exit. The shipped `pelagor` runs in a window (a regular launch: the
// store and settings a first launch left), its trace on standard output; once its first frame
// is done (the `state` line) the benchmark finds its window on the X server and quits it as a
// player does: the window closed (WM_DELETE_WINDOW, as a window manager sends it), or Esc then
// Return (the quit prompt, confirmed). The clock runs from the last event sent to the exit.
// The floor, bench_StartupFloor --quit (bench/floor/StartupFloor.cpp), gets the same events
// and leaves as a program that cleans up after itself does: renderer, window, SDL and the Java
// VM torn down.
//
//   BM_QuitWindowClose   the window closed
//   BM_QuitWindowKeys    Esc, then Return a moment later
//   BM_QuitHeadless      pelagor --headless with `frames 1`, `state`, `quit`: from the `state`
//                        line to the exit, against the floor's headless orderly exit
//
// The window ones need a display (run under xvfb-run) and are skipped without one. With
// PELAGOR_BENCH_BEFORE=<another pelagor> that one runs too, right after the game in each turn.
// A figure is the median of the per-turn ratios game / floor (goal <= 1.5); times are medians.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchTempDir.h"
#include "bench/FloorCommand.h"

namespace {

enum class How { Close,
                 Keys,
                 Headless };

struct Figures {
    double floor = 0, game = 0, before = 0;  // ms, medians
    double ratio = 0, beforeRatio = 0;       // medians of the per-turn ratios
};
Figures g_close, g_keys, g_headless;

// The top-level window of process `pid` (its _NET_WM_PID), searched from `w` down.
Window findWindow(Display* d, Window w, unsigned long pid, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
        const unsigned long found = count == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
        XFree(data);
        if (found == pid) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window hit = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !hit; ++i) hit = findWindow(d, children[i], pid, pidAtom);
        if (children) XFree(children);
    }
    return hit;
}

void sendKey(Display* d, Window w, KeySym sym) {
    for (const int type : {KeyPress, KeyRelease}) {
        XKeyEvent k{};
        k.type = type;
        k.display = d;
        k.window = w;
        k.root = DefaultRootWindow(d);
        k.time = CurrentTime;
        k.same_screen = True;
        k.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&k));
        XFlush(d);
    }
}

// Quits the window of `pid` as a player does; false when its window cannot be found.
bool quitWindow(pid_t pid, How how) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window w = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(w = findWindow(d, DefaultRootWindow(d), static_cast<unsigned long>(pid), pidAtom)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (w && how == How::Close) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    } else if (w) {
        sendKey(d, w, XK_Escape);
        // The prompt comes up in the next frame or two; the player's Return comes later still.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        sendKey(d, w, XK_Return);
    }
    XCloseDisplay(d);
    return w != 0;
}

void measure(benchmark::State& state, How how, Figures& out) {
    const bool window = how != How::Headless;
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    bench::TempDir dir;
    const std::string stay = dir.path + "/stay.script", once = dir.path + "/once.script";
    std::ofstream(stay) << (window ? "frames 1\nstate\nwait 600\n" : "frames 1\nstate\nquit\n");
    std::ofstream(once) << "frames 1\n";
    const std::string before = bench::pelagorBefore();

    const std::vector<std::string> floorArgs = bench::floorCommand(window, true);

    bool failed = false;
    auto act = [&](pid_t pid) {
        if (window && !quitWindow(pid, how)) failed = true;
    };
    // Each game in a home of its own, launched once before so that the timed launch is a regular one.
    auto homeOf = [&](const std::string& game, const std::string& name) {
        const std::string home = dir.path + "/" + name;
        std::filesystem::create_directories(home);
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_CONFIG_HOME=" + home + "/config"};
        std::vector<std::string> args = {game, "--script", once, "--store", home + "/store.db", "--trace", home + "/once.trace"};
        if (window) args.insert(args.end(), {"--window", "1024x768"});
        else
            args.push_back("--headless");
        if (!bench::timeProcess(args, "", env).ok) failed = true;
        args = {game, "--script", stay, "--store", home + "/store.db", "--trace", "-"};
        if (window) args.insert(args.end(), {"--window", "1024x768"});
        else
            args.push_back("--headless");
        return std::make_pair(args, env);
    };
    const auto [gameArgs, gameEnv] = homeOf(bench::pelagor(), "game");
    const auto [beforeArgs, beforeEnv] = before.empty() ? std::make_pair(std::vector<std::string>{}, std::vector<std::string>{})
                                                        : homeOf(before, "before");
    constexpr const char* kFirstFrame = "\"kind\":\"state\"";

    std::vector<double> floor, game, old, ratio, oldRatio;
    for (auto _ : state) {
        const bench::Timed f = bench::timeProcess(floorArgs, "first frame", {}, act);
        const bench::Timed g = bench::timeProcess(gameArgs, kFirstFrame, gameEnv, act);
        if (!f.ok || f.afterMarkSeconds < 0) state.SkipWithError("the floor failed");
        if (!g.ok || g.afterMarkSeconds < 0) state.SkipWithError("a run of the game failed");
        floor.push_back(f.afterMarkSeconds);
        game.push_back(g.afterMarkSeconds);
        ratio.push_back(g.afterMarkSeconds / f.afterMarkSeconds);
        if (!before.empty()) {
            const bench::Timed b = bench::timeProcess(beforeArgs, kFirstFrame, beforeEnv, act);
            if (!b.ok || b.afterMarkSeconds < 0) state.SkipWithError("a run of the game before failed");
            old.push_back(b.afterMarkSeconds);
            oldRatio.push_back(b.afterMarkSeconds / f.afterMarkSeconds);
        }
        if (failed) state.SkipWithError("a window was not found");
        state.SetIterationTime(g.afterMarkSeconds);
    }
    out.floor = bench::median(floor) * 1e3;
    out.game = bench::median(game) * 1e3;
    out.ratio = bench::median(ratio);
    state.counters["floor_ms"] = out.floor;
    state.counters["game_ms"] = out.game;
    state.counters["game/floor"] = out.ratio;
    if (!before.empty()) {
        out.before = bench::median(old) * 1e3;
        out.beforeRatio = bench::median(oldRatio);
        state.counters["before_ms"] = out.before;
        state.counters["before/floor"] = out.beforeRatio;
    }
}

void BM_QuitWindowClose(benchmark::State& state) { measure(state, How::Close, g_close); }
BENCHMARK(BM_QuitWindowClose)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_QuitWindowKeys(benchmark::State& state) { measure(state, How::Keys, g_keys); }
BENCHMARK(BM_QuitWindowKeys)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_QuitHeadless(benchmark::State& state) { measure(state, How::Headless, g_headless); }
BENCHMARK(BM_QuitHeadless)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void print(const char* what, const Figures& f) {
    if (f.floor <= 0) return;
    std::printf("quit, %s: floor %.1f ms, game %.1f ms, game / floor %.2f (goal <= 1.5)", what, f.floor, f.game, f.ratio);
    if (f.before > 0) std::printf("; before %.1f ms, / floor %.2f", f.before, f.beforeRatio);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print("window closed", g_close);
    print("Esc then Return", g_keys);
    print("headless", g_headless);
    benchmark::Shutdown();
    return 0;
}

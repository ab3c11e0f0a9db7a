// The busiest hunt frame in a window (bench/BusiestFrame.h), on SDL's OpenGL renderer and on
// its software renderer: what the game's window draws against raw SDL drawing the same picture
// straight into its window, frame by frame in turn, each frame timed from its first draw to the
// end of SDL_RenderPresent. "Ours" is the window's own path: the node tree walked as the
// director walks it, through the sea mirror (host/common/SeaMirror.h) into sdl::SdlRenderer, and the
// window's overlays drawn over it (host/desktop/Overlays.h, as in a running hunt). Raw SDL draws
// the quads that walk gives, mirrored sea copies included, with SDL_RenderCopy(Ex)F from
// rectangles, angles and blend modes worked out before the clock starts. A third program draws
// them into a target texture of the frame's size and copies that into its window, as a
// renderer with an intermediate frame does. Each figure is the median of its frames; the
// ratios ours / raw are printed at the end (goals: OpenGL <= 1.05, software <= 1.0), with the
// frames a second ours draws (goal for the software window: 60 and more).
//
// Needs a display: run under xvfb-run with a screen wide enough for three 1024 x 768 windows
// side by side (they must not overlap, or the covered parts are not drawn):
//
//     xvfb-run -a -s "-screen 0 3200x1000x24" build/dev/bench/bench_WindowFrame
//
// Vsync is off in all three.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BusiestFrame.h"
#include "engine/Director.h"
#include "host/common/SeaMirror.h"
#include "host/desktop/Overlays.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

using namespace bench;

struct Result {
    double ours = 0, raw = 0, rawTarget = 0;
};
std::map<std::string, Result> g_results;

void drawThroughTarget(SDL_Renderer* renderer, SDL_Texture* target, const std::vector<DirectQuad>& quads) {
    SDL_SetRenderTarget(renderer, target);
    clearAndDrawQuads(renderer, quads);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// One frame as the window draws it: the tree through the mirror; the overlays at its end.
void drawWindowFrame(host::SeaMirrorRenderer& mirror, engine::Scene* scene) {
    mirror.beginFrame(engine::Size(kW, kH));
    scene->visit(mirror, engine::AffineTransform::identity());
    mirror.endFrame();
}

void BM_WindowFrame(benchmark::State& state) {
    const char* driver = state.range(0) == 0 ? "opengl" : "software";
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    Frame& frame = busiestFrame();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* windows[3];
    for (int i = 0; i < 3; ++i) windows[i] = SDL_CreateWindow(driver, i * (kW + 16), 0, kW, kH, SDL_WINDOW_SHOWN);
    std::string error;
    auto ours = sdl::SdlRenderer::createForWindow(windows[0], false, error);
    const Uint32 flags = (state.range(0) == 0 ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE) | SDL_RENDERER_TARGETTEXTURE;
    SDL_Renderer* raw = SDL_CreateRenderer(windows[1], -1, flags);
    SDL_Renderer* rawTarget = SDL_CreateRenderer(windows[2], -1, flags);
    if (!ours || !raw || !rawTarget || std::string(ours->driverName()) != driver) {
        state.SkipWithError((std::string("no ") + driver + " renderer: " + error + SDL_GetError()).c_str());
        for (auto _ : state) {
        }
        return;
    }
    host::SeaMirrorRenderer mirror(ours);
    host::Overlays overlays(engine::resourcePath("fonts/Britannic Bold.ttf"));
    ours->setOverlayHook([&overlays](sdl::SdlRenderer& r) { overlays.draw(r); });
    std::vector<SDL_Texture*> owned;
    const std::vector<DirectQuad> rawQuads = prepareDirect(raw, frame.windowQuads, owned);
    const std::vector<DirectQuad> targetQuads = prepareDirect(rawTarget, frame.windowQuads, owned);
    SDL_Texture* target = SDL_CreateTexture(rawTarget, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    for (int i = 0; i < 3; ++i) {  // textures made and caches warm, as in the game
        drawWindowFrame(mirror, frame.scene);
        drawDirect(raw, rawQuads);
        drawThroughTarget(rawTarget, target, targetQuads);
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> a, b, c;
    for (auto _ : state) {
        SDL_PumpEvents();
        const Clock::time_point t0 = Clock::now();
        drawWindowFrame(mirror, frame.scene);
        const Clock::time_point t1 = Clock::now();
        drawDirect(raw, rawQuads);
        const Clock::time_point t2 = Clock::now();
        drawThroughTarget(rawTarget, target, targetQuads);
        const Clock::time_point t3 = Clock::now();
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        c.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    Result& r = g_results[driver];
    r.ours = median(a);
    r.raw = median(b);
    r.rawTarget = median(c);
    state.counters["ours_ms"] = r.ours;
    state.counters["raw_ms"] = r.raw;
    state.counters["raw_target_ms"] = r.rawTarget;
    state.counters["ours/raw"] = r.ours / r.raw;
    state.counters["ours_fps"] = 1e3 / r.ours;
    state.counters["mirrored_seas"] = mirror.copiesDrawn();
    state.counters["raw_target/raw"] = r.rawTarget / r.raw;
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
    SDL_DestroyTexture(target);
    ours->shutdown();
    SDL_DestroyRenderer(raw);
    SDL_DestroyRenderer(rawTarget);
    for (SDL_Window* w : windows) SDL_DestroyWindow(w);
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->ArgName("software")->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [driver, r] : g_results) {
        std::printf(
            "window frame, %s renderer: ours %.2f ms (%.0f frames a second), raw %.2f ms, ours / raw %.3f (goal <= %s); "
            "raw through a target texture / raw %.3f\n",
            driver.c_str(), r.ours, 1e3 / r.ours, r.raw, r.ours / r.raw, driver == "opengl" ? "1.05" : "1.0",
            r.rawTarget / r.raw);
    }
    engine::Director::getInstance()->reset();
    benchmark::Shutdown();
    return 0;
}

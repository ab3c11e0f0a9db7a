// The busiest hunt frame on SDL's software renderer: our renderer against the same quads
// drawn with direct SDL calls, in one run, and the ratio of the two.
//
// The frame is the real levelled hunt (set up by the game, 1.5 s in: HUD, labels, scope) with
// the most sharks a phase-3 wave gives on the water at once: the right wave's faint shark,
// kind-1 and kind-2 sharks, and the left wave before it still fading out (one blinking from a
// hit, one flickering from a kill), plus the blood splash, the falling bullet turned halfway
// and the scope kicked mid-recoil. Its quads are recorded once from the node tree; then
//   BM_OurRenderer     feeds them to sdl::SdlRenderer (transform decomposition, blend and
//                      alpha choice, text cache) — what the game pays per frame for drawing;
//   BM_OurSceneDraw    the same, walking the node tree as the director does;
//   BM_DirectSdl       draws them with SDL_RenderCopy(Ex)F from rectangles, angles and blend
//                      modes worked out before the clock starts — the floor for SDL;
//   BM_Interleaved     the first and the third in turn, frame by frame, each timed alone.
// All draw into a 1024 x 768 ARGB8888 surface and flush with SDL_RenderPresent. The ratio
// ours / direct of BM_Interleaved is printed at the end (goal: at most 1.1).
// PELAGOR_BENCH_SHOT=<file.png> saves the frame BM_OurRenderer drew.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BusiestFrame.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "engine/Texture.h"
#include "game/app/GameValues.h"
#include "game/hunt/Screen1.h"
#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

using namespace bench;

// A software renderer on a 1024 x 768 surface, as the offscreen renderer makes one.
struct DirectTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~DirectTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void BM_OurRenderer(benchmark::State& state) {
    Frame& frame = busiestFrame();
    auto renderer = sdl::SdlRenderer::createOffscreen();
    drawOurs(*renderer, frame.quads);  // textures and text pictures made once, as in the game
    for (auto _ : state) drawOurs(*renderer, frame.quads);
    // PELAGOR_BENCH_SHOT=file.png keeps the measured frame, to look at.
    if (const char* shot = std::getenv("PELAGOR_BENCH_SHOT")) {
        std::string error;
        if (!renderer->saveScreenshot(shot, error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    }
    const sdl::SdlRenderer::Stats stats = renderer->stats();
    state.counters["quads"] = static_cast<double>(frame.quads.order.size());
    state.counters["copies"] = stats.copies;
    state.counters["mirrored"] = stats.mirroredCopies;
    state.counters["rotated"] = stats.rotatedCopies;
    state.counters["geometry"] = stats.geometry;
    state.counters["unblended"] = stats.unblended;
}
BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OurSceneDraw(benchmark::State& state) {
    Frame& frame = busiestFrame();
    auto renderer = sdl::SdlRenderer::createOffscreen();
    auto draw = [&] {
        renderer->beginFrame(engine::Size(kW, kH));
        frame.scene->visit(*renderer, engine::AffineTransform::identity());
        renderer->endFrame();
    };
    draw();
    for (auto _ : state) draw();
}
BENCHMARK(BM_OurSceneDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DirectSdl(benchmark::State& state) {
    Frame& frame = busiestFrame();
    DirectTarget target;
    std::vector<SDL_Texture*> owned;
    const std::vector<DirectQuad> quads = prepareDirect(target.renderer, frame.quads, owned);
    for (auto _ : state) drawDirect(target.renderer, quads);
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
}
BENCHMARK(BM_DirectSdl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two, frame by frame in turn, each timed on its own: whatever else the machine does
// weighs on both alike. Its ratio is the one printed.
double g_ratio = 0;
void BM_Interleaved(benchmark::State& state) {
    Frame& frame = busiestFrame();
    auto renderer = sdl::SdlRenderer::createOffscreen();
    DirectTarget target;
    std::vector<SDL_Texture*> owned;
    const std::vector<DirectQuad> quads = prepareDirect(target.renderer, frame.quads, owned);
    drawOurs(*renderer, frame.quads);
    drawDirect(target.renderer, quads);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, direct{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        drawOurs(*renderer, frame.quads);
        const Clock::time_point b = Clock::now();
        drawDirect(target.renderer, quads);
        const Clock::time_point c = Clock::now();
        ours += b - a;
        direct += c - b;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / n;
    const double directMs = std::chrono::duration<double, std::milli>(direct).count() / n;
    state.counters["ours_ms"] = oursMs;
    state.counters["direct_ms"] = directMs;
    state.counters["ratio"] = g_ratio = oursMs / directMs;
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
}
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_ratio > 0) std::printf("ratio our renderer / direct SDL, interleaved: %.3f (goal <= 1.1)\n", g_ratio);
    engine::Director::getInstance()->reset();
    benchmark::Shutdown();
    return 0;
}

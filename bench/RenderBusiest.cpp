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

constexpr int kW = 1024, kH = 768;

// Keeps every quad a frame draws.
class Recorder : public engine::RenderBackend {
public:
    void beginFrame(engine::Size) override {}
    void drawSprite(const engine::SpriteQuad& quad) override { sprites.push_back(quad); order.push_back(false); }
    void drawText(const engine::TextQuad& quad) override { texts.push_back(quad); order.push_back(true); }
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    std::vector<engine::SpriteQuad> sprites;
    std::vector<engine::TextQuad> texts;
    std::vector<bool> order;  // true: the next text, false: the next sprite
};

struct Frame {
    engine::Scene* scene = nullptr;  // retained by the director
    Recorder quads;
};

engine::Sprite* shark(HuntScreen* hunt, const char* file, engine::Vec2 at, float scale, bool flipped, std::uint8_t opacity) {
    engine::Sprite* s = engine::Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    s->setFlippedX(flipped);
    s->setOpacity(opacity);
    hunt->Background->addChild(s);
    return s;
}

Frame& busiestFrame() {
    static Frame frame = [] {
        Frame f;
        engine::PlatformBackends backends;
        backends.images = sdl::createImageDecoder();
        backends.fonts = sdl::createFontBackend();
        engine::installPlatform(backends);
        engine::setResourceRoot(PELAGOR_ASSET_DIR);
        auto progress = std::make_shared<engine::MemoryStore>();
        progress->setInt("CCC_Bullet1", 15);  // a full magazine: all fifteen bullet icons show
        engine::installStore(progress);
        engine::seedRandom(7);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::GLView::setDefaultFrameSize(engine::Size(kW, kH));
        director->setOpenGLView(engine::GLView::create("bench"));
        director->openGLView()->setFrameSize(engine::Size(kW, kH));
        LevelNo = 1;
        BulletVal = 15;
        Screen1* hunt = Screen1::create();
        f.scene = engine::Scene::create();
        f.scene->addChild(hunt);
        director->runWithScene(f.scene);
        for (int i = 0; i < 90; ++i) director->mainLoop(1.0f / 60);

        // The right wave: faint, kind 1, kind 2; the left wave before it, fading out.
        shark(hunt, "Fish_1_1-ipad.png", {700, 520}, 0.7f, false, 180);
        shark(hunt, "Fish_1_3-ipad.png", {640, 300}, 1.0f, false, 255);
        shark(hunt, "Fish_2_2-ipad.png", {560, 420}, 1.0f, true, 200);
        shark(hunt, "Fish_1_5-ipad.png", {480, 360}, 1.0f, true, 155);
        shark(hunt, "Fish_2_4-ipad.png", {380, 250}, 1.0f, false, 90);
        engine::Sprite* blood = engine::Sprite::create("D_Blood.png");
        blood->setPosition(512, 384);
        hunt->addChild(blood, 4);
        engine::Sprite* bullet = engine::Sprite::create("Built_1_1-ipad.png");
        bullet->setPosition(512, 384 - 125);
        bullet->setRotation(90);
        hunt->addChild(bullet, 4);
        hunt->ScopeSight->setScale(hunt->ScaleX * 1.015f, hunt->ScaleY * 1.015f);

        f.scene->visit(f.quads, engine::AffineTransform::identity());
        return f;
    }();
    return frame;
}

// A software renderer on a 1024 x 768 surface, as the offscreen renderer makes one.
struct DirectTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~DirectTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

struct DirectQuad {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    Uint8 alpha;
    SDL_BlendMode blend;
};

// Turns the recorded quads into SDL calls once: textures, rectangles, angles, blend modes.
std::vector<DirectQuad> prepareDirect(SDL_Renderer* renderer, const Recorder& quads, std::vector<SDL_Texture*>& owned) {
    std::map<const engine::Texture*, SDL_Texture*> textures;
    std::vector<DirectQuad> out;
    auto place = [&](SDL_Texture* texture, const engine::AffineTransform& t, float w, float h, std::uint8_t opacity, bool flipped, bool opaque) {
        const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
        const float cx = t.a * w / 2 + t.c * h / 2 + t.tx, cy = kH - (t.b * w / 2 + t.d * h / 2 + t.ty);
        const double angle = std::atan2(-t.b, t.a) * 180.0 / M_PI;
        out.push_back({texture, {cx - sx * w / 2, cy - sy * h / 2, sx * w, sy * h}, angle, flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, opacity,
                       opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND});
    };
    std::size_t s = 0, x = 0;
    for (bool isText : quads.order) {
        if (!isText) {
            const engine::SpriteQuad& q = quads.sprites[s++];
            if (!q.texture || q.opacity == 0) continue;
            SDL_Texture*& texture = textures[q.texture];
            if (!texture) {
                const engine::Image& image = q.texture->image();
                SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                                                       image.width * 4, SDL_PIXELFORMAT_RGBA32);
                SDL_Surface* native = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0);
                texture = SDL_CreateTextureFromSurface(renderer, native);
                SDL_FreeSurface(native);
                SDL_FreeSurface(rgba);
                owned.push_back(texture);
            }
            place(texture, q.transform, q.width, q.height, q.opacity, q.flippedX, q.texture->image().opaque);
        } else {
            const engine::TextQuad& q = quads.texts[x++];
            if (q.text.empty()) continue;
            TTF_Font* font = sdl::FontCache::instance().font(q.fontPath, q.pointSize);
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, q.text.c_str(), SDL_Color{q.color.r, q.color.g, q.color.b, 255});
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
            SDL_FreeSurface(text);
            owned.push_back(texture);
            place(texture, q.transform, q.width, q.height, q.opacity, false, false);
        }
    }
    return out;
}

void drawOurs(sdl::SdlRenderer& renderer, const Recorder& quads) {
    renderer.beginFrame(engine::Size(kW, kH));
    std::size_t s = 0, x = 0;
    for (bool isText : quads.order) {
        if (isText) renderer.drawText(quads.texts[x++]);
        else renderer.drawSprite(quads.sprites[s++]);
    }
    renderer.endFrame();
}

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

void drawDirect(SDL_Renderer* renderer, const std::vector<DirectQuad>& quads) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const DirectQuad& q : quads) {
        SDL_SetTextureBlendMode(q.texture, q.blend);
        SDL_SetTextureAlphaMod(q.texture, q.alpha);
        if (q.angle == 0 && q.flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer, q.texture, nullptr, &q.dst);
        else SDL_RenderCopyExF(renderer, q.texture, nullptr, &q.dst, q.angle, nullptr, q.flip);
    }
    SDL_RenderPresent(renderer);
}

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

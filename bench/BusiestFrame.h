#pragma once
// The busiest hunt frame, shared by the drawing benchmarks: the real levelled hunt (set up by
// the game, 1.5 s in: HUD, labels, scope) with the most sharks a phase-3 wave gives on the
// water at once, the blood splash, the falling bullet turned halfway and the scope kicked
// mid-recoil, the aim off the centre so the sea shows its edge. Its quads are recorded once
// from the node tree (`busiestFrame()`), then drawn by our renderer (`drawOurs`) or as direct SDL
// calls worked out beforehand (`prepareDirect`, `drawDirect`: the floor for SDL). `windowQuads`
// are the quads the window draws for the same tree: the sea's mirrored copies included.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "engine/Texture.h"
#include "game/app/GameValues.h"
#include "game/hunt/Screen1.h"
#include "host/common/SeaMirror.h"
#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"

namespace bench {
inline constexpr int kW = 1024, kH = 768;

// Keeps every quad a frame draws.
class Recorder : public engine::RenderBackend {
public:
    void beginFrame(engine::Size) override {}
    void drawSprite(const engine::SpriteQuad& quad) override {
        sprites.push_back(quad);
        order.push_back(false);
    }
    void drawText(const engine::TextQuad& quad) override {
        texts.push_back(quad);
        order.push_back(true);
    }
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    std::vector<engine::SpriteQuad> sprites;
    std::vector<engine::TextQuad> texts;
    std::vector<bool> order;  // true: the next text, false: the next sprite
};

struct Frame {
    engine::Scene* scene = nullptr;  // retained by the director
    Recorder quads;
    Recorder windowQuads;  // through the window's sea mirror
};

inline engine::Sprite* shark(HuntScreen* hunt, const char* file, engine::Vec2 at, float scale, bool flipped, std::uint8_t opacity) {
    engine::Sprite* s = engine::Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    s->setFlippedX(flipped);
    s->setOpacity(opacity);
    hunt->Background->addChild(s);
    return s;
}

inline Frame& busiestFrame() {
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
        // Aimed up and to the left, as at a shark near the top: the sea's left and top edges
        // and their corner lie inside the frame.
        hunt->Background->setPosition(hunt->CentreX + 200, hunt->CentreY - 150);

        f.scene->visit(f.quads, engine::AffineTransform::identity());
        auto recorder = std::make_shared<Recorder>();
        host::SeaMirrorRenderer mirror(recorder);
        mirror.beginFrame(engine::Size(kW, kH));
        f.scene->visit(mirror, engine::AffineTransform::identity());
        f.windowQuads = *recorder;
        return f;
    }();
    return frame;
}

struct DirectQuad {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    Uint8 alpha;
    SDL_BlendMode blend;
};

// Turns the recorded quads into SDL calls once: textures, rectangles, angles, blend modes.
inline std::vector<DirectQuad> prepareDirect(SDL_Renderer* renderer, const Recorder& quads, std::vector<SDL_Texture*>& owned) {
    std::map<const engine::Texture*, SDL_Texture*> textures;
    std::vector<DirectQuad> out;
    auto place = [&](SDL_Texture* texture, const engine::AffineTransform& t, float w, float h, std::uint8_t opacity, bool flipped, bool opaque) {
        const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
        const float cx = t.a * w / 2 + t.c * h / 2 + t.tx, cy = kH - (t.b * w / 2 + t.d * h / 2 + t.ty);
        // A negative determinant mirrors the picture: a flip, then the turn that is left.
        const bool mirror = (t.a * t.d - t.b * t.c < 0) != flipped;
        const double angle = (t.a * t.d - t.b * t.c < 0 ? std::atan2(t.b, -t.a) : std::atan2(-t.b, t.a)) * 180.0 / M_PI;
        out.push_back({texture, {cx - sx * w / 2, cy - sy * h / 2, sx * w, sy * h}, std::fabs(angle) < 1e-3 ? 0.0 : angle, mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, opacity, opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND});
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

inline void drawOurs(sdl::SdlRenderer& renderer, const Recorder& quads) {
    renderer.beginFrame(engine::Size(kW, kH));
    std::size_t s = 0, x = 0;
    for (bool isText : quads.order) {
        if (isText) renderer.drawText(quads.texts[x++]);
        else
            renderer.drawSprite(quads.sprites[s++]);
    }
    renderer.endFrame();
}

// Clears the current target and draws the prepared quads into it, as a program of its own would.
inline void clearAndDrawQuads(SDL_Renderer* renderer, const std::vector<DirectQuad>& quads) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const DirectQuad& q : quads) {
        SDL_SetTextureBlendMode(q.texture, q.blend);
        SDL_SetTextureAlphaMod(q.texture, q.alpha);
        if (q.angle == 0 && q.flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer, q.texture, nullptr, &q.dst);
        else
            SDL_RenderCopyExF(renderer, q.texture, nullptr, &q.dst, q.angle, nullptr, q.flip);
    }
}

// The same, then presents.
inline void drawDirect(SDL_Renderer* renderer, const std::vector<DirectQuad>& quads) {
    clearAndDrawQuads(renderer, quads);
    SDL_RenderPresent(renderer);
}

}  // namespace bench

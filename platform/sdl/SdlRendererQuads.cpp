// Drawing on SDL_Renderer: the game's textures and quads, and the overlays' filled shapes. The
// renderer's contract: SdlRenderer.h; its frames: SdlRenderer.cpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/Texture.h"
#include "platform/sdl/SdlRenderer.h"

namespace sdl {

namespace {
constexpr float kPi = 3.14159265358979f;
SDL_BlendMode blendFor(SDL_Color color) { return color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE; }
}  // namespace

// ---- Quads ------------------------------------------------------------------------------------

SDL_Texture* SdlRenderer::textureFor(const engine::Texture& texture, bool& opaque) {
    if (auto it = textures_.find(texture.id()); it != textures_.end()) {
        opaque = it->second.opaque;
        return it->second.texture;
    }
    const engine::Image& image = texture.image();
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!made) {
        engine::logLine("renderer: cannot make a texture for '%s': %s", texture.name().c_str(), SDL_GetError());
        textures_[texture.id()] = CachedTexture{nullptr, image.opaque};
        return nullptr;
    }
    // Convert once, here, so every blit later runs in the target's format.
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, format_, converted.data(), image.width * 4);
    SDL_UpdateTexture(made, nullptr, converted.data(), image.width * 4);
    SDL_SetTextureBlendMode(made, image.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (linear_) SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    textures_[texture.id()] = CachedTexture{made, image.opaque};
    opaque = image.opaque;
    return made;
}

void SdlRenderer::forEachTexture(const std::function<void(SDL_Texture*)>& visit) {
    for (auto& [id, cached] : textures_) {
        if (cached.texture) visit(cached.texture);
        for (SDL_Texture* mirrored : cached.mirrored)
            if (mirrored) visit(mirrored);
    }
}

SDL_Texture* SdlRenderer::mirroredFor(const engine::Texture& texture, SDL_RendererFlip flip) {
    auto it = textures_.find(texture.id());
    if (it == textures_.end() || !it->second.texture) return nullptr;
    const bool horizontal = (flip & SDL_FLIP_HORIZONTAL) != 0, vertical = (flip & SDL_FLIP_VERTICAL) != 0;
    SDL_Texture*& made = it->second.mirrored[horizontal && vertical ? 2 : vertical ? 1
                                                                                   : 0];
    if (made) return made;
    const engine::Image& image = texture.image();
    const std::size_t w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
    std::vector<std::uint32_t> pixels(w * h);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, format_, pixels.data(), image.width * 4);
    if (vertical)
        for (std::size_t y = 0; y < h / 2; ++y) std::swap_ranges(pixels.begin() + y * w, pixels.begin() + (y + 1) * w, pixels.begin() + (h - 1 - y) * w);
    if (horizontal)
        for (std::size_t y = 0; y < h; ++y) std::reverse(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!made) return nullptr;
    SDL_UpdateTexture(made, nullptr, pixels.data(), image.width * 4);
    if (linear_) SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

void SdlRenderer::textureReleased(const engine::Texture& texture) {
    auto it = textures_.find(texture.id());
    if (it == textures_.end()) return;
    // The window may still draw the last frame again for a screenshot: keep the pictures until
    // the next frame begins.
    SDL_Texture* const all[] = {it->second.texture, it->second.mirrored[0], it->second.mirrored[1], it->second.mirrored[2]};
    for (SDL_Texture* made : all) {
        if (!made) continue;
        if (offscreen_) SDL_DestroyTexture(made);
        else
            retired_.push_back(made);
    }
    textures_.erase(it);
}

void SdlRenderer::drawSprite(const engine::SpriteQuad& quad) {
    if (!inFrame_ || !quad.texture || quad.opacity == 0) return;
    bool opaque = false;
    SDL_Texture* texture = textureFor(*quad.texture, opaque);
    if (!texture) return;
    drawQuad(texture, quad.transform, quad.width, quad.height, quad.opacity, quad.flippedX, opaque, quad.texture);
}

// The content rectangle (0, 0)-(w, h), y up, maps to the frame (y down) by
//   x' = a·x + c·y + tx,   y' = H − (b·x + d·y + ty).
// In picture coordinates (u right, v down, v = h − y) the picture's axes land on
//   col1 = (a, −b) per unit of u and col2 = (−c, d) per unit of v.
// When the two are perpendicular the map is a rotation of a (possibly mirrored) scaled
// rectangle, which is exactly what SDL_RenderCopyEx draws: its centre is where the content's
// centre lands, its size the axes' lengths, a negative determinant a horizontal mirror.
void SdlRenderer::drawQuad(SDL_Texture* texture, const engine::AffineTransform& t, float w, float h, std::uint8_t opacity, bool flippedX, bool opaque,
                           const engine::Texture* picture) {
    if (w <= 0 || h <= 0) return;
    const float H = static_cast<float>(frameH_);
    const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    if (sx * w < 1e-3f || sy * h < 1e-3f) return;

    const bool blend = !opaque || opacity < 255;
    if (!blend) ++stats_.unblended;
    Draw draw;
    draw.texture = texture;
    draw.blend = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    draw.color.a = opacity;

    const float dot = -(t.a * t.c + t.b * t.d);  // col1 · col2
    if (std::fabs(dot) <= 1e-4f * sx * sy) {
        const float det = t.a * t.d - t.b * t.c;
        bool mirror = det < 0;
        const float theta = mirror ? std::atan2(t.b, -t.a) : std::atan2(-t.b, t.a);
        if (flippedX) mirror = !mirror;
        const float cx = t.a * w / 2 + t.c * h / 2 + t.tx;
        const float cy = H - (t.b * w / 2 + t.d * h / 2 + t.ty);
        const float dw = sx * w, dh = sy * h;
        const SDL_FRect dst{cx - dw / 2, cy - dh / 2, dw, dh};
        float degrees = theta * 180.0f / kPi;
        if (std::fabs(degrees) < 1e-3f) degrees = 0;
        draw.rect = dst;
        // Software: a half turn and mirrors are a mirrored texture drawn straight (a half turn
        // is both mirrors; a half turn of a left-right mirror, a top-bottom one).
        const bool halfTurn = std::fabs(std::fabs(degrees) - 180.0f) < 1e-3f;
        if (software_ && picture && (mirror || halfTurn) && (degrees == 0 || halfTurn)) {
            const int flip = (mirror != halfTurn ? SDL_FLIP_HORIZONTAL : 0) | (halfTurn ? SDL_FLIP_VERTICAL : 0);
            if (SDL_Texture* mirrored = mirroredFor(*picture, static_cast<SDL_RendererFlip>(flip))) {
                draw.texture = mirrored;
                draw.kind = Draw::Kind::Copy;
                ++stats_.mirroredCopies;
                submit(draw);
                return;
            }
        }
        if (degrees == 0 && !mirror) {
            draw.kind = Draw::Kind::Copy;
            ++stats_.copies;
        } else {
            draw.kind = Draw::Kind::CopyEx;
            draw.angle = degrees;
            draw.flip = mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
            ++stats_.rotatedCopies;
        }
        submit(draw);
        return;
    }

    // A sheared picture: two triangles, UVs inside [0, 1].
    auto corner = [&](float x, float y) { return SDL_FPoint{t.a * x + t.c * y + t.tx, H - (t.b * x + t.d * y + t.ty)}; };
    const SDL_Color color{255, 255, 255, opacity};
    const float u0 = flippedX ? 1.0f : 0.0f, u1 = flippedX ? 0.0f : 1.0f;
    draw.kind = Draw::Kind::Geometry;
    draw.vertices[0] = {corner(0, 0), color, {u0, 1}};
    draw.vertices[1] = {corner(w, 0), color, {u1, 1}};
    draw.vertices[2] = {corner(0, h), color, {u0, 0}};
    draw.vertices[3] = {corner(w, h), color, {u1, 0}};
    submit(draw);
    ++stats_.geometry;
}

// ---- Shapes -----------------------------------------------------------------------------------

void SdlRenderer::submitShape(Draw::Kind kind, const SDL_FRect& rect, SDL_Color color) {
    if (!inFrame_) return;
    Draw draw;
    draw.kind = kind;
    draw.rect = rect;
    draw.color = color;
    draw.blend = blendFor(color);
    submit(draw);
}

void SdlRenderer::fillRect(const SDL_FRect& rect, SDL_Color color) { submitShape(Draw::Kind::Fill, rect, color); }

void SdlRenderer::outlineRect(const SDL_FRect& rect, SDL_Color color) { submitShape(Draw::Kind::Outline, rect, color); }

void SdlRenderer::fillTriangles(const std::vector<SDL_FPoint>& corners, SDL_Color color) {
    if (!inFrame_) return;
    Draw draw;
    draw.kind = Draw::Kind::Geometry;
    draw.color = color;
    draw.blend = blendFor(color);
    // One triangle a draw: the fourth corner repeats the third, so the quad's second half is
    // empty.
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        for (int k = 0; k < 4; ++k) draw.vertices[k] = SDL_Vertex{corners[i + static_cast<std::size_t>(std::min(k, 2))], color, SDL_FPoint{0, 0}};
        submit(draw);
    }
}

}  // namespace sdl

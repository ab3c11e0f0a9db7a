// The window's transient notes. What they show and for how long: Toasts.h.

#include "host/desktop/Toasts.h"

#include <algorithm>

#include "platform/sdl/SdlRenderer.h"

namespace host {

void Toasts::show(std::string text, double now) {
    expire(now);
    notes_.push_back(Note{std::move(text), now});
    while (notes_.size() > kMaxShown) notes_.erase(notes_.begin());
}

void Toasts::expire(double now) {
    notes_.erase(std::remove_if(notes_.begin(), notes_.end(), [now](const Note& n) { return now - n.since >= kSeconds; }), notes_.end());
}

const std::vector<std::string>& Toasts::shown(double now) {
    expire(now);
    texts_.clear();
    for (const Note& n : notes_) texts_.push_back(n.text);
    return texts_;
}

void Toasts::draw(sdl::SdlRenderer& r, const std::string& font, double now) {
    expire(now);
    if (notes_.empty()) return;
    const float s = std::max(0.5f, std::min(static_cast<float>(r.frameWidth()) / 1024.0f, static_cast<float>(r.frameHeight()) / 768.0f));
    const float size = 22 * s, padX = 18 * s, padY = 8 * s, gap = 8 * s;
    float bottom = static_cast<float>(r.frameHeight()) - 150 * s;  // above the fire button's row
    for (auto it = notes_.rbegin(); it != notes_.rend(); ++it) {
        const double left = kSeconds - (now - it->since);
        const float fade = left < kFadeSeconds ? static_cast<float>(std::max(0.0, left / kFadeSeconds)) : 1.0f;
        const SDL_FPoint m = r.measure(font, size, it->text);
        const float w = std::min(m.x + 2 * padX, static_cast<float>(r.frameWidth()) - 20);
        const float h = m.y + 2 * padY;
        const SDL_FRect box{(static_cast<float>(r.frameWidth()) - w) / 2, bottom - h, w, h};
        r.fillRect(box, SDL_Color{11, 34, 54, static_cast<Uint8>(220 * fade)});
        r.outlineRect(box, SDL_Color{120, 200, 255, static_cast<Uint8>(255 * fade)});
        r.drawTextAt(font, size, it->text, SDL_Color{240, 248, 255, static_cast<Uint8>(255 * fade)}, box.x + padX, box.y + padY);
        bottom = box.y - gap;
    }
}

}  // namespace host

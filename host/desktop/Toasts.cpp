// The window's transient notes. What they show and for how long: Toasts.h.

#include "host/desktop/Toasts.h"

#include <algorithm>

#include "platform/sdl/SdlRenderer.h"

namespace host {

// Keeps a short queue of timed notes, oldest first, and draws the newest of them in a given band.
// Adding, listing and drawing all drop run-out notes first, by the time the caller passes in, so
// no timer is needed. Times should come from one steady clock.
void Toasts::show(std::string text, double now) {
    expire(now);
    notes_.push_back(Note{std::move(text), now});
    while (notes_.size() > kMaxShown) notes_.erase(notes_.begin());
}

void Toasts::expire(double now) {
    notes_.erase(std::remove_if(notes_.begin(), notes_.end(), [now](const Note& n) { return now - n.since >= kSeconds; }), notes_.end());
}

// The returned list is a member that the next call refills, so copy it to keep it.
const std::vector<std::string>& Toasts::shown(double now) {
    expire(now);
    texts_.clear();
    for (const Note& n : notes_) texts_.push_back(n.text);
    return texts_;
}

void Toasts::draw(sdl::SdlRenderer& r, const std::string& font, double now, const Place& place) {
    expire(now);
    boxes_.clear();
    if (notes_.empty()) return;
    const float fw = static_cast<float>(r.frameWidth());
    const float s = std::max(0.5f, std::min(fw / 1024.0f, static_cast<float>(r.frameHeight()) / 768.0f));
    const float padX = 18 * s, padY = 8 * s, gap = 8 * s;
    const float room = place.right - place.left;
    float y = place.y;
    // Downwards: oldest first; upwards: newest first, so the newest is at the bottom either way.
    const std::size_t shown = std::min(place.most, notes_.size()), first = notes_.size() - shown;
    for (std::size_t k = 0; k < shown; ++k) {
        const Note& note = place.upwards ? notes_[notes_.size() - 1 - k] : notes_[first + k];
        const double left = kSeconds - (now - note.since);
        // Opaque until the last 0.4 seconds, then linear: at age 2.3, 0.2 seconds are left and
        // fade is 0.5.
        const float fade = left < kFadeSeconds ? static_cast<float>(std::max(0.0, left / kFadeSeconds)) : 1.0f;
        float size = 22 * s;
        // Shrinks the font in proportion: text 528 wide with 264 free is drawn at half size. It is
        // measured again below for the box.
        if (const float wide = r.measure(font, size, note.text).x; wide + 2 * padX > room) size *= (room - 2 * padX) / wide;
        const SDL_FPoint m = r.measure(font, size, note.text);
        const float w = m.x + 2 * padX, h = m.y + 2 * padY;
        // Going upwards, y is the box's bottom edge; going downwards, its top.
        const SDL_FRect box{place.left + (room - w) / 2, place.upwards ? y - h : y, w, h};
        boxes_.push_back(box);
        r.fillRect(box, SDL_Color{11, 34, 54, static_cast<Uint8>(220 * fade)});
        r.outlineRect(box, SDL_Color{120, 200, 255, static_cast<Uint8>(255 * fade)});
        r.drawTextAt(font, size, note.text, SDL_Color{240, 248, 255, static_cast<Uint8>(255 * fade)}, box.x + padX, box.y + padY);
        y = place.upwards ? box.y - gap : box.y + h + gap;
    }
}

}  // namespace host

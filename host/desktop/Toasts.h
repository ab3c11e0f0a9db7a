#pragma once
// Short notes the window shows over the game for a moment ("aim sensitivity 1.25", "mouse aim
// on", "screenshot saved: pelagor-….png", "pad connected: …"), in a band the caller chooses
// where they cover no control (Overlays.cpp), centred in it and made smaller rather than wider
// than it, newest at the bottom, at most kMaxShown at once, each for kSeconds of real time
// and then faded out. They take no input.
//
// Time is the caller's (seconds, any steady origin), so tests can step it.

#include <SDL.h>

#include <string>
#include <vector>

namespace sdl {
class SdlRenderer;
}

namespace host {

class Toasts {
public:
    static constexpr double kSeconds = 2.5;
    static constexpr double kFadeSeconds = 0.4;
    static constexpr std::size_t kMaxShown = 3;

    // Adds a note at `now`; the oldest goes when more than kMaxShown are up.
    void show(std::string text, double now);
    // The notes still up at `now`, oldest first (drops those that have run out).
    const std::vector<std::string>& shown(double now);
    // Where the notes go, in frame pixels: between `left` and `right`, from `y` down (or up).
    struct Place {
        float left = 0, right = 0, y = 0;
        bool upwards = false;
        std::size_t most = kMaxShown;  // the newest this many are drawn
    };
    void draw(sdl::SdlRenderer& renderer, const std::string& fontPath, double now, const Place& place);

    // Where the notes were drawn last, in frame pixels (tests).
    const std::vector<SDL_FRect>& lastBoxes() const { return boxes_; }

private:
    struct Note {
        std::string text;
        double since = 0;
    };
    void expire(double now);
    std::vector<Note> notes_;
    std::vector<std::string> texts_;
    std::vector<SDL_FRect> boxes_;
};

}  // namespace host

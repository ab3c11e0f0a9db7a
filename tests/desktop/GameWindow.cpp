// The real game in a real window for the desktop tests: see GameWindow.h.

#include "tests/desktop/GameWindow.h"

#include <cmath>

namespace desktop_test {

bool GameWindow::pumpEvents() {
    if (!host::WindowPlatform::pumpEvents()) return false;
    ++frame_;
    if (next_ >= steps_.size()) return false;
    Entry& entry = steps_[next_];
    if (entry.step()) {
        ++next_;
        inStep_ = 0;
        return next_ < steps_.size();
    }
    if (++inStep_ >= entry.frames) {
        failure_ = "step " + std::to_string(next_ + 1) + " '" + entry.name + "' was not done within " + std::to_string(entry.frames) +
                   " frames (screen " + runningScreen() + ")";
        return false;
    }
    return true;
}

SDL_Point GameWindow::screenPoint(float frameX, float frameY) const {
    const SDL_FRect shown = renderer()->frameRectInDrawable();
    int ww = 0, wh = 0, dw = 0, dh = 0, x = 0, y = 0;
    SDL_GetWindowSize(window(), &ww, &wh);
    SDL_GetRendererOutputSize(renderer()->sdlRenderer(), &dw, &dh);
    SDL_GetWindowPosition(window(), &x, &y);
    const float drawX = shown.x + frameX * shown.w / static_cast<float>(renderer()->frameWidth());
    const float drawY = shown.y + frameY * shown.h / static_cast<float>(renderer()->frameHeight());
    const float sx = dw > 0 ? static_cast<float>(ww) / static_cast<float>(dw) : 1, sy = dh > 0 ? static_cast<float>(wh) / static_cast<float>(dh) : 1;
    return SDL_Point{x + static_cast<int>(std::lround(drawX * sx)), y + static_cast<int>(std::lround(drawY * sy))};
}

bool GameWindow::clickFrame(float frameX, float frameY, int button) {
    const SDL_Point p = screenPoint(frameX, frameY);
    return x_.xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)}) && x_.xdotool({"click", std::to_string(button)});
}

bool GameWindow::clickControl(const std::vector<std::string>& pictures, int button) {
    const std::optional<engine::Vec2> at = sdl::findControl(pictures);
    if (!at) return false;
    return clickFrame(at->x, at->y, button);
}

int GameWindow::play(bool fullscreen, int width, int height) {
    host::HostOptions options;
    options.windowWidth = width;
    options.windowHeight = height;
    options.storePath = x_.file("progress.db");
    options.seed = 7;
    options.fullscreen = fullscreen;
    host::RunSetup setup;
    setup.startJava = false;
    setup.assetDir = PELAGOR_ASSET_DIR;
    setup.makeApplication = [] { return std::make_unique<GameApplication>(); };
    next_ = 0;
    inStep_ = 0;
    frame_ = 0;
    failure_.clear();
    return host::runGame(options, *this, setup);
}

}  // namespace desktop_test

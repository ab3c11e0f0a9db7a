// The real game in a real window for the desktop tests: see GameWindow.h.

#include "tests/desktop/GameWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace desktop_test {

namespace {
// The best match so far: a null sprite means none yet, and rank is its position in the list of
// wanted pictures, lower being preferred. The sprite belongs to the scene.
struct Found {
    const engine::Sprite* sprite = nullptr;
    std::size_t rank = 0;
};

// Walks in draw order, so a later match is in front of an earlier one.
void search(const engine::Node* node, const std::vector<std::string>& pictures, engine::Size window, Found& best) {
    // Returning here skips the children too, so nothing under a hidden node is found.
    if (!node->isVisible()) return;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        const auto it = std::find(pictures.begin(), pictures.end(), sprite->file());
        if (it != pictures.end()) {
            const std::size_t rank = static_cast<std::size_t>(it - pictures.begin());
            const engine::Size size = sprite->contentSize();
            const engine::Vec2 centre = sprite->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
            const bool inWindow = centre.x >= 0 && centre.y >= 0 && centre.x <= window.width && centre.y <= window.height;
            // A lower rank wins at any depth, and an equal rank goes to the later sprite, the one
            // in front. With pictures {A, B}, a B found first gives way to an A (0 <= 1), and a B
            // after that does not replace it (1 <= 0 fails).
            if (inWindow && (!best.sprite || rank <= best.rank)) best = Found{sprite, rank};
        }
    }
    for (const engine::Node* child : node->children()) search(child, pictures, window, best);
}
}  // namespace

std::optional<engine::Vec2> findPicture(const std::vector<std::string>& pictures) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Scene* scene = director->runningScene();
    if (!scene) return std::nullopt;
    Found best;
    search(scene, pictures, director->winSize(), best);
    if (!best.sprite) return std::nullopt;
    const engine::Size size = best.sprite->contentSize();
    return director->convertToUI(best.sprite->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
}

std::string GameWindow::runningScreen() {
    const engine::Scene* scene = engine::Director::getInstance()->runningScene();
    const engine::Node* screen = scene ? scene->screen() : nullptr;
    return screen ? screen->typeName() : std::string();
}

// Runs the script, at most one step a frame, after the real events have been handled. A step that
// returns false is tried again on the next frame. Returning false from here ends the game, after
// the last step as well as after a failure.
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
    // With a limit of 60 a step is tried 60 times, and the 60th false is the failure.
    if (++inStep_ >= entry.frames) {
        failure_ = "step " + std::to_string(next_ + 1) + " '" + entry.name + "' was not done within " + std::to_string(entry.frames) +
                   " frames (screen " + runningScreen() + ")";
        return false;
    }
    return true;
}

// Goes from frame to drawable pixels, then to window units, then to the screen. For example, a
// frame 1000 wide shown 500 wide from x 100 puts frameX 200 at pixel 200; a window of 640 over a
// drawable of 1280 halves that to 100, and a window at x 10 gives 110.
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
    const std::optional<engine::Vec2> at = findPicture(pictures);
    // Nothing is clicked while the picture is not on screen; a step that passes this false on is
    // tried again on the next frame.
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
    // The steps themselves stay, so a second call plays the same script from its start.
    next_ = 0;
    inStep_ = 0;
    frame_ = 0;
    failure_.clear();
    // Passing this object as the platform is what makes the game call pumpEvents() above.
    return host::runGame(options, *this, setup);
}

}  // namespace desktop_test

#pragma once
// The real game in a real window, in this process, on the test's own X server, driven from
// outside by real X input and checked on screenshots.
//
// `GameWindow` is the desktop window with two changes for tests: every frame is exactly
// 1/60 s and is not paced (so a level's 31 s take a few seconds), and after the window's own
// events each frame it runs the test's steps. A step is a function called once a frame until
// it says it is done (it may act: type a key with xdotool, take a screenshot; or wait for the
// game to reach a state); a step that is not done within its frames fails the run, which then
// ends as if the window were closed. `play()` runs the whole game (host::runGame with the
// game's own application) until the steps are done.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "game/app/GameApplication.h"
#include "game/app/GameValues.h"
#include "host/run/Runner.h"
#include "host/desktop/WindowPlatform.h"
#include "host/desktop/ControlKeys.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/desktop/XServer.h"

namespace desktop_test {

// The view location (window pixels, origin top left) of the centre of the front-most visible
// sprite in the running scene that shows one of `pictures` (earlier pictures win) with its
// centre inside the window; nullopt when the running screen shows none. What a player looking
// for a button by its picture would find.
std::optional<engine::Vec2> findPicture(const std::vector<std::string>& pictures);

class GameWindow : public host::WindowPlatform {
public:
    using Step = std::function<bool()>;

    explicit GameWindow(XServer& x) : x_(x) {}

    // The running screen's class name ("MainMenu", "Screen1", ...); empty when no scene runs.
    static std::string runningScreen();
    // The keys that press the game's controls, with the focus ring (ControlKeys.h).
    const host::ControlKeys& keys() const { return *controlKeys(); }

    // Adds a step; `frames`: how long it may take.
    GameWindow& then(std::string name, Step step, int frames = 900) {
        steps_.push_back({std::move(name), std::move(step), frames});
        return *this;
    }
    // Waits until the running screen is `screen`.
    GameWindow& waitScreen(const std::string& screen, int frames = 900) {
        return then(
            "reach " + screen, [screen] { return runningScreen() == screen; }, frames);
    }
    GameWindow& waitFrames(int n) {
        auto left = std::make_shared<int>(n);
        return then(
            "wait " + std::to_string(n) + " frames", [left] { return --*left <= 0; }, n + 2);
    }
    // Acts once (a step that is done at once); false from `action` fails the run.
    GameWindow& act(std::string name, std::function<bool()> action) { return then(std::move(name), std::move(action), 1); }
    GameWindow& key(const std::string& keys) {
        return act("key " + keys, [this, keys] { return x_.xdotool({"key", "--clearmodifiers", keys}); });
    }

    // Where a point of the frame (window pixels of the game, origin top left) is on the X
    // screen: through the window's letterboxing and its place.
    SDL_Point screenPoint(float frameX, float frameY) const;
    // Clicks at the centre of the control that shows one of `pictures` (as a player sees it).
    bool clickControl(const std::vector<std::string>& pictures, int button = 1);
    bool clickFrame(float frameX, float frameY, int button = 1);

    // Runs the game (--window width x height, the store in the X server's scratch folder) until the
    // steps are done; the exit status of the run. `failure` says which step failed, if one did.
    int play(bool fullscreen = false, int width = 1024, int height = 768);
    const std::string& failure() const { return failure_; }
    int frame() const { return frame_; }

    bool pumpEvents() override;
    float nextFrameDelta() override { return 1.0f / 60; }
    void endFrame() override {}

private:
    struct Entry {
        std::string name;
        Step step;
        int frames;
    };
    XServer& x_;
    std::vector<Entry> steps_;
    std::size_t next_ = 0;
    int inStep_ = 0;
    int frame_ = 0;
    std::string failure_;
};

}  // namespace desktop_test

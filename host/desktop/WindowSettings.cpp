// The player's settings applied to the desktop window: the sensitivity keys, the settings
// panel's changes and desktop.conf (Settings.h).

#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "host/java/JavaHost.h"
#include "host/java/OnlineBoard.h"
#include "host/desktop/WindowPlatform.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"

namespace host {

namespace {
// A ratio, not an amount, so a step feels alike at low and high sensitivity and a step down undoes
// a step up.
constexpr float kSensitivityStep = 1.25f;
}  // namespace

// The sign of `steps` gives the direction and its size the number of steps: from 1.00, +2 gives
// 1.5625 (shown as 1.56) and -1 gives 0.80. Both axes are scaled by the same factor, which keeps a
// left-right to up-down ratio the player has set. Zero steps still shows the toast and saves.
void WindowPlatform::changeSensitivity(int steps) {
    if (!input_) return;
    float x = input_->sensitivityX(), y = input_->sensitivityY();
    for (int i = 0; i < std::abs(steps); ++i) {
        x = steps > 0 ? x * kSensitivityStep : x / kSensitivityStep;
        y = steps > 0 ? y * kSensitivityStep : y / kSensitivityStep;
    }
    input_->setSensitivity(x, y);
    // Read back instead of copied from x and y, so the toast, the panel and the saved file show
    // what the input really uses.
    settings_.sensitivityX = input_->sensitivityX();
    settings_.sensitivityY = input_->sensitivityY();
    engine::logLine("input: aim sensitivity %.2f", static_cast<double>(input_->sensitivity()));
    char text[96];
    if (settings_.sensitivityX == settings_.sensitivityY)
        std::snprintf(text, sizeof text, "Aim sensitivity %.2f", static_cast<double>(settings_.sensitivityX));
    else
        std::snprintf(text, sizeof text, "Aim sensitivity %.2f left-right, %.2f up-down", static_cast<double>(settings_.sensitivityX),
                      static_cast<double>(settings_.sensitivityY));
    showToast(text);
    if (overlays_) overlays_->settings().sync(settings_);
    saveSettings();
}

void WindowPlatform::openSettings() {
    if (!overlays_) return;
    // The window's actual state may differ from the stored setting, and the panel has to start
    // from the actual one.
    settings_.fullscreen = fullscreen_;
    overlays_->settings().open(settings_);
}

// Takes the changed settings over, passes them to the parts that are present, and writes the file
// only if something differs from the copy in `before`.
void WindowPlatform::applySettings(const DesktopSettings& changed) {
    const DesktopSettings before = settings_;
    settings_.sensitivityX = changed.sensitivityX;
    settings_.sensitivityY = changed.sensitivityY;
    settings_.invertX = changed.invertX;
    settings_.invertY = changed.invertY;
    settings_.mouseAim = changed.mouseAim;
    settings_.aimWith = changed.aimWith;
    settings_.musicVolume = changed.musicVolume;
    settings_.effectsVolume = changed.effectsVolume;
    settings_.board = changed.board;
    settings_.boardServer = changed.boardServer;
    settings_.boardName = changed.boardName;
    const BoardSettings board{settings_.board, settings_.boardServer, settings_.boardName};
    // Restarting the client for an unrelated change, such as volume, is avoided by comparing the
    // three board values with the old ones.
    if (!(board == BoardSettings{before.board, before.boardServer, before.boardName}) && !boardDir_.empty()) {
        // The client follows at once; a session plays for the board only when it was on at launch.
        if (board.on) startBoardClient(boardDir_, board);
        else
            stopBoardClient();
    }
    if (input_) {
        input_->setSensitivity(settings_.sensitivityX, settings_.sensitivityY);
        input_->setInvert(settings_.invertX, settings_.invertY);
        input_->setMouseAim(settings_.mouseAim);
        // Stick gives (true, false), PadTilt gives (false, true), and any other choice turns both
        // on.
        input_->setAimWith(settings_.aimWith != AimWith::PadTilt, settings_.aimWith != AimWith::Stick);
    }
    // Volumes are stored as percentages and handed over as fractions: 80 becomes 0.8.
    if (audio_) audio_->setVolumes(static_cast<float>(settings_.musicVolume) / 100.0f, static_cast<float>(settings_.effectsVolume) / 100.0f);
    // Compared with the window's live state because the call can only flip it; the result is then
    // read back, so a switch that did not happen is not saved as done.
    if (changed.fullscreen != fullscreen_) toggleFullscreen();
    settings_.fullscreen = fullscreen_;
    if (!(settings_ == before)) saveSettings();
}

// Without a path the settings last only for this run; a failed write is logged and play goes on.
void WindowPlatform::saveSettings() const {
    if (settingsPath_.empty()) return;
    std::string error;
    if (!saveDesktopSettings(settingsPath_, settings_, error)) engine::warnLine("window: cannot save the settings: %s", error.c_str());
}

}  // namespace host

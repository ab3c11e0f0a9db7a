// The script's commands as the frame loop runs them (Runner.h: each frame): waits and steps,
// touches and taps in the script's coordinates, tilt, the app's background and foreground,
// message boxes, the state dump and screenshots.

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "host/common/OutputCheck.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"
#include "host/run/Run.h"
#include "host/run/StateDump.h"

namespace host {

using Kind = ScriptCommand::Kind;

// One message, and the run ends where it is (exit status 2).
void Run::refuse(const std::string& message) {
    std::fprintf(stderr, "pelagor: %s\n", message.c_str());
    refused_ = true;
    quit_ = true;
}

bool Run::waiting() const {
    if (framesLeft_ > 0) return true;
    return waitUntilSeconds_ >= 0 && seconds_ + 1e-4 < waitUntilSeconds_;
}

// True when the frame about to run is the last before a batch of commands with a screenshot.
bool Run::screenshotDueAfterThisFrame() const {
    if (framesLeft_ > 1) return false;
    const std::vector<std::uint64_t>& after = plan_.shotAfterFrameCommand;
    return std::binary_search(after.begin(), after.end(), frameCommandsRun_);
}

engine::Vec2 Run::toView(double x, double y) const {
    const engine::Size win = engine::Director::getInstance()->winSize();
    const double height = win.height > 0 ? win.height : options_.windowHeight;
    return engine::Vec2(static_cast<float>(x), static_cast<float>(height - y));
}

int Run::freeTouchId() const {
    int id = 0;
    while (std::find(busyIds_.begin(), busyIds_.end(), id) != busyIds_.end()) ++id;
    return id;
}

void Run::runCommand(const ScriptCommand& cmd) {
    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* events = director->eventDispatcher();
    engine::Application* app = engine::Application::getInstance();
    if ((cmd.kind == Kind::Wait && cmd.frames > 0) || (cmd.kind == Kind::Frames && cmd.frames > 0) || cmd.kind == Kind::Step)
        ++frameCommandsRun_;
    switch (cmd.kind) {
        case Kind::Wait:
            if (headless_) framesLeft_ = cmd.frames;
            else
                waitUntilSeconds_ = seconds_ + cmd.seconds;
            break;
        case Kind::Frames: framesLeft_ = cmd.frames; break;
        case Kind::Step:
            framesLeft_ = 1;
            stepSeconds_ = cmd.step;
            break;
        case Kind::Set: break;  // applied before launch
        case Kind::Tap: {
            const int id = freeTouchId();
            busyIds_.push_back(id);
            const engine::Vec2 view = toView(cmd.x, cmd.y);
            events->queueTouches(engine::TouchPhase::Began, {{id, view}});
            tapEnds_.push_back({id, view});
            break;
        }
        case Kind::Down:
            heldId_ = freeTouchId();
            busyIds_.push_back(heldId_);
            events->queueTouches(engine::TouchPhase::Began, {{heldId_, toView(cmd.x, cmd.y)}});
            break;
        case Kind::Move: events->queueTouches(engine::TouchPhase::Moved, {{heldId_, toView(cmd.x, cmd.y)}}); break;
        case Kind::Up:
            events->queueTouches(engine::TouchPhase::Ended, {{heldId_, toView(cmd.x, cmd.y)}});
            busyIds_.erase(std::remove(busyIds_.begin(), busyIds_.end(), heldId_), busyIds_.end());
            heldId_ = -1;
            break;
        case Kind::Tilt:
            tilt_ = true;
            tiltX_ = cmd.x;
            tiltY_ = cmd.y;
            break;
        case Kind::TiltOff: tilt_ = false; break;
        case Kind::Background: app->enterBackground(); break;
        case Kind::Foreground: app->enterForeground(); break;
        case Kind::Dismiss:
            if (!engine::dismissMessageBox()) engine::logLine("host: dismiss: no message box is showing");
            break;
        case Kind::State: traceGameState(); break;
        case Kind::Screenshot: screenshot(cmd); break;
        case Kind::Quit: quit_ = true; break;
    }
}

// Written beside its name and renamed into place once checked (SafeFile.h), so what is at the
// name is never written through; a replay's shot never replaces anything.
void Run::screenshot(const ScriptCommand& cmd) {
    const bool replay = !options_.replayPath.empty();
    const std::string file = replay ? shotsDir_ + "/" + cmd.file : cmd.file;
    if (headless_ && !offscreen_) {
        offscreen_ = offscreenRenderer();
        if (!offscreen_ && !engine::hasRenderBackend()) {
            warn("host: screenshot " + quotedPath(file) + ": the offscreen renderer could not start");
            return;
        }
    }
    const RunFile output{"screenshot on line " + std::to_string(cmd.line), file};
    // Said of a run that has started: the trace and the store are open by now.
    const auto stop = [&](std::string message) {
        const std::string tail = "; nothing was opened or written";
        if (message.ends_with(tail)) message.resize(message.size() - tail.size());
        refuse(message + "; nothing was written to it, and the run stopped there");
    };
    // Asked again now: files come and go while a run goes on.
    if (const std::string clash = findOutputClash(inputs_, {output}); !clash.empty()) return stop(clash);
    PlacedWrite result;
    const auto write = [](const std::string& temp, std::string& error) {
        std::string why;
        if (engine::renderBackend().saveScreenshot(temp, why)) return true;
        error = "the picture could not be written: " + quoted(why, kQuotedPathChars);
        return false;
    };
    bool cutShort = false;
    const auto check = [&](int fd) {
        if (std::string whole = checkWholePng(fd, file); !whole.empty()) {
            cutShort = true;
            return whole;
        }
        return checkOpenedOutput(fd, output, inputs_);
    };
    const bool written = writeFileInPlace(file, !replay, write, check, result);
    if (written) return;
    if (cutShort) result.refused = false;  // a write that failed, not a refusal
    if (result.refused) return stop(result.error.rfind(output.what, 0) == 0 ? result.error : output.what + " " + result.error);
    warn("host: screenshot " + quotedPath(file) + ": " + result.error);
}

}  // namespace host

#pragma once
// What the host's frame loop needs from the platform it runs on. The headless platform
// (fixed 1/60 s frames, no window, no device) and the desktop window (SDL) implement it; the
// loop itself — launch, script, trace, autoplay, frames — is the same for both (Runner.h).

#include <functional>
#include <string>

#include "host/java/OnlineBoard.h"
#include "host/run/Options.h"

namespace host {

// The longest frame, in seconds: a window frame measured longer (a stall: a dragged window, a
// debugger) counts as one animation interval, and a script's `step` may not ask for more.
inline constexpr float kMaxFrameSeconds = 0.25f;

class HostPlatform {
public:
    virtual ~HostPlatform() = default;
    // Called first, before the run starts any thread of its own (the Java VM's, the picture
    // decoders'): start-up work that must run while the process has one thread. (SDL's start
    // may fork a helper without exec, D-Bus autolaunch, and a child forked while other threads
    // allocate can hang.) Whatever fails here is reported by open(). Default: nothing.
    virtual void prepare(const HostOptions& options) { (void)options; }
    // After prepare(): why the platform cannot start at all (no display to open a window on),
    // or empty. A reason stops the run before it makes or opens anything (exit 1).
    virtual std::string startProblem() const { return {}; }
    // Installs the platform's engine backends (engine::installPlatform). False with a reason
    // when the platform cannot start (the caller reports it and exits).
    virtual bool open(const HostOptions& options, std::string& error) = 0;
    // Moves the platform's own events (window, keys, pad, touches) into the engine's queues.
    // False once the player has closed the window.
    virtual bool pumpEvents() = 0;
    // The length of the next frame in seconds: exactly 1/60 headless, measured in a window.
    virtual float nextFrameDelta() = 0;
    // After the frame: present it and pace the loop (nothing headless).
    virtual void endFrame() = 0;
    virtual bool isHeadless() const = 0;
    virtual void close() = 0;
    // The process is about to leave without close(): write what the platform keeps (the
    // window's settings and place), close nothing. Default: nothing to keep.
    virtual void saveBeforeExit() {}
    // A short note for the player over the game (a window's toast). Default: none; the runner
    // says the same on stderr.
    virtual void showToast(std::string text) { (void)text; }
    // A message that stops the start, shown where the player looks (a window's message box);
    // the runner has said it on stderr already. Default: none.
    virtual void showStartError(const std::string& title, const std::string& text) {
        (void)title;
        (void)text;
    }
    // The session so far as a replay script (host/replay/Recorder.h), for a platform that lets the
    // player save it (the window's F9). Empty: nothing to save. Set before the first frame.
    using ReplaySource = std::function<std::string()>;
    virtual void setReplaySource(ReplaySource source) { (void)source; }
    // The player's online-board settings (OnlineBoard.h), asked once before the session's seed
    // is chosen. Default: off.
    virtual BoardSettings boardSettings() const { return {}; }
};

}  // namespace host

#pragma once
// The host's run: start-up, the frame loop and shutdown, the same for the headless platform
// and the desktop window.
//
// Start-up, in this order: --replay: read the recording's header (window size, seed; a bad one
// stops here, exit 2) and take the recording as the script -> check the whole script, read a line
// at a time within its limits (Script.h; a bad line or a limit stops here, exit 2, nothing else
// touched) -> refuse an output that is an input, an alias or another output (OutputCheck.h: the
// trace, a --record file, screenshots, a replay's --shots folder; exit 2, nothing opened or
// written) -> open the trace and, in a window, the --record file as new files, checked again once
// open (exit 2 when either cannot be written) -> the online board: whether this session plays for
// it, on the seed the server issued (OnlineBoard.h; a headless one then records too) -> seed the
// random source (--seed; a window session without one draws one, so its replay can name it) ->
// platform.prepare (the window starts SDL while the process has one thread) -> resource root
// (Paths.h) -> --replay with screenshots: its shots folder -> --replay: a throwaway folder for the
// store and its leaderboard, removed at the end -> the progress store opens (--store, else the
// user's data dir; one another game holds stops here, exit 1) -> the Java VM starts on its own
// thread (JavaHost.h) -> the first screen's pictures start decoding on worker threads
// (TextureCache::prefetch; the rest of the pack's once the first frame is shown) -> a store that
// could not be opened is logged and replaced by memory -> the script's `set` values written to it,
// untraced -> in a window, the recorder starts (Recorder.h: the header with the progress read back,
// then every input the engine gets) -> platform.open -> wait for the VM (what its start logged is
// logged here) -> the board client starts -> the application (the game's entry point) ->
// initGLContextAttrs -> the GL view's default size from --window -> applicationDidFinishLaunching
// -> frames. What the trace shows comes in this order whatever runs beside it.
//
// Each frame: pump the platform's events; queue the end of last frame's taps; run the script
// commands that are due, read from the file as they come (a `wait`/`frames` runs that many
// frames before the next command; a screenshot is written beside its name and renamed into
// place, checked again then — a refused one ends the run with exit 2);
// autoplay; one tilt reading when tilt is on, the device accelerometer is on and autoplay is
// not aiming; the frame's length (the platform's delta, or a `step`'s); the recorder's frame;
// the director's mainLoop; the platform's endFrame (after the first, in a window, the rest of
// the pack's pictures start decoding).
//
// The clock of the trace: `f` counts the host's frames (1 during the first frame, so an event
// written after `wait 1` has f = 60), `t` is f / 60 headless until a `step` runs, and the sum
// of the frame lengths in a window and from then on (a replay's t is its session's, bit for
// bit). Both go on while the animation is stopped (background), so waits mean what
// they say even when the director runs nothing.
//
// The run ends when the script ends or says `quit` (no further frame runs), when the window
// is closed, at a stop signal (StopSignals.h), or — headless with no script — after 60 s of
// game time (3600 frames). Exit status: 0 for these, 128 + N after signal N, 2 for a bad
// script, trace or record file or a refused output, 1 when the game cannot start (another game runs with this
// progress: "Pelagor is already running with this progress"), when a trace or recording line
// could not be written (the run's record is incomplete) or when progress could not be saved
// by the end.
//
// Progress: the store is polled once a frame, before the frame (other programs' changes, and
// retries of writes that failed); a failure to save is said once on stderr and in a window's
// toast ("Progress could not be saved: <why>; retrying"), and "Progress is saved again" once
// it works. Every end (the script's, quit, the window closed, a signal) gives the waiting
// writes a last try and leaves the file complete. Leftover temporaries of the game's own
// files are removed at start (Leftovers.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/run/HostPlatform.h"
#include "host/run/Options.h"
#include "platform/sqlite/SqliteStore.h"

namespace engine {
class Application;
}

namespace host {

// Headless without a script: this much game time, then quit.
inline constexpr std::uint64_t kHeadlessDefaultFrames = 60 * 60;

struct RunSetup {
    // Creates the application, which becomes engine::Application::getInstance(); the run
    // destroys what it returns when it ends (return nullptr when the application keeps
    // itself). Empty: the game's entry point PelagorEntryPoint.
    std::function<std::unique_ptr<engine::Application>()> makeApplication;
    // Start the Java VM (a process can start only one, so tests that run the game in-process
    // leave it off).
    bool startJava = true;
    // The asset folder; empty: findAssetDir(executableDir()).
    std::string assetDir;
    // Pictures to decode ahead on worker threads while start-up runs; unset: the game's first
    // screen (PelagorFirstScreenPictures). With the game's own entry point (no
    // makeApplication) every other picture of the asset folder follows them.
    std::optional<std::vector<std::string>> firstScreenPictures;
    // The executable's own run: once everything the player keeps is written and closed
    // (progress, desktop.conf, the recording, the trace), the process leaves at once (_exit)
    // instead of taking the engine, the window and the sound device apart. runGame does not
    // return then. Tests that run the game in-process leave it off.
    bool exitProcess = false;
    // How the progress store looks for other programs' changes and retries failed writes.
    platform::SqliteStoreOptions store;
};

int runGame(const HostOptions& options, HostPlatform& platform);
int runGame(const HostOptions& options, HostPlatform& platform, const RunSetup& setup);

}  // namespace host

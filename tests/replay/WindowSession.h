#pragma once
// A real window session of the built `pelagor`, played with real X input, then replayed.
//
// Each session gets an X server of its own (Xvfb, on a free display number it picks with
// -displayfd), a fresh folder for HOME and the XDG folders, and the environment it needs for
// its children only (this process's environment is never changed). The game runs as
//     pelagor --window 1024x768 --store S --record R --trace T --script W [extra]
// where W is `wait SECONDS` then `state`: the session lasts that long in game time (a window
// runs on the wall clock) and ends with the state of its last screen in the trace.
//
// Input is real X input through xdotool (XTest): clicks, keys, relative mouse motion for the
// mouse aim, unmapping and mapping the window for focus loss and back. The pad is an SDL
// virtual game controller inside the game's process (VirtualPad.cpp, loaded with LD_PRELOAD,
// driven through a FIFO), since there is no /dev/uinput to make a kernel one.
//
// The driver follows the game through its trace, which is flushed a line at a time:
// `waitFor` polls it until an event matches.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"
#include "tests/support/Xvfb.h"

namespace replay_test {

class WindowSession {
public:
    WindowSession();
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Empty when the session can run; else why not (no Xvfb, no xdotool).
    const std::string& problem() const { return problem_; }
    const std::string& dir() const { return dir_; }
    std::string storePath() const { return dir_ + "/progress.db"; }
    std::string dataDir() const { return dir_ + "/data/pelagor"; }
    std::string recordPath() const { return dir_ + "/session.replay"; }
    std::string tracePath() const { return dir_ + "/session.trace"; }

    // Starts the game; it runs `seconds` of game time. False when it cannot start.
    bool start(double seconds, const std::vector<std::string>& extra = {});
    // Waits for the game to end (at most `timeoutSeconds`); its exit status, 128+N for a signal.
    int wait(double timeoutSeconds);
    // Kills the game as a crash would: no chance to finish anything.
    void kill();

    // The session's trace so far.
    std::vector<scenario::Event> trace() const;
    // Polls the trace until `match` holds for an event (true), or the time is up or the game
    // has ended (false).
    bool waitFor(const std::function<bool(const scenario::Event&)>& match, double timeoutSeconds);
    bool waitForScene(const std::string& screen, double timeoutSeconds = 10);

    // xdotool with these arguments (DISPLAY set); its exit status.
    int xdo(const std::vector<std::string>& args);
    // Window-relative pixels from the top left (the director's view, 1024 x 768).
    void click(int x, int y, int button = 1);
    // A button's design point (tests/support/DesignPoints.h), which on this 1024 x 768 window
    // stands at the same x and at 768 - y from the top.
    void click(design::Point p) { click(p.x, 768 - p.y); }
    void key(const std::string& name);
    void holdKey(const std::string& name, double seconds);
    void mouseBy(int dx, int dy);
    void focusAway(double seconds);  // unmap the window, wait, map it and focus it again
    // A command to the virtual pad (VirtualPad.cpp).
    void pad(const std::string& command);
    static void sleep(double seconds);

private:
    bool startXvfb();
    pid_t spawn(const std::vector<std::string>& args, const std::string& stdoutPath, const std::string& stderrPath);

    std::string problem_;
    std::string dir_;
    std::string display_;
    std::string window_;  // the X window id, once found
    std::unique_ptr<test_support::Xvfb> xvfb_;
    pid_t game_ = -1;
    int gameStatus_ = -1;
    int padFd_ = -1;
    std::vector<std::string> env_;
};

// Lines of a trace that a replay must reproduce: the log lines about the window itself
// ("window: ", "input: ") dropped, the bridge's "mID: N" masked. With `upTo`, only the lines
// before the first one containing it.
std::vector<std::string> comparableLines(const std::string& traceText, const std::string& upTo = {});

// Runs `pelagor --replay recording --trace out` in `dir`; its exit status, and the trace text.
int replay(const std::string& recording, const std::string& tracePath, std::string& stderrText);

// Empty when equal; else the first difference, with the lines around it.
std::string firstDifference(const std::vector<std::string>& session, const std::vector<std::string>& replayed);

}  // namespace replay_test

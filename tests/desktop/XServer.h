#pragma once
// An X server of one test's own: Xvfb on a free display number (-displayfd) with a screen of
// the asked size, optionally with a window manager (openbox) running on it, and the tools that
// drive it from outside (xdotool for real X input, ImageMagick's `import` for screenshots of
// the screen as X shows it). While it lives, DISPLAY, HOME, the XDG folders and SDL's drivers
// point at it and at its own scratch folders (ScopedEnv); when it ends, SDL lets go of the
// display and everything is put back.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/sdl/SdlTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Xvfb.h"

namespace desktop_test {

class XServer {
public:
    XServer(int width, int height, bool windowManager);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& home() const { return scratch_.path(); }
    std::string dataDir() const { return scratch_.path() + "/data/pelagor"; }
    std::string file(const std::string& name) const { return scratch_.file(name); }

    // Runs a program on this display and waits for it; its exit status (−1 when it could not
    // start). `out` gets its standard output.
    int run(const std::vector<std::string>& args, std::string* out = nullptr) const;
    // xdotool with these arguments; true when it succeeded.
    bool xdotool(const std::vector<std::string>& args) const;
    // The whole screen, or one X window, as a picture.
    bool capture(sdl_test::Picture& picture, const std::string& name, unsigned long window = 0) const;
    // Whether a window manager announces itself on the root window.
    bool windowManagerRuns() const;

private:
    bool start(int width, int height);
    bool startWindowManager();
    sdl_test::TempDir scratch_;
    std::unique_ptr<test_support::ScopedEnv> env_;
    std::unique_ptr<test_support::Xvfb> xvfb_;
    pid_t wm_ = -1;
    std::string problem_;
};

// True when CI=true: a test that cannot get what it needs (Xvfb, openbox, xdotool) fails there
// instead of skipping.
bool mustNotSkip();

// Skips the test when `server` could not start (fails under CI=true), naming why.
#define DESKTOP_REQUIRE(server)                                                             \
    do {                                                                                    \
        if (!(server).ready()) {                                                            \
            if (::desktop_test::mustNotSkip()) FAIL() << "CI=true: " << (server).problem(); \
            GTEST_SKIP() << (server).problem();                                             \
        }                                                                                   \
    } while (0)

// The X window behind an SDL window (0 off X11).
unsigned long x11Window(SDL_Window* window);

// Copies `file` into $PELAGOR_KEEP_SHOTS (when set) under `name`, to look at afterwards.
void keepShot(const std::string& file, const std::string& name);

}  // namespace desktop_test

#pragma once
// Shared pieces of the desktop backend's tests.
//
// Display: `ensureDisplay()` starts an Xvfb server of this process's own on first use (with
// -displayfd, so it takes a free display number; stopped when the process ends), whatever the
// caller's DISPLAY says: the tests never draw on the caller's screen, nor fail on a display that
// is not there. Tests that need a window start with
//     if (!sdl_test::ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(sdl_test::displayProblem());
//     sdl_test::useWindowEnvironment(env, dataHome.path());   // env: a ScopedEnv member
// and a window game started as a child gets the same through `useWindowEnvironment(game)`.
//
// Files: `TempDir` is a fresh folder removed with the object. `Picture` reads a PNG or JPEG
// through the real decoder and answers pixel probes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolCheck.h"

namespace scenario {
class Scenario;
}

namespace sdl_test {

bool ensureDisplay();
const std::string& displayProblem();
// This process's Xvfb, ":N" (empty before ensureDisplay() succeeded).
const std::string& displayName();

// What a window opened in this process needs, set in `env` until it ends: none of the caller's
// SDL_* and LC_* settings; this process's display (no Wayland) on SDL's X11 driver; the dummy
// sound driver; no vsync (Xvfb would hold every present to 60 Hz); TZ=UTC and LANG=C.UTF-8;
// `dataHome` as HOME and as the data folder (XDG_DATA_HOME), where the window keeps
// desktop.conf and its screenshots. It also empties SDL's event queue of what an earlier test's
// window left in it.
void useWindowEnvironment(test_support::ScopedEnv& env, const std::string& dataHome);
// The same for a window game that `game` starts (its data folder is the scenario's own).
void useWindowEnvironment(scenario::Scenario& game);

using test_support::TempDir;

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

class Picture {
public:
    bool load(const std::string& path, std::string& error);
    int width() const { return w_; }
    int height() const { return h_; }
    // (x, y) from the top left.
    Rgb at(int x, int y) const;
    // The mean colour of the square of side 2·radius + 1 around (x, y).
    Rgb mean(int x, int y, int radius) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> rgba_;
};

// Colour tests with a tolerance: drawing differs a little between the GL and software paths.
bool isBlack(Rgb c, int tolerance = 24);
bool isSea(Rgb c);  // the bright blue of the open sea
bool near(Rgb a, Rgb b, int tolerance);

// Every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    int count(std::string_view text) const;  // lines that contain `text`
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    engine::SinkId id_;
};

using test_support::readFile;
void writeFile(const std::string& path, const std::string& text, bool executable = false);
// The manifest's pictures: name, width, height.
struct ManifestPicture {
    std::string name;
    int width, height;
};
std::vector<ManifestPicture> manifestPictures();

}  // namespace sdl_test

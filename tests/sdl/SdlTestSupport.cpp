// Shared pieces of the desktop backend's tests: see SdlTestSupport.h.

#include "tests/sdl/SdlTestSupport.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/support/Scenario.h"
#include "tests/support/Xvfb.h"

namespace sdl_test {

namespace {

// Holds the reason the display could not be started, and stays empty otherwise. The reference lets
// startXvfb write it and displayProblem read the same string.
std::string& problem() {
    static std::string text;
    return text;
}

std::string& display() {
    static std::string name;
    return name;
}

// On success it stores the display name and on failure the problem, so one of the two strings
// stays empty.
bool startXvfb() {
    // Stopped when the process ends.
    static test_support::Xvfb server(1280, 1024);
    if (!server.ready()) {
        problem() = server.problem();
        return false;
    }
    display() = server.display();
    return true;
}

}  // namespace

// The static runs startXvfb once, on the first call. A failure is remembered too: later calls
// return false without another attempt.
bool ensureDisplay() {
    static const bool ready = startXvfb();
    return ready;
}

// Empty until ensureDisplay has returned true, so that call has to come first.
const std::string& displayName() { return display(); }

namespace {
// Settings both kinds of window share: X11, no sound card, no vsync, and the same clock and
// language whoever runs the tests.
const std::pair<const char*, const char*> kWindowSettings[] = {
    {"TZ", "UTC"},
    {"LANG", "C.UTF-8"},
    {"SDL_VIDEODRIVER", "x11"},
    {"SDL_AUDIODRIVER", "dummy"},
    {"SDL_RENDERER_PRESENTVSYNC", "0"},
};
}  // namespace

void useWindowEnvironment(test_support::ScopedEnv& env, const std::string& dataHome) {
    // SDL stays initialised from test to test. A window destroyed by an earlier test queued
    // its last events (it loses the focus as it goes), which this test's window must not take
    // for its own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Inherited SDL_ variables go before the shared settings are applied. The other way round,
    // this would wipe the video and audio drivers just set. LC_ variables go because they take
    // precedence over LANG.
    env.unsetStartingWith("SDL_");
    env.unsetStartingWith("LC_");
    env.unset("WAYLAND_DISPLAY");
    env.set("DISPLAY", displayName());
    for (const auto& [name, value] : kWindowSettings) env.set(name, value);
    // Both point into the test's folder, so files the window saves under either do not land in the
    // user's own home.
    env.set("HOME", dataHome);
    env.set("XDG_DATA_HOME", dataHome);
}

// For a game run through a Scenario. It gets the same display and settings, but nothing is unset
// here and no home folder is chosen.
void useWindowEnvironment(scenario::Scenario& game) {
    game.env("DISPLAY", displayName());
    for (const auto& [name, value] : kWindowSettings) game.env(name, value);
}

const std::string& displayProblem() { return problem(); }

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The members are assigned only after decoding succeeds, so a failed load leaves the previous
// picture as it was.
bool Picture::load(const std::string& path, std::string& error) {
    engine::Image image;
    if (!sdl::createImageDecoder()->decode(path, image, error)) return false;
    w_ = image.width;
    h_ = image.height;
    rgba_ = std::move(image.rgba);
    return true;
}

Rgb Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Rgb{-1, -1, -1};
    // Pixels lie row by row, four bytes each, with alpha last and ignored. At width 1024, (2, 1)
    // starts at (1024 + 2) * 4 = 4104. Outside the picture the result is -1 in each channel, which
    // no real pixel can have.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 4;
    return Rgb{rgba_[i], rgba_[i + 1], rgba_[i + 2]};
}

Rgb Picture::mean(int x, int y, int radius) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const Rgb c = at(x + dx, y + dy);
            // Points outside the picture are left out of both sum and count. At the corner (0, 0)
            // with radius 1, only 4 of the 9 points count. With none left the result is the
            // outside marker, which also avoids dividing by zero.
            if (c.r < 0) continue;
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    if (n == 0) return Rgb{-1, -1, -1};
    return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The test for r >= 0 keeps the -1 marker from passing as black.
bool isBlack(Rgb c, int tolerance) { return c.r >= 0 && c.r <= tolerance && c.g <= tolerance && c.b <= tolerance; }
bool isSea(Rgb c) { return c.b > 150 && c.b > c.r + 60 && c.g > 80; }
bool near(Rgb a, Rgb b, int t) { return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t; }

LogCapture::LogCapture() {
    // The sink holds this object's address, so the object must stay in place until the destructor
    // removes the sink. Each line is copied, as a string_view does not own its text.
    id_ = engine::addLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}
LogCapture::~LogCapture() { engine::removeLogSink(id_); }

// Counts matching lines, not matches: a line containing the text twice adds one.
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

void writeFile(const std::string& path, const std::string& text, bool executable) {
    {
        // The inner block closes the stream, which flushes it, before the mode changes. Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    if (executable) ::chmod(path.c_str(), 0755);
}

std::vector<ManifestPicture> manifestPictures() {
    std::vector<ManifestPicture> out;
    std::ifstream in(std::string(PELAGOR_SOURCE_DIR) + "/assets/manifest.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, w, h;
        // Needs three tab-separated fields and ignores further ones. A size that is not a number
        // becomes 0 through atoi. If the manifest cannot be opened, the list is simply empty.
        if (!std::getline(fields, name, '\t') || !std::getline(fields, w, '\t') || !std::getline(fields, h, '\t')) continue;
        // Without this check, size() - 4 would wrap round for a shorter name and substr would
        // throw.
        if (name.size() < 4) continue;
        const std::string ext = name.substr(name.size() - 4);
        if (ext != ".png" && ext != ".jpg") continue;
        out.push_back({name, std::atoi(w.c_str()), std::atoi(h.c_str())});
    }
    return out;
}

}  // namespace sdl_test

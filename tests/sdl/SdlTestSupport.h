#pragma once
// Shared pieces of the desktop backend's tests.
//
// Display: `ensureDisplay()` gives the tests a display: $DISPLAY when it is set, otherwise an
// Xvfb server of this process's own (started on first use with -displayfd, so it takes a free
// display number, and stopped when the process ends). Tests that need a window start with
//     if (!sdl_test::ensureDisplay()) GTEST_SKIP() << sdl_test::displayProblem();
//
// Files: `TempDir` is a fresh folder removed with the object. `Picture` reads a PNG or JPEG
// through the real decoder and answers pixel probes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace sdl_test {

bool ensureDisplay();
const std::string& displayProblem();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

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

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text, bool executable = false);
// The manifest's pictures: name, width, height.
struct ManifestPicture {
    std::string name;
    int width, height;
};
std::vector<ManifestPicture> manifestPictures();

}  // namespace sdl_test

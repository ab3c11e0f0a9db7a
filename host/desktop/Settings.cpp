// desktop.conf: the format is in Settings.h.

#include "host/desktop/Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/Log.h"
#include "host/common/Paths.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"

namespace host {
namespace {

// Turns the text of desktop.conf into a DesktopSettings and back. Loading trims each line, splits
// it at the first '=' and hands the pair to apply(), which either stores a valid value or refuses
// it and leaves the settings as they were. Formatting writes the same keys, and isBoardServer()
// and isBoardName() guard both directions, so a board value that loading would refuse is not
// written. A new setting needs a branch in apply() and a line in formatDesktopSettings().
constexpr float kMinSensitivity = 0.25f, kMaxSensitivity = 4.0f;

// Dropping '\r' lets a file with Windows line ends load where the stream does not convert them:
// "1\r" would fail as a number. A blank line comes back empty.
std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    // The whole text must be the number: "12px" stops early and fails, though `out` already holds
    // 12 by then. Callers therefore parse into locals and store only on success.
    return result.ec == std::errc() && result.ptr == end;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // strtof also reads "nan" and "inf". They are refused here because std::clamp would hand a NaN
    // back unchanged.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseBool(const std::string& text, bool& out) {
    if (text == "1" || text == "true") out = true;
    else if (text == "0" || text == "false")
        out = false;
    else
        return false;
    return true;
}

// Splits at the first separator, so "1280x720" gives 1280 and 720. "1280x" fails but has already
// set `a`.
bool parsePair(const std::string& text, char separator, int& a, int& b) {
    const std::size_t at = text.find(separator);
    return at != std::string::npos && parseInt(text.substr(0, at), a) && parseInt(text.substr(at + 1), b);
}

// One `key=value`; false when the key is unknown or its value bad.
bool apply(const std::string& key, const std::string& value, DesktopSettings& s) {
    if (key == "board") {
        if (value == "on") s.board = true;
        else if (value == "off")
            s.board = false;
        else
            return false;
        return true;
    }
    if (key == "board-server" || key == "board-name") {
        if (key == "board-server" ? !isBoardServer(value) : !isBoardName(value)) return false;
        (key == "board-server" ? s.boardServer : s.boardName) = value;
        return true;
    }
    float f = 0;
    int i = 0, j = 0;
    bool flag = false;
    if (key == "sensitivity" || key == "sensitivity_x" || key == "sensitivity_y") {
        if (!parseFloat(value, f)) return false;
        // A sensitivity out of range is pulled to the nearest limit, 9 to 4 and 0 to 0.25, where a
        // volume out of range is refused.
        f = std::clamp(f, kMinSensitivity, kMaxSensitivity);
        // Each test excludes only the other axis, so the plain `sensitivity` key passes both and
        // sets the two alike.
        if (key != "sensitivity_y") s.sensitivityX = f;
        if (key != "sensitivity_x") s.sensitivityY = f;
        return true;
    }
    // Null means the key is not one of these switches, and the search goes on below.
    bool* boolean = key == "invert_x"     ? &s.invertX
                    : key == "invert_y"   ? &s.invertY
                    : key == "mouse_aim"  ? &s.mouseAim
                    : key == "fullscreen" ? &s.fullscreen
                    : key == "hint_seen"  ? &s.hintSeen
                                          : nullptr;
    if (boolean) {
        if (!parseBool(value, flag)) return false;
        *boolean = flag;
        return true;
    }
    if (key == "aim_with") {
        // Compares with the names the formatter writes, so the two cannot drift apart. A new
        // AimWith value must be added to this list to be read back.
        for (const AimWith aim : {AimWith::Stick, AimWith::PadTilt, AimWith::Both})
            if (value == aimWithName(aim)) {
                s.aimWith = aim;
                return true;
            }
        return false;
    }
    if (key == "music_volume" || key == "effects_volume") {
        if (!parseInt(value, i) || i < 0 || i > 100) return false;
        (key == "music_volume" ? s.musicVolume : s.effectsVolume) = i;
        return true;
    }
    if (key == "window" || key == "window_frame") {
        // Zero is refused because in the settings it stands for no size remembered.
        if (!parsePair(value, 'x', i, j) || i < 1 || j < 1 || i > 16384 || j > 16384) return false;
        (key == "window" ? s.windowWidth : s.frameWidth) = i;
        (key == "window" ? s.windowHeight : s.frameHeight) = j;
        return true;
    }
    if (key == "window_position") {
        // No range check here: a window on a display left of or above the main one has negative
        // coordinates.
        if (!parsePair(value, ',', i, j)) return false;
        s.windowX = i;
        s.windowY = j;
        return true;
    }
    return false;
}

}  // namespace

const char* aimWithName(AimWith aim) {
    switch (aim) {
        case AimWith::Stick: return "stick";
        case AimWith::PadTilt: return "tilt";
        case AimWith::Both: return "both";
    }
    return "both";
}

bool isBoardServer(std::string_view text) {
    if (text.size() > 200 || !(text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0)) return false;
    const std::size_t scheme = text.find("://") + 3;
    if (scheme >= text.size()) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control bytes.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool isBoardName(std::string_view text) {
    // Loading trims values, so a name with a space at an end would not come back as it was saved.
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the character's length: 0xC3 gives 2, 0xE2 gives 3, 0xF0
        // gives 4. A continuation byte such as 0x80 cannot start a character and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                                 : (lead >> 4) == 0xe   ? 3
                                                 : (lead >> 3) == 0x1e  ? 4
                                                                        : 0;
        // Must come before the loop, which would otherwise read past the end of a name cut off
        // inside a character.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        if (lead < 0x20 || lead == 0x7f) return false;
        if (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) return false;  // C1 controls
        i += length;
        ++characters;
    }
    // The limit is in characters, not bytes: twenty "é" take 40 bytes and pass.
    return characters <= 20;
}

bool loadDesktopSettings(const std::string& path, DesktopSettings& out, bool logSkipped) {
    std::ifstream in(path);
    if (!in) return false;
    // Starts from the caller's values, so keys the file lacks keep them, and is copied back once
    // after the last line. When a key appears twice, the later valid one wins.
    DesktopSettings s = out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in the log is the one an editor shows.
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits, so a server address may contain others. A line without one
        // becomes a key with an empty value, which apply() refuses, so it is logged like any bad
        // line.
        const std::size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        if (!apply(key, value, s) && logSkipped)
            engine::logLine("window: %s:%d: skipped %s (unknown key or bad value)", printable(path).c_str(), number,
                            quoted(line).c_str());
    }
    out = s;
    return true;
}

std::string formatDesktopSettings(const DesktopSettings& s) {
    // Only numbers and switches go through the fixed buffer. The board's server and name vary in
    // length and are appended to the string below.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "# Pelagor desktop settings\n"
                  "sensitivity_x=%.4f\nsensitivity_y=%.4f\ninvert_x=%d\ninvert_y=%d\nmouse_aim=%d\n"
                  "fullscreen=%d\nmusic_volume=%d\neffects_volume=%d\nhint_seen=%d\n",
                  static_cast<double>(s.sensitivityX), static_cast<double>(s.sensitivityY), s.invertX ? 1 : 0, s.invertY ? 1 : 0,
                  s.mouseAim ? 1 : 0, s.fullscreen ? 1 : 0, s.musicVolume, s.effectsVolume, s.hintSeen ? 1 : 0);
    std::string text = buffer;
    text += std::string("aim_with=") + aimWithName(s.aimWith) + "\n";
    if (s.windowWidth > 0 && s.windowHeight > 0) text += "window=" + std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight) + "\n";
    if (s.frameWidth > 0 && s.frameHeight > 0) text += "window_frame=" + std::to_string(s.frameWidth) + "x" + std::to_string(s.frameHeight) + "\n";
    // Tests whether a position is known, not its value, so a window at 0,0 is still written.
    if (s.windowX && s.windowY) text += "window_position=" + std::to_string(*s.windowX) + "," + std::to_string(*s.windowY) + "\n";
    text += std::string("board=") + (s.board ? "on" : "off") + "\n";
    if (isBoardServer(s.boardServer)) text += "board-server=" + s.boardServer + "\n";
    // The default empty name fails the check and gets no line, which spares the next load a
    // skipped-line message.
    if (isBoardName(s.boardName)) text += "board-name=" + s.boardName + "\n";
    return text;
}

bool saveDesktopSettings(const std::string& path, const DesktopSettings& settings, std::string& error) {
    // The folder comes first, since on a first run there may be none to write into. Either step's
    // failure ends the save with `error` from that step.
    if (!makeParentDir(path, error)) return false;
    return replaceFile(path, formatDesktopSettings(settings), error);
}

}  // namespace host

#pragma once
// The desktop's own settings, kept in <data dir>/desktop.conf: one `key=value` a line, `#`
// starts a comment, unknown keys and bad values are skipped (each named once in the log) so
// a file from a newer or older game still loads. The file is replaced as a whole (SafeFile.h).
//
//   sensitivity_x, sensitivity_y   aim sensitivity per axis (0.25 … 4; the old `sensitivity`
//                                  sets both)
//   invert_x, invert_y, mouse_aim  0 or 1
//   aim_with                       stick, tilt or both: what of a pad aims (its stick, its
//                                  motion sensor, where it has one, or both; default both)
//   fullscreen                     0 or 1: the window opens in full screen
//   music_volume, effects_volume   0 … 100 (per cent of the game's own level)
//   window                         WxH: the window's size out of full screen, in screen units
//   window_frame                   WxH: the game's size (--window) that window showed; the
//                                  size is used again only for a game of that size
//   window_position                X,Y: where that window was
//   hint_seen                      1 once the first-run hint has been shown
//   board                          on or off (off when absent): the online board
//                                  (host/java/OnlineBoard.h)
//   board-server                   http://HOST:PORT or https://HOST:PORT, the player's board
//   board-name                     the player's name on it: 1–20 printable characters, no
//                                  space at either end
//
// These are the window's: the game's progress and its sound switch live in the progress store.

#include <optional>
#include <string>
#include <string_view>

namespace host {

// What of a pad aims.
enum class AimWith {
    Stick,
    PadTilt,
    Both,
};
const char* aimWithName(AimWith aim);  // "stick", "tilt", "both"

struct DesktopSettings {
    float sensitivityX = 1.0f, sensitivityY = 1.0f;
    bool invertX = false, invertY = false;
    bool mouseAim = false;
    AimWith aimWith = AimWith::Both;
    bool fullscreen = false;
    int musicVolume = 100, effectsVolume = 100;
    int windowWidth = 0, windowHeight = 0;  // 0: none remembered
    int frameWidth = 0, frameHeight = 0;    // the game's size it showed
    std::optional<int> windowX, windowY;
    bool hintSeen = false;
    bool board = false;
    std::string boardServer = "http://127.0.0.1:8470";
    std::string boardName;

    bool operator==(const DesktopSettings&) const = default;
};

// Reads `path` into `out` (keys not in the file keep their value). False when the file is not
// there or cannot be read (`out` unchanged). `logSkipped`: name each skipped line in the log.
bool loadDesktopSettings(const std::string& path, DesktopSettings& out, bool logSkipped = true);
// The file's text for `settings`.
std::string formatDesktopSettings(const DesktopSettings& settings);
// The values the board rows take (also what the panel lets the player enter).
bool isBoardServer(std::string_view text);  // http(s)://, at most 200 bytes, no space or control byte
bool isBoardName(std::string_view text);    // 1–20 characters of UTF-8, none a control; no space at an end

// Writes the file (its folder made when missing). False with a reason naming the file.
bool saveDesktopSettings(const std::string& path, const DesktopSettings& settings, std::string& error);

}  // namespace host

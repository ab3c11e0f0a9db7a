#pragma once
// The host's script: the commands that drive a run, parsed and checked as a whole before the
// game starts, so a bad line stops the run before anything (the store included) is touched.
//
// One command a line; '#' starts a comment that runs to the end of the line; blank lines are
// fine; words are separated by spaces or tabs.
//
//   wait S             S game seconds, a non-negative decimal: round(S * 60) frames headless
//   frames N           N frames, a non-negative integer
//   tap X Y            a touch begins at (X, Y) and ends there one frame later
//   down X Y           the held touch begins (only one is held at a time)
//   move X Y           the held touch moves
//   up X Y             the held touch ends
//   tilt AX AY         one accelerometer reading (AX, AY, 0) per frame from now on, while the
//                      device accelerometer is on
//   tilt off           no more readings
//   background         the application leaves
//   foreground         the application comes back
//   dismiss            close the message box on top
//   state              write the running screen's state to the trace
//   screenshot FILE    write the current frame as PNG to FILE (the rest of the line)
//   quit               end the run
//   step S             one frame of S game seconds, 0 < S <= kMaxFrameSeconds (HostPlatform.h)
//   set KEY VALUE      a saved progress key (progress::AllKeys) and a 32-bit integer (booleans
//                      0 or 1) the run starts with; only before the first frame (before any
//                      wait, frames or step), and applied before the game launches
//
// Points are window pixels, origin at the bottom left, y up; any finite decimal. Because a
// script runs straight through, the held touch is checked here too: `move`/`up` need a
// `down` before them, and a second `down` needs the `up` of the first.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class Kind {
        Wait, Frames, Tap, Down, Move, Up, Tilt, TiltOff, Background, Foreground, Dismiss, State, Screenshot, Quit, Step, Set
    };
    Kind kind = Kind::Frames;
    int line = 0;              // 1-based line in the script
    std::uint64_t frames = 0;  // Wait (round(seconds * 60)) and Frames
    double seconds = 0;        // Wait: as written
    double x = 0, y = 0;       // Tap/Down/Move/Up: the point; Tilt: AX, AY
    std::string file;          // Screenshot
    float step = 0;            // Step: the frame's length in seconds
    std::string key;           // Set
    std::int32_t value = 0;    // Set
};

struct Script {
    std::string name;  // the file name as given, "<stdin>" for standard input
    std::vector<ScriptCommand> commands;
    bool hasScreenshot() const;
};

// Parses `text`; `name` is used in messages. On the first bad line returns false with
// "NAME:LINE: expected ..., got ..." in `error`.
bool parseScript(std::string_view text, const std::string& name, Script& out, std::string& error);
// Reads the file (or standard input for "-") and parses it. A file that cannot be read gives
// "--script: cannot read 'FILE': reason".
bool loadScript(const std::string& path, Script& out, std::string& error);

}  // namespace host

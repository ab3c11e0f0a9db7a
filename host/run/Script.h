#pragma once
// The host's script: the commands that drive a run. A script (or a replay, which is one) can
// come from anyone, so it is read within fixed limits and streamed: the runner checks the
// whole file line by line before the game starts (a bad line stops the run before anything,
// the store included, is touched), then reads it again as the commands run. Memory stays the
// same whatever the file's length.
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
//   screenshot FILE    write the current frame as PNG to FILE (the rest of the line); in a
//                      replay FILE is a plain file name (no '/', no leading '.'), written
//                      into the run's shots folder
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
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// What a script or a replay may hold. Beyond any of these the file is refused as a whole
// (exit status 2) before the game starts.
struct ScriptLimits {
    static constexpr std::uint64_t kMaxBytes = 32u << 20;            // the file: 32 MiB
    static constexpr std::size_t kMaxLineBytes = 8192;               // one line, its comment included
    static constexpr std::uint64_t kMaxCommands = 2'000'000;         // lines with a command
    static constexpr double kMaxGameSeconds = 7 * 24 * 3600;         // every wait, frames and step together
    static constexpr std::uint64_t kMaxFrames = 7 * 24 * 3600 * 60;  // of one `frames`
    static constexpr std::uint64_t kMaxScreenshots = 1000;           // `screenshot` lines
};

// The longest file name a `screenshot` may give, and (in a replay) the longest plain name.
inline constexpr std::size_t kMaxFileName = 4096;
inline constexpr std::size_t kMaxPlainName = 255;

struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Down,
        Move,
        Up,
        Tilt,
        TiltOff,
        Background,
        Foreground,
        Dismiss,
        State,
        Screenshot,
        Quit,
        Step,
        Set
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

// Reads commands one line at a time, keeping what the rules need across lines (the held
// touch, whether a frame has run, the totals the limits count). `replay`: screenshot names
// must be plain file names.
class ScriptParser {
public:
    ScriptParser(std::string name, bool replay) : name_(std::move(name)), replay_(replay) {}
    enum class Result {
        Command,
        Nothing,
        Error,
    };
    // One line without its '\n' (a '\r' before it is dropped). Error: "NAME:LINE: expected
    // ..., got ..." in `error`.
    Result parseLine(std::string_view line, ScriptCommand& out, std::string& error);
    int lineNumber() const { return lineNo_; }
    std::uint64_t commands() const { return commands_; }
    double gameSeconds() const { return gameSeconds_; }
    // "NAME:LINE: " for a message of the caller's about the current line.
    std::string where() const;

private:
    std::string name_;  // as it appears in messages (printable)
    bool replay_;
    bool held_ = false;  // a `down` without its `up` yet
    int heldSince_ = 0;
    int firstFrameLine_ = 0;  // the first command that runs frames
    int lineNo_ = 0;
    std::uint64_t commands_ = 0, screenshots_ = 0;
    double gameSeconds_ = 0;
    std::vector<std::string_view> words_;  // of the line being read
};

// A whole script in memory (tests, the fuzz target, recordings read back).
struct Script {
    std::string name;  // the file name as given, "<stdin>" for standard input
    std::vector<ScriptCommand> commands;
    bool hasScreenshot() const;
};

// Parses `text`; `name` is used in messages. On the first bad line returns false with
// "NAME:LINE: expected ..., got ..." in `error`; `out` is then as it was.
bool parseScript(std::string_view text, const std::string& name, Script& out, std::string& error,
                 bool replay = false);

// What the check of the whole file found, for the run to know before it starts.
struct ScriptPlan {
    std::vector<std::pair<std::string, std::int32_t>> sets;  // each key's value, first use's order
    std::vector<std::pair<int, std::string>> screenshots;    // line and file
    // For each screenshot, how many frame-running commands (a wait or frames of at least one
    // frame, a step) come before it: the frame to draw is the last of that command's.
    std::vector<std::uint64_t> shotAfterFrameCommand;
    std::uint64_t commands = 0;
};

// Streams a script file, or standard input for "-". A regular file is read as needed (a
// line at a time, through a fixed buffer); anything else (standard input, a pipe) is read
// whole now, within ScriptLimits::kMaxBytes, since it cannot be read twice.
class ScriptReader {
public:
    ScriptReader() = default;
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // `option` names the file in messages about it ("--script", "--replay"). False with
    // "--script: cannot read 'FILE': reason", or a limit's message.
    bool open(const std::string& path, const std::string& option, bool replay, std::string& error);
    // Reads the whole file once, checking every line and the limits, and rewinds it for the run.
    bool check(ScriptPlan& plan, std::string& error);
    // The next command; false at the end (error empty) or on a bad line (error set). A file
    // that changed since `check` is refused, not run on.
    bool next(ScriptCommand& out, std::string& error);
    const std::string& name() const { return name_; }

private:
    bool rewind(std::string& error);
    // The next line without its '\n'; false at the end (error empty) or on a read error.
    bool readLine(std::string& line, std::string& error);
    bool unchanged() const;  // size and time of change as `check` saw them

    std::string path_, option_, name_;
    bool replay_ = false;
    int fd_ = -1;            // a regular file, read through buffer_
    bool inMemory_ = false;  // standard input or a pipe: its whole text in text_
    std::string text_;
    std::size_t textPos_ = 0;
    std::string line_;  // the line being read; its room is kept
    std::vector<char> buffer_;
    std::size_t bufferPos_ = 0, bufferEnd_ = 0;
    bool atEnd_ = false;
    std::uint64_t bytesRead_ = 0;
    long long checkedSize_ = -1;
    long long checkedModified_ = 0;
    ScriptParser parser_{"", false};
};

}  // namespace host

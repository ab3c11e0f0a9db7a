// The command line of `pelagor`. Every option that takes a value accepts it as the next
// argument or after '=' (`--seed 7`, `--seed=7`); a repeated option takes the last value.

#include "host/run/Options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/common/Quote.h"

namespace host {
namespace {


// Turns the argument list into a HostOptions in one pass over the arguments, then checks the
// combinations once all of them are known. The three small parsers convert text to numbers and may
// leave a partial result behind when they fail; parseOptions absorbs that by filling a local
// HostOptions and copying it to the caller's only after the last check has passed. The first
// problem found ends the parse with one message. The help text is built apart from the parser and
// shares no constants with it, so a changed option or limit has to be carried into both.
bool parsePositive(std::string_view text, int& out) {
    // Emptiness is tested first because front() on an empty view is undefined.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed: for "12px" from_chars stops at 'p' and the pointer test
    // fails. A number too big for int fails through ec. The upper bound is the window's, so 8192
    // passes and 8193 does not, and a caller with a smaller limit must test that itself. `out` may
    // already hold a refused number when this returns false.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && out > 0 && out <= kMaxWindowSide;
}

// Splits at the first lower-case 'x': "1280x720" has it at index 4 and gives "1280" and "720".
// With "1x2x3" the height text is "2x3", which parsePositive refuses because digits do not reach
// its end; "x720" and "1280x" fail on their empty half.
bool parseWindow(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // The width is stored before the height is looked at, so a failure can leave only one of the
    // two changed.
    return parsePositive(text.substr(0, x), width) && parsePositive(text.substr(x + 1), height);
}

// Unlike parsePositive this accepts 0 and the full 64-bit range: 18446744073709551615 passes, and
// one more is reported by from_chars as out of range.
bool parseSeed(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// On failure `out` keeps what the caller had in it and `error` is set; on success `error` is not
// touched.
bool parseOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    HostOptions options;
    // Needed because a value alone cannot show whether it was typed: `--window 1024x768` leaves
    // the same fields as no --window at all, yet --replay must refuse it. Flags are not entered
    // here.
    std::vector<std::string> given;  // options with a value, as named
    // The body advances `i` once more when an option takes the next argument as its value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only arguments with two dashes are split at '='. `-h=1` keeps its full text as the name,
        // matches nothing below and ends as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            // The first '=' separates, so a value may contain others: `--store=a=b` names the file
            // "a=b".
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                // `--seed=` gives a present but empty value, which is not the same as no value:
                // the next argument is then left alone and the empty text is judged by the
                // option's own check.
                inlineValue = arg.substr(eq + 1);
            }
        }

        // Flags.
        bool* flag = nullptr;
        // The chain only picks the field to set, so the refusal of a value is written once for all
        // flags.
        if (name == "--headless") flag = &options.headless;
        else if (name == "--autoplay")
            flag = &options.autoplay;
        else if (name == "--fullscreen")
            flag = &options.fullscreen;
        else if (name == "--help" || name == "-h")
            flag = &options.help;
        else if (name == "--version")
            flag = &options.version;
        else if (name == "--verbose")
            flag = &options.verbose;
        if (flag) {
            // Tests presence, not content, so `--headless=` is refused as well as `--headless=1`.
            if (inlineValue) {
                error = name + ": expected no value, got " + quoted(*inlineValue);
                return false;
            }
            *flag = true;
            continue;
        }

        // Options with a value.
        const char* expected = nullptr;
        // `expected` does two jobs: it completes the error messages, and being non-null marks the
        // name as known. A new option needs an entry here and a branch in the storing chain below;
        // without the branch its value would land in activityClasspath, the final else. The limits
        // in these texts are typed by hand and have to follow kMaxWindowSide and kMaxSpeed.
        if (name == "--window") expected = "a window size WIDTHxHEIGHT in pixels, each 1 to 8192 (e.g. 1280x720)";
        else if (name == "--seed")
            expected = "an unsigned 64-bit decimal integer (e.g. 42)";
        else if (name == "--script")
            expected = "a script file, or - for standard input";
        else if (name == "--trace")
            expected = "a trace file, or - for standard output";
        else if (name == "--store")
            expected = "a store file";
        else if (name == "--activity-classpath")
            expected = "a class path (a jar or a folder)";
        else if (name == "--record")
            expected = "a file for the session's replay";
        else if (name == "--replay")
            expected = "a recording (a file --record or F9 wrote)";
        else if (name == "--speed")
            expected = "a whole number from 1 to 8 (game seconds per second of the clock)";
        else if (name == "--shots")
            expected = "a folder for a replay's screenshots that does not exist yet";
        if (!expected) {
            // A lone "-" also lands here, since it starts with a dash; it has a meaning only as an
            // option's value.
            if (arg.rfind("-", 0) == 0) error = "unknown option " + quoted(name) + "; expected one of the options of --help";
            else
                error = "unexpected argument " + quoted(arg) + "; expected an option (see --help)";
            return false;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, which is what lets "-" through
            // for --script and --trace. It also means `--store --headless` names a file
            // "--headless" and sets no flag.
            value = args[++i];
        } else {
            // Reached only when the option is the last argument and has no '='.
            error = name + ": expected " + expected + ", got nothing";
            return false;
        }
        // Returns false so that `return bad()` both fills the message and ends the parse. It
        // captures by reference and so reports the value as it was settled above.
        auto bad = [&] {
            error = name + ": expected " + expected + ", got " + quoted(value);
            return false;
        };
        if (name == "--window") {
            if (!parseWindow(value, options.windowWidth, options.windowHeight)) return bad();
        } else if (name == "--seed") {
            // The seed goes through a plain integer because the field is an optional: once
            // assigned, even 0 counts as a chosen seed, while an unset one means none was asked
            // for.
            std::uint64_t seed = 0;
            if (!parseSeed(value, seed)) return bad();
            options.seed = seed;
        } else if (name == "--speed") {
            // parsePositive alone would let through anything up to 8192; the second test narrows
            // it, so 8 passes and 9 is refused.
            if (!parsePositive(value, options.speed) || options.speed > kMaxSpeed) return bad();
        } else {
            // A file or path: anything but empty. "-" is standard input/output only where the
            // option says so; elsewhere it is a file of that name.
            if (value.empty()) return bad();
            if (name == "--script") options.scriptPath = value;
            else if (name == "--trace")
                options.tracePath = value;
            else if (name == "--store")
                options.storePath = value;
            else if (name == "--record")
                options.recordPath = value;
            else if (name == "--replay")
                options.replayPath = value;
            else if (name == "--shots")
                options.shotsDir = value;
            else
                options.activityClasspath = value;
        }
        // Stores the bare name, without any "=value", so both spellings are found alike later. A
        // repeated option is entered twice, which does no harm to the search.
        given.push_back(name);
    }
    auto was = [&](const char* option) { return std::find(given.begin(), given.end(), option) != given.end(); };
    // These checks wait until the loop is done, so the order of the arguments does not matter. At
    // this point `headless` reflects only a typed --headless, because --replay sets it further
    // down; that is why replayPath is tested beside it.
    if (!options.recordPath.empty() && (options.headless || !options.replayPath.empty())) {
        error = "--record: expected window mode (a headless run is replayed from its own script)";
        return false;
    }
    // Compares the value, not the presence, so `--speed 1` is accepted together with --headless or
    // --replay.
    if (options.speed != 1 && (options.headless || !options.replayPath.empty())) {
        error = "--speed: expected window mode (a headless run takes no time of the clock anyway)";
        return false;
    }
    // Empty paths were refused during the loop, so an empty shotsDir can only mean that --shots
    // was not given.
    if (!options.shotsDir.empty() && options.replayPath.empty()) {
        error = "--shots: expected --replay as well (a script's screenshot lines name their own files)";
        return false;
    }
    if (!options.replayPath.empty()) {
        // The recording says how the session ran; a replay takes nothing that would change it.
        for (const char* option : {"--script", "--store", "--window", "--seed", "--autoplay"}) {
            // --autoplay is a flag and never enters `given`, so its field is consulted instead.
            // The list's order decides which option is named: with both --seed and --store
            // present, the message is about --store.
            if (!was(option) && !(options.autoplay && std::string_view(option) == "--autoplay")) continue;
            error = std::string("--replay: expected no ") + option +
                    " (the recording gives the script, the window size and the seed, and the replay runs on a "
                    "throwaway store)";
            return false;
        }
        // Set only after the checks above, which need to tell a typed --headless from this one.
        options.headless = true;
    }
    // The only write to `out`. --help and --version get no early exit, so `--help --shots d` still
    // fails for want of --replay.
    out = options;
    return true;
}

std::string usage() {
    // A raw string ends at the first `)"`, so the help text must not contain that pair. It is
    // closed once on purpose, around PELAGOR_DATADIR_FROM_BINDIR, which has to be a string literal
    // for the neighbouring pieces to join at compile time. The sizes, defaults and limits in the
    // text are plain characters: a change to kMaxWindowSide, kMaxSpeed or a default in HostOptions
    // does not reach them.
    return R"(Usage: pelagor [--headless] [--window WxH] [--store FILE] [--script FILE|-] [--trace FILE|-]
               [--seed N] [--activity-classpath PATH] [--autoplay] [--fullscreen]
               [--record FILE] [--speed N] [--verbose]
       pelagor --replay FILE [--trace FILE|-] [--shots DIR] [--activity-classpath PATH] [--verbose]
       pelagor --version | --help

  --headless          no window, no audio device: fixed 1/60 s frames as fast as the machine
                      runs; quits when the script ends (without a script: after 60 s of game
                      time)
  --window WxH        the window size in pixels, the director's window size (default 1024x768;
                      at most 8192 on a side)
  --store FILE        the progress store (default $XDG_DATA_HOME/pelagor/progress.db, else
                      ~/.local/share/pelagor/progress.db)
  --script FILE|-     commands to run, from a file or standard input (see below)
  --trace FILE|-      write the trace, one JSON object a line, to a file or standard output
  --seed N            a seeded random source in place of the system's (unsigned 64-bit)
  --activity-classpath PATH
                      where the Java activity class is loaded from (default: the built jar)
  --autoplay          a built-in player acts through the input, in whatever hunt is running
  --fullscreen        desktop fullscreen (window mode only; ignored headless)
  --record FILE       window mode: write the session's replay to FILE as it runs (flushed
                      every half second, complete when the game ends or the window closes).
                      Every window session keeps its replay in memory anyway: F9 saves it so
                      far to <data folder>/replays/. A window run without --seed draws one.
  --speed N           window mode: game time runs up to N times as fast as the clock (1 to
                      8, default 1): frames come N times as often, each 1/60 s of game
                      time as headless, and one is drawn every 0.1 s. For tests that play
                      long stretches through the window; a recording replays frame for
                      frame as ever
  --replay FILE       run a recording headless, with the window size and seed it names, on a
                      throwaway store seeded from its 'set' lines (never your own progress);
                      with --trace it writes the session's trace again. Add 'state' or
                      'screenshot NAME' lines to the file to look at any moment: in a
                      replay NAME is a plain file name (no '/', not starting with '.')
  --shots DIR         with --replay: the folder its screenshots go to, made for the run (it
                      must not exist yet); default: a new pelagor-shots-<date>-<time> folder
                      in the working folder, named on stderr. Without screenshot lines a
                      replay writes nothing but its --trace
  --verbose           the game's debug log also on stderr (it is always in the trace)
  --version           print "pelagor <version>" and exit
  --help              this text

Script: one command a line; '#' starts a comment; blank lines are fine. Times are game
seconds; points are window pixels with the origin at the bottom left, y up. The whole script
is checked before the game starts; a bad line stops with FILE:LINE and exit status 2. Then
it is read again as it runs, so a long one takes no more memory than a short one. A script
or replay may hold at most 32 MiB, lines of 8192 bytes, 2000000 commands, 1000 screenshots
and 7 days (604800 s) of game time in all; beyond any of these it is refused (exit 2).
  wait S                run round(S*60) frames (in a window: until S game seconds have
                        passed); S at most 604800
  frames N              run N frames; N at most 36288000
  tap X Y               a touch begins at (X, Y) and ends there one frame later
  down X Y | move X Y | up X Y
                        one held touch, one event each
  tilt AX AY | tilt off from now on one reading (AX, AY, 0) per frame while the device
                        accelerometer is on / no readings
  background | foreground
                        the application leaves / comes back
  dismiss               close the message box that is showing
  state                 write the running screen's state to the trace
  screenshot FILE       write the current frame as PNG (a replay: a plain name, into --shots)
  quit                  end the run (exit status 0)
  step S                one frame of S game seconds (0 < S <= 0.25, the longest frame)
  set KEY VALUE         before the first frame only (before any wait, frames or step): the
                        run starts with saved progress KEY (InitFirst, IsFirstAttttttt,
                        SoundOn, CCC_Level, CCC_Bullet1, CCC_Score1 ... CCC_Score22,
                        CCC_TotalScore) at VALUE, a 32-bit integer (booleans 0 or 1); written to
                        the store before the game launches, not traced
Commands run between frames; input takes effect in the next frame. The run ends where the
script ends, without another frame.

A recording (--record, F9) is such a script: a first line '# pelagor VERSION --window WxH
--seed N', 'set' lines with the progress the session started from, then frame by frame the
input the window delivered (taps, touches, tilt from keys, stick and mouse aim alike,
background/foreground, box dismissals) and a 'step' with the frame's measured length.

Trace: every line has "t" (game seconds: frames / 60 headless, the sum of frame times in a
window or with 'step'), "f" (frames run so far, 0 before the first) and "kind". Both keep
counting while the application is in the background, so a script's waits mean what they say.
A replay traces what its session traced, line for line, except for lines about the window
and the player's own files, which only the session writes:
  - log lines beginning "window: " (the window, its frames, screenshots, saved replays, the
    browser) and "input: " (pads plugged in or out, mouse aim, recentring, sensitivity);
  - log lines beginning "board: " (the online board: its seed, queue and server);
  - log lines about the player's store or leaderboard file ("host: cannot open the store",
    "java: ... leaderboard ..."): the replay's throwaway files are fresh;
  - the number in the bridge's "mID: N" line: a Java method id, different in every process;
  - the log line beginning "audio: no sound device": a window without a sound device says so, a
    replay never opens one.

Environment:
  PELAGOR_ASSETS      the asset folder (default: assets next to the executable, else
                      )" PELAGOR_DATADIR_FROM_BINDIR R"(/assets)
  PELAGOR_LOG=1       also write the debug log to stderr, like --verbose (warnings and
                      errors go there always)
  PELAGOR_BOARD_SERVER=http://HOST:PORT, PELAGOR_BOARD_NAME=NAME
                      a headless run plays for that online board (a window session takes
                      its board settings from desktop.conf); without them a headless run
                      never contacts a server

Outputs (--trace, --record, screenshot files, F9, F12) are always new files: what was at the
name is replaced, never written through or truncated. An output that is, or reaches through a
link, a hard link or a bind mount, an input (the store and its -wal/-shm/-journal files, the
local leaderboard, the player's own data files in every mode: progress, leaderboard,
desktop.conf, replays/, screenshots/; the script or replay, a file of the asset folder, the
activity jar) or another output, or that is under /proc, /dev or /sys (/dev/stdout,
/dev/fd/N, /proc/self/fd/N, ...), a FIFO, a socket, a device node or a folder, is refused
before anything is opened, and checked again once open: one message, exit status 2, nothing
written.

Exit status: 0 when the script ends, on quit or when the window is closed; 2 for a bad option,
value or script line; 1 when the game cannot start or the trace could not be written.
)";
}

}  // namespace host

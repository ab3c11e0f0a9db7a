// The command line of `pelagor`. Every option that takes a value accepts it as the next
// argument or after '=' (`--seed 7`, `--seed=7`); a repeated option takes the last value.

#include "host/Options.h"

#include "host/Quote.h"

#include <charconv>
#include <string_view>

namespace host {
namespace {

// Large enough for any desktop; small enough that an offscreen frame fits in memory.
constexpr int kMaxWindowSide = 16384;

// Accepts plain digits from 1 to kMaxWindowSide. The first character is checked because from_chars
// would take a minus sign for an int.
bool parsePositive(std::string_view text, int& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end pointer must reach the end of the text, so "12px" fails at the p. A number too large
    // for int fails through ec. Zero parses but is refused here, after out has already been
    // written, so callers must not use out on failure.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && out > 0 && out <= kMaxWindowSide;
}

// Splits at the first lower-case x: "1280x720" gives 1280 and 720. In "1280x720x2" the second part
// is "720x2", which parsePositive refuses, and "x720" fails on its empty width. The width may
// already be written when the height fails.
bool parseWindow(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return parsePositive(text.substr(0, x), width) && parsePositive(text.substr(x + 1), height);
}

// Unlike a window side, 0 is a valid seed. The largest is 18446744073709551615; one more overflows
// and is refused through ec. The digit check turns away "-1" and an empty text.
bool parseSeed(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// Fills a local copy and hands it over only at the end, so on failure out is untouched and error
// holds one message about the first bad argument. Since every argument is still checked, `--help
// --foo` fails instead of showing the help.
bool parseOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    HostOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only arguments starting with two dashes are split, and at the first '=', so
        // `--store=a=b` names the file "a=b". A short `-h=1` stays whole and ends up as an unknown
        // option.
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        }

        // Flags.
        bool* flag = nullptr;
        if (name == "--headless") flag = &options.headless;
        else if (name == "--autoplay") flag = &options.autoplay;
        else if (name == "--fullscreen") flag = &options.fullscreen;
        else if (name == "--help" || name == "-h") flag = &options.help;
        else if (name == "--version") flag = &options.version;
        else if (name == "--verbose") flag = &options.verbose;
        if (flag) {
            // Tests whether a value was given, not whether it has text, so `--headless=` is
            // refused as well.
            if (inlineValue) {
                error = name + ": expected no value, got " + quoted(*inlineValue);
                return false;
            }
            *flag = true;
            continue;
        }

        // Options with a value.
        const char* expected = nullptr;
        // The text serves twice: it completes the error messages, and a null afterwards means the
        // name is unknown. A new option needs an entry here and its own branch where the values
        // are stored. The 16384 is typed out, so it must change together with kMaxWindowSide.
        if (name == "--window") expected = "a window size WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1280x720)";
        else if (name == "--seed") expected = "an unsigned 64-bit decimal integer (e.g. 42)";
        else if (name == "--script") expected = "a script file, or - for standard input";
        else if (name == "--trace") expected = "a trace file, or - for standard output";
        else if (name == "--store") expected = "a store file";
        else if (name == "--activity-classpath") expected = "a class path (a jar or a folder)";
        if (!expected) {
            // Reports the name without its value, so `--foo=1` is named as "--foo". A lone "-"
            // also starts with a dash and lands here; a bare word such as "game" gets the other
            // message.
            if (arg.rfind("-", 0) == 0) error = "unknown option " + quoted(name) + "; expected one of the options of --help";
            else error = "unexpected argument " + quoted(arg) + "; expected an option (see --help)";
            return false;
        }
        std::string value;
        // A value after '=' wins, even an empty one; the next argument is then left alone to be
        // read as an option of its own.
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, which is what lets `--script -`
            // work; it also means `--store --headless` names a file "--headless". Advancing i
            // keeps the loop from reading the value again as an option.
            value = args[++i];
        } else {
            error = name + ": expected " + expected + ", got nothing";
            return false;
        }
        // Returns false so that a failed check can set the message and leave in one statement. It
        // captures by reference and is used only within this pass of the loop.
        auto bad = [&] {
            error = name + ": expected " + expected + ", got " + quoted(value);
            return false;
        };
        if (name == "--window") {
            // A failed parse may have changed one of the two sides, which does no harm because the
            // local options are dropped on return.
            if (!parseWindow(value, options.windowWidth, options.windowHeight)) return bad();
        } else if (name == "--seed") {
            // Parsed into a plain integer first, so options.seed is set only by a valid number.
            // Having a value at all is what marks a seed as given, which keeps `--seed 0` distinct
            // from no seed.
            std::uint64_t seed = 0;
            if (!parseSeed(value, seed)) return bad();
            options.seed = seed;
        } else {
            // A file or path: anything but empty. "-" is standard input/output only where the
            // option says so; elsewhere it is a file of that name.
            if (value.empty()) return bad();
            // The last branch takes whatever name is left, so an option added to the table above
            // without a branch here would overwrite the class path.
            if (name == "--script") options.scriptPath = value;
            else if (name == "--trace") options.tracePath = value;
            else if (name == "--store") options.storePath = value;
            else options.activityClasspath = value;
        }
    }
    // Replaces everything out held before, so options that were not named come back at their
    // defaults; an empty argument list succeeds with all defaults.
    out = options;
    return true;
}

// The text is kept by hand: names, defaults and limits in it are not taken from the parser, so a
// change to parseOptions or to a default has to be repeated here. The raw string opens directly
// before "Usage", so no blank line is printed first, and it ends with a newline.
std::string usage() {
    return R"(Usage: pelagor [--headless] [--window WxH] [--store FILE] [--script FILE|-] [--trace FILE|-]
               [--seed N] [--activity-classpath PATH] [--autoplay] [--fullscreen]

  --headless          no window, no audio device: fixed 1/60 s frames as fast as the machine
                      runs; quits when the script ends (without a script: after 60 s of game
                      time)
  --window WxH        the window size in pixels, the director's window size (default 1024x768)
  --store FILE        the progress store (default $XDG_DATA_HOME/pelagor/progress.db, else
                      ~/.local/share/pelagor/progress.db)
  --script FILE|-     commands to run, from a file or standard input (see below)
  --trace FILE|-      write the trace, one JSON object a line, to a file or standard output
  --seed N            a seeded random source in place of the system's (unsigned 64-bit)
  --activity-classpath PATH
                      where the Java activity class is loaded from (default: the built jar)
  --autoplay          a built-in player acts through the input, in whatever hunt is running
  --fullscreen        desktop fullscreen (window mode only; ignored headless)
  --verbose           the game's debug log also on stderr (it is always in the trace)
  --version           print "pelagor <version>" and exit
  --help              this text

Script: one command a line; '#' starts a comment; blank lines are fine. Times are game
seconds; points are window pixels with the origin at the bottom left, y up. The whole script
is checked before the game starts; a bad line stops with FILE:LINE and exit status 2.
  wait S                run round(S*60) frames (in a window: until S game seconds have passed)
  frames N              run N frames
  tap X Y               a touch begins at (X, Y) and ends there one frame later
  down X Y | move X Y | up X Y
                        one held touch, one event each
  tilt AX AY | tilt off from now on one reading (AX, AY, 0) per frame while the device
                        accelerometer is on / no readings
  background | foreground
                        the application leaves / comes back
  dismiss               close the message box that is showing
  state                 write the running screen's state to the trace
  screenshot FILE       write the current frame as PNG
  quit                  end the run (exit status 0)
Commands run between frames; input takes effect in the next frame. The run ends where the
script ends, without another frame.

Trace: every line has "t" (game seconds: frames / 60 headless, the sum of frame times in a
window), "f" (frames run so far, 0 before the first) and "kind". Both keep counting while the
application is in the background, so a script's waits mean what they say.

Environment:
  PELAGOR_ASSETS      the asset folder (default: assets next to the executable, else
                      ../share/pelagor/assets)
  PELAGOR_LOG=1       also write the debug log to stderr, like --verbose (warnings and
                      errors go there always)

An output (--trace, a screenshot file) that is the same file as an input (the store and its
-wal/-shm files, the local leaderboard, the script, a file of the asset folder, the activity
jar) or as another output is refused before anything is opened: exit status 2.

Exit status: 0 when the script ends, on quit or when the window is closed; 2 for a bad option,
value or script line; 1 when the game cannot start or the trace could not be written.
)";
}

}  // namespace host

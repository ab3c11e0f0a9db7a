#pragma once
// Scenario tests: run the built `pelagor` headless on a script and look at what it traced.
//
// A `Scenario` owns a fresh temporary folder with its own progress store, so runs of one
// scenario share their saved progress (a "restart" is simply a second `run`) and scenarios
// never see each other's. Each `run` writes the script to a file and starts
//
//     ${PELAGOR_BINARY_DIR}/pelagor --headless --script S --trace T --store <temp store>
//                                   [--seed N] [extra arguments]
//
// (the seed is 1 unless `seed` or `noSeed` says otherwise, so every run is reproducible)
// as a child process (no shell; the arguments are handed over as they are), waits for it,
// and returns its exit status, its stderr and stdout, and the trace parsed line by line.
//
//     #include "tests/support/Scenario.h"
//
//     TEST(MainMenu, PlayOpensTheGunSelection) {
//         scenario::Scenario game;
//         game.seed(7);
//         const scenario::Run run = game.run("wait 1\n"
//                                            "tap 512 300\n"
//                                            "wait 0.5\n"
//                                            "state\n");
//         ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
//         const scenario::Event* state = run.last("state");
//         ASSERT_NE(state, nullptr);
//         EXPECT_EQ((*state)["screen"].str(), "ChooseGun");
//         EXPECT_TRUE(run.logged("buttonclick"));            // some log line contains it
//         EXPECT_EQ(game.storeValue("CCC_Level"), 1);       // read back from the store file
//     }
//
// What a script means (one command a line; see `pelagor --help`): `wait S` runs round(S·60)
// frames, `frames N` runs N frames, input commands take effect in the next frame that runs.
// The run stops where the script ends, without running another frame, so end a script with a
// `wait` or `frames` when the last input's effect matters.
//
// Trace events keep every field of their line. `t` is game seconds (frames / 60), `f` the
// number of frames run when the event happened (0 before the first frame), `kind` the kind.
//
// The game's environment is the scenario's own, not the test's: PATH=/usr/bin:/bin,
// HOME=<folder>/home with XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME in it (.local/share,
// .config, .cache), TZ=UTC, LANG=C.UTF-8 and SDL_AUDIODRIVER=dummy; of the caller's only the
// sanitizers' settings (*SAN_OPTIONS, *SAN_SYMBOLIZER_PATH) are passed on. So there is no
// DISPLAY, no SDL video driver and no PELAGOR_* setting unless the test asks with `env`.
//
// The test's own environment: PELAGOR_KEEP_SCENARIO=1 keeps the temporary folders (their path
// is in the failure message of `Run::describe()`), PELAGOR_SCENARIO_TIMEOUT sets the seconds a
// run may take before it is killed (default 300).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/Files.h"

namespace scenario {

// ---- JSON -----------------------------------------------------------------------------------
// A parsed JSON value. Lookups never throw: a missing key or index gives a null value, and
// the accessors of the wrong type give an empty/zero result, so chained lookups stay short:
// `event["members"]["Fishes"][0]["tag"].num()`.
class Json {
public:
    enum class Type {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool boolean() const { return bool_; }               // false unless a bool
    double num() const { return number_; }               // 0 unless a number
    std::int64_t integer() const;                        // num(), rounded toward zero
    const std::string& str() const { return string_; }   // empty unless a string
    std::size_t size() const;                            // elements or members; else 0
    const Json& operator[](std::size_t index) const;     // array element
    const Json& operator[](std::string_view key) const;  // object member
    bool has(std::string_view key) const;
    const std::vector<Json>& elements() const { return elements_; }
    const std::vector<std::pair<std::string, Json>>& members() const { return members_; }

    // Parses one complete JSON text. On failure returns false and says where in `error`.
    static bool parse(std::string_view text, Json& out, std::string& error);
    // Compact JSON again (for failure messages).
    std::string dump() const;

private:
    friend class JsonReader;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> elements_;
    std::vector<std::pair<std::string, Json>> members_;
};

// ---- Trace ----------------------------------------------------------------------------------
struct Event {
    double t = 0;        // game seconds since launch
    std::int64_t f = 0;  // frames run so far
    std::string kind;
    Json fields;  // the whole line, t, f and kind included
    const Json& operator[](std::string_view key) const { return fields[key]; }
};

struct Run {
    int exitStatus = -1;  // the process's exit status; 128 + N when killed by signal N
    bool timedOut = false;
    std::string stderrText, stdoutText;
    std::string traceText;  // the trace file as written
    std::vector<Event> events;
    std::vector<std::string> traceErrors;  // lines that were not a JSON object with t, f, kind
    std::string directory;                 // the scenario's temporary folder

    std::vector<const Event*> all(std::string_view kind) const;
    const Event* first(std::string_view kind) const;  // nullptr when there is none
    const Event* last(std::string_view kind) const;
    // The first event of `kind` whose string field `key` equals `value`.
    const Event* find(std::string_view kind, std::string_view key, std::string_view value) const;
    // The "log" lines, in order.
    std::vector<std::string> logLines() const;
    // True when some log line contains `text`.
    bool logged(std::string_view text) const;
    // The trace text with what differs from process to process masked, for comparing two runs:
    // the Java method IDs the bridge logs as "mID: %d" are addresses, shown as "mID: *".
    std::string comparableTrace() const;
    // Exit status, stderr and the trace's last lines: for `<< run.describe()` after an assertion.
    std::string describe() const;
};

// ---- Scenario -------------------------------------------------------------------------------
class Scenario {
public:
    Scenario();   // creates the temporary folder; the store file does not exist yet
    ~Scenario();  // removes the folder (unless PELAGOR_KEEP_SCENARIO=1)
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    Scenario& seed(std::uint64_t n);  // --seed n for the following runs
    Scenario& noSeed();
    Scenario& arg(std::string argument);  // appended to every following run
    Scenario& clearArgs();
    // Sets (or replaces) a variable of the game's environment for the following runs (e.g.
    // PELAGOR_LOG=1).
    Scenario& env(const std::string& name, const std::string& value);
    // Runs the game as this user and group (through setpriv, so the caller must be root); the
    // scenario's folder and what is in it are handed over to the user before each run. For a
    // check that root would pass whatever the permissions say (uid 65534: nobody).
    Scenario& asUser(unsigned uid);
    // The game's environment as "NAME=value" entries, for a test that starts `pelagor` itself.
    std::vector<std::string> environment() const;

    // Runs the game on `script` (the text of a script file) and waits for it to end.
    Run run(std::string_view script);
    // Runs with `script` on standard input (--script -).
    Run runWithStdin(std::string_view script);
    // Runs `pelagor` with exactly these arguments (nothing added): for command-line tests.
    Run runRaw(const std::vector<std::string>& args, std::string_view stdinText = {});

    const std::string& directory() const { return dir_; }
    const std::string& storePath() const { return store_; }
    // Every key of the store file and its value (booleans as 0/1); empty without a file.
    std::map<std::string, std::int64_t> storeValues() const;
    // One key; nullopt when the key (or the file) is absent.
    std::optional<std::int64_t> storeValue(const std::string& key) const;
    // Writes a key into the store file before a run (creating the file and its table), to
    // start from saved progress such as {"CCC_Level", 22}.
    void setStoreValue(const std::string& key, std::int64_t value);
    // A store past its first run, music off, a full magazine and `level` (1 to 22) to play next.
    void seedProgress(int level);

private:
    Run runProcess(const std::vector<std::string>& args, std::string_view stdinText, const std::string& tracePath);
    std::string dir_, store_;
    std::optional<std::uint64_t> seed_;
    std::vector<std::string> extra_;
    std::map<std::string, std::string> env_;
    std::optional<unsigned> user_;
    int runs_ = 0;
};

// A whole file's bytes ("" when it cannot be read); a file written whole, replacing what was there.
using test_support::readFile;
void writeFile(const std::string& path, std::string_view bytes);

// Where the built game is: ${PELAGOR_BINARY_DIR}/pelagor.
std::string pelagorBinary();
// Parses trace text: one event per non-empty line; bad lines go to `errors`.
std::vector<Event> parseTrace(std::string_view text, std::vector<std::string>* errors = nullptr);

}  // namespace scenario

/*
 * Turns a seed into a random play-through of the game, runs it and judges what the game traced.
 * makeCase draws the window, the saved progress and a script of taps, drags, tilts and waits.
 * runCase loads that progress into a scenario, runs the script and, unless the script carries a
 * deliberately bad line, hands the run to checkTrace. There the events are replayed in order
 * against a small model of the store and the current screen, and each broken rule becomes a line
 * of text. The Case ties the two halves together: its store values seed the model and its frame
 * count says when the run ended.
 */
#include "tests/reliability/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace monkey {
namespace {

// Script time is counted in frames at 60 a second; this turns a count back into seconds of game
// time.
constexpr double kFrame = 1.0 / 60.0;
// Both limits are held in 64 bits, so kIntMax + 1 and kIntMin - 1 are ordinary numbers that can be
// put in a store.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The one source of chance for a case, so the same seed repeats the same case. Adding, removing or
// reordering a draw changes everything drawn after it, and the standard distributions may give
// other numbers with another standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}
    // Both ends are included, and lo must not be above hi.
    std::int64_t range(std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    bool chance(double p) { return real(0, 1) < p; }
    // Items must not be empty, or the range would be 0 to -1. The result refers into items, so a
    // caller passing a temporary vector has to copy the value within the same expression. An item
    // listed twice is drawn twice as often.
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(range(0, static_cast<std::int64_t>(items.size()) - 1))];
    }

private:
    std::mt19937_64 engine_;
};

// ---- Where the buttons are ---------------------------------------------------------------------
// Design points (1024 x 768, y up) and how each screen maps them to the window (game/app/Layout.h).
enum class Mapping {
    // Stretches x and y separately, so a point keeps its relative place in a window of any shape.
    PerAxis,
    // Scales both axes by the smaller factor and puts half of any spare width on the left.
    UniformCentred,
    // Scales like UniformCentred but shifts by 425 design units instead of 512, so it sits a
    // little further left when the window is wide.
    UniformLeft,
};

struct Button {
    const char* name;
    double x, y;
    Mapping mapping;
};

// The order matters: makeCase takes entry 0 as PLAY and entry 4 as the gun on show. "fire" and
// "next" appear twice to double their odds. A button is picked without regard to the screen
// showing, so many taps land where another screen has something else or nothing.
const std::vector<Button>& buttons() {
    static const std::vector<Button> all = {
        // Main menu
        {"play", 578, 135, Mapping::PerAxis},
        {"sound", 940, 700, Mapping::PerAxis},
        {"leaderboard", 240, 100, Mapping::PerAxis},
        {"privacy", 50, 710, Mapping::PerAxis},
        // Gun selection: the gun on show, the guns above and below it, back, reset
        {"gun", 512, 395, Mapping::UniformCentred},
        {"gun above", 512, 650, Mapping::UniformCentred},
        {"gun below", 512, 140, Mapping::UniformCentred},
        {"back", 155, 700, Mapping::PerAxis},
        {"reset", 869, 700, Mapping::PerAxis},
        // Hunts
        {"fire", 925, 75, Mapping::PerAxis},
        {"fire", 925, 75, Mapping::PerAxis},
        {"bullet box", 202, 68, Mapping::UniformLeft},
        {"hunt back", 110, 160, Mapping::PerAxis},
        {"pause", 70, 575, Mapping::PerAxis},
        // Result screen
        {"result reset", 135, 210, Mapping::PerAxis},
        {"result back", 135, 100, Mapping::PerAxis},
        {"result leaderboard", 885, 210, Mapping::PerAxis},
        {"next", 885, 100, Mapping::PerAxis},
        {"next", 885, 100, Mapping::PerAxis},
    };
    return all;
}

// Maps a design point to window coordinates. In 1280 x 720 the scales are 1.25 and 0.9375, so the
// centred gun at x 512 lands at 480 + 0.3125 * 512 = 640, the middle of the window. A window that
// is narrow for its height gets no offset, and the spare height stays at the top.
std::pair<double, double> place(const Button& b, int width, int height) {
    const double sx = width / 1024.0, sy = height / 768.0;
    const double smin = sx < sy ? sx : sy;
    if (b.mapping == Mapping::PerAxis) return {b.x * sx, b.y * sy};
    const double shift = b.mapping == Mapping::UniformCentred ? 512 : 425;
    const double offset = sx > smin ? (sx - smin) * shift : 0;
    return {b.x * smin + offset, b.y * smin};
}

// Three decimals are all the script carries, so whatever depends on the exact value must start
// from this text, as wait does.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// ---- Cases ----------------------------------------------------------------------------------
const std::vector<std::pair<int, int>>& windows() {
    // The design size fills four of the fifteen entries; the rest try other shapes, down to a
    // single pixel and a very flat strip.
    static const std::vector<std::pair<int, int>> all = {
        {1024, 768},
        {1024, 768},
        {1024, 768},
        {1024, 768},
        {800, 600},
        {1280, 720},
        {1920, 1080},
        {2048, 1536},
        {640, 960},
        {480, 320},
        {320, 240},
        {1, 1},
        {777, 333},
        {8192, 64},
        {1366, 768},
    };
    return all;
}

// Fills the store with mostly plausible progress, mixed with values the game would not normally
// save: negative, past the last level or too big for 32 bits.
void randomProgress(Rng& rng, Case& c) {
    const auto maybe = [&](const std::string& key, std::int64_t value) {
        // About one key in seven is left out, to try a partly filled store. The value is drawn
        // before this chance, so the draws are used up either way.
        if (rng.chance(0.85)) c.store[key] = value;
    };
    maybe("InitFirst", rng.chance(0.9) ? 1 : 0);
    maybe("IsFirstAttttttt", rng.pick(std::vector<std::int64_t>{0, 1, 1, 1, 7, -1}));
    maybe("SoundOn", rng.chance(0.5) ? 1 : 0);
    // A quarter of the cases get 22, about half (0.75 * 0.7) any level from 1 to 22, and the
    // remaining 22.5% an edge value.
    const std::int64_t level = rng.chance(0.25)  ? 22
                               : rng.chance(0.7) ? rng.range(1, 22)
                                                 : rng.pick(std::vector<std::int64_t>{0, 23, kIntMax, kIntMin, kIntMax + 1,
                                                                                      kIntMin - 1, -1, 21, 22});
    maybe("CCC_Level", level);
    // Reaches outside 0 to 15 on purpose; checkTrace widens its limits to fit the starting value.
    maybe("CCC_Bullet1", rng.range(-3, 20));
    for (int n = 1; n <= 22; ++n)
        maybe("CCC_Score" + std::to_string(n),
              rng.chance(0.8) ? rng.range(0, 300) : rng.pick(std::vector<std::int64_t>{-5, kIntMax, kIntMax + 1, kIntMin}));
    maybe("CCC_TotalScore", rng.chance(0.8) ? rng.range(0, 3000) : rng.pick(std::vector<std::int64_t>{-1, kIntMax}));
}

// Builds the script and, beside it, counts the frames it will take, which makeCase uses to stop
// and checkTrace to time the last screen. It keeps a reference to the generator, which must
// outlive it.
class ScriptWriter {
public:
    ScriptWriter(Rng& rng, int width, int height) : rng_(rng), width_(width), height_(height) {}

    // Adds no time. A "frames" or "wait" line must go through frames() or wait(), or the count
    // falls behind the script.
    void line(const std::string& text) {
        text_ += text + "\n";
        ++lines_;
    }
    void frames(std::uint64_t n) {
        line("frames " + std::to_string(n));
        frames_ += n;
    }
    void wait(double seconds) {
        line("wait " + number(seconds));
        // Rounds from the printed text, not from the original number: 0.3084 s would be 19 frames,
        // but the script says 0.308, which is 18.
        frames_ += static_cast<std::uint64_t>(std::llround(std::stod(number(seconds)) * 60.0));
    }
    void tapAt(double x, double y) { line("tap " + number(x) + " " + number(y)); }
    // The jitter is in window units, not design units, so in a tiny window the tap usually falls
    // outside.
    void tapButton() {
        const auto [x, y] = place(rng_.pick(buttons()), width_, height_);
        tapAt(x + rng_.real(-4, 4), y + rng_.real(-4, 4));
    }
    // Reaches 60 units past each edge, so taps outside the window are tried too.
    void tapAnywhere() { tapAt(rng_.real(-60, width_ + 60), rng_.real(-60, height_ + 60)); }
    // One press, up to eight moves and a release at the last point. The steps are not held to the
    // window, so the pointer may leave it, and the release is written whatever happened before, so
    // no drag leaves the pointer down.
    void drag() {
        double x = rng_.real(0, width_), y = rng_.real(0, height_);
        line("down " + number(x) + " " + number(y));
        for (std::int64_t i = rng_.range(0, 8); i > 0; --i) {
            // Without this line, two moves follow each other with no frame in between.
            if (rng_.chance(0.7)) frames(static_cast<std::uint64_t>(rng_.range(1, 6)));
            x += rng_.real(-250, 250);
            y += rng_.real(-250, 250);
            line("move " + number(x) + " " + number(y));
        }
        if (rng_.chance(0.5)) frames(static_cast<std::uint64_t>(rng_.range(1, 20)));
        line("up " + number(x) + " " + number(y));
    }
    void tilt() {
        if (rng_.chance(0.15)) return line("tilt off");
        // One tilt in ten may go as far as 50 on each axis, instead of 1.5.
        const double limit = rng_.chance(0.1) ? 50 : 1.5;
        line("tilt " + number(rng_.real(-limit, limit)) + " " + number(rng_.real(-limit, limit)));
    }
    std::uint64_t framesSoFar() const { return frames_; }
    int lines() const { return lines_; }
    // Moves the text out, so call it last; the frame and line counts stay readable.
    std::string take() { return std::move(text_); }

private:
    Rng& rng_;
    int width_, height_;
    std::string text_;
    std::uint64_t frames_ = 0;
    int lines_ = 0;
};

// Lines the parser must refuse (or, the last, an output onto the store).
std::string badLine(Rng& rng, const std::string& storePath) {
    // The length given with the NUL line is needed, as a plain literal would end at the NUL. 1e400
    // is too big for a double, while 1e39 fits a double but not a float.
    const std::vector<std::string> lines = {
        "tap 1",
        "wait -1",
        "jump 3",
        "tilt on",
        "frames 1.5",
        "wait 1e400",
        "tap 1e39 2",
        "state now",
        std::string(5000, 'z'),
        std::string("wa\0it 1", 7),
        "\x1b[2J 1",
        "screenshot " + storePath,
    };
    return rng.pick(lines);
}

}  // namespace

Case makeCase(std::uint64_t seed) {
    Rng rng(seed);
    Case c;
    c.seed = seed;
    std::tie(c.width, c.height) = rng.pick(windows());
    // A fresh case keeps its store map empty, which checkTrace reads as 0 for each key.
    c.fresh = rng.chance(0.2);
    if (!c.fresh) randomProgress(rng, c);
    c.autoplay = rng.chance(0.55);
    c.java = rng.chance(0.7);

    ScriptWriter out(rng, c.width, c.height);
    // Most cases head for a hunt first, so every screen gets its share of play.
    if (rng.chance(0.7)) {
        out.wait(rng.real(0.5, 2));
        // A random tap before PLAY may already have changed the screen, in which case the two
        // aimed taps miss. Nothing later relies on the hunt having opened.
        out.tapButton();
        out.tapAt(place(buttons()[0], c.width, c.height).first, place(buttons()[0], c.width, c.height).second);
        out.wait(rng.real(0.6, 2));
        const auto [gx, gy] = place(buttons()[4], c.width, c.height);
        out.tapAt(gx, gy);
        out.wait(1.5);
        out.line("state");
    }
    // Between 2 and 25 minutes of game time. It is tested before each round, so the last pause can
    // run past it by up to four minutes.
    const double budget = rng.real(120, 1500);
    double lastState = 0;
    while (out.framesSoFar() * kFrame < budget) {
        // One roll picks the input. The branches add up to 0.68, so about a third of the rounds
        // have no input and just let time pass.
        const double roll = rng.real(0, 1);
        if (roll < 0.30) out.tapButton();
        else if (roll < 0.38)
            out.tapAnywhere();
        else if (roll < 0.44)
            out.drag();
        else if (roll < 0.52)
            out.tilt();
        else if (roll < 0.56)
            out.line(rng.chance(0.5) ? "background" : "foreground");
        else if (roll < 0.60)
            out.line("dismiss");
        else if (roll < 0.68)
            out.line("state");
        // Time passes after most inputs: a few frames, a few seconds, or a long while.
        const double pause = rng.real(0, 1);
        if (pause < 0.35) out.frames(static_cast<std::uint64_t>(rng.range(1, 30)));
        else if (pause < 0.85)
            out.wait(rng.real(0.3, 6));
        else
            out.wait(rng.real(20, 240));
        // Keeps states coming for checkTrace to compare, at most one here per round, so a long
        // wait is followed by one state and not one every five seconds.
        if (out.framesSoFar() * kFrame - lastState > 5) {
            out.line("state");
            lastState = out.framesSoFar() * kFrame;
        }
    }
    // Lets the screen reached at the end be checked as well.
    out.line("state");
    c.frames = out.framesSoFar();
    c.script = out.take();
    if (rng.chance(0.05)) {
        // One bad line somewhere: the whole run must be refused before it starts.
        std::istringstream lines(c.script);
        std::vector<std::string> all;
        for (std::string l; std::getline(lines, l);) all.push_back(l);
        // The upper end is the size itself, so the bad line can also come after the last one.
        const std::size_t at = static_cast<std::size_t>(rng.range(0, static_cast<std::int64_t>(all.size())));
        // The store's path is not known until there is a scenario, so a marker stands in and
        // runCase replaces it.
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), badLine(rng, "@STORE@"));
        c.script.clear();
        for (const std::string& l : all) c.script += l + "\n";
        // Counted from 1, which leaves 0 to mean that the script has no bad line.
        c.badLine = static_cast<int>(at) + 1;
    }
    return c;
}

// ---- The rules ------------------------------------------------------------------------------
namespace {

// The screens that may follow each screen. The empty name is the state before the first scene, and
// checkTrace also falls back to it for a name with no row here.
const std::map<std::string, std::set<std::string>>& routes() {
    static const std::map<std::string, std::set<std::string>> all = {
        {"", {"MainMenu"}},
        {"MainMenu", {"ChooseGun"}},
        {"ChooseGun", {"MainMenu", "Screen1", "Screen22"}},
        {"Screen1", {"RingAlert", "ChooseGun"}},
        {"Screen22", {"ChooseGun"}},
        {"RingAlert", {"ChooseGun"}},
    };
    return all;
}

// Gives the value the game is expected to read from a stored one that does not fit 32 bits:
// 2147483648 counts as 2147483647.
std::int64_t clampInt(std::int64_t v) { return std::clamp(v, kIntMin, kIntMax); }

// Adds in unsigned arithmetic because overflow of a signed int is undefined: 22 gives 23, and
// 2147483647 gives -2147483648.
std::int64_t wrapNext(std::int64_t level) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(level)) + 1u);
}

std::int64_t value(const scenario::Json& v) { return v.isBool() ? (v.boolean() ? 1 : 0) : v.integer(); }

// Objects with a "file": every picture node the screen's state shows.
int countNodes(const scenario::Json& v) {
    // Counts this object, then goes down through both array elements and object members, so nodes
    // nested at any depth are included.
    int n = v.isObject() && v.has("file") ? 1 : 0;
    for (const scenario::Json& e : v.elements()) n += countNodes(e);
    for (const auto& [key, member] : v.members()) n += countNodes(member);
    return n;
}

// Recognises a reset of progress by its exact run of 24 writes: level 1, 15 bullets, then scores 1
// to 22 set to 0. Score n sits at i + 1 + n, so the last one is at i + 23.
bool isResetAt(const std::vector<const scenario::Event*>& sets, std::size_t i) {
    if (i + 24 > sets.size()) return false;
    const auto is = [&](std::size_t k, const std::string& key, std::int64_t v) {
        return (*sets[k])["key"].str() == key && value((*sets[k])["value"]) == v;
    };
    if (!is(i, "CCC_Level", 1) || !is(i + 1, "CCC_Bullet1", 15)) return false;
    for (int n = 1; n <= 22; ++n)
        if (!is(i + 1 + static_cast<std::size_t>(n), "CCC_Score" + std::to_string(n), 0)) return false;
    return true;
}

}  // namespace

// Returns one text for each broken rule, empty when all hold. screenSeconds may be null; otherwise
// the time spent on each screen is added to what it already holds.
std::vector<std::string> checkTrace(const Case& c, const scenario::Run& run, std::map<std::string, double>* screenSeconds) {
    std::vector<std::string> bad;
    const auto fail = [&](const scenario::Event* at, const std::string& what) {
        // Stops at 20 texts, since one early fault can make many later events look wrong.
        if (bad.size() < 20)
            bad.push_back(what + (at ? " (f " + std::to_string(at->f) + ": " + at->fields.dump().substr(0, 300) + ")" : ""));
    };
    if (run.exitStatus != 0) fail(nullptr, "exit status " + std::to_string(run.exitStatus));
    if (!run.stderrText.empty()) fail(nullptr, "stderr: " + run.stderrText.substr(0, 2000));
    for (const std::string& line : run.traceErrors) fail(nullptr, "a trace line that is not an event: " + line.substr(0, 200));

    std::map<std::string, std::int64_t> known;
    // The model of the store starts with what the game should read, not with the raw numbers
    // written to the file.
    for (const auto& [key, v] : c.store) known[key] = clampInt(v);
    const auto read = [&](const std::string& key) { return known.count(key) ? known[key] : 0; };
    const std::int64_t startBullets = read("CCC_Bullet1");
    // A store may start outside 0 to 15, so its first value stretches the range: -3 allows -3 to
    // 15, and 20 allows 0 to 20.
    const std::int64_t bulletsLow = std::min<std::int64_t>(0, startBullets);
    const std::int64_t bulletsHigh = std::max<std::int64_t>(15, startBullets);

    std::vector<const scenario::Event*> sets;
    for (const scenario::Event& e : run.events)
        if (e.kind == "store" && e["op"].str() == "set") sets.push_back(&e);
    std::set<const scenario::Event*> resets;  // the first write of each reset
    // Resets are found before the main walk, because the first write can be told from any other
    // only by looking at the 23 after it.
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (isResetAt(sets, i)) {
            resets.insert(sets[i]);
            // With the loop's own step this moves on to the write after the reset.
            i += 23;
        }

    std::string screen;
    double screenSince = 0;
    std::optional<std::int64_t> levelChosen;  // the last " Level Number = %d" of the gun selection
    double lastHunt = 0, lastClock = 0;
    bool inHunt = false;  // lastHunt and lastClock hold the hunt's last state
    std::size_t inReset = 0;
    for (const scenario::Event& e : run.events) {
        if (e.kind == "log") {
            const std::string& text = e["text"].str();
            // The prefix is 16 characters long. The level stays set until the next such line,
            // because the level written after a hunt is checked against it.
            if (text.rfind(" Level Number = ", 0) == 0) levelChosen = std::stoll(text.substr(16));
        } else if (e.kind == "scene") {
            const std::string next = e["screen"].str();
            const auto& allowed = routes().at(routes().count(screen) ? screen : "");
            if (!allowed.count(next)) fail(&e, "no route from '" + screen + "' to '" + next + "'");
            const bool slides = e["transition"].str() == "move-in-left";
            // The slide is required from Screen1 to RingAlert and forbidden on every other change.
            if (slides != (screen == "Screen1" && next == "RingAlert")) fail(&e, "a slide where the game has none, or none where it has");
            if (screen == "ChooseGun" && (next == "Screen1" || next == "Screen22")) {
                if (!levelChosen) fail(&e, "a hunt opened without the level being read");
                else if ((*levelChosen == 22) != (next == "Screen22"))
                    fail(&e, "level " + std::to_string(*levelChosen) + " opened " + next);
            }
            // The time goes to the screen being left, so this must come before screen and
            // screenSince are replaced.
            if (screenSeconds) (*screenSeconds)[screen.empty() ? "launch" : screen] += e.t - screenSince;
            screen = next;
            screenSince = e.t;
            // A new hunt starts its hits and clock afresh, so its first state has nothing to be
            // compared with.
            inHunt = false;
        } else if (e.kind == "store" && e["op"].str() == "set") {
            const std::string& key = e["key"].str();
            // A raise the store kept higher (the level, bests and total only rise) says what the
            // game asked; the rules are about that.
            const std::int64_t held = value(e["value"]);
            const std::int64_t v = e.fields.has("asked") ? value(e["asked"]) : held;
            if (e.fields.has("asked") && held <= v) fail(&e, key + " kept " + std::to_string(held) + ", not above the " + std::to_string(v) + " asked");
            // The count covers all 24 writes, the first included: it is tested before it is
            // lowered, so the 24th still sees 1 and the next write sees 0.
            if (resets.count(&e)) inReset = 24;
            const bool resetting = inReset > 0;
            if (inReset > 0) --inReset;
            // Must be read before the model takes the new value at the end of this branch.
            const std::int64_t before = read(key);
            if (key == "CCC_Bullet1") {
                // Either a refill to 15 from any count or one shot fewer: 20 to 19 passes, 0 to -1
                // does not.
                if (!(v == 15 || (before > 0 && v == before - 1))) fail(&e, "bullets went from " + std::to_string(before) + " to " + std::to_string(v));
                if (v < 0 || v < bulletsLow || v > bulletsHigh) fail(&e, "bullets outside 0-15");
            } else if (key == "CCC_Level") {
                // Level 1 is what a reset writes; otherwise it must be one above the level last
                // read, so after playing 3 only 4 or 1 passes.
                if (v != 1 && !(levelChosen && v == wrapNext(*levelChosen)))
                    fail(&e, "level " + std::to_string(v) + " written after level " + (levelChosen ? std::to_string(*levelChosen) : "none") + " was played");
            } else if (key.rfind("CCC_Score", 0) == 0) {
                // A best must truly rise, so writing 50 over 50 is reported too. The zeros of a
                // reset are exempt.
                if (!resetting && v <= before) fail(&e, key + " went from " + std::to_string(before) + " to " + std::to_string(v));
            } else if (key == "CCC_TotalScore") {
                // The total needs no exemption, as it is not among the 24 writes of a reset.
                if (v <= before) fail(&e, "the total went from " + std::to_string(before) + " to " + std::to_string(v));
            }
            // The model takes what the store kept, not what was asked, since that is what the next
            // read will see.
            known[key] = held;
        } else if (e.kind == "state") {
            if (e["screen"].str() != screen) fail(&e, "the state shows '" + e["screen"].str() + "' while '" + screen + "' runs");
            const scenario::Json& shared = e["shared"];
            const scenario::Json& members = e["members"];
            const double bullets = shared["BulletVal"].num();
            if (bullets < static_cast<double>(bulletsLow) || bullets > static_cast<double>(bulletsHigh)) fail(&e, "BulletVal outside its range");
            if (screen == "Screen1" || screen == "Screen22") {
                const double hunt = shared["Hunt"].num();
                // Screen1 counts down and Screen22 counts up. Negating the elapsed time lets one
                // rule serve both: 10 then 12 seconds becomes -10 then -12, which may not rise.
                const double clock = screen == "Screen1" ? members["TimeLeft"].num() : -members["ElapsedTime"].num();
                if (inHunt && hunt < lastHunt) fail(&e, "the hit count dropped within a hunt");
                if (inHunt && clock > lastClock) fail(&e, "the clock went the wrong way");
                lastHunt = hunt;
                lastClock = clock;
                inHunt = true;
                // A generous ceiling, meant to catch sharks that pile up without being removed.
                if (members["Fishes"].size() > 60 || members["DroppedFishes"].size() > 60) fail(&e, "too many sharks");
                const scenario::Json& scope = members["ScopeMask"];
                const double x = scope["x"].num(), y = scope["y"].num();
                // The small margin allows for rounding at the window's edge.
                if (x < -0.01 || y < -0.01 || x > c.width + 0.01 || y > c.height + 0.01)
                    fail(&e, "the scope at (" + number(x) + ", " + number(y) + ") is outside the window");
            }
            if (countNodes(members) > 400) fail(&e, "too many nodes");
        }
    }
    // No scene event closes the last screen, so its end comes from the frames the script asked
    // for.
    const double end = static_cast<double>(c.frames) * kFrame;
    if (screenSeconds) (*screenSeconds)[screen.empty() ? "launch" : screen] += end - screenSince;
    return bad;
}

namespace {

using scenario::readFile;

// Goes on after the inserted text, so a replacement that contains the search text is not replaced
// again. The search text must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// Give it a scenario not used before: values and arguments are added to what it holds, and
// checkTrace takes c.store to be all the progress there was.
Outcome runCase(const Case& c, scenario::Scenario& game) {
    Outcome outcome;
    for (const auto& [key, v] : c.store) game.setStoreValue(key, v);
    game.seed(c.seed);
    game.arg("--window").arg(std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.autoplay) game.arg("--autoplay");
    if (!c.java) {
        // No VM in the process: LeakSanitizer can check the game's own memory.
        game.env("PELAGOR_LIBJVM", "/nonexistent/libjvm.so");
        game.env("ASAN_OPTIONS", "detect_leaks=1:handle_segv=0:allow_user_segv_handler=1");
    }
    std::string script = c.script;
    replaceAll(script, "@STORE@", game.storePath());
    // Taken after the progress is written and before the run, so a refused run can be shown to
    // have neither changed the store nor created one.
    const bool hadStore = std::filesystem::exists(game.storePath());
    const std::string storeBefore = hadStore ? readFile(game.storePath()) : "";
    const scenario::Run run = game.run(script);
    if (c.badLine > 0) {
        if (run.exitStatus != 2) outcome.violations.push_back("a bad line ran: exit status " + std::to_string(run.exitStatus));
        // The size limit also catches a message that repeats the 5000-character line in full.
        if (run.stderrText.rfind("pelagor: ", 0) != 0 || run.stderrText.size() > 600)
            outcome.violations.push_back("not one short message: " + run.stderrText.substr(0, 600));
        if (std::filesystem::exists(game.storePath()) != hadStore || (hadStore && readFile(game.storePath()) != storeBefore))
            outcome.violations.push_back("the store was touched by a refused run");
        // A refused run has no play to judge, so checkTrace is skipped and the times keep their
        // initial values.
        return outcome;
    }
    outcome.violations = checkTrace(c, run, &outcome.screenSeconds);
    outcome.gameSeconds = static_cast<double>(c.frames) * kFrame;
    return outcome;
}

}  // namespace monkey

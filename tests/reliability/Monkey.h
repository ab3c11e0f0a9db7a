#pragma once
// Random play: the monkey. A case is a random window size, random saved progress (fresh, or
// any value of every key, tampered ones included) and a random script of valid and near-valid
// input — taps at the buttons of every screen and anywhere, drags, tilts up to 50 g, pauses,
// background/foreground (unpaired too), dismiss, state dumps and long waits — run through the
// real `pelagor`, with or without the autoplayer and the Java VM. Every trace is checked
// against the game's rules (checkTrace); a few cases carry one bad line on purpose and must
// be refused with exit status 2 before anything is touched.
//
// Cases come from one seed, so a run can be repeated and a failing case replayed on its own
// (`pelagor_monkey --case SEED`).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Scenario.h"

namespace monkey {

struct Case {
    std::uint64_t seed = 0;
    int width = 1024, height = 768;
    bool fresh = true;                          // no store file before the run
    std::map<std::string, std::int64_t> store;  // the saved progress it starts from
    bool autoplay = false;
    bool java = true;  // false: no Java VM (LeakSanitizer can run)
    std::string script;
    std::uint64_t frames = 0;  // frames the script runs
    int badLine = 0;           // > 0: this line is bad on purpose
};

Case makeCase(std::uint64_t seed);

struct Outcome {
    std::vector<std::string> violations;  // empty: every rule held
    double gameSeconds = 0;
    std::map<std::string, double> screenSeconds;  // game time spent on each screen
};

// Runs the case in `game` (a fresh scenario) and checks what it did.
Outcome runCase(const Case& c, scenario::Scenario& game);

// The rules, on the trace of a run that started from `c`'s saved progress.
std::vector<std::string> checkTrace(const Case& c, const scenario::Run& run, std::map<std::string, double>* screenSeconds);

}  // namespace monkey

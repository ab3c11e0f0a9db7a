#pragma once
// Helpers for the scenario tests of the application core, the main menu and the gun
// selection: tap points on a 1024 x 768 window (design point = window point there) taken
// from the layout and the asset pack's sizes, and short ways into the trace.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace spine {

// The buttons (tests/support/DesignPoints.h).
using design::kTapLeaderboard;
using design::kTapLowerGun;
using design::kTapPlay;
using design::kTapPrivacy;
using design::kTapSound;
using design::kTapUpperGun;
inline const std::string& kTapBack = design::kTapGunBack;
inline const std::string& kTapReset = design::kTapGunReset;
// One upward scroll step (x 950 is beside the gun column and below the buttons): a drag that begins beside the column and moves up.
inline constexpr const char* kScrollUp = "down 950 200\nframes 1\nmove 950 300\nframes 1\nup 950 300\n";
inline constexpr const char* kScrollDown = "down 950 300\nframes 1\nmove 950 200\nframes 1\nup 950 200\n";
// A scroll step's animation (1.9 s) and a little more.
inline constexpr const char* kWaitScroll = "wait 2\n";

// From launch to the gun selection.
inline const std::string kOpenGunSelection = "frames 2\n" + kTapPlay + "frames 3\n";

// The fields of the events of one kind, in order.
inline std::vector<const scenario::Event*> Events(const scenario::Run& run, std::string_view kind) {
    return run.all(kind);
}

// "op file" of every music event, for compact comparisons: {"play DapplewickBG_sound 896.mp3", "pause"}.
inline std::vector<std::string> MusicOps(const scenario::Run& run) {
    std::vector<std::string> ops;
    for (const scenario::Event* e : run.all("music")) {
        std::string op = (*e)["op"].str();
        if (op == "play") op += std::string(" ") + (*e)["file"].str() + ((*e)["loop"].boolean() ? " loop" : " once");
        ops.push_back(op);
    }
    return ops;
}

// The states the script asked for, in order.
inline std::vector<const scenario::Event*> States(const scenario::Run& run) { return run.all("state"); }

// The screens the director started, in order.
inline std::vector<std::string> Scenes(const scenario::Run& run) {
    std::vector<std::string> screens;
    for (const scenario::Event* e : run.all("scene")) screens.push_back((*e)["screen"].str());
    return screens;
}

// "key=value" of every store write, in order ("flush" for a flush).
inline std::vector<std::string> StoreOps(const scenario::Run& run) {
    std::vector<std::string> ops;
    for (const scenario::Event* e : run.all("store")) {
        if ((*e)["op"].str() == "flush") {
            ops.push_back("flush");
            continue;
        }
        const scenario::Json& value = (*e)["value"];
        ops.push_back((*e)["key"].str() + "=" +
                      (value.isBool() ? std::string(value.boolean() ? "true" : "false")
                                      : std::to_string(value.integer())));
    }
    return ops;
}

// Java method names the activity was handed, in order.
inline std::vector<std::string> JavaCalls(const scenario::Run& run) {
    std::vector<std::string> calls;
    for (const scenario::Event* e : run.all("java")) calls.push_back((*e)["method"].str());
    return calls;
}

inline float AsFloat(const scenario::Json& value) { return static_cast<float>(value.num()); }

// A store that has been through a first launch and a first main menu.
inline void PresetLaunched(scenario::Scenario& game, bool soundOn = true) {
    game.setStoreValue("InitFirst", 1);
    game.setStoreValue("IsFirstAttttttt", 1);
    game.setStoreValue("SoundOn", soundOn ? 1 : 0);
    game.setStoreValue("CCC_Level", 1);
    game.setStoreValue("CCC_Bullet1", 15);
}

}  // namespace spine

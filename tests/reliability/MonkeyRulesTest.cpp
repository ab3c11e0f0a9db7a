// The monkey's rules catch what they are meant to: one made-up trace per broken rule.

#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/Monkey.h"

namespace {

// `fields` is spliced in raw, so it must already be JSON pairs without a leading comma. The frame
// is the time at 60 a second, cut to a whole number: 6.5 gives 390.
std::string event(double t, const std::string& kind, const std::string& fields) {
    return "{\"t\":" + std::to_string(t) + ",\"f\":" + std::to_string(static_cast<int>(t * 60)) + ",\"kind\":\"" + kind +
           "\"" + (fields.empty() ? "" : "," + fields) + "}\n";
}
std::string scene(double t, const std::string& screen, const char* transition = "none") {
    return event(t, "scene", "\"screen\":\"" + screen + "\",\"transition\":\"" + transition + "\"");
}
std::string set(double t, const std::string& key, long long value) {
    return event(t, "store", "\"op\":\"set\",\"key\":\"" + key + "\",\"value\":" + std::to_string(value));
}
// The level being played reaches the rules through this log text.
std::string levelRead(double t, int level) { return event(t, "log", "\"text\":\" Level Number = " + std::to_string(level) + "\""); }
std::string huntState(double t, const std::string& screen, int hunt, int clock, double scopeX = 512, int bullets = 15) {
    // TimeLeft runs down, so on Screen1 a later state needs a `clock` that is no higher: 99 then
    // 97 passes, 90 then 91 does not.
    const std::string clockField = screen == "Screen1" ? "\"TimeLeft\":" + std::to_string(clock) : "\"ElapsedTime\":" + std::to_string(clock);
    return event(t, "state", "\"screen\":\"" + screen + "\",\"paused\":false,\"shared\":{\"Hunt\":" + std::to_string(hunt) + ",\"BulletVal\":" + std::to_string(bullets) + "},\"members\":{" + clockField + ",\"ScopeMask\":{\"file\":\"s.png\",\"x\":" + std::to_string(scopeX) + ",\"y\":384},\"Fishes\":[],\"DroppedFishes\":[]}");
}

// The hunt opens at 2 s, so traces built on this carry on from 3 s. Level 3 goes with the
// CCC_Score3 that check() stores.
const std::string kIntoHunt = scene(0, "MainMenu") + scene(1, "ChooseGun") + levelRead(2, 3) + scene(2, "Screen1");

std::vector<std::string> check(const std::string& trace, int storedBullets = 15) {
    monkey::Case c;
    // The first write of a key is judged against these values: a total of 60 is a rise from 50, a
    // CCC_Score3 of 9 a fall from 10.
    c.store = {{"CCC_Bullet1", storedBullets}, {"CCC_Score3", 10}, {"CCC_TotalScore", 50}};
    // 600 frames are 10 s, which reaches the last event of the passing trace.
    c.frames = 600;
    scenario::Run run;
    run.exitStatus = 0;
    // A line that does not parse lands in traceErrors, which lets checkTrace report it as a
    // violation.
    run.events = scenario::parseTrace(trace, &run.traceErrors);
    return monkey::checkTrace(c, run, nullptr);
}

TEST(MonkeyRules, APlayByTheRulesPasses) {
    // The reset takes score 3 from 25 to 0 and the level from 4 to 1, drops that pass here because
    // the whole set is written together.
    const std::string reset = [] {
        std::string r = set(9, "CCC_Level", 1) + set(9, "CCC_Bullet1", 15);
        for (int n = 1; n <= 22; ++n) r += set(9, "CCC_Score" + std::to_string(n), 0);
        return r;
    }();
    // Level 3 is won: one shot takes the bullets from 15 to 14, level 4 is written, and the total
    // follows once RingAlert has slid in.
    const std::string trace = kIntoHunt + huntState(3, "Screen1", 0, 99) + set(4, "CCC_Bullet1", 14) +
                              huntState(5, "Screen1", 1, 97) + set(6, "CCC_Score3", 25) + set(6, "CCC_Level", 4) +
                              scene(6.5, "RingAlert", "move-in-left") + set(6.5, "CCC_TotalScore", 60) +
                              scene(8, "ChooseGun") + reset + levelRead(10, 1) + scene(10, "Screen1");
    EXPECT_EQ(check(trace), std::vector<std::string>{});
}

TEST(MonkeyRules, EachBrokenRuleIsCaught) {
    struct Case {
        std::string trace;
        std::string rule;
        int storedBullets = 15;
    };
    // Starting the -1 case from 0 bullets keeps the step at one, so just the negative count is
    // wrong. 1025 is one past the default width. In the last trace \0 ends the C string, leaving
    // the line without its closing quote, brace and newline.
    const Case cases[] = {
        {scene(0, "MainMenu") + scene(1, "Screen1"), "no route from 'MainMenu' to 'Screen1'"},
        {scene(0, "MainMenu") + scene(1, "ChooseGun") + levelRead(2, 22) + scene(2, "Screen1"), "level 22 opened Screen1"},
        {kIntoHunt + scene(3, "RingAlert"), "a slide where the game has none"},
        {kIntoHunt + set(3, "CCC_Bullet1", 13), "bullets went from 15 to 13"},
        {kIntoHunt + set(3, "CCC_Bullet1", -1), "bullets went from 0 to -1", 0},
        {kIntoHunt + set(3, "CCC_Level", 7), "level 7 written after level 3 was played"},
        {kIntoHunt + set(3, "CCC_Score3", 9), "CCC_Score3 went from 10 to 9"},
        {kIntoHunt + set(3, "CCC_TotalScore", 50), "the total went from 50 to 50"},
        {kIntoHunt + huntState(3, "Screen1", 2, 90) + huntState(4, "Screen1", 1, 89), "the hit count dropped within a hunt"},
        {kIntoHunt + huntState(3, "Screen1", 0, 90) + huntState(4, "Screen1", 0, 91), "the clock went the wrong way"},
        {kIntoHunt + huntState(3, "Screen1", 0, 90, 1025), "is outside the window"},
        {kIntoHunt + huntState(3, "Screen1", 0, 90, 512, 16), "BulletVal outside its range"},
        {kIntoHunt + huntState(3, "Screen22", 0, 5), "the state shows 'Screen22' while 'Screen1' runs"},
        {kIntoHunt + "{\"t\":3,\"f\":180,\"kind\":\"log\",\"text\":\"cut\0", "a trace line that is not an event"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = check(c.trace, c.storedBullets);
        // Stops the test before front() is called on an empty vector.
        ASSERT_FALSE(found.empty()) << c.rule;
        // Just the first violation is compared, so further ones that the same fault brings along
        // do not matter.
        EXPECT_NE(found.front().find(c.rule), std::string::npos) << found.front();
    }
}

}  // namespace

// The title screen through the headless host: its buttons, the sound switch and the touch log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/SpineScenario.h"
#include "tests/support/Scenario.h"

namespace {

using spine::MusicOps;
using spine::StoreOps;

// Drives the whole game as a script and judges it by the record it leaves. Each test presets the
// store with spine::PresetLaunched, hands a text script of frames, taps and state dumps to
// Scenario::run, and starts checking when that run has ended. The exit status is asserted first,
// because a run that broke off leaves a trace that proves nothing. After that the tests read
// events in trace order, state dumps taken at chosen points, and the store as the run left it.
const std::string kPlayMusic = "play DapplewickBG_sound 896.mp3 loop";
// The button's picture shows the present state, not what a tap would do: after switching off,
// SoundItem carries kOff.
const char* kOn = "BT_Sound_On_1_1-ipad.png";
const char* kOff = "BT_Sound_Off_1_2-ipad.png";

// Returns the effect files in trace order, and an empty list when nothing was played. The checks
// on the way use EXPECT, so an effect with a wrong loop, pitch, pan or gain fails the calling test
// but still appears in the list that the caller compares.
std::vector<std::string> Effects(const scenario::Run& run) {
    std::vector<std::string> files;
    for (const scenario::Event* e : run.all("effect")) {
        EXPECT_FALSE((*e)["loop"].boolean());
        EXPECT_EQ((*e)["pitch"].num(), 1.0);
        EXPECT_EQ((*e)["pan"].num(), 0.0);
        EXPECT_EQ((*e)["gain"].num(), 1.0);
        files.push_back((*e)["file"].str());
    }
    return files;
}

TEST(MainMenu, TheSoundButtonTwiceGoesOffAndBackOnFlushingEachTime) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    // A state dump follows each tap, so states[0] shows the menu switched off and states[1] shows
    // it switched on again.
    const scenario::Run run = game.run(std::string("frames 2\n") + spine::kTapSound + "frames 2\nstate\n" +
                                       spine::kTapSound + "frames 2\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(StoreOps(run), (std::vector<std::string>{"SoundOn=false", "flush", "SoundOn=true", "flush"}));
    // Switching pauses and resumes the track that is already playing. A second "play" entry here
    // would mean that the music starts over from its beginning.
    EXPECT_EQ(MusicOps(run), (std::vector<std::string>{kPlayMusic, "pause", "resume"}));
    EXPECT_EQ(Effects(run), (std::vector<std::string>{"buttonclick12.mp3", "buttonclick12.mp3"}));

    const auto states = spine::States(run);
    ASSERT_EQ(states.size(), 2u) << run.describe();
    EXPECT_EQ((*states[0])["members"]["SoundItem"]["file"].str(), kOff);
    EXPECT_EQ((*states[1])["members"]["SoundItem"]["file"].str(), kOn);
    EXPECT_EQ(game.storeValue("SoundOn"), 1);
    EXPECT_EQ(spine::Scenes(run), std::vector<std::string>{"MainMenu"});
}

TEST(MainMenu, SwitchingOnAfterALaunchWithSoundOffResumesTheLoadedMusic) {
    scenario::Scenario game;
    spine::PresetLaunched(game, false);
    const scenario::Run run = game.run(std::string("frames 2\n") + spine::kTapSound + "frames 2\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    // Even with sound off the launch starts the track and pauses it at once, which gives the tap
    // something to resume. The store list below has one write, so the launch itself saves nothing.
    EXPECT_EQ(MusicOps(run), (std::vector<std::string>{kPlayMusic, "pause", "resume"}));
    EXPECT_EQ(StoreOps(run), (std::vector<std::string>{"SoundOn=true", "flush"}));
    EXPECT_EQ((*run.last("state"))["members"]["SoundItem"]["file"].str(), kOn);
}

TEST(MainMenu, ButtonsClickThenDoTheirWork) {
    struct Case {
        std::string tap;
        std::vector<std::string> java;  // after the footer banner
        const char* screen;
    };
    const Case cases[] = {
        {spine::kTapPlay, {"BannerHide"}, "ChooseGun"},
        {spine::kTapLeaderboard, {"showLeaderboards"}, "MainMenu"},
        {spine::kTapPrivacy, {"PR_POLICY"}, "MainMenu"},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        const scenario::Run run = game.run(std::string("frames 2\n") + c.tap + "frames 3\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        // Opening the menu shows the footer banner before any tap, so it heads each expected list;
        // the play case becomes BannerShow_Footer, BannerHide.
        std::vector<std::string> java{"BannerShow_Footer"};
        java.insert(java.end(), c.java.begin(), c.java.end());
        EXPECT_EQ(spine::JavaCalls(run), java) << c.tap;
        EXPECT_EQ(Effects(run), std::vector<std::string>{"buttonclick12.mp3"}) << c.tap;
        EXPECT_EQ((*run.last("state"))["screen"].str(), c.screen) << c.tap;
        // The click comes before what the button does (events are in trace order).
        const scenario::Event* click = run.first("effect");
        // The banner call from opening the menu comes first in the list, so the last Java call is
        // the one the button made.
        const scenario::Event* done = run.all("java").back();
        ASSERT_NE(click, nullptr);
        // This compares addresses, which stands for trace order as long as the run keeps its
        // events in one contiguous sequence.
        EXPECT_LT(click, done) << c.tap;
    }
}

TEST(MainMenu, ComingBackFromTheGunSelectionDoesNotRestartTheMusic) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run(spine::kOpenGunSelection + spine::kTapBack + "frames 3\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun", "MainMenu"}));
    // Two menus were built, yet there is one "play" entry and no pause: the track runs on through
    // the gun selection.
    EXPECT_EQ(MusicOps(run), std::vector<std::string>{kPlayMusic});
    // The rebuilt menu asks for the banner again.
    EXPECT_EQ(spine::JavaCalls(run),
              (std::vector<std::string>{"BannerShow_Footer", "BannerHide", "IntertialCall", "BannerShow_Footer"}));
}

TEST(MainMenu, ATouchLogsItsPositionWithTheOriginAtTheBottomLeft) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run("frames 2\ntap 0 0\nframes 2\ntap 700 400.5\nframes 2\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    std::vector<std::string> touches;
    // Searching backwards from position 0 can match at the start of the line and nowhere else, so
    // this is a prefix test.
    for (const std::string& line : run.logLines())
        if (line.rfind("X=", 0) == 0) touches.push_back(line);
    EXPECT_EQ(touches, (std::vector<std::string>{"X=0.000000 ,Y=0.000000", "X=700.000000 ,Y=400.500000"}));
    EXPECT_TRUE(run.all("effect").empty()) << "no button was hit";
}

TEST(MainMenu, ScalesFollowTheWindow) {
    struct Case {
        const char* window;
        float scaleX, scaleY, scaleMin, scaleAvg;
        float titleX, titleY;  // GetPosition(410, 605)
    };
    // ScaleX is the width over 1024 and ScaleY the height over 768. For 1280x720 that gives 1.25
    // and 0.9375, a minimum of 0.9375 and an average of 1.09375, and the title moves to 410 * 1.25
    // = 512.5 and 605 * 0.9375 = 567.1875. The last row spells out 1024.0f / 768 because 4/3 has
    // no exact float and the checks below compare exactly.
    const Case cases[] = {
        {"1024x768", 1, 1, 1, 1, 410, 605},
        {"2048x1536", 2, 2, 2, 2, 820, 1210},
        {"1280x720", 1.25f, 0.9375f, 0.9375f, 1.09375f, 512.5f, 567.1875f},
        {"768x1024", 0.75f, 1024.0f / 768, 0.75f, (0.75f + 1024.0f / 768) / 2, 307.5f, 605 * (1024.0f / 768)},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        game.arg("--window").arg(c.window);
        const scenario::Run run = game.run("frames 1\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        const scenario::Json& m = (*run.last("state"))["members"];
        EXPECT_EQ(spine::AsFloat(m["ScaleX"]), c.scaleX) << c.window;
        EXPECT_EQ(spine::AsFloat(m["ScaleY"]), c.scaleY) << c.window;
        EXPECT_EQ(spine::AsFloat(m["ScaleMin"]), c.scaleMin) << c.window;
        EXPECT_EQ(spine::AsFloat(m["ScaleAvg"]), c.scaleAvg) << c.window;
        EXPECT_EQ(spine::AsFloat(m["TitlePicture"]["x"]), c.titleX) << c.window;
        EXPECT_EQ(spine::AsFloat(m["TitlePicture"]["y"]), c.titleY) << c.window;
        // The title's position follows each axis, but its size follows the smaller scale, so the
        // picture is not stretched on a wide window.
        EXPECT_EQ(spine::AsFloat(m["TitlePicture"]["scale"][0]), c.scaleMin) << c.window;
    }
}

TEST(MainMenu, OnABigWindowThePlayButtonIsWhereTheLayoutPutsIt) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    game.arg("--window").arg("2048x1536");
    // The play button (design::kPlay) is at (1156, 270) here; a tap on it opens the gun selection.
    const scenario::Run run = game.run("frames 2\ntap 1156 270\nframes 3\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ((*run.last("state"))["screen"].str(), "ChooseGun");
}

}  // namespace

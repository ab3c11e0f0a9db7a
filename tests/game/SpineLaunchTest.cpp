// The application's launch, background and foreground, run through the headless host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/SpineScenario.h"
#include "tests/support/Scenario.h"

namespace {

using spine::MusicOps;
using spine::StoreOps;

// These tests run the game as a scripted headless process through `Scenario`, then judge it by the
// trace events it wrote and the store it left behind. The store lives as long as the `Scenario`
// object, so a second `run` on the same object is a relaunch, and `setStoreValue` stands in for
// earlier play. `MusicOps` and `StoreOps` flatten events to strings and are compared as whole
// lists, so an extra, missing or reordered operation fails too. This string has to match the
// format `MusicOps` gives a looping play exactly.
const std::string kPlayMusic = "play DapplewickBG_sound 896.mp3 loop";

TEST(SpineLaunch, FirstLaunchSeedsProgressAndTheSoundSwitchAndStartsTheMusic) {
    scenario::Scenario game;
    // One frame is enough for the launch to run and the main menu to be built, so both groups of
    // store writes are in the trace by the time `state` is taken.
    const scenario::Run run = game.run("frames 1\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();

    EXPECT_TRUE(run.logged("PelagorEntryPoint")) << run.describe();
    // Launch seeds progress; building the main menu seeds the sound switch.
    EXPECT_EQ(StoreOps(run), (std::vector<std::string>{"InitFirst=true", "CCC_Bullet1=15", "CCC_Level=1",
                                                       "IsFirstAttttttt=1", "SoundOn=true"}));
    EXPECT_EQ(MusicOps(run), std::vector<std::string>{kPlayMusic});
    EXPECT_EQ(spine::Scenes(run), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ((*run.first("scene"))["transition"].str(), "none");

    const scenario::Event* state = run.last("state");
    ASSERT_NE(state, nullptr) << run.describe();
    EXPECT_EQ((*state)["screen"].str(), "MainMenu");
    EXPECT_EQ((*state)["members"]["SoundItem"]["file"].str(), "BT_Sound_On_1_1-ipad.png");
    // Nothing has been chosen yet.
    const scenario::Json& shared = (*state)["shared"];
    EXPECT_EQ(shared["deviceCheck"].num(), 0);
    EXPECT_EQ(shared["GunNo"].num(), 0);
    EXPECT_EQ(shared["FireDelay"].num(), 0);
    EXPECT_EQ(shared["LevelNo"].num(), 0);
    EXPECT_EQ(shared["BulletVal"].num(), 0);
    EXPECT_EQ(shared["Hunt"].num(), 0);
    EXPECT_FALSE(shared["ResultStatus"].boolean());
    EXPECT_EQ(shared["AppActivityClassName"].str(), "com/quorvane/pelagor/AppActivity");

    // `storeValue` gives `nullopt` for a key that is absent, which is not the same as a stored 0:
    // the launch must not create score entries.
    for (int level = 1; level <= 22; ++level)
        EXPECT_EQ(game.storeValue("CCC_Score" + std::to_string(level)), std::nullopt) << level;
    EXPECT_EQ(game.storeValue("CCC_TotalScore"), std::nullopt);
}

TEST(SpineLaunch, LaterLaunchesKeepWhatTheGameLastWrote) {
    scenario::Scenario game;
    ASSERT_EQ(game.run("frames 1\n").exitStatus, 0);
    // Both values differ from the seeds (15 and 1), so seeding again would show. The 0 also checks
    // that an empty bullet count is not taken for a missing key.
    game.setStoreValue("CCC_Bullet1", 0);
    game.setStoreValue("CCC_Level", 9);

    const scenario::Run again = game.run("frames 1\n");
    ASSERT_EQ(again.exitStatus, 0) << again.describe();
    // No store event at all is allowed here, not even a rewrite of an unchanged value or a flush,
    // because `StoreOps` lists those as well.
    EXPECT_TRUE(StoreOps(again).empty()) << again.describe();
    EXPECT_EQ(game.storeValue("CCC_Bullet1"), 0);
    EXPECT_EQ(game.storeValue("CCC_Level"), 9);
    EXPECT_EQ(MusicOps(again), std::vector<std::string>{kPlayMusic});
}

TEST(SpineLaunch, SoundSwitchedOffStaysOffAfterARestart) {
    scenario::Scenario game;
    // The store starts empty, so the first menu seeds `SoundOn` as true and this single tap turns
    // it to 0.
    ASSERT_EQ(game.run("frames 2\n" + std::string(spine::kTapSound) + "frames 2\n").exitStatus, 0);
    ASSERT_EQ(game.storeValue("SoundOn"), 0);

    const scenario::Run again = game.run("frames 1\nstate\n");
    ASSERT_EQ(again.exitStatus, 0) << again.describe();
    EXPECT_TRUE(StoreOps(again).empty()) << again.describe();
    // Loaded and paused at once, so the sound button can resume it.
    EXPECT_EQ(MusicOps(again), (std::vector<std::string>{kPlayMusic, "pause"}));
    EXPECT_EQ((*again.last("state"))["members"]["SoundItem"]["file"].str(), "BT_Sound_Off_1_2-ipad.png");
}

TEST(SpineLaunch, TheWindowSizePicksTheDeviceClass) {
    struct Case {
        const char* window;
        int deviceCheck;
    };
    // The class 5 sizes match in either orientation, but 960x640 gives 4 only when it is the wider
    // side that is 960: 640x960 falls to 0 like the sizes that match nothing.
    const Case cases[] = {{"568x320", 5}, {"320x568", 5}, {"640x1136", 5}, {"1136x640", 5}, {"960x640", 4}, {"640x960", 0}, {"1024x768", 0}, {"1280x720", 0}};
    for (const Case& c : cases) {
        // A new scenario for each case keeps one case's `--window` argument and store out of the
        // next.
        scenario::Scenario game;
        game.arg("--window").arg(c.window);
        const scenario::Run run = game.run("frames 1\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << c.window << "\n"
                                     << run.describe();
        const scenario::Event* state = run.last("state");
        ASSERT_NE(state, nullptr) << c.window;
        EXPECT_EQ((*state)["shared"]["deviceCheck"].num(), c.deviceCheck) << c.window;

        // Only class 5 changes anything: the main menu's own unscaled background.
        const scenario::Json& members = (*state)["members"];
        const scenario::Json& background = members["Background"];
        if (c.deviceCheck == 5) {
            EXPECT_EQ(background["file"].str(), "i_BG_Splash_1_1-hd.jpg") << c.window;
            EXPECT_EQ(background["scale"][0].num(), 1) << c.window;
            EXPECT_EQ(background["scale"][1].num(), 1) << c.window;
        } else {
            EXPECT_EQ(background["file"].str(), "BG_Splash_1_1-ipad.jpg") << c.window;
            // Outside class 5 the picture is scaled on each axis by its own factor, so the two are
            // compared separately.
            EXPECT_EQ(background["scale"][0].num(), members["ScaleX"].num()) << c.window;
            EXPECT_EQ(background["scale"][1].num(), members["ScaleY"].num()) << c.window;
        }
        // Doubling the position checks that the background is centred: on a 1024x768 window, 512 *
        // 2 = 1024 and 384 * 2 = 768.
        EXPECT_EQ(background["x"].num() * 2, members["WinSize"][0].num()) << c.window;
        EXPECT_EQ(background["y"].num() * 2, members["WinSize"][1].num()) << c.window;
    }
}

// The gun column's scroll is an action: it stands still while the animation is stopped and
// goes on from where it stood once the application is back.
TEST(SpineLaunch, BackgroundFreezesTheScreenAndForegroundLetsItGoOn) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    // A scroll step lasts 1.9 s. Ten frames are about 0.17 s, so the background comes mid-scroll,
    // and the 5 s wait would finish the scroll if time still counted. After the foreground, 0.5 s
    // brings it to about 0.67 s, still moving, and 2 s more takes it past the end.
    const scenario::Run run = game.run(spine::kOpenGunSelection + spine::kScrollUp +
                                       "frames 10\nbackground\nwait 5\nstate\n"
                                       "foreground\nwait 0.5\nstate\nwait 2\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const auto states = spine::States(run);
    ASSERT_EQ(states.size(), 3u) << run.describe();
    // The touch listener is off while the column scrolls, so its flag tells whether the scroll is
    // still under way.
    EXPECT_FALSE((*states[0])["members"]["TouchListener"]["enabled"].boolean()) << "frozen mid-scroll";
    EXPECT_FALSE((*states[1])["members"]["TouchListener"]["enabled"].boolean()) << "goes on after foreground";
    EXPECT_TRUE((*states[2])["members"]["TouchListener"]["enabled"].boolean());
    EXPECT_EQ((*states[2])["members"]["GunList"][0]["y"].num(), 650);
    // The running screen is neither rebuilt nor reset.
    EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun"}));
    EXPECT_EQ((*states[2])["members"]["ScrollIndex"].num(), 3);
}

TEST(SpineLaunch, ForegroundPlaysTheMusicAgainOrLoadsItPausedAsSoundOnSays) {
    struct Case {
        bool soundOn;
        std::vector<std::string> music;  // launch, background, foreground
    };
    const Case cases[] = {
        // Paused by the background; played afresh, never resumed.
        {true, {kPlayMusic, "pause", kPlayMusic}},
        // Loaded and paused at launch and again after the foreground.
        {false, {kPlayMusic, "pause", "pause", kPlayMusic, "pause"}},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        // The preset makes the store look as it does after a first launch, so that only `SoundOn`
        // differs between the cases. On an empty store the menu would seed it as true.
        spine::PresetLaunched(game, c.soundOn);
        const scenario::Run run = game.run("frames 2\nbackground\nwait 1\nforeground\nframes 2\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_EQ(MusicOps(run), c.music) << "SoundOn " << c.soundOn;
        EXPECT_TRUE(run.all("effect").empty()) << "effects are left alone";
        EXPECT_TRUE(run.all("effects-stopped").empty()) << "effects are left alone";
        EXPECT_EQ(spine::Scenes(run), std::vector<std::string>{"MainMenu"});
    }
}

TEST(SpineLaunch, ForegroundLeavesPlayingMusicAlone) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    // There is no background before this foreground, so the music was never paused. The launch's
    // play must stay the only operation, with no second play and no pause.
    const scenario::Run run = game.run("frames 2\nforeground\nframes 2\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(MusicOps(run), std::vector<std::string>{kPlayMusic});
}

}  // namespace

// The gun selection through the headless host: choosing a gun, scrolling the column, the
// routing by saved level, back and reset.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/SpineScenario.h"
#include "tests/support/Scenario.h"

namespace {

using spine::kOpenGunSelection;
using spine::kScrollDown;
using spine::kScrollUp;
using spine::kWaitScroll;

// The design heights of the four guns in a state.
std::vector<double> GunHeights(const scenario::Event& state) {
    // Heights keep the order of GunList, gun 1 first, so comparing with a literal list also checks
    // which gun stands where.
    std::vector<double> heights;
    for (const scenario::Json& gun : state["members"]["GunList"].elements()) heights.push_back(gun["y"].num());
    return heights;
}

// Keeps the matching log lines whole and in log order. Tests compare the full text, leading space
// included, as in " Level Number = 1", and a second matching line makes the comparison fail.
std::vector<std::string> LevelLines(const scenario::Run& run) {
    std::vector<std::string> lines;
    for (const std::string& line : run.logLines())
        if (line.find("Level Number") != std::string::npos) lines.push_back(line);
    return lines;
}

// Pins the state that the scrolling tests start from: ScrollIndex 2, the first gun at 395, touches
// on.
TEST(ChooseGun, TheScreenIsBuiltWithTheColumnAtItsStart) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run(kOpenGunSelection + "state\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const scenario::Event& state = *run.last("state");
    ASSERT_EQ(state["screen"].str(), "ChooseGun") << run.describe();
    const scenario::Json& m = state["members"];
    EXPECT_EQ(m["ScrollIndex"].num(), 2);
    EXPECT_EQ(m["GunColumnX"].num(), 512);
    EXPECT_EQ(m["GunTopY"].num(), 395);
    EXPECT_EQ(m["GunStep"].num(), 255);
    EXPECT_TRUE(m["TouchListener"]["enabled"].boolean());
    // The first gun stands at GunTopY and the next ones GunStep lower in turn: 395, 395 - 255 =
    // 140, 140 - 255 = -115, -115 - 255 = -370.
    EXPECT_EQ(GunHeights(state), (std::vector<double>{395, 140, -115, -370}));
    const char* pictures[] = {"Shop_1_1-ipad.png", "Shop_1_2-ipad.png", "Shop_1_3-ipad.png", "Shop_1_4-ipad.png"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m["GunList"][k]["file"].str(), pictures[k]);
    EXPECT_EQ(m["Background"]["file"].str(), "BG_Shop_1_1-ipad.jpg");
    EXPECT_EQ(m["BackItem"]["file"].str(), "BT_Back_1_1-ipad.png");
    EXPECT_EQ(m["ResetItem"]["file"].str(), "BT_Reset_1_1-ipad.png");
    // The lists must match in full, so one more call or a swapped pair fails as well.
    EXPECT_EQ(spine::JavaCalls(run), (std::vector<std::string>{"BannerShow_Footer", "BannerHide"}));
}

// Runs a new game for each gun and reads the result three frames after the tap, once the hunt is
// the running screen. Guns 3 and 4 start below the window, at -115 and -370, so their cases scroll
// first.
TEST(ChooseGun, EachGunSetsItsNumberAndFireDelayAndOpensTheHunt) {
    // The wait is part of the scroll: touches stay off until the step ends, so a tap or a second
    // drag sent too early would be lost.
    const std::string oneScroll = kScrollUp + std::string(kWaitScroll);
    struct Case {
        std::string script;  // after the gun selection is open
        int gunNo;
        float fireDelay;
    };
    // The two tap points are fixed in the window and the column moves under them. The lower tap
    // hits whatever stands at height 140: gun 2 at the start, gun 3 after one scroll (650, 395,
    // 140, -115) and gun 4 after two (905, 650, 395, 140).
    const Case cases[] = {
        {spine::kTapUpperGun, 1, 1.2f},
        {spine::kTapLowerGun, 2, 0.8f},
        {oneScroll + spine::kTapLowerGun, 3, 0.6f},
        {oneScroll + oneScroll + spine::kTapLowerGun, 4, 0.3f},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        const scenario::Run run = game.run(kOpenGunSelection + c.script + "frames 3\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        const scenario::Event& state = *run.last("state");
        EXPECT_EQ(state["screen"].str(), "Screen1") << "gun " << c.gunNo << "\n"
                                                    << run.describe();
        EXPECT_EQ(state["shared"]["GunNo"].num(), c.gunNo);
        // Compared as floats, because 1.2f widened to a double is not equal to 1.2.
        EXPECT_EQ(spine::AsFloat(state["shared"]["FireDelay"]), c.fireDelay) << "gun " << c.gunNo;
        EXPECT_EQ(LevelLines(run), std::vector<std::string>{" Level Number = 1"}) << "gun " << c.gunNo;
    }
}

// ScrollIndex moves between 2 and 4, and GunTopY follows it as 395 + 255 * (ScrollIndex - 2): 395,
// 650, 905. A drag past either end changes neither value and leaves touches on.
TEST(ChooseGun, TheColumnScrollsUpTwiceAtMostAndNeverBelowItsStart) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run(kOpenGunSelection +
                                       // 0: down right after building does nothing.
                                       kScrollDown + "frames 2\nstate\n" +
                                       // 1, 2: up once; 3: the animation has ended.
                                       kScrollUp + "state\n" + kWaitScroll + "state\n" +
                                       // 4: up again; 5: a third time does nothing.
                                       kScrollUp + kWaitScroll + "state\n" + kScrollUp + "frames 2\nstate\n" +
                                       // 6: down once.
                                       kScrollDown + kWaitScroll + "state\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const auto states = spine::States(run);
    // The loop below indexes want with the number of the state, so the count has to be exactly six
    // before it runs; a seventh state would read past the table.
    ASSERT_EQ(states.size(), 6u) << run.describe();
    struct Want {
        int scrollIndex, gunTopY;
        bool touches;
        std::vector<double> heights;  // empty: mid-animation
    };
    // ScrollIndex and GunTopY change as soon as a step begins, while the pictures are still on
    // their way. That is why the second row already has 3 and 650 with touches off and leaves the
    // heights out, and the third differs from it just in touches and heights.
    const Want want[] = {
        {2, 395, true, {395, 140, -115, -370}},
        {3, 650, false, {}},
        {3, 650, true, {650, 395, 140, -115}},
        {4, 905, true, {905, 650, 395, 140}},
        {4, 905, true, {905, 650, 395, 140}},
        {3, 650, true, {650, 395, 140, -115}},
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        const scenario::Event& s = *states[i];
        const Want& w = want[i];
        EXPECT_EQ(s["members"]["ScrollIndex"].num(), w.scrollIndex) << "state " << i;
        EXPECT_EQ(s["members"]["GunTopY"].num(), w.gunTopY) << "state " << i;
        EXPECT_EQ(s["members"]["TouchListener"]["enabled"].boolean(), w.touches) << "state " << i;
        if (!w.heights.empty()) {
            EXPECT_EQ(GunHeights(s), w.heights) << "state " << i;
        }
    }
    // A drag is stored height first: (y, x).
    EXPECT_EQ((*states[0])["members"]["DragStart"][0].num(), 300);
    // These four values come from the first drag, the one refused at the lower limit: it went from
    // height 300 to 200 at x 950. A drag that cannot scroll is still recorded.
    EXPECT_EQ((*states[0])["members"]["DragStart"][1].num(), 950);
    EXPECT_EQ((*states[0])["members"]["DragPoint"][0].num(), 200);
    EXPECT_EQ((*states[0])["members"]["DragPoint"][1].num(), 950);
    // No drag was taken for a tap on a gun: they run at x 950, well beside the column at 512, and
    // no hunt was opened.
    EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun"}));
}

// Samples both directions near the far point of the overshoot, then checks that the column comes
// to rest exactly where it began.
TEST(ChooseGun, AScrollStepOvershootsBy30AndComesBack) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    // 1.2 s into a step the pictures are near the end of the overshoot: up means 30 below
    // the target, down 30 above it.
    const scenario::Run run = game.run(kOpenGunSelection + "down 950 200\nframes 1\nmove 950 300\nframes 72\nstate\n" +
                                       "up 950 300\n" + kWaitScroll +
                                       "down 950 300\nframes 1\nmove 950 200\nframes 72\nstate\nup 950 200\n" +
                                       kWaitScroll + "state\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const auto states = spine::States(run);
    ASSERT_EQ(states.size(), 3u) << run.describe();
    // Up from 395 the first gun's target is 650, so the far point is 650 - 30 = 620; the fourth
    // gun's is -115 - 30 = -145. The tolerance of 2 is there because frame 72 falls near the
    // turning point, not exactly on it.
    EXPECT_NEAR((*states[0])["members"]["GunList"][0]["y"].num(), 620, 2);
    EXPECT_NEAR((*states[0])["members"]["GunList"][3]["y"].num(), -145, 2);
    // Down again the first gun's target is 395, and the overshoot lies on the other side: 395 + 30
    // = 425.
    EXPECT_NEAR((*states[1])["members"]["GunList"][0]["y"].num(), 425, 2);
    // Compared exactly, since a step has to end on its target. Any rest of the overshoot would
    // otherwise add up from one scroll to the next.
    EXPECT_EQ(GunHeights(*states[2]), (std::vector<double>{395, 140, -115, -370}));
    // x never changes.
    for (const scenario::Event* s : states)
        for (const scenario::Json& gun : (*s)["members"]["GunList"].elements()) EXPECT_EQ(gun["x"].num(), 512);
}

// The first move, from 200 to 300, starts a step. The second move and the tap arrive while it
// runs, and the saved drag point, GunNo and the log each show that neither had an effect.
TEST(ChooseGun, TouchesAreOffWhileTheColumnMoves) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    // A tap on a gun picture and a drag's movement during the animation are not delivered.
    const scenario::Run run = game.run(kOpenGunSelection + "down 950 200\nframes 1\nmove 950 300\nframes 10\n" +
                                       "move 950 320\nframes 1\n" + spine::kTapUpperGun + "frames 2\nstate\n" +
                                       "frames 100\nstate\nframes 12\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const auto states = spine::States(run);
    ASSERT_EQ(states.size(), 3u) << run.describe();
    const scenario::Json& m = (*states[0])["members"];
    // DragPoint holds 300 and not 320, so the second move did not reach the handler. GunNo is
    // still 0 although the tap was aimed at a gun.
    EXPECT_EQ(m["DragStart"][0].num(), 200);
    EXPECT_EQ(m["DragPoint"][0].num(), 300);
    EXPECT_EQ(m["ScrollIndex"].num(), 3);
    EXPECT_EQ((*states[0])["shared"]["GunNo"].num(), 0);
    // 1.9 s after the step began (114 frames) touches are back.
    EXPECT_FALSE((*states[1])["members"]["TouchListener"]["enabled"].boolean()) << "frame 112";
    // The two later states lie on either side of frame 114: touches are still off shortly before
    // it and on again ten frames or so after it.
    EXPECT_TRUE((*states[2])["members"]["TouchListener"]["enabled"].boolean()) << "frame 124";
    EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun"}));
    // Counts the lines that begin with "X=", one for each touch handled. Had the later move or the
    // tap got through, there would be more than two.
    std::size_t touchLines = 0;
    for (const std::string& line : run.logLines())
        if (line.rfind("X=", 0) == 0) ++touchLines;
    EXPECT_EQ(touchLines, 2u) << "the drag's begin and first move only";
}

// The finger goes down once and is not lifted. The move to 300 takes ScrollIndex from 2 to 3, the
// move to 350 takes it to 4 once touches are back, and the move to 400 meets the upper limit.
TEST(ChooseGun, AHeldDragScrollsAgainOnceTouchesAreBack) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run(kOpenGunSelection + "down 950 200\nframes 1\nmove 950 300\n" + kWaitScroll +
                                       "move 950 350\nframes 2\nstate\n" + kWaitScroll + "move 950 400\nframes 2\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const auto states = spine::States(run);
    ASSERT_EQ(states.size(), 2u) << run.describe();
    EXPECT_EQ((*states[0])["members"]["ScrollIndex"].num(), 4);
    // Two frames after the move the second step is still running, so touches are off. This shows
    // that the step began with this move and not earlier.
    EXPECT_FALSE((*states[0])["members"]["TouchListener"]["enabled"].boolean());
    // At the top limit a further upward move only records where the finger is.
    EXPECT_EQ((*states[1])["members"]["ScrollIndex"].num(), 4);
    // Touches stay on because a refused move starts no animation, and it is the animation that
    // holds them off.
    EXPECT_TRUE((*states[1])["members"]["TouchListener"]["enabled"].boolean());
    EXPECT_EQ((*states[1])["members"]["DragPoint"][0].num(), 400);
}

// Drag points compare by height first; only at exactly the same height does the horizontal
// position decide (further right counts as up).
TEST(ChooseGun, ADragIsUpOrDownByItsHeightFirst) {
    struct Case {
        const char* name;
        bool scrolledOnce;  // start from ScrollIndex 3, so that down can scroll
        const char* drag;
        int scrollIndex;
    };
    // In the first and last rows the horizontal move pulls against the height: 301 beats 300
    // although x drops by 350, and 299 loses although x grows by 100. The row with the same point
    // starts at 3, where there is room both ways, so staying at 3 proves that it counts as neither
    // up nor down.
    const Case cases[] = {
        {"higher and to the left", false, "down 950 300\nframes 1\nmove 600 301\n", 3},
        {"same height, to the right", false, "down 950 300\nframes 1\nmove 960 300\n", 3},
        {"same point", true, "down 950 300\nframes 1\nmove 950 300\n", 3},
        {"same height, to the left", true, "down 950 300\nframes 1\nmove 940 300\n", 2},
        {"lower and to the right", true, "down 900 300\nframes 1\nmove 1000 299\n", 2},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        // The wait lets the preparing step finish; otherwise touches would still be off and the
        // drag under test would be ignored.
        const std::string before = c.scrolledOnce ? kScrollUp + std::string(kWaitScroll) : std::string();
        const scenario::Run run = game.run(kOpenGunSelection + before + c.drag + "frames 2\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        const scenario::Json& m = (*run.last("state"))["members"];
        EXPECT_EQ(m["ScrollIndex"].num(), c.scrollIndex) << c.name;
        // A step switches touches off until its animation ends.
        EXPECT_EQ(m["TouchListener"]["enabled"].boolean(), c.scrollIndex == (c.scrolledOnce ? 3 : 2)) << c.name;
    }
}

// Of the levels tried, 22 alone leads to Screen22. Values outside the levels, 0 and 23, open
// Screen1 like 1 and 21.
TEST(ChooseGun, TheSavedLevelPicksTheHunt) {
    struct Case {
        int level;
        const char* screen;
    };
    const Case cases[] = {{1, "Screen1"}, {21, "Screen1"}, {22, "Screen22"}, {0, "Screen1"}, {23, "Screen1"}};
    for (const Case& c : cases) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        // Stored before the run begins, so that the tap on the gun finds the level under test.
        game.setStoreValue("CCC_Level", c.level);
        const scenario::Run run = game.run(kOpenGunSelection + spine::kTapUpperGun + "frames 3\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun", c.screen})) << c.level;
        EXPECT_EQ((*run.last("scene"))["transition"].str(), "none");
        EXPECT_EQ(LevelLines(run), std::vector<std::string>{" Level Number = " + std::to_string(c.level)});
        // The stored number is passed on as it is, even when it is out of range: 0 stays 0 and 23
        // stays 23.
        EXPECT_EQ((*run.last("state"))["shared"]["LevelNo"].num(), c.level) << c.level;
    }
}

// Checks the order of the steps as well as their presence: interstitial request, effects stopped,
// click, scene change.
TEST(ChooseGun, BackRequestsTheInterstitialThenClicksThenOpensTheMainMenu) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    const scenario::Run run = game.run(kOpenGunSelection + spine::kTapBack + "frames 3\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(spine::Scenes(run), (std::vector<std::string>{"MainMenu", "ChooseGun", "MainMenu"}));
    const scenario::Event* interstitial = run.find("java", "method", "IntertialCall");
    const auto stops = run.all("effects-stopped");
    const auto clicks = run.all("effect");
    ASSERT_NE(interstitial, nullptr) << run.describe();
    ASSERT_EQ(stops.size(), 1u);
    ASSERT_EQ(clicks.size(), 2u) << "play, then back";
    EXPECT_EQ((*clicks[1])["file"].str(), "buttonclick12.mp3");
    // These compare pointers into the run's list of events, where a lower address means an earlier
    // event.
    EXPECT_LT(interstitial, stops[0]);
    EXPECT_LT(stops[0], clicks[1]);
    // The last scene event is the return to MainMenu, so the click has to sound before the screen
    // is replaced.
    EXPECT_LT(clicks[1], run.all("scene").back());
}

// Starting from progress in the middle of a game, with the sound off.
void PresetMidGame(scenario::Scenario& game) {
    // The second argument switches the sound off, which appears later as SoundOn 0.
    spine::PresetLaunched(game, false);
    // The level, the bullets and the three scores differ from what a reset writes, so one that it
    // missed would show. The total score is there to show that a reset leaves it alone.
    game.setStoreValue("CCC_Level", 7);
    game.setStoreValue("CCC_Bullet1", 3);
    game.setStoreValue("CCC_Score1", 5);
    game.setStoreValue("CCC_Score6", 12);
    game.setStoreValue("CCC_Score22", 9);
    game.setStoreValue("CCC_TotalScore", 40);
}

// Two games start from the same progress and are reset once and twice; their stores must end up
// equal. The single reset also gives the exact order of the writes, the double one the two boxes.
TEST(ChooseGun, ResetTwiceLeavesWhatResetOnceLeavesAndShowsTheBoxEachTime) {
    // Dismissing the box is part of the script, so that the second reset starts without one and
    // has to show its own.
    const std::string reset = std::string(spine::kTapReset) + "frames 2\ndismiss\nframes 1\n";
    scenario::Scenario once, twice;
    PresetMidGame(once);
    PresetMidGame(twice);
    const scenario::Run a = once.run(kOpenGunSelection + reset + "state\n");
    // The state is taken before the tap on the gun, so the last state still describes the gun
    // selection, while the tap adds the level line to the log.
    const scenario::Run b = twice.run(kOpenGunSelection + reset + reset + "state\n" + spine::kTapUpperGun + "frames 3\n");
    ASSERT_EQ(a.exitStatus, 0) << a.describe();
    ASSERT_EQ(b.exitStatus, 0) << b.describe();

    // The whole store is compared, so an additional key fails too. SoundOn and CCC_TotalScore keep
    // their values, and the scores that had no key before now exist with 0.
    std::map<std::string, std::int64_t> expected{{"InitFirst", 1}, {"IsFirstAttttttt", 1}, {"SoundOn", 0}, {"CCC_Level", 1}, {"CCC_Bullet1", 15}, {"CCC_TotalScore", 40}};
    for (int level = 1; level <= 22; ++level) expected["CCC_Score" + std::to_string(level)] = 0;
    EXPECT_EQ(once.storeValues(), expected);
    EXPECT_EQ(twice.storeValues(), expected);

    // One reset: stop effects, click, level, bullets, the 22 scores in order, the box.
    std::vector<std::string> writes{"CCC_Level=1", "CCC_Bullet1=15"};
    for (int level = 1; level <= 22; ++level) writes.push_back("CCC_Score" + std::to_string(level) + "=0");
    // An exact list also rules out a write of the old value, such as CCC_TotalScore=40, which the
    // final store could not reveal.
    EXPECT_EQ(spine::StoreOps(a), writes);
    const auto stop = a.first("effects-stopped");
    const auto box = a.first("messagebox");
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(box, nullptr);
    // Opening the gun selection has already clicked once, so the reset's own click is the last
    // effect.
    EXPECT_LT(stop, a.all("effect").back());
    EXPECT_LT(a.all("effect").back(), a.first("store"));
    EXPECT_LT(a.all("store").back(), box);

    const auto boxes = b.all("messagebox");
    ASSERT_EQ(boxes.size(), 2u) << b.describe();
    for (const scenario::Event* e : boxes) {
        EXPECT_EQ((*e)["title"].str(), "Pelagor");
        EXPECT_EQ((*e)["text"].str(), "Game reset succesfully");
    }
    // The screen stays; the next gun opens level 1, and no shared value was touched.
    EXPECT_EQ((*b.last("state"))["screen"].str(), "ChooseGun");
    EXPECT_EQ((*b.last("state"))["shared"]["LevelNo"].num(), 0);
    // Level 7 was saved before the resets, so a 1 here shows that choosing a gun reads the value
    // the reset wrote.
    EXPECT_EQ(LevelLines(b), std::vector<std::string>{" Level Number = 1"});
}

}  // namespace

// The 1024 x 768 design space: the conversions, and the gun column placed by them on real
// windows through the headless host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/Layout.h"
#include "tests/game/SpineScenario.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

using engine::Vec2;

// Checks the design space conversions twice: by calling the layout functions directly, and by
// running the headless game and reading positions from its state dump. Each Window row holds a
// window size with its expected scales, converted points and shifts, and feeds both the direct
// test and the gun column test. The last test goes one step further and taps a spot that only the
// shifted gun covers.
struct Window {
    const char* name;
    float width, height;
    float scaleX, scaleY, scaleMin;
    Vec2 perAxis;  // GetPosition(100, 100)
    Vec2 centred;  // GetPositionMin(100, 100), shift constant 512
    float shift512;
    Vec2 leftOfCentre;  // GetPositionMin(100, 100), shift constant 425
    float shift425;
};
// The 1280x720 row shows every case. Its scales are 1280/1024 = 1.25 and 720/768 = 0.9375, so the
// smaller is 0.9375. The shift is the constant times the difference of 0.3125: 512 gives 160 and
// 425 gives 132.8125. The point's x becomes 93.75 + 160 = 253.75 or 93.75 + 132.8125 = 226.5625.
// Only x is shifted, so on the tall 768x1024 window, where scaleX is already the smaller, both
// shifts are 0.
const Window kWindows[] = {
    {"1024x768", 1024, 768, 1, 1, 1, {100, 100}, {100, 100}, 0, {100, 100}, 0},
    {"2048x1536", 2048, 1536, 2, 2, 2, {200, 200}, {200, 200}, 0, {200, 200}, 0},
    {"1280x720", 1280, 720, 1.25f, 0.9375f, 0.9375f, {125, 93.75f}, {253.75f, 93.75f}, 160, {226.5625f, 93.75f}, 132.8125f},
    {"768x1024", 768, 1024, 0.75f, 1.3333334f, 0.75f, {75, 100 * 1.3333334f}, {75, 75}, 0, {75, 75}, 0},
};

TEST(Layout, ConversionsOnTheExampleWindows) {
    for (const Window& w : kWindows) {
        const float scaleX = w.width / layout::kDesignWidth;
        const float scaleY = w.height / layout::kDesignHeight;
        const float scaleMin = layout::MinScale(scaleX, scaleY);
        // These comparisons are exact, so the table's literals must round to the same floats as
        // the divisions, as 1.3333334f does for 1024/768.
        EXPECT_EQ(scaleX, w.scaleX) << w.name;
        EXPECT_EQ(scaleY, w.scaleY) << w.name;
        EXPECT_EQ(scaleMin, w.scaleMin) << w.name;
        EXPECT_EQ(layout::GetPosition(Vec2(100, 100), scaleX, scaleY), w.perAxis) << w.name;

        // No row expects -1, so a call that never writes the offset fails even where the right
        // shift is 0.
        float offset = -1;
        EXPECT_EQ(layout::GetPositionMin(Vec2(100, 100), scaleX, scaleMin, layout::kShiftCentred, offset), w.centred)
            << w.name;
        EXPECT_EQ(offset, w.shift512) << w.name;
        offset = -1;
        EXPECT_EQ(layout::GetPositionMin(Vec2(100, 100), scaleX, scaleMin, layout::kShiftLeft, offset), w.leftOfCentre)
            << w.name;
        EXPECT_EQ(offset, w.shift425) << w.name;
    }
    // The window centre on 1280 x 720: centred by 512, left of centre by 425.
    float offset = 0;
    // 512 · 0.9375 = 480, then 480 + 160 = 640 or 480 + 132.8125 = 612.8125; y is 384 · 0.9375 =
    // 360 in both.
    EXPECT_EQ(layout::GetPositionMin(Vec2(512, 384), 1.25f, 0.9375f, layout::kShiftCentred, offset), Vec2(640, 360));
    EXPECT_EQ(layout::GetPositionMin(Vec2(512, 384), 1.25f, 0.9375f, layout::kShiftLeft, offset), Vec2(612.8125f, 360));
}

TEST(Layout, EqualScalesPickScaleYAndAShiftIsLeftAtZeroAfterAWideCall) {
    EXPECT_EQ(layout::MinScale(0.5f, 0.5f), 0.5f);
    // The shift belongs to the last call only.
    float offset = 0;
    layout::GetPositionMin(Vec2(0, 0), 1.25f, 0.9375f, layout::kShiftCentred, offset);
    ASSERT_EQ(offset, 160);
    // Equal scales leave no gap, so the 160 from the call before must be overwritten with 0,
    // neither kept nor added to.
    layout::GetPositionMin(Vec2(0, 0), 0.75f, 0.75f, layout::kShiftCentred, offset);
    EXPECT_EQ(offset, 0);
}

// The gun selection places its column with the centring shift and its fixed elements per axis.
TEST(Layout, TheGunColumnOnEachWindow) {
    for (const Window& w : kWindows) {
        scenario::Scenario game;
        spine::PresetLaunched(game);
        // The row's name doubles as the window argument, so it must stay in the form width x
        // height and agree with the numbers beside it.
        game.arg("--window").arg(w.name);
        // The play button, per axis.
        const std::string play = "tap " + std::to_string(design::kPlay.x * w.scaleX) + " " +
                                 std::to_string(design::kPlay.y * w.scaleY) + "\n";
        const scenario::Run run = game.run("frames 2\n" + play + "frames 3\nstate\n");
        // Checked before the state event is dereferenced, because a run that failed may not have
        // produced one. A failed ASSERT also leaves the whole test, so the remaining windows go
        // unchecked.
        ASSERT_EQ(run.exitStatus, 0) << w.name << "\n"
                                     << run.describe();
        const scenario::Event& state = *run.last("state");
        ASSERT_EQ(state["screen"].str(), "ChooseGun") << w.name << "\n"
                                                      << run.describe();
        const scenario::Json& m = state["members"];
        EXPECT_EQ(spine::AsFloat(m["ScaleMin"]), w.scaleMin) << w.name;
        EXPECT_EQ(spine::AsFloat(m["MinOffsetX"]), w.shift512) << w.name;
        for (int k = 0; k < 4; ++k) {
            const scenario::Json& gun = m["GunList"][k];
            // On 1280x720 this is 480 + 160 = 640, the middle of the window.
            EXPECT_EQ(spine::AsFloat(gun["x"]), 512 * w.scaleMin + w.shift512) << w.name << " gun " << k + 1;
            // The centres lie 255 design units apart, at 395, 140, -115 and -370, so the third and
            // fourth guns start with their centres below the window's bottom edge.
            EXPECT_EQ(spine::AsFloat(gun["y"]), static_cast<float>(395 - 255 * k) * w.scaleMin) << w.name << " gun " << k + 1;
            EXPECT_EQ(spine::AsFloat(gun["scale"][0]), w.scaleMin) << w.name;
        }
        const scenario::Json& background = m["Background"];
        // The background stretches per axis instead: on 1280x720 its centre is 512 · 1.25 = 640 by
        // 384 · 0.9375 = 360, with no shift needed.
        EXPECT_EQ(spine::AsFloat(background["x"]), 512 * w.scaleX) << w.name;
        EXPECT_EQ(spine::AsFloat(background["y"]), 384 * w.scaleY) << w.name;
        EXPECT_EQ(spine::AsFloat(background["scale"][0]), w.scaleX) << w.name;
        EXPECT_EQ(spine::AsFloat(background["scale"][1]), w.scaleY) << w.name;
    }
}

TEST(Layout, OnAWideWindowTheShiftedFirstGunTakesTheTouch) {
    scenario::Scenario game;
    spine::PresetLaunched(game);
    game.arg("--window").arg("1280x720");
    // Gun 1 (700 x 230 at scale 0.9375) is centred at window (640, 370.3125) here, so it spans
    // x 311.875 to 968.125; unshifted it would end at 808.125.
    const scenario::Run run = game.run("frames 2\ntap 722.5 126.5625\nframes 3\ntap 900 370\nframes 3\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    // The first tap hits the play button, and the second, at x 900, lies between 808.125 and
    // 968.125. Reaching Screen1 with gun 1 therefore means that the touch area moved along with
    // the picture.
    EXPECT_EQ((*run.last("state"))["screen"].str(), "Screen1") << run.describe();
    EXPECT_EQ((*run.last("state"))["shared"]["GunNo"].num(), 1);
}

}  // namespace

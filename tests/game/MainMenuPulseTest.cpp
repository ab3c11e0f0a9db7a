// The main menu's button pulses and positions, read off the items in-process (the trace shows
// a menu item only as its file and whether it is enabled).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/app/SceneManager.h"
#include "game/screens/MainMenu.h"
#include "tests/game/SpineFixture.h"

namespace {

class MainMenuPulse : public spine::SpineTest {
protected:
    MainMenu* open(float width, float height) {
        start(width, height);
        SceneManager::OnMainMenu();
        step();
        MainMenu* menu = running<MainMenu>();
        EXPECT_NE(menu, nullptr);
        return menu;
    }
};

struct Window {
    float width, height;
};
const Window kWindows[] = {{1024, 768}, {2048, 1536}, {1280, 720}, {768, 1024}};

// Scale of the play button `t` seconds into its pulse, from the steps' ends:
// 0.5 s rest, then 0.7 s each to (min·0.95, min), (min, min·0.95), (avg·0.95, avg·0.95).
struct Scale2 {
    double x, y;
};
Scale2 PlayPulseAt(double t, double min, double avg) {
    const double p = 0.95;
    const Scale2 keys[] = {{min, min}, {min * p, min}, {min, min * p}, {avg * p, avg * p}};
    t = std::fmod(t, 2.6);
    // The first cycle starts from the item's own scale, later ones from where the last ended.
    if (t < 0.5) return keys[0];
    const int stepIndex = std::min(2, static_cast<int>((t - 0.5) / 0.7));
    const double f = (t - 0.5 - 0.7 * stepIndex) / 0.7;
    const Scale2 a = keys[stepIndex], b = keys[stepIndex + 1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

TEST_F(MainMenuPulse, ThePlayButtonPulsesInCyclesOfTwoPointSixSeconds) {
    for (const Window& w : kWindows) {
        MainMenu* menu = open(w.width, w.height);
        ASSERT_NE(menu, nullptr);
        const double min = menu->ScaleMin, avg = menu->ScaleAvg;
        // Sample the middles of the steps of the first cycle only (the second cycle's rest
        // starts from avg·0.95, not from min).
        for (double t : {0.25, 0.85, 1.55, 2.25}) {
            step(static_cast<int>(std::lround(t * 60)) - static_cast<int>(engine::Director::getInstance()->frameIndex() - 1));
            const Scale2 want = PlayPulseAt(t, min, avg);
            EXPECT_NEAR(menu->PlayItem->scaleX(), want.x, 0.01) << w.width << "x" << w.height << " t=" << t;
            EXPECT_NEAR(menu->PlayItem->scaleY(), want.y, 0.01) << w.width << "x" << w.height << " t=" << t;
        }
        // Second cycle: the rest holds the last step's end, then the first step starts from it.
        step(static_cast<int>(std::lround(2.85 * 60)) - static_cast<int>(engine::Director::getInstance()->frameIndex() - 1));
        EXPECT_NEAR(menu->PlayItem->scaleX(), avg * 0.95, 0.01) << w.width << "x" << w.height;
        EXPECT_NEAR(menu->PlayItem->scaleY(), avg * 0.95, 0.01) << w.width << "x" << w.height;
        step(36);  // 3.45 s: halfway from (avg·0.95, avg·0.95) to (min·0.95, min)
        EXPECT_NEAR(menu->PlayItem->scaleX(), (avg * 0.95 + min * 0.95) / 2, 0.01) << w.width << "x" << w.height;
        EXPECT_NEAR(menu->PlayItem->scaleY(), (avg * 0.95 + min) / 2, 0.01) << w.width << "x" << w.height;
    }
}

// 0.95 is a double: the float scale is widened, multiplied and rounded back. On these windows
// that differs by one step of a float from a product taken in float.
TEST_F(MainMenuPulse, PulseFactorsAreTakenInDoublePrecision) {
    const auto pulsed = [](float scale) { return static_cast<float>(scale * 0.95); };
    {
        // 1280 x 800: ScaleMin 800/768. The play button's narrowest and the leaderboard
        // button's smallest scale are both exactly ScaleMin · 0.95.
        MainMenu* menu = open(1280, 800);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(pulsed(menu->ScaleMin), menu->ScaleMin * 0.95f);
        float narrowest = menu->PlayItem->scaleX(), smallest = menu->LeaderboardItem->scaleX();
        for (int frame = 0; frame < 156; ++frame) {
            step();
            narrowest = std::min(narrowest, menu->PlayItem->scaleX());
            smallest = std::min(smallest, menu->LeaderboardItem->scaleX());
        }
        EXPECT_EQ(narrowest, pulsed(menu->ScaleMin));
        EXPECT_EQ(smallest, pulsed(menu->ScaleMin));
    }
    {
        // 768 x 1024: the rest at the start of the second cycle holds ScaleAvg · 0.95 exactly.
        MainMenu* menu = open(768, 1024);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(pulsed(menu->ScaleAvg), menu->ScaleAvg * 0.95f);
        step(171);  // 2.85 s
        EXPECT_EQ(menu->PlayItem->scaleX(), pulsed(menu->ScaleAvg));
        EXPECT_EQ(menu->PlayItem->scaleY(), pulsed(menu->ScaleAvg));
    }
}

TEST_F(MainMenuPulse, TheLeaderboardButtonPulsesEverySecond) {
    MainMenu* menu = open(2048, 1536);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->LeaderboardItem->scale(), 2.0f);
    // 0.5 s down to 1.9, 0.5 s back to 2, again and again.
    const struct {
        int frame;
        double scale;
    } samples[] = {{15, 1.95}, {30, 1.9}, {45, 1.95}, {60, 2.0}, {75, 1.95}, {90, 1.9}, {300, 2.0}};
    for (const auto& s : samples) {
        step(s.frame - static_cast<int>(engine::Director::getInstance()->frameIndex() - 1));
        EXPECT_NEAR(menu->LeaderboardItem->scaleX(), s.scale, 0.01) << "frame " << s.frame;
        EXPECT_EQ(menu->LeaderboardItem->scaleX(), menu->LeaderboardItem->scaleY());
    }
}

TEST_F(MainMenuPulse, ButtonsSitAtTheirDesignPointsScaledPerAxis) {
    struct Case {
        float width, height;
        engine::Vec2 play, sound, leaderboard, privacy;
        float scale;
    };
    const Case cases[] = {
        {1024, 768, {578, 135}, {940, 700}, {240, 100}, {50, 710}, 1},
        {2048, 1536, {1156, 270}, {1880, 1400}, {480, 200}, {100, 1420}, 2},
        {1280, 720, {722.5f, 126.5625f}, {1175, 656.25f}, {300, 93.75f}, {62.5f, 665.625f}, 0.9375f},
    };
    for (const Case& c : cases) {
        start(c.width, c.height);
        MainMenu* menu = MainMenu::create();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->PlayItem->position(), c.play) << c.width;
        EXPECT_EQ(menu->SoundItem->position(), c.sound) << c.width;
        EXPECT_EQ(menu->LeaderboardItem->position(), c.leaderboard) << c.width;
        EXPECT_EQ(menu->PrivacyItem->position(), c.privacy) << c.width;
        for (engine::MenuItemImage* item : {menu->PlayItem, menu->SoundItem, menu->LeaderboardItem, menu->PrivacyItem}) {
            EXPECT_EQ(item->scaleX(), c.scale) << c.width;
            EXPECT_EQ(item->scaleY(), c.scale) << c.width;
        }
        // The menu sits at the origin above everything else, so item positions are window positions.
        EXPECT_EQ(menu->MenuBar->position(), engine::Vec2(0, 0));
        EXPECT_EQ(menu->MenuBar->localZOrder(), 2147483647);
        EXPECT_EQ(menu->TitlePicture->localZOrder(), 11);
        EXPECT_EQ(menu->SharkPicture->localZOrder(), 0);
        EXPECT_EQ(menu->SharkPicture->position(), menu->GetPosition(engine::Vec2(830, 300)));
        SceneManager::go(menu);  // the director owns it from here
        step();
    }
}

// Pictures are decoded in the order the screen creates them: background, title, shark, then
// the buttons in the order play, privacy policy, sound, leaderboard. The menu holds them in
// the order play, sound, leaderboard, privacy policy.
TEST_F(MainMenuPulse, PicturesAndButtonsAreMadeInTheirOrder) {
    spine::RecordingImages& images = recordImages();
    MainMenu* menu = MainMenu::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(images.decoded, (std::vector<std::string>{"BG_Splash_1_1-ipad.jpg", "Tittle_1_1-ipad.png",
                                                        "Shark_Fish_1_1-ipad.png", "BT_Play_1_1-ipad.png",
                                                        "privacy_pol.png", "BT_Sound_On_1_1-ipad.png",
                                                        "BT_Game_Center_1_1-ipad.png"}));
    EXPECT_EQ(menu->MenuBar->children(), (std::vector<engine::Node*>{menu->PlayItem, menu->SoundItem,
                                                                     menu->LeaderboardItem, menu->PrivacyItem}));
    EXPECT_EQ(menu->Background->localZOrder(), 0);
    EXPECT_EQ(menu->children().front(), menu->Background) << "drawn below the shark at the same depth";
    SceneManager::go(menu);
    step();
}

// What a host decodes ahead for the first screen is what building it loads, with the sound
// switch on or off: every picture, and nothing the screen does not show.
TEST_F(MainMenuPulse, TheListOfPicturesToDecodeAheadIsWhatTheScreenLoads) {
    for (const bool soundOn : {true, false}) {
        spine::RecordingImages& images = recordImages();
        store->setBool("IsFirstAttttttt", true);
        store->setBool("SoundOn", soundOn);
        MainMenu* menu = MainMenu::create();
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> loaded = images.decoded, listed = MainMenu::Pictures();
        std::sort(loaded.begin(), loaded.end());
        std::sort(listed.begin(), listed.end());
        if (soundOn) std::erase(listed, "BT_Sound_Off_1_2-ipad.png");  // shown only while off
        EXPECT_EQ(loaded, listed) << "sound " << (soundOn ? "on" : "off");
        SceneManager::go(menu);
        step();
        engine::Director::getInstance()->textureCache()->removeAllTextures();
    }
}

}  // namespace

// The hunt screens' set-up, level table, HUD, shark waves and aiming, run in-process.
// One screen on one fixture (HuntTestFixture.h), a table a behaviour: kept whole past 500 lines.

#include <algorithm>
#include <functional>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/hunt/Screen1.h"
#include "game/hunt/Screen22.h"
#include "tests/game/HuntTestFixture.h"

using engine::Vec2;
using hunt_test::HuntTest;

namespace {

// Frames until `done` holds, at most `limit`; -1 when it never does.
int FramesUntil(const std::function<bool()>& done, const std::function<void()>& step, int limit) {
    // The condition is tested before each step, so one that already holds gives 0, and a result of
    // n means exactly n frames were stepped. When it fails throughout, limit + 1 frames have
    // passed by the time -1 is returned.
    for (int n = 0; n <= limit; ++n) {
        if (done()) return n;
        step();
    }
    return -1;
}

// Faint shares the tag and the art of One, but is drawn at scale 0.7 and shown at opacity 180. It
// turns up in right-hand waves of phases 2 and 3, ahead of the other two.
enum class Kind {
    One,
    Two,
    Faint,
};
// One shark's draws: y0 is its starting height, d its swim in seconds, y1 the height at which it
// arrives and w its hidden wait in seconds.
struct Predicted {
    Kind kind;
    int y0, d, y1, w;
};

// The draws a wave makes, in the order the game makes them, from the random source as it is.
std::vector<Predicted> PredictWave(int phase, bool fromLeft, int* longest) {
    // The contents of the wave are settled before any shark draws its own numbers. Drawing in
    // another order would shift each later value and break the match with the game.
    std::vector<Kind> kinds;
    if (phase == 1) {
        kinds = {Kind::One};
    } else {
        // The test of the side comes first on purpose: a left-hand wave must not use up a number
        // for this coin toss. An even number adds the faint shark.
        if (!fromLeft && (engine::random32() & 1u) == 0) kinds.push_back(Kind::Faint);
        kinds.push_back(Kind::One);
        kinds.push_back(Kind::Two);
    }
    std::vector<Predicted> out;
    *longest = 0;
    for (Kind k : kinds) {
        Predicted p{k, 0, 0, 0, 0};
        // The remainder is 0 to 624, so heights run from 75 to 699. A draw of 1000 gives 75 + 375
        // = 450.
        p.y0 = 75 + static_cast<int>(engine::random32() % 625u);
        // The number is drawn once and kept, since each phase reads it differently: 3 to 6 s in
        // phase 1, 4 to 7 s in phase 2 and 3 to 5 s in phase 3. A draw of 7 gives 6, 7 and 4 s.
        const std::uint32_t r = engine::random32();
        p.d = phase == 1 ? static_cast<int>(r & 3u) + 3 : phase == 2 ? static_cast<int>(r & 3u) + 4
                                                                     : static_cast<int>(r % 3u) + 3;
        p.y1 = 75 + static_cast<int>(engine::random32() % 625u);
        // The wait is 1 or 2 s. Wait and swim together make a shark's lifetime, and the largest
        // one in the wave goes to `longest`, which is also the delay before the opposite wave. In
        // phase 2 it is at most 7 + 2 = 9 s.
        p.w = 1 + static_cast<int>(engine::random32() % 2u);
        *longest = std::max(*longest, p.d + p.w);
        out.push_back(p);
    }
    return out;
}

// The label first shows the time after one tick, so `firstShown` is clockStart - 1 as minutes and
// seconds: level 3 starts at 100 and shows 99 s, which is 01:39.
struct Row {
    int level, clockStart, target, phaseTwo, phaseThree;
    const char* firstShown;
};
// The level table as the game plays it (clock start, target, the two phase thresholds).
constexpr Row kTable[] = {
    {1, 31, 6, 16, 1, "00:30"},
    {2, 61, 14, 41, 21, "01:00"},
    {3, 100, 25, 75, 25, "01:39"},
    {4, 181, 45, 151, 41, "03:00"},
    {5, 241, 60, 211, 41, "04:00"},
    {6, 291, 75, 246, 91, "04:50"},
    {7, 361, 90, 341, 101, "06:00"},
    {8, 401, 105, 376, 81, "06:40"},
    {9, 451, 120, 421, 71, "07:30"},
    {10, 541, 135, 506, 101, "09:00"},
    {11, 601, 150, 566, 101, "10:00"},
    {12, 661, 165, 626, 101, "11:00"},
    {13, 721, 180, 686, 101, "12:00"},
    {14, 781, 195, 751, 101, "13:00"},
    {15, 841, 210, 806, 101, "14:00"},
    {16, 901, 225, 856, 101, "15:00"},
    {17, 961, 240, 921, 101, "16:00"},
    {18, 1021, 255, 971, 100, "17:00"},
    {19, 1081, 270, 1036, 121, "18:00"},
    {20, 1141, 285, 1096, 121, "19:00"},
    {21, 1201, 300, 1141, 121, "20:00"},
};

}  // namespace

// ---- Set-up and level table --------------------------------------------------------------------

TEST_F(HuntTest, EveryLevelCopiesItsRowAndShowsItsFirstTimeAfterOneSecond) {
    for (const Row& row : kTable) {
        start(1024, 768);
        // A leftover count is planted here, so the later check for 0 proves that opening a hunt
        // resets it.
        Hunt = 9;
        Screen1* hunt = open<Screen1>(row.level);
        EXPECT_EQ(hunt->TimeLeft, row.clockStart) << "level " << row.level;
        EXPECT_EQ(hunt->Target, row.target) << "level " << row.level;
        EXPECT_EQ(hunt->PhaseTwoTime, row.phaseTwo) << "level " << row.level;
        EXPECT_EQ(hunt->PhaseThreeTime, row.phaseThree) << "level " << row.level;
        EXPECT_EQ(Hunt, 0);
        EXPECT_EQ(hunt->CompassAngle, 0);
        EXPECT_EQ(hunt->TargetLabel->string(), "0/" + std::to_string(row.target));
        // The label stays empty until the clock's first tick, which is why the time is checked
        // again after a second.
        EXPECT_EQ(hunt->TimeLabel->string(), "");
        EXPECT_EQ(hunt->LevelLabel->string(), std::to_string(row.level));
        stepSeconds(1.0);
        // Two frames beyond the full second keep rounding in the summed frame times from hiding
        // the first tick.
        step(2);
        EXPECT_EQ(hunt->TimeLabel->string(), row.firstShown) << "level " << row.level;
    }
}

TEST_F(HuntTest, ALevelOutsideTheTablePlaysTheNearestRowAndDoesNotWinAtOnce) {
    struct Case {
        int level;
        int rowLevel;
    };
    // Levels below 1 take the first row and levels above 21 the last. The lookup alone is clamped:
    // LevelNo and the label keep the number asked for, so level 99 plays with a target of 300 and
    // still shows 99.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{22, 21}, Case{99, 21}}) {
        start(1024, 768);
        Screen1* hunt = open<Screen1>(c.level);
        const Row& row = kTable[c.rowLevel - 1];
        EXPECT_EQ(hunt->TimeLeft, row.clockStart) << c.level;
        EXPECT_EQ(hunt->Target, row.target) << c.level;
        EXPECT_EQ(LevelNo, c.level);
        EXPECT_EQ(hunt->LevelLabel->string(), std::to_string(c.level));
        // Two seconds leave room for the clock to tick. A hunt opened with its target already met
        // would give itself away by the sound, the scheduled scene change or the stored level
        // tested next.
        stepSeconds(2.0);
        EXPECT_FALSE(played("NewLevel.mp3")) << c.level;
        EXPECT_FALSE(hunt->isScheduled("ChangeScene")) << c.level;
        EXPECT_EQ(store->values().count("CCC_Level"), 0u) << c.level;
    }
}

TEST_F(HuntTest, SetUpPlacesEveryPictureWithItsScaleAndDepth) {
    Screen1* hunt = open<Screen1>(1);
    EXPECT_FLOAT_EQ(hunt->ScaleX, 1.0f);
    EXPECT_FLOAT_EQ(hunt->ScaleMin, 1.0f);
    EXPECT_EQ(hunt->ScopePoint, Vec2(512, 384));
    EXPECT_EQ(hunt->Background->position(), Vec2(512, 384));
    EXPECT_EQ(hunt->Background->file(), "BG_Play_Are_1_1-ipad.jpg");
    EXPECT_EQ(hunt->SeaStrip->parent(), hunt->Background);
    EXPECT_EQ(hunt->SeaStrip->localZOrder(), 10);
    EXPECT_EQ(hunt->SeaStrip->position(), Vec2(512, 384));
    EXPECT_FALSE(hunt->HitBox->isVisible());
    EXPECT_FALSE(hunt->ScopeMask->isVisible());
    EXPECT_EQ(hunt->ScopeMask->localZOrder(), 5);
    EXPECT_EQ(hunt->MenuBar->localZOrder(), 10);
    EXPECT_EQ(hunt->CompassDial->localZOrder(), 5);
    EXPECT_EQ(hunt->BulletIcons[0]->position(), Vec2(50, 69));
    // Icons stand 15 apart from x = 50, so the fifteenth is at 50 + 14 x 15 = 260.
    EXPECT_EQ(hunt->BulletIcons[14]->position(), Vec2(260, 69));
    EXPECT_FLOAT_EQ(hunt->TargetLabel->fontSize(), 36.0f);
    EXPECT_EQ(hunt->TargetLabel->fontFile(), "fonts/Britannic Bold.ttf");
    ASSERT_EQ(hunt->BulletList.size(), 15u);
    // The tags count from 1, not 0, because the display compares them with the magazine: with 7
    // bullets, the icons tagged 1 to 7 show.
    for (int k = 1; k <= 15; ++k) EXPECT_EQ(hunt->BulletList[static_cast<std::size_t>(k - 1)]->tag(), k);

    // Back to front: the sea, the hit zone, the scope, the HUD, the hidden cursor, the
    // compass, the menu.
    std::vector<const engine::Node*> expected = {hunt->Background, hunt->HitBox, hunt->ScopeSight,
                                                 hunt->TargetPlate, hunt->TimePlate, hunt->LevelPlate,
                                                 hunt->ShootButton, hunt->BulletBox};
    for (const engine::Sprite* icon : hunt->BulletIcons) expected.push_back(icon);
    for (const engine::Node* n : std::initializer_list<const engine::Node*>{
             hunt->TargetLabel, hunt->TimeLabel, hunt->LevelLabel, hunt->ScopeMask, hunt->CompassDial,
             hunt->CompassNeedle, hunt->MenuBar})
        expected.push_back(n);
    const std::vector<engine::Node*>& drawn = hunt->children();
    // This must stop the test on a mismatch, as the loop below indexes both lists with the same
    // number. Comparing pointers by position checks the drawing order as well as the contents.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], expected[i]) << "child " << i;
}

TEST_F(HuntTest, LayoutFollowsTheWindow) {
    struct Case {
        float w, h;
        Vec2 back;
        float backScale;
        Vec2 pause;
        float hitScaleX, hitScaleY;
    };
    // In the last row the axes differ: 1280 / 1024 = 1.25 and 720 / 768 = 0.9375. Positions follow
    // each axis, so the back button lands at (110 x 1.25, 160 x 0.9375) = (137.5, 150). Its scale
    // takes the smaller factor, while the hit box is stretched by both.
    const Case cases[] = {
        {1024, 768, {110, 160}, 0.7f, {70, 575}, 0.65f, 0.65f},
        {2048, 1536, {220, 320}, 1.4f, {140, 1150}, 1.3f, 1.3f},
        {1280, 720, {137.5f, 150}, static_cast<float>(0.9375f * 0.7), {87.5f, 539.0625f}, static_cast<float>(1.25f * 0.65), static_cast<float>(0.9375f * 0.65)},
    };
    for (const Case& c : cases) {
        start(c.w, c.h);
        Screen1* hunt = open<Screen1>(1);
        EXPECT_EQ(hunt->BackItem->position(), c.back) << c.w;
        EXPECT_FLOAT_EQ(hunt->BackItem->scaleX(), c.backScale) << c.w;
        EXPECT_EQ(hunt->PauseItem->position(), c.pause) << c.w;
        EXPECT_FLOAT_EQ(hunt->HitBox->scaleX(), c.hitScaleX) << c.w;
        EXPECT_FLOAT_EQ(hunt->HitBox->scaleY(), c.hitScaleY) << c.w;
        EXPECT_EQ(hunt->HitBox->position(), Vec2(c.w / 2, c.h / 2));
        EXPECT_FLOAT_EQ(hunt->ScopeSight->scaleX(), c.w / 1024);
        EXPECT_FLOAT_EQ(hunt->ScopeSight->scaleY(), c.h / 768);
    }
}

TEST_F(HuntTest, TheHudUsesEachElementsMappingOnAWideWindow) {
    // 1280 x 720: ScaleX 1.25, ScaleY = ScaleMin = 0.9375; the uniform mapping shifts by
    // (1.25 - 0.9375) x 425 = 132.8125.
    start(1280, 720);
    Screen1* hunt = open<Screen1>(1);
    // The two mappings agree when the window keeps the 4:3 shape, so a wide one is needed to tell
    // them apart. The bullet box at x = 202 goes to 202 x 0.9375 + 132.8125 = 322.1875 under the
    // uniform mapping, but would go to 252.5 per axis.
    const auto perAxis = [](float x, float y) { return Vec2(x * 1.25f, y * 0.9375f); };
    const auto uniform = [](float x, float y) { return Vec2(x * 0.9375f + 132.8125f, y * 0.9375f); };
    struct Element {
        const engine::Node* node;
        Vec2 at;
        int z;
    };
    std::vector<Element> elements = {
        {hunt->CompassDial, perAxis(935, 555), 5},
        {hunt->CompassNeedle, perAxis(935, 555), 5},
        {hunt->TargetPlate, perAxis(165, 695), 0},
        {hunt->TimePlate, perAxis(512, 695), 0},
        {hunt->LevelPlate, perAxis(860, 695), 0},
        {hunt->ShootButton, perAxis(925, 75), 0},
        {hunt->BulletBox, uniform(202, 68), 0},
        {hunt->TargetLabel, perAxis(165, 685), 0},
        {hunt->TimeLabel, perAxis(512, 685), 0},
        {hunt->LevelLabel, perAxis(860, 685), 0},
    };
    // The icons share the bullet box's uniform mapping, which keeps the row lined up with it.
    // Their spacing shrinks to 15 x 0.9375 = 14.0625, and the last icon stands at x = 376.5625.
    for (int k = 1; k <= 15; ++k)
        elements.push_back({hunt->BulletIcons[k - 1], uniform(static_cast<float>(50 + 15 * (k - 1)), 69), 0});
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        EXPECT_EQ(e.node->position(), e.at) << "element " << i;
        EXPECT_EQ(e.node->localZOrder(), e.z) << "element " << i;
        EXPECT_EQ(e.node->parent(), hunt) << "element " << i;
    }
    // Both axes use the smaller factor, so these pictures keep their proportions even where their
    // positions are mapped per axis. The sea, checked further down, is stretched to fill the
    // window instead.
    for (const engine::Sprite* sprite : {hunt->CompassDial, hunt->CompassNeedle, hunt->TargetPlate, hunt->TimePlate,
                                         hunt->LevelPlate, hunt->ShootButton, hunt->BulletBox, hunt->BulletIcons[0],
                                         hunt->BulletIcons[14]}) {
        EXPECT_FLOAT_EQ(sprite->scaleX(), 0.9375f) << sprite->file();
        EXPECT_FLOAT_EQ(sprite->scaleY(), 0.9375f) << sprite->file();
    }
    for (const engine::Label* label : {hunt->TargetLabel, hunt->TimeLabel, hunt->LevelLabel}) {
        // The font size follows the smaller factor too: 36 becomes 33.75.
        EXPECT_FLOAT_EQ(label->fontSize(), 36 * 0.9375f);
        EXPECT_EQ(label->fontFile(), "fonts/Britannic Bold.ttf");
    }
    EXPECT_FLOAT_EQ(hunt->ScopeMask->scaleX(), 0.9375f);
    EXPECT_FLOAT_EQ(hunt->ScopeMask->scaleY(), 0.9375f);
    EXPECT_FLOAT_EQ(hunt->Background->scaleX(), 1.25f);
    EXPECT_FLOAT_EQ(hunt->Background->scaleY(), 0.9375f);
    EXPECT_FLOAT_EQ(hunt->PauseItem->scaleX(), 0.9375f);
}

TEST_F(HuntTest, StartGameComesOneSecondAfterSetUp) {
    Screen1* hunt = open<Screen1>(1);
    // The checks sit on either side of the one-second mark, at 0.9 s and 1.1 s, so a start that
    // comes early or late is caught.
    stepSeconds(0.9);
    EXPECT_FALSE(played("beattentive2.mp3"));
    EXPECT_FALSE(engine::Device::isAccelerometerEnabled());
    EXPECT_FALSE(hunt->isScheduled("SniperUpdateCheck"));
    stepSeconds(0.2);
    EXPECT_TRUE(played("beattentive2.mp3"));
    // Two switches are involved, the device's and the hunt's own, and StartGame has to turn on
    // both.
    EXPECT_TRUE(engine::Device::isAccelerometerEnabled());
    EXPECT_TRUE(hunt->isAccelerometerEnabled());
    EXPECT_TRUE(hunt->isScheduled("SniperUpdateCheck"));
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
}

TEST_F(HuntTest, TheInfiniteHuntOpensWithItsOwnTextsAndSound) {
    Screen22* hunt = open<Screen22>(22);
    EXPECT_TRUE(played("beattentive2.mp3"));  // at set-up, not at StartGame
    EXPECT_EQ(hunt->ElapsedTime, 0);
    EXPECT_EQ(hunt->TargetLabel->string(), "0/N");
    EXPECT_EQ(hunt->TimeLabel->string(), "Infinite");
    EXPECT_EQ(hunt->LevelLabel->string(), "22");
    // The sound from set-up is dropped here, so one heard afterwards could come from nowhere but
    // the start of play.
    clearCaptured();
    stepSeconds(1.1);
    EXPECT_FALSE(played("beattentive2.mp3"));
    EXPECT_TRUE(hunt->isScheduled("SniperUpdateCheck"));
    EXPECT_TRUE(engine::Device::isAccelerometerEnabled());
    EXPECT_EQ(hunt->TimeLabel->string(), "Infinite");
}

// ---- Sharks ---------------------------------------------------------------------------------------

TEST_F(HuntTest, TheFirstWaveIsOneSharkFromTheLeftDrawnInOrder) {
    // The prediction uses up numbers, so the source is seeded again before the hunt opens and
    // draws the same ones. This holds as long as opening the hunt draws nothing before its first
    // wave.
    engine::seedRandom(42);
    int longest = 0;
    const std::vector<Predicted> wave = PredictWave(1, true, &longest);
    engine::seedRandom(42);
    Screen1* hunt = open<Screen1>(1);
    ASSERT_EQ(hunt->Fishes.size(), 1u);
    engine::Sprite* fish = hunt->Fishes[0];
    EXPECT_EQ(fish->parent(), hunt->Background);
    EXPECT_EQ(fish->localZOrder(), 0);
    EXPECT_EQ(fish->tag(), 1);
    EXPECT_EQ(fish->position(), Vec2(0, static_cast<float>(wave[0].y0)));
    EXPECT_TRUE(fish->isFlippedX());
    EXPECT_FALSE(fish->isVisible());
    EXPECT_FLOAT_EQ(fish->scaleX(), 1.0f);
    EXPECT_EQ(fish->file(), "Fish_1_1-ipad.png");
    // These limits give the numbers in PredictWave: 700 - 75 = 625 possible heights, and 3 - 1 = 2
    // possible waits. A change to either has to be made in both places.
    EXPECT_EQ(hunt->FishMaxY, 700);
    EXPECT_EQ(hunt->FishMinY, 75);
    EXPECT_EQ(hunt->FishMinDelay, 1);
    EXPECT_EQ(hunt->FishMaxDelay, 3);

    // Hidden for its wait, then shown; at the far edge after the swim; the next wave (from
    // the right) when the swim ends.
    const auto step1 = [this] { step(); };
    const int shownAfter = FramesUntil([fish] { return fish->isVisible(); }, step1, 400);
    EXPECT_NEAR(shownAfter, wave[0].w * 60, 2);
    // The count starts again from 0 at the frame the shark appeared, hence the sum in the next
    // check. With a single shark in the wave, `longest` is simply its own wait plus swim.
    const int arrivedAfter = FramesUntil([fish] { return fish->position().x >= 1024; }, step1, 600);
    EXPECT_NEAR(shownAfter + arrivedAfter, longest * 60, 3);
    EXPECT_EQ(fish->position().y, static_cast<float>(wave[0].y1));
    // On arrival the first shark is still in Fishes, since its fade-out has yet to run. Index 1 is
    // therefore the shark of the new wave.
    ASSERT_GE(hunt->Fishes.size(), 2u);
    EXPECT_EQ(hunt->Fishes[1]->position().x, 1024.0f);
    EXPECT_FALSE(hunt->Fishes[1]->isFlippedX());
}

namespace {

// Waves spawned by the test itself, on a hunt whose clock, start and wave timers are stopped.
class HuntWaveTest : public HuntTest {
protected:
    template <class Screen>
    Screen* openStill(int level) {
        // Opening the levelled hunt already puts one shark in Fishes, and it stays there after the
        // timers are taken off. Tests built on this must count from the size they find, not from
        // zero.
        Screen* hunt = open<Screen>(level);
        step();
        // Stopping the clock lets a test set the time by hand to choose a phase. Stopping the
        // waves keeps them from drawing random numbers in between.
        for (const char* key : {"StartGame", "UpdateTimer", "AddFishesLeft", "AddFishesRight"}) hunt->unschedule(key);
        return hunt;
    }

    // Spawns one wave with the random source at `seed` and checks it against the draws of
    // `phase`: the sharks, their order, start, tag, art, flip and scale; the opposite wave's
    // timer; then, frame by frame, when each shows (after its wait; the faint one after its
    // fade to 180 as well), how long it swims and at which height it arrives. Returns
    // whether the wave held a faint shark.
    bool expectWave(HuntScreen* hunt, int phase, bool fromLeft, std::uint64_t seed, const std::string& what) {
        engine::seedRandom(seed);
        int longest = 0;
        const std::vector<Predicted> wave = PredictWave(phase, fromLeft, &longest);
        engine::seedRandom(seed);
        const std::size_t before = hunt->Fishes.size();
        if (fromLeft)
            hunt->AddFishesLeft();
        else
            hunt->AddFishesRight();
        EXPECT_EQ(hunt->Fishes.size(), before + wave.size()) << what;
        // An ASSERT macro returns without a value and will not compile in a function returning
        // bool. The early return does its job, because the loops below index one shark for each
        // prediction.
        if (hunt->Fishes.size() != before + wave.size()) return false;
        EXPECT_TRUE(hunt->isScheduled(fromLeft ? "AddFishesRight" : "AddFishesLeft")) << what;
        // Spawning a wave schedules the opposite one. Left in place, it would fire during the
        // frames stepped below and add sharks that were not predicted.
        hunt->unschedule("AddFishesLeft");
        hunt->unschedule("AddFishesRight");

        // The hunt lets go of a shark once it has faded out, which happens before the frame loop
        // ends. These references keep the sprites alive for the checks that follow.
        std::vector<engine::Ref<engine::Sprite>> fishes;
        for (std::size_t i = 0; i < wave.size(); ++i) {
            engine::Sprite* fish = hunt->Fishes[before + i];
            fishes.emplace_back(fish);
            const Predicted& p = wave[i];
            EXPECT_EQ(fish->position(), Vec2(fromLeft ? 0.0f : 1024.0f, static_cast<float>(p.y0))) << what;
            EXPECT_EQ(fish->tag(), p.kind == Kind::Two ? 2 : 1) << what;
            EXPECT_EQ(fish->file(), p.kind == Kind::Two ? "Fish_2_1-ipad.png" : "Fish_1_1-ipad.png") << what;
            // Kinds 1 and 2 flip on opposite sides: from the left a kind-1 shark is flipped and a
            // kind-2 shark is not. The faint one comes from the right and stays unflipped, like a
            // kind-1 shark there.
            const bool flipped = p.kind == Kind::One ? fromLeft : p.kind == Kind::Two ? !fromLeft
                                                                                      : false;
            EXPECT_EQ(fish->isFlippedX(), flipped) << what;
            EXPECT_FLOAT_EQ(fish->scaleX(), p.kind == Kind::Faint ? 0.7f : 1.0f) << what;
            EXPECT_FALSE(fish->isVisible()) << what;
        }

        const float endX = fromLeft ? 1024.0f : 0.0f;
        std::vector<int> shownAt(wave.size(), -1), arrivedAt(wave.size(), -1), opacityShown(wave.size(), -1);
        // The extra 90 frames leave room for the faint shark's 24-frame fade-in and the tolerance.
        // The longest possible wave, 9 s, takes 630 frames.
        for (int frame = 1; frame <= (longest + 1) * 60 + 30; ++frame) {
            step();
            for (std::size_t i = 0; i < wave.size(); ++i) {
                // -1 marks a shark not yet seen, so the first visible frame alone is recorded.
                // Opacity has to be read at that moment, because the fade-out lowers it later.
                if (shownAt[i] < 0 && fishes[i]->isVisible()) {
                    shownAt[i] = frame;
                    opacityShown[i] = fishes[i]->opacity();
                }
                if (arrivedAt[i] < 0 && fishes[i]->position().x == endX) arrivedAt[i] = frame;
            }
        }
        for (std::size_t i = 0; i < wave.size(); ++i) {
            const Predicted& p = wave[i];
            const bool faint = p.kind == Kind::Faint;
            // The faint shark fades in for 0.4 s, or 24 frames, on top of its wait. After a wait
            // of 2 s it shows at about frame 144 and the others at about frame 120.
            EXPECT_NEAR(shownAt[i], p.w * 60 + (faint ? 24 : 0), 2) << what << ", shark " << i;
            EXPECT_EQ(opacityShown[i], faint ? 180 : 255) << what << ", shark " << i;
            // The swim is measured from the frame of showing, which keeps the wait and the fade-in
            // out of it: 5 s should take about 300 frames.
            EXPECT_NEAR(arrivedAt[i] - shownAt[i], p.d * 60, 2) << what << ", shark " << i;
            EXPECT_EQ(fishes[i]->position().y, static_cast<float>(p.y1)) << what << ", shark " << i;
        }
        // PredictWave puts a faint shark at the front, so looking at the first entry is enough.
        return !wave.empty() && wave[0].kind == Kind::Faint;
    }
};

}  // namespace

TEST_F(HuntWaveTest, LevelledPhasesAndWaveContents) {
    Screen1* hunt = openStill<Screen1>(1);  // thresholds 16 and 1
    struct Case {
        int timeLeft;
        int phase;
    };
    // Each threshold belongs to the earlier phase: 16 is still phase 1 and 15 is phase 2, 1 is
    // still phase 2 and 0 is phase 3. A negative time stays in phase 3.
    const Case cases[] = {{31, 1}, {16, 1}, {15, 2}, {1, 2}, {0, 3}, {-4, 3}};
    std::uint64_t seed = 100;
    int withFaint = 0, withoutFaint = 0;
    for (const Case& c : cases) {
        hunt->TimeLeft = c.timeLeft;
        for (bool fromLeft : {true, false}) {
            // Several seeds, so that right-hand waves with and without a faint shark both occur.
            for (int s = 0; s < 6; ++s, ++seed) {
                const bool faint = expectWave(hunt, c.phase, fromLeft, seed,
                                              "time left " + std::to_string(c.timeLeft) + (fromLeft ? " left" : " right"));
                // Left-hand waves and phase 1 hold no faint shark by rule, so they are left out of
                // the tally. That leaves four times of six right-hand waves each, 24 in all.
                if (!fromLeft && c.phase > 1) ++(faint ? withFaint : withoutFaint);
            }
        }
    }
    // Without these two checks an unlucky run of seeds could leave one kind of right-hand wave
    // untested while the test still passed.
    EXPECT_GT(withFaint, 0);
    EXPECT_GT(withoutFaint, 0);
}

TEST_F(HuntWaveTest, SharksLoopTheirKindsFramesAtATenthOfASecond) {
    Screen1* hunt = openStill<Screen1>(1);
    hunt->TimeLeft = 10;  // phase 2: a kind-1 shark, then a kind-2 shark
    hunt->AddFishesLeft();
    // The shark from the opening wave is still at index 0, so the two new ones follow at 1 and 2.
    ASSERT_EQ(hunt->Fishes.size(), 3u);
    const engine::Sprite* one = hunt->Fishes[1];
    const engine::Sprite* two = hunt->Fishes[2];
    // A picture lasts six frames, so stepping three first and then six at a time keeps each check
    // half-way through a picture, where a frame of rounding does no harm.
    step(3);  // the middle of each frame's tenth of a second
    for (int k = 0; k < 16; ++k) {
        // Kind 1 has seven pictures and kind 2 has four, so at k = 7 they show numbers 1 and 4.
        // Sixteen checks take both past the point where they loop, and the first ones fall within
        // the hidden wait, during which the animation already runs.
        EXPECT_EQ(one->file(), "Fish_1_" + std::to_string(k % 7 + 1) + "-ipad.png") << k;
        EXPECT_EQ(two->file(), "Fish_2_" + std::to_string(k % 4 + 1) + "-ipad.png") << k;
        step(6);
    }
}

TEST_F(HuntWaveTest, InfinitePhasesFollowTheElapsedSeconds) {
    Screen22* hunt = openStill<Screen22>(22);
    struct Case {
        int elapsed;
        int phase;
    };
    std::uint64_t seed = 500;
    // Here the phase rises with the elapsed time, and the last second of a phase still belongs to
    // it: 120 is phase 1 and 121 phase 2, 720 is phase 2 and 721 phase 3.
    for (const Case c : {Case{0, 1}, Case{120, 1}, Case{121, 2}, Case{720, 2}, Case{721, 3}, Case{5000, 3}}) {
        hunt->ElapsedTime = c.elapsed;
        for (bool fromLeft : {true, false})
            for (int s = 0; s < 3; ++s, ++seed)
                expectWave(hunt, c.phase, fromLeft, seed,
                           "elapsed " + std::to_string(c.elapsed) + (fromLeft ? " left" : " right"));
    }
}

TEST_F(HuntTest, TheNextWaveComesAfterTheLongestLifetime) {
    Screen1* hunt = open<Screen1>(1);
    step();
    hunt->unschedule("AddFishesLeft");
    hunt->unschedule("AddFishesRight");
    hunt->unschedule("UpdateTimer");
    hunt->TimeLeft = 10;  // phase 2: two or three sharks a wave
    for (std::uint64_t seed : {7u, 8u, 9u, 10u}) {
        engine::seedRandom(seed);
        int longest = 0;
        // The sharks themselves are not needed here, just `longest`, which gives the wait for the
        // next wave.
        PredictWave(2, false, &longest);
        engine::seedRandom(seed);
        hunt->AddFishesRight();
        ASSERT_TRUE(hunt->isScheduled("AddFishesLeft"));
        // The left-hand wave's timer fires once and is gone; that wave schedules the right again.
        int frames = 0;
        // The timer fires once, so the loop ends on the frame when the left-hand wave spawns. The
        // limit of 1200 frames is well over the 540 that the longest wave can need.
        while (hunt->isScheduled("AddFishesLeft") && frames < 20 * 60) {
            step();
            ++frames;
        }
        EXPECT_TRUE(hunt->isScheduled("AddFishesRight"));
        EXPECT_NEAR(frames, longest * 60, 2) << "seed " << seed;
        // The wave that has just spawned scheduled its successor. Both timers are cleared so that
        // the next seed measures its own wave alone.
        hunt->unschedule("AddFishesRight");
        hunt->unschedule("AddFishesLeft");
    }
}

TEST_F(HuntTest, ASharkAtTheFarEdgeLeavesFishesWithinAFrameAndItsSpriteGoesAfterwards) {
    Screen1* hunt = open<Screen1>(1);
    step();
    // A second wave would put new sharks in Fishes and spoil the check that it is empty.
    hunt->unschedule("AddFishesRight");
    hunt->unschedule("UpdateTimer");
    ASSERT_EQ(hunt->Fishes.size(), 1u);
    engine::Ref<engine::Sprite> fish(hunt->Fishes[0]);
    int frames = 0;
    // The loop runs through the wait and the swim at full opacity and ends near the close of the
    // fade-out. Twelve seconds cover the longest first-wave lifetime of 8 s with the fade to
    // spare.
    while (fish->opacity() > 9 && frames < 12 * 60) {
        step();
        ++frames;
    }
    ASSERT_LE(fish->opacity(), 9);
    // No frame is stepped in between: the list has to be empty on the very frame that the opacity
    // reaches 9 or less. The sprite itself may take a few frames more.
    EXPECT_TRUE(hunt->Fishes.empty());
    step(3);
    EXPECT_EQ(fish->parent(), nullptr);
    EXPECT_TRUE(hunt->DroppedFishes.empty());
    // Only the sea strip is left on the sea.
    EXPECT_EQ(hunt->Background->childCount(), 1u);
}

// ---- Aiming -----------------------------------------------------------------------------------------

TEST_F(HuntTest, ATiltMovesTheAimFromTheCursorAndTheSeaTheOtherWay) {
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(1.2);
    EXPECT_EQ(hunt->ScopePoint, Vec2(512, 384));
    EXPECT_EQ(hunt->Background->position(), Vec2(512, 384));
    // A reading moves the aim by 30 points for each unit, so this one adds (3, -6) to (512, 384).
    // The sea moves by the opposite amount, to (509, 390).
    tilt(0.1, -0.2);
    step();
    EXPECT_EQ(hunt->ScopePoint, Vec2(515, 378));
    EXPECT_EQ(hunt->Background->position(), Vec2(509, 390));
    EXPECT_EQ(hunt->ScopeMask->position(), Vec2(515, 378));

    // Two readings before one frame: only the later one counts.
    tilt(1.0, 1.0);
    // The expected aim adds 0.1 x 30 = 3 to the height of 378. Had both readings counted, it would
    // have been (545, 411).
    tilt(0.0, 0.1);
    step();
    EXPECT_EQ(hunt->ScopePoint, Vec2(515, 381));
}

TEST_F(HuntTest, TheAimIsClampedToTheWindow) {
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(1.2);
    // Setting the aim directly reaches the edges without many tilts. The sea mirrors the clamped
    // aim about the middle of the window, so an aim at the left edge puts the sea at 512 + 512 =
    // 1024.
    hunt->ScopePoint = Vec2(-40, 768 + 10);
    step();
    EXPECT_EQ(hunt->ScopePoint, Vec2(0, 768));
    EXPECT_EQ(hunt->Background->position(), Vec2(512 + 512, 384 - 384));
    hunt->ScopePoint = Vec2(5000, -1);
    step();
    EXPECT_EQ(hunt->Background->position(), Vec2(0, 768));
}

TEST_F(HuntTest, NothingAimsBeforeStartGame) {
    engine::Device::setAccelerometerEnabled(true);  // still on from an earlier hunt
    Screen1* hunt = open<Screen1>(1);
    step(10);
    // Ten frames are far short of the one-second start. The aim still moves by 0.5 x 30 = 15 on
    // each axis, while the sea and the cursor keep their places.
    tilt(0.5, 0.5);
    step();
    EXPECT_EQ(hunt->ScopePoint, Vec2(527, 399));              // the handler still runs
    EXPECT_EQ(hunt->Background->position(), Vec2(512, 384));  // but nothing pans yet
    EXPECT_EQ(hunt->ScopeMask->position(), Vec2(512, 384));
}

TEST_F(HuntTest, AMovingTouchOnlyLogs) {
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(1.2);
    // The move needs a touch that is already down, and clearing the capture afterwards removes
    // what that first touch logged.
    touchDown(Vec2(300, 300));
    step();
    clearCaptured();
    // The point is converted to the dispatcher's own coordinates before it is queued, and the log
    // shows it converted back to (310, 320).
    engine::Director::getInstance()->eventDispatcher()->queueTouches(
        engine::TouchPhase::Moved, {{1, engine::Director::getInstance()->convertToUI(Vec2(310, 320))}});
    step();
    EXPECT_TRUE(loggedLine("X=310.000000 ,Y=320.000000"));
    EXPECT_EQ(hunt->ScopePoint, Vec2(512, 384));
    EXPECT_TRUE(effects().empty());
}

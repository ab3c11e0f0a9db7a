// The infinite hunt's clock step: minutes, milestones, best score, no ending, in-process.

#include <functional>

#include "engine/Label.h"
#include "engine/MenuItemImage.h"
#include "game/hunt/Screen22.h"
#include "tests/game/HuntTestFixture.h"

namespace {

// Drives Screen22 frame by frame under the real director and checks what each step of its elapsed
// clock does. A test changes the shared values Hunt and ResultStatus between frames, lets the
// clock step, then reads the outcome from the captured trace, the logs, the memory store or the
// screen's own members. The base SetUp has to run first, because it resets the shared values and
// installs the store and trace sink that the screen then runs with.
class InfiniteHuntTest : public hunt_test::HuntTest {
protected:
    void SetUp() override {
        HuntTest::SetUp();
        hunt = open<Screen22>(22);
        step();
    }
    // Steps to just after the next clock step.
    void nextClockStep() {
        const int before = hunt->ElapsedTime;
        // The limit of 200 frames, about 3.3 s, keeps a stopped clock from hanging the run. The
        // helper then returns without a step, and the caller's own expectation has to catch it.
        for (int i = 0; i < 200 && hunt->ElapsedTime == before; ++i) step();
    }
    std::vector<hunt_test::Traced> boxes() const {
        std::vector<hunt_test::Traced> out;
        for (const hunt_test::Traced& t : capture.events)
            if (t.kind == "messagebox") out.push_back(t);
        return out;
    }
    Screen22* hunt = nullptr;
};

}  // namespace

TEST_F(InfiniteHuntTest, EveryMinuteIsLogged) {
    std::vector<std::string> minutes;
    for (int s = 1; s <= 121; ++s) {
        nextClockStep();
        // Only lines that begin with the text count. The prefix s is the number of clock steps so
        // far, which equals ElapsedTime as long as each step adds one; the check for 121 below
        // confirms that.
        for (const std::string& line : logs)
            if (line.rfind("Totat Minutes", 0) == 0) minutes.push_back(std::to_string(s) + ": " + line);
        logs.clear();
    }
    EXPECT_EQ(minutes, (std::vector<std::string>{"60: Totat Minutes = 1", "120: Totat Minutes = 2"}));
    EXPECT_EQ(hunt->ElapsedTime, 121);
    EXPECT_EQ(hunt->TimeLabel->string(), "Infinite");
}

TEST_F(InfiniteHuntTest, AMilestoneIsPraisedAtEveryStepWhileTheCountStaysThere) {
    nextClockStep();
    Hunt = 50;
    // Drops what the first step traced, since the whole timeline is compared next and one extra
    // effect, log line or store write would fail it.
    clearCaptured();
    nextClockStep();
    // The praise comes before the best count is saved.
    EXPECT_EQ(capture.timeline,
              (std::vector<std::string>{"messagebox:You have killed 50 Sharks ...Welldone", "store:CCC_Score22"}));
    nextClockStep();
    nextClockStep();
    const std::vector<hunt_test::Traced> shown = boxes();
    ASSERT_EQ(shown.size(), 3u);
    for (const hunt_test::Traced& box : shown) {
        EXPECT_EQ(box.fields["title"].str(), "Pelagor");
        EXPECT_EQ(box.fields["text"].str(), "You have killed 50 Sharks ...Welldone");
    }
    EXPECT_EQ(std::string(runningScreen()), "Screen22") << "the hunt goes on behind the box";
}

TEST_F(InfiniteHuntTest, EachMilestoneHasItsText) {
    struct Case {
        int hunt;
        const char* text;
    };
    const Case cases[] = {
        {100, "You have killed 100 Sharks ...Superb"},
        {150, "Now you are reach at 150 hunting score..Fantastic!!!!"},
        {200, "Your hunting Score is now 200..Excellent..Great Progress!"},
    };
    for (const Case& c : cases) {
        clearCaptured();
        Hunt = c.hunt;
        nextClockStep();
        ASSERT_EQ(boxes().size(), 1u) << c.hunt;
        EXPECT_EQ(boxes()[0].fields["text"].str(), c.text);
    }
}

TEST_F(InfiniteHuntTest, ACountPassedBetweenTwoStepsIsNotPraised) {
    // 49 to 51 jumps over the milestone at 50, and 250 lies beyond 200, the highest one tested
    // above.
    Hunt = 49;
    nextClockStep();
    Hunt = 51;
    nextClockStep();
    Hunt = 250;
    nextClockStep();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(engine::messageBoxCount(), 0u);
}

TEST_F(InfiniteHuntTest, TheBestCountIsSavedAtEveryStepOnlyWhenHigher) {
    store->setInt("CCC_Score22", 30);
    // Equal to the stored best, the boundary case: 30 against 30 must write nothing, while 31
    // further down must.
    Hunt = 30;
    nextClockStep();
    nextClockStep();
    int writes = 0;
    for (const hunt_test::Traced& t : capture.events)
        if (t.kind == "store" && t.fields["key"].str() == "CCC_Score22") ++writes;
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(store->getInt("CCC_Score22"), 30);
    Hunt = 31;
    EXPECT_EQ(store->getInt("CCC_Score22"), 30) << "not before the step";
    nextClockStep();
    EXPECT_EQ(store->getInt("CCC_Score22"), 31);
}

TEST_F(InfiniteHuntTest, ItNeverEndsByItselfAndWritesNoOutcome) {
    // Starts as true so that a lost hunt, written as false, would show.
    ResultStatus = true;
    Hunt = 0;
    stepSeconds(40);
    EXPECT_EQ(std::string(runningScreen()), "Screen22");
    EXPECT_TRUE(ResultStatus);
    EXPECT_EQ(store->values().count("CCC_Level"), 0u);
    EXPECT_TRUE(hunt->isScheduled("UpdateTimer"));
    // Either side's spawner will do, as the test does not fix which one is scheduled at this
    // moment.
    EXPECT_TRUE(hunt->isScheduled("AddFishesLeft") || hunt->isScheduled("AddFishesRight"));
    Hunt = 12;
    step();
    EXPECT_EQ(hunt->TargetLabel->string(), "12/N");
}

TEST_F(InfiniteHuntTest, APauseStopsTheElapsedClock) {
    nextClockStep();
    const int at = hunt->ElapsedTime;
    tap(hunt->PauseItem->position());
    stepSeconds(5);
    EXPECT_EQ(hunt->ElapsedTime, at);
    tap(hunt->PauseItem->position());
    // 63 frames: enough for one whole second even if the pause discarded the part already elapsed,
    // and too few for two.
    stepSeconds(1.05);
    EXPECT_EQ(hunt->ElapsedTime, at + 1);
}

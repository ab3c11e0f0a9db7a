// A headless screenshot shows what the window shows: aimed to the sea's corner, the scope is
// full of sea (the picture mirrored past its edge), not three-quarters black.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/sdl/SdlTestSupport.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

TEST(HeadlessShot, AtTheSeasCornerTheScopeHoldsSea) {
    scenario::Scenario game;
    const std::string shot = game.directory() + "/corner.png";
    // Play, the first gun; once the hunt aims (after its first second), a tilt that carries
    // the aim past the top-left corner, which puts the sea's own corner under the scope.
    const scenario::Run r = game.seed(7).run(
        "wait 1\n" +
        design::kTapPlay +
        "wait 0.5\n" +
        design::kTapUpperGun +
        "wait 1.5\n"
        "tilt -1 1\n"
        "wait 0.5\n"
        "state\n"
        "screenshot " +
        shot + "\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    const scenario::Event* state = r.last("state");
    ASSERT_NE(state, nullptr) << r.describe();
    ASSERT_EQ((*state)["screen"].str(), "Screen1") << r.describe();
    const auto& sea = (*state)["members"]["Background"];
    ASSERT_EQ(sea["x"].num(), 1024) << state->fields.dump();
    ASSERT_EQ(sea["y"].num(), 0) << state->fields.dump();

    sdl_test::Picture frame;
    std::string error;
    ASSERT_TRUE(frame.load(shot, error)) << error;
    ASSERT_EQ(frame.width(), 1024);
    ASSERT_EQ(frame.height(), 768);
    // Inside the scope's clear circle, off the cross hairs; without the mirror only the
    // bottom-right quarter of it would be sea.
    int open = 0;
    std::ostringstream seen;
    for (const auto& [px, py] : {std::pair{430, 300}, {620, 260}, {350, 520}, {560, 180}, {300, 450}, {650, 520}}) {
        const sdl_test::Rgb c = frame.mean(px, py, 3);
        EXPECT_FALSE(sdl_test::isBlack(c)) << "(" << px << ", " << py << ") is black";
        if (sdl_test::isSea(c)) ++open;
        seen << "(" << px << ", " << py << ") " << c << "; ";
    }
    EXPECT_GE(open, 5) << "open sea (a shark may cross one probe): " << seen.str();
}

}  // namespace

// A headless run loads no sound library: it never plays a sound, and SDL_mixer with what it
// brings along costs several ms at every start.

#include <gtest/gtest.h>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

TEST(HeadlessLibraries, ARunThroughAHuntLoadsNoSoundLibrary) {
    scenario::Scenario game;
    game.seed(7).arg("--autoplay").env("LD_DEBUG", "files");  // the loader names every library it opens
    const scenario::Run r = game.run("wait 1\n" + design::kTapPlay + "wait 0.5\n" + design::kTapUpperGun + "wait 3\nstate\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    ASSERT_NE(r.find("state", "screen", "Screen1"), nullptr) << r.describe();
    ASSERT_FALSE(r.all("effect").empty()) << "the hunt played its sounds (traced only): " << r.describe();
    ASSERT_NE(r.stderrText.find("libSDL2-2.0.so"), std::string::npos) << "the loader's lines were seen";
    EXPECT_EQ(r.stderrText.find("libSDL2_mixer"), std::string::npos);
}

}  // namespace

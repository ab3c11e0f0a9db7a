// What a player sees when the window game cannot do what it should: a display that cannot be
// reached is named and nothing is made; a progress file that is not a database is left as it
// is and the window says, in a box of its own, that this session will not be saved.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/GameWindow.h"
#include "tests/support/Scenario.h"

namespace desktop_test {
namespace {

TEST(StartupProblem, AnUnreachableDisplayIsNamedAndNothingIsMade) {
    scenario::Scenario game;
    game.env("DISPLAY", ":299");  // no X server listens there
    const scenario::Run run = game.runRaw({});
    EXPECT_EQ(run.exitStatus, 1) << run.describe();
    EXPECT_NE(run.stderrText.find("cannot open display ':299'"), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("XDG_RUNTIME_DIR"), std::string::npos) << "no other library's complaint: " << run.stderrText;
    EXPECT_EQ(run.stderrText.find("are unset"), std::string::npos) << "DISPLAY is set: " << run.stderrText;
    EXPECT_EQ(run.stderrText.find('\n'), run.stderrText.size() - 1) << "one line: " << run.stderrText;
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(game.directory() + "/home/.local/share/pelagor", ec)) << "the game never started: no data folder";
}

TEST(StartupProblem, AProgressFileThatIsNotADatabaseIsLeftAloneAndTheWindowSaysSo) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    const std::string notADatabase = "my shopping list, not a database\n";
    sdl_test::writeFile(x.file("progress.db"), notADatabase);
    GameWindow game(x);
    std::string shownText;
    game.waitScreen("MainMenu")
        .then(
            "the notice is up", [&] { return game.overlays()->front() == host::Overlays::Kind::Notice; }, 60)
        .waitFrames(3)
        .act("screenshot", [&] {
            sdl_test::Picture shot;
            return x.capture(shot, "store-notice.png", x11Window(game.window()));
        })
        .key("Return")
        .then(
            "Enter closes it", [&] { return game.overlays()->front() == host::Overlays::Kind::None; }, 60)
        .key("Return")
        .waitScreen("ChooseGun")
        .key("1")
        .waitScreen("Screen1")
        .key("space")  // a shot writes the magazine
        .waitFrames(30);
    EXPECT_EQ(game.play(), 0);
    EXPECT_EQ(game.failure(), "");
    EXPECT_EQ(sdl_test::readFile(x.file("progress.db")), notADatabase) << "left untouched";
    EXPECT_STREQ(host::WindowPlatform::storeNoticeText(),
                 "Your progress file could not be read and was left untouched; this session will not be saved");
}

}  // namespace
}  // namespace desktop_test

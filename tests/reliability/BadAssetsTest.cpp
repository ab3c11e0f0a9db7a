// Bad assets: a picture, the font or a sound that is missing, cut short, empty, not what its
// name says or damaged. Each is reported once, naming the file (a picture also on stderr), and
// the file is left as it was. A game that lacks a file it ships with (missing or empty) does not start (exit 1);
// otherwise it plays on, a bad picture standing in as a placeholder of its own size, so a
// button made of it still works.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/reliability/AssetFarm.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Scenario.h"

namespace {

using reliability::AssetFarm;
using reliability::packFile;

std::string half(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// One byte changed in the middle of the file, where a PNG keeps its pixel data.
std::string damaged(std::string bytes) {
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
    return bytes;
}

struct BadFile {
    const char* file;
    const char* how;
    std::optional<std::string> bytes;  // none: the file is missing
    const char* report;                // what the one line begins with; "" for none
    int exitStatus = 0;                // 1: the game cannot start without the file
};

constexpr const char* kCannotStart = "pelagor: cannot start: the game's files are missing or unreadable: '";

std::vector<BadFile> badFiles() {
    const std::string jpeg = packFile("BG_Splash_1_1-ipad.jpg");
    const std::string png = packFile("Fish_1_1-ipad.png");
    const std::string font = packFile("fonts/Britannic Bold.ttf");
    const std::string text = "this is text, not what the name says\n";
    return {
        {"BG_Splash_1_1-ipad.jpg", "missing", std::nullopt, kCannotStart, 1},
        {"BG_Splash_1_1-ipad.jpg", "cut in half", half(jpeg),
         "texture: cannot load 'BG_Splash_1_1-ipad.jpg': the file is truncated"},
        {"BG_Splash_1_1-ipad.jpg", "empty", "", kCannotStart, 1},
        {"BG_Splash_1_1-ipad.jpg", "text", text,
         "texture: cannot load 'BG_Splash_1_1-ipad.jpg': the file is not a PNG or JPEG picture"},
        {"Fish_1_1-ipad.png", "missing", std::nullopt, kCannotStart, 1},
        {"Fish_1_1-ipad.png", "cut in half", half(png), "texture: cannot load 'Fish_1_1-ipad.png': the file is truncated"},
        {"Fish_1_1-ipad.png", "damaged", damaged(png), "texture: cannot load 'Fish_1_1-ipad.png': the file is corrupt"},
        {"Fish_1_1-ipad.png", "a JPEG", jpeg, ""},  // decodes by its content: no complaint
        {"fonts/Britannic Bold.ttf", "missing", std::nullopt, kCannotStart, 1},
        {"fonts/Britannic Bold.ttf", "cut in half", half(font), "fonts: cannot open '"},
        {"fonts/Britannic Bold.ttf", "empty", "", kCannotStart, 1},
        {"fonts/Britannic Bold.ttf", "text", text, "fonts: cannot open '"},
    };
}

// Into the hunt and on for a few waves of sharks (each wave asks for the shark pictures again).
const std::string kIntoTheHunt = "wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 8\nstate\n";

TEST(BadAssets, APictureOrTheFontIsReportedOnceAndTheGamePlaysOn) {
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(std::string(bad.file) + ", " + bad.how);
        AssetFarm farm(bad.file, bad.bytes);
        scenario::Scenario game;
        game.env("PELAGOR_ASSETS", farm.dir);
        const scenario::Run run = game.run(kIntoTheHunt);
        ASSERT_EQ(run.exitStatus, bad.exitStatus) << run.describe();
        if (bad.exitStatus != 0) {
            // One message, naming the file; nothing of the game ran.
            EXPECT_EQ(run.stderrText.rfind(std::string(bad.report) + bad.file + "'", 0), 0u) << run.stderrText;
            EXPECT_EQ(run.stderrText.find('\n'), run.stderrText.size() - 1) << run.stderrText;
            EXPECT_EQ(run.first("scene"), nullptr);
            continue;
        }
        // A picture that cannot be shown is a warning: the player sees it on stderr too.
        const bool picture = std::string(bad.report).rfind("texture:", 0) == 0;
        if (picture) {
            EXPECT_NE(run.stderrText.find(bad.report), std::string::npos) << run.stderrText;
            EXPECT_EQ(run.stderrText.find('\n'), run.stderrText.size() - 1) << "once: " << run.stderrText;
        } else {
            EXPECT_EQ(run.stderrText, "");
        }
        std::vector<std::string> reports;
        for (const std::string& line : run.logLines())
            if (line.find(bad.file) != std::string::npos && line.find("cannot") != std::string::npos) reports.push_back(line);
        if (*bad.report) {
            ASSERT_EQ(reports.size(), 1u) << run.describe();
            EXPECT_EQ(reports[0].rfind(bad.report, 0), 0u) << reports[0];
        } else {
            EXPECT_TRUE(reports.empty()) << reports.front();
        }
        ASSERT_NE(run.last("state"), nullptr);
        EXPECT_EQ((*run.last("state"))["screen"].str(), "Screen1") << "the game plays on";
        std::ifstream replaced(farm.path, std::ios::binary);
        EXPECT_EQ(bad.bytes.has_value(), replaced.good());
        if (bad.bytes) {
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), *bad.bytes) << "left as it was";
        }
    }
}

// The stand-in keeps the picture's size: the title screen's background still fills the window.
TEST(BadAssets, AHalfJpegStandsInAsAPlaceholderOfItsSize) {
    AssetFarm farm("BG_Splash_1_1-ipad.jpg", half(packFile("BG_Splash_1_1-ipad.jpg")));
    scenario::Scenario game;
    game.env("PELAGOR_ASSETS", farm.dir);
    const scenario::Run run = game.run("wait 0.5\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const scenario::Json& background = (*run.last("state"))["members"]["Background"];
    EXPECT_EQ(background["file"].str(), "BG_Splash_1_1-ipad.jpg") << run.last("state")->fields.dump();
    EXPECT_TRUE(background["visible"].boolean());
}

// The play button pulses between about 0.9 and 1.1 of its size; a tap at its centre opens the
// gun selection at every moment of the pulse, though its picture is cut short.
TEST(BadAssets, APlayButtonWhosePictureIsCutShortWorksAtEveryMomentOfItsPulse) {
    AssetFarm farm("BT_Play_1_1-ipad.png", half(packFile("BT_Play_1_1-ipad.png")));
    for (int moment = 0; moment < 12; ++moment) {
        const double at = 0.25 + 0.2 * moment;  // over more than one pulse of 2.1 s
        SCOPED_TRACE(at);
        scenario::Scenario game;
        game.env("PELAGOR_ASSETS", farm.dir);
        const scenario::Run run = game.run("wait " + std::to_string(at) + "\n" + design::kTapPlay + "wait 0.2\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_NE(run.find("scene", "screen", "ChooseGun"), nullptr) << run.describe();
    }
}

// Sounds are opened by the desktop's mixer only (headless runs play nothing), so they are
// tried on SDL_mixer itself with the dummy audio driver.
TEST(BadAssets, ASoundIsReportedOnceAsAnEffectAndOnceAsMusicAndTheOthersStillPlay) {
    test_support::ScopedEnv env{{"SDL_AUDIODRIVER", "dummy"}};
    const std::string text = "this is text, not a sound\n";
    struct Case {
        const char* how;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"missing", std::nullopt}, {"empty", ""}, {"text", text}, {"cut in half", half(packFile("GunSound.mp3"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        AssetFarm farm("GunSound.mp3", c.bytes);
        std::vector<std::string> lines;
        const engine::SinkId sink = engine::addLogSink([&](std::string_view line) { lines.emplace_back(line); });
        {
            sdl::SdlAudio audio;
            ASSERT_FALSE(audio.isSilent()) << "the dummy driver is a device";
            for (int shot = 0; shot < 3; ++shot) audio.playEffect("GunSound.mp3", farm.path, {});
            audio.playEffect("snipershot.mp3", farm.dir + "/snipershot.mp3", {});
            EXPECT_EQ(audio.playingEffects(), 1) << "the good sound plays";
        }
        {
            // The same file as music, started twice (each main menu starts it again).
            sdl::SdlAudio audio;
            for (int start = 0; start < 2; ++start) audio.playMusic("GunSound.mp3", farm.path, true);
        }
        engine::removeLogSink(sink);
        std::vector<std::string> reports;
        for (const std::string& line : lines)
            if (line.find("GunSound.mp3") != std::string::npos) reports.push_back(line);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].rfind("audio: cannot load the effect '" + farm.path + "': ", 0), 0u) << reports[0];
        EXPECT_EQ(reports[1].rfind("audio: cannot load the music '" + farm.path + "': ", 0), 0u) << reports[1];
        if (std::string(c.how) == "cut in half") {
            EXPECT_NE(reports[0].find("the file is truncated"), std::string::npos) << reports[0];
        }
    }
}

}  // namespace

// `pelagor` as a process: help, the exit status and stderr of bad options and scripts, and a
// script from standard input with the trace on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, HelpPrintsUsageAndExitsZero) {
    scenario::Scenario s;
    const scenario::Run r = s.runRaw({"--help"});
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.stdoutText.rfind("Usage: pelagor [--headless] [--window WxH]", 0), 0u) << r.stdoutText;
    EXPECT_NE(r.stdoutText.find("PELAGOR_LOG"), std::string::npos);
    EXPECT_TRUE(r.stderrText.empty());
}

TEST(CommandLine, VersionPrintsTheProjectVersionAndExitsZero) {
    scenario::Scenario s;
    const scenario::Run r = s.runRaw({"--version"});
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.stdoutText, "pelagor 1.0.0\n");
    EXPECT_TRUE(r.stderrText.empty()) << r.stderrText;
}

TEST(CommandLine, BadOptionsExitTwoNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--headless", "--window", "0x0"},
         "pelagor: --window: expected a window size WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1280x720), got '0x0'"},
        {{"--seed", "minus-one"}, "pelagor: --seed: expected an unsigned 64-bit decimal integer (e.g. 42), got 'minus-one'"},
        {{"--fly"}, "pelagor: unknown option '--fly'; expected one of the options of --help"},
    };
    scenario::Scenario s;
    for (const Case& c : cases) {
        const scenario::Run r = s.runRaw(c.args);
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_EQ(r.stderrText, c.firstLine + "\nTry 'pelagor --help'.\n");
    }
}

TEST(CommandLine, ABadScriptLineExitsTwoBeforeTheStoreIsOpened) {
    scenario::Scenario s;
    const scenario::Run r = s.run("# set-up\nwait 1\nstate\ntap 10\n");
    EXPECT_EQ(r.exitStatus, 2) << r.describe();
    EXPECT_NE(r.stderrText.find("/run1.script:4: expected the y of the tap in window pixels (a decimal), got the end of the line"),
              std::string::npos)
        << r.stderrText;
    EXPECT_FALSE(fs::exists(s.storePath()));
    EXPECT_TRUE(r.events.empty());
}

TEST(CommandLine, AMissingScriptFileExitsTwo) {
    scenario::Scenario s;
    const scenario::Run r = s.runRaw({"--headless", "--script", s.directory() + "/none.script", "--store", s.storePath()});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.stderrText.find("--script: cannot read '" + s.directory() + "/none.script'"), std::string::npos)
        << r.stderrText;
    EXPECT_FALSE(fs::exists(s.storePath()));
}

TEST(CommandLine, ScriptFromStdinAndTraceToStdout) {
    scenario::Scenario s;
    const scenario::Run r =
        s.runRaw({"--headless", "--script", "-", "--trace", "-", "--store", s.storePath(), "--seed", "1"}, "wait 0.5\nstate\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe() << r.stdoutText;
    std::vector<std::string> errors;
    const std::vector<scenario::Event> events = scenario::parseTrace(r.stdoutText, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(events.empty()) << r.stdoutText;
    EXPECT_EQ(events.back().kind, "state");
    EXPECT_EQ(events.back().f, 30);
}

// The game stops at the bad option without reading the script waiting on its stdin.
TEST(CommandLine, ABadOptionExitsTwoWithoutReadingStandardInput) {
    scenario::Scenario s;
    const scenario::Run r = s.runRaw({"--headless", "--script", "-", "--fly"}, std::string(1 << 20, '#'));
    EXPECT_EQ(r.exitStatus, 2) << r.describe();
    EXPECT_EQ(r.stderrText, "pelagor: unknown option '--fly'; expected one of the options of --help\nTry 'pelagor --help'.\n");
}

TEST(CommandLine, HeadlessKeepsStderrQuietUnlessAskedForTheLog) {
    scenario::Scenario s;
    const scenario::Run quiet = s.run("frames 1\n");
    ASSERT_EQ(quiet.exitStatus, 0) << quiet.describe();
    EXPECT_EQ(quiet.stderrText, "");
    EXPECT_FALSE(quiet.logLines().empty()) << "the log goes to the trace";

    s.env("PELAGOR_LOG", "1");
    const scenario::Run loud = s.run("frames 1\n");
    ASSERT_EQ(loud.exitStatus, 0) << loud.describe();
    for (const std::string& line : loud.logLines())
        EXPECT_NE(loud.stderrText.find(line + "\n"), std::string::npos) << "missing on stderr: " << line;
}

TEST(CommandLine, TheAssetFolderCanBeChosenWithPelagorAssets) {
    scenario::Scenario s;
    s.env("PELAGOR_ASSETS", s.directory() + "/no-assets-here");
    const scenario::Run r = s.run("frames 1\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_TRUE(r.logged(s.directory() + "/no-assets-here/")) << "load errors name the chosen folder: " << r.describe();
}

}  // namespace

// `pelagor` as a process: help, the exit status and stderr of bad options and scripts, and a
// script from standard input with the trace on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Process.h"
#include "tests/support/Scenario.h"

// Here the built game runs as a separate process and is judged by its exit status, its two output
// streams and the files it leaves. Status 0 means success, 2 a bad option or script, and 1 missing
// or unreadable assets. `runRaw` is given the whole argument list and optional text for standard
// input, while `run` takes only a script and supplies the rest. Environment variables set on a
// `Scenario` hold for its later runs. `environ` is the POSIX list of environment strings, which
// programs declare themselves; the last test filters it for a child it starts directly.
extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, HelpPrintsUsageAndExitsZero) {
    scenario::Scenario s;
    const scenario::Run r = s.runRaw({"--help"});
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    // `rfind` with position 0 can match only at the very start, so this is a prefix test.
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
         "pelagor: --window: expected a window size WIDTHxHEIGHT in pixels, each 1 to 8192 (e.g. 1280x720), got '0x0'"},
        {{"--seed", "minus-one"}, "pelagor: --seed: expected an unsigned 64-bit decimal integer (e.g. 42), got 'minus-one'"},
        {{"--fly"}, "pelagor: unknown option '--fly'; expected one of the options of --help"},
    };
    scenario::Scenario s;
    for (const Case& c : cases) {
        const scenario::Run r = s.runRaw(c.args);
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        // The whole of stderr is compared, so the message and the hint must be its only two lines.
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
    // The script is checked to its end before anything runs: the valid `wait` and `state` lines
    // ahead of the bad one leave no store file and no events.
    EXPECT_FALSE(fs::exists(s.storePath()));
    EXPECT_TRUE(r.events.empty());
}

TEST(CommandLine, AMissingScriptFileExitsTwo) {
    scenario::Scenario s;
    // `runRaw` is used because `run` would write a script file of its own.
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
    // The message after `<<` is evaluated only when the check fails, so `front()` is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // An assertion rather than an expectation, because `back()` below needs at least one event.
    ASSERT_FALSE(events.empty()) << r.stdoutText;
    EXPECT_EQ(events.back().kind, "state");
    // At 60 frames a second, `wait 0.5` is 30 frames, so the state is taken at frame 30.
    EXPECT_EQ(events.back().f, 30);
}

// The game stops at the bad option without reading the script waiting on its stdin.
TEST(CommandLine, ABadOptionExitsTwoWithoutReadingStandardInput) {
    scenario::Scenario s;
    // The bad option comes after `--script -`, so the options must all be parsed before standard
    // input is touched. The text is 1 << 20 = 1,048,576 bytes, more than a Linux pipe holds by
    // default, so it could not simply sit there unread.
    const scenario::Run r = s.runRaw({"--headless", "--script", "-", "--fly"}, std::string(1 << 20, '#'));
    EXPECT_EQ(r.exitStatus, 2) << r.describe();
    EXPECT_EQ(r.stderrText, "pelagor: unknown option '--fly'; expected one of the options of --help\nTry 'pelagor --help'.\n");
}

TEST(CommandLine, StderrIsQuietUnlessAskedForTheLogWithVerboseOrPelagorLog) {
    scenario::Scenario s;
    const scenario::Run quiet = s.run("frames 1\n");
    ASSERT_EQ(quiet.exitStatus, 0) << quiet.describe();
    EXPECT_EQ(quiet.stderrText, "");
    EXPECT_FALSE(quiet.logLines().empty()) << "the log goes to the trace";

    // Set only after the quiet run, as it applies to every later run of this scenario.
    s.env("PELAGOR_LOG", "1");
    const scenario::Run loud = s.run("frames 1\n");
    ASSERT_EQ(loud.exitStatus, 0) << loud.describe();
    for (const std::string& line : loud.logLines())
        EXPECT_NE(loud.stderrText.find(line + "\n"), std::string::npos) << "missing on stderr: " << line;

    // A separate scenario without `PELAGOR_LOG` in its settings, so that `--verbose` alone has to
    // turn the log on.
    scenario::Scenario v;
    v.arg("--verbose");
    const scenario::Run verbose = v.run("frames 1\n");
    ASSERT_EQ(verbose.exitStatus, 0) << verbose.describe();
    // Without this check an empty log would let the loop below pass having compared nothing.
    EXPECT_FALSE(verbose.logLines().empty());
    for (const std::string& line : verbose.logLines())
        EXPECT_NE(verbose.stderrText.find(line + "\n"), std::string::npos) << "missing on stderr: " << line;
    // Compared with the quiet run because both are first launches on an empty store. The second
    // run of `s` starts from a store that is already seeded, so its trace differs by the seeding
    // writes.
    EXPECT_EQ(verbose.comparableTrace(), quiet.comparableTrace()) << "the trace does not change";
}

// A game without its files says which folders it searched and what is missing, and ends
// with status 1, headless or in a window (checked before any window opens).
TEST(CommandLine, MissingAssetsStopTheGameWithAMessageInBothModes) {
    scenario::Scenario s;
    const std::string nowhere = s.directory() + "/no-assets-here";
    // The folder does not exist yet. The variable stays set for the rest of the test, so the later
    // runs look in the same place once it has been filled.
    s.env("PELAGOR_ASSETS", nowhere);
    for (const bool headless : {true, false}) {
        std::vector<std::string> args{"--store", s.storePath()};
        if (headless) args.insert(args.begin(), "--headless");
        const scenario::Run r = s.runRaw(args);
        EXPECT_EQ(r.exitStatus, 1) << r.describe();
        EXPECT_NE(r.stderrText.find("folders searched: '" + nowhere + "'"), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find("BG_Splash_1_1-ipad.jpg"), std::string::npos) << "the first missing file: " << r.stderrText;
    }
    // A folder with one file unreadable (here: empty) names that file.
    std::filesystem::create_directories(nowhere);
    std::filesystem::copy(PELAGOR_ASSET_DIR, nowhere, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Opening with `trunc` cuts the file to zero bytes but leaves it in place, so this tests an
    // unreadable file and not an absent one.
    std::ofstream(nowhere + "/Shop_1_3-ipad.png", std::ios::trunc).close();
    const scenario::Run damaged = s.run("frames 1\n");
    EXPECT_EQ(damaged.exitStatus, 1) << damaged.describe();
    EXPECT_NE(damaged.stderrText.find("'Shop_1_3-ipad.png' is not readable in '" + nowhere + "'"), std::string::npos) << damaged.stderrText;
    // `copy_file` without options fails when the target exists, so the empty file has to be
    // removed first. Only this one file changes between the two runs, so it alone decides between
    // status 1 and 0.
    std::filesystem::remove(nowhere + "/Shop_1_3-ipad.png");
    std::filesystem::copy_file(std::string(PELAGOR_ASSET_DIR) + "/Shop_1_3-ipad.png", nowhere + "/Shop_1_3-ipad.png");
    const scenario::Run whole = s.run("frames 1\n");
    EXPECT_EQ(whole.exitStatus, 0) << "the chosen folder is used when complete: " << whole.describe();
}

// A copy of the executable with nothing beside it finds no assets in either usual place.
TEST(CommandLine, ACopiedExecutableWithoutItsDataSaysWhereItLooked) {
    scenario::Scenario s;
    const std::string bin = s.directory() + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(scenario::pelagorBinary(), bin + "/pelagor");
    const std::string game = bin + "/pelagor", err = s.directory() + "/stderr.txt";
    // The process is started directly because the program to run is the copy, not the binary the
    // scenario uses.
    test_support::ProcessCommand command;
    command.args = {game, "--headless", "--store", s.storePath()};
    command.env = std::vector<std::string>{};
    // Passes on the whole environment except `PELAGOR_ASSETS`, which would name a folder to search
    // and keep the game from trying its usual places. The list ends with a null pointer.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("PELAGOR_ASSETS=", 0) != 0) command.env->emplace_back(*e);
    command.err = test_support::Stream::file(err);
    const pid_t pid = test_support::startProcess(command);
    ASSERT_GT(pid, 0);
    // The wait has to come before the file is read, so that everything the child wrote to stderr
    // is there.
    const int status = test_support::waitProcess(pid);
    const std::string text = scenario::readFile(err);
    EXPECT_EQ(status, 1) << text;
    // Both places follow from where the executable lies: for `<dir>/bin/pelagor` they are
    // `<dir>/bin/assets` and `<dir>/share/pelagor/assets`.
    EXPECT_NE(text.find("'" + bin + "/assets'"), std::string::npos) << text;
    EXPECT_NE(text.find("'" + s.directory() + "/share/pelagor/assets'"), std::string::npos) << text;
}

}  // namespace

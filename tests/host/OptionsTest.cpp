// The command line: every option and flag, and the messages for bad ones.

#include <gtest/gtest.h>

#include "host/run/Options.h"

namespace {

// An empty argument list is a valid command line, so the parse succeeds and the checks show what a
// run gets when nothing is asked for.
TEST(Options, DefaultsWithoutArguments) {
    host::HostOptions o;
    std::string error;
    ASSERT_TRUE(host::parseOptions({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.windowWidth, 1024);
    EXPECT_EQ(o.windowHeight, 768);
    EXPECT_TRUE(o.storePath.empty());
    EXPECT_TRUE(o.scriptPath.empty());
    EXPECT_TRUE(o.tracePath.empty());
    // Not given is told apart from every number: 0 is itself a seed the parser takes, as
    // `--seed=0` further down shows.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.help);
}

TEST(Options, EveryOptionAndFlag) {
    host::HostOptions o;
    std::string error;
    // The seed is 2^64 - 1, the largest that fits; one more is refused in the table of bad lines.
    // The lone `-` after --script and --trace is a value although it starts like an option.
    ASSERT_TRUE(host::parseOptions({"--headless", "--window", "1280x720", "--store", "p.db", "--script", "-", "--trace",
                                    "-", "--seed", "18446744073709551615", "--activity-classpath", "a.jar",
                                    "--autoplay", "--fullscreen"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.storePath, "p.db");
    EXPECT_EQ(o.scriptPath, "-");
    EXPECT_EQ(o.tracePath, "-");
    // The seed is an optional, and an empty one never equals a number, so this also checks that a
    // seed is there.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.activityClasspath, "a.jar");
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.fullscreen);
}

TEST(Options, RecordIsForAWindowAndReplayTakesNothingThatWouldChangeIt) {
    host::HostOptions o;
    std::string error;
    ASSERT_TRUE(host::parseOptions({"--record", "s.replay", "--window", "800x600"}, o, error)) << error;
    EXPECT_EQ(o.recordPath, "s.replay");
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.speed, 1);
    ASSERT_TRUE(host::parseOptions({"--record", "s.replay", "--speed", "8"}, o, error)) << error;
    EXPECT_EQ(o.speed, 8);
    // The same object has just been through parses with --record and --speed, which a replay
    // refuses. Success here means that what an earlier line set is not held against a later one.
    ASSERT_TRUE(host::parseOptions({"--replay", "s.replay", "--trace", "-", "--verbose"}, o, error)) << error;
    EXPECT_EQ(o.replayPath, "s.replay");
    EXPECT_TRUE(o.headless) << "a replay runs headless";

    // The five refusals of an option beside --replay end alike, so the table spells out just the
    // option that is in the way.
    const std::string replayNo =
        " (the recording gives the script, the window size and the seed, and the replay runs "
        "on a throwaway store)";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // With both --replay and --record the message is the one about window mode, since a replay is
    // headless. `--seed 4 --replay a` puts the refused option first: the check must see the whole
    // line and not depend on the order of its words.
    const Case cases[] = {
        {{"--record", "r", "--headless"}, "--record: expected window mode (a headless run is replayed from its own script)"},
        {{"--replay", "a", "--record", "b"}, "--record: expected window mode (a headless run is replayed from its own script)"},
        {{"--replay", "a", "--script", "b"}, "--replay: expected no --script" + replayNo},
        {{"--replay", "a", "--store", "b"}, "--replay: expected no --store" + replayNo},
        {{"--replay", "a", "--window=800x600"}, "--replay: expected no --window" + replayNo},
        {{"--seed", "4", "--replay", "a"}, "--replay: expected no --seed" + replayNo},
        {{"--replay", "a", "--autoplay"}, "--replay: expected no --autoplay" + replayNo},
        {{"--replay"}, "--replay: expected a recording (a file --record or F9 wrote), got nothing"},
        {{"--record="}, "--record: expected a file for the session's replay, got ''"},
        {{"--speed", "2", "--headless"}, "--speed: expected window mode (a headless run takes no time of the clock anyway)"},
        {{"--replay", "a", "--speed=3"}, "--speed: expected window mode (a headless run takes no time of the clock anyway)"},
    };
    for (const Case& c : cases) {
        // The options are fresh for each case but `error` is shared, so a failed parse has to
        // replace the old text; anything left from the case before would break the exact
        // comparison.
        host::HostOptions out;
        EXPECT_FALSE(host::parseOptions(c.args, out, error)) << c.args.front();
        EXPECT_EQ(error, c.message);
    }
}

TEST(Options, ValueAfterEqualsAndLastOneWins) {
    host::HostOptions o;
    std::string error;
    // Both spellings of --seed set the same option, so the later 9 replaces the 0. Each element is
    // one whole argument, which is why the space in `my file.db` needs no quoting and must
    // survive.
    ASSERT_TRUE(host::parseOptions({"--window=640x960", "--seed=0", "--seed", "9", "--store=my file.db"}, o, error)) << error;
    EXPECT_EQ(o.windowWidth, 640);
    EXPECT_EQ(o.windowHeight, 960);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.storePath, "my file.db");
}

TEST(Options, BadWordsAreQuotedShortAndEscaped) {
    // With the two dashes the word is 100002 bytes long. The message quotes its first 60 bytes,
    // the dashes and 58 letters, then gives the full length, so a huge argument cannot flood the
    // terminal.
    const std::string huge(100000, 'w');
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A control byte must come out as visible text: the one byte 0x1b becomes the four characters
    // \x1b, so the message cannot drive the terminal it is printed on. The rule holds for a stray
    // word and for an option's value alike.
    const Case cases[] = {
        {{"--" + huge}, "unknown option '--" + std::string(58, 'w') + "'... (100002 bytes); expected one of the options of --help"},
        {{"\x1b[2Jhi"}, "unexpected argument '\\x1b[2Jhi'; expected an option (see --help)"},
        {{"--seed", "7\x07"}, "--seed: expected an unsigned 64-bit decimal integer (e.g. 42), got '7\\x07'"},
    };
    for (const Case& c : cases) {
        host::HostOptions o;
        std::string error;
        EXPECT_FALSE(host::parseOptions(c.args, o, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(Options, HelpFlag) {
    // Asking for help is a successful parse that sets a flag, not an error, and it works in both
    // spellings after another flag.
    for (const char* flag : {"--help", "-h"}) {
        host::HostOptions o;
        std::string error;
        ASSERT_TRUE(host::parseOptions({"--headless", flag}, o, error)) << flag;
        EXPECT_TRUE(o.help) << flag;
    }
    EXPECT_NE(host::usage().find("Usage: pelagor [--headless]"), std::string::npos);
}

TEST(Options, BadLinesNameTheOptionAndWhatWasExpected) {
    // The three prefixes stop right after "got ", and each case adds what was found: the word in
    // quotes, or a bare `nothing` when the line ends before a value. An empty value is therefore
    // '' and not `nothing`.
    const std::string window = "--window: expected a window size WIDTHxHEIGHT in pixels, each 1 to 8192 (e.g. 1280x720), got ";
    const std::string seed = "--seed: expected an unsigned 64-bit decimal integer (e.g. 42), got ";
    const std::string speed = "--speed: expected a whole number from 1 to 8 (game seconds per second of the clock), got ";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The numbers sit just outside their ranges: 0 and 8193 for a window side, 0 and 9 for the
    // speed, 2^64 for the seed. 99999999999 does not fit in 32 bits and must be refused rather
    // than wrap round. Signs, spaces, a capital X and hex are refused too, so a number is digits
    // alone. `-5x5` is still read as the value of --window, and `--bogus=1` is reported without
    // its `=1`.
    const Case cases[] = {
        {{"--window", "0x720"}, window + "'0x720'"},
        {{"--window", "1280x0"}, window + "'1280x0'"},
        {{"--window", "1280x"}, window + "'1280x'"},
        {{"--window", "x720"}, window + "'x720'"},
        {{"--window", "1280X720"}, window + "'1280X720'"},
        {{"--window", "-5x5"}, window + "'-5x5'"},
        {{"--window", "+5x5"}, window + "'+5x5'"},
        {{"--window", "1280x720x3"}, window + "'1280x720x3'"},
        {{"--window", "8193x100"}, window + "'8193x100'"},
        {{"--window", "99999999999x1"}, window + "'99999999999x1'"},
        {{"--window", " 12x12"}, window + "' 12x12'"},
        {{"--window"}, window + "nothing"},
        {{"--seed", "-1"}, seed + "'-1'"},
        {{"--seed", "18446744073709551616"}, seed + "'18446744073709551616'"},
        {{"--seed", "0x10"}, seed + "'0x10'"},
        {{"--seed", "12a"}, seed + "'12a'"},
        {{"--seed", ""}, seed + "''"},
        {{"--seed="}, seed + "''"},
        {{"--speed", "0"}, speed + "'0'"},
        {{"--speed", "9"}, speed + "'9'"},
        {{"--speed", "2.5"}, speed + "'2.5'"},
        {{"--speed"}, speed + "nothing"},
        {{"--script", ""}, "--script: expected a script file, or - for standard input, got ''"},
        {{"--trace"}, "--trace: expected a trace file, or - for standard output, got nothing"},
        {{"--store="}, "--store: expected a store file, got ''"},
        {{"--activity-classpath"}, "--activity-classpath: expected a class path (a jar or a folder), got nothing"},
        {{"--headless=yes"}, "--headless: expected no value, got 'yes'"},
        {{"--bogus"}, "unknown option '--bogus'; expected one of the options of --help"},
        {{"--bogus=1"}, "unknown option '--bogus'; expected one of the options of --help"},
        {{"-x"}, "unknown option '-x'; expected one of the options of --help"},
        {{"game.script"}, "unexpected argument 'game.script'; expected an option (see --help)"},
    };
    for (const Case& c : cases) {
        host::HostOptions o;
        std::string error;
        std::string line;
        // Brackets round each argument keep empty ones and spaces visible in a failure: `--seed`
        // with an empty value prints as [--seed][].
        for (const std::string& a : c.args) line += "[" + a + "]";
        EXPECT_FALSE(host::parseOptions(c.args, o, error)) << line;
        EXPECT_EQ(error, c.message) << line;
    }
}

TEST(Options, ABadLineLeavesTheOptionsAlone) {
    host::HostOptions o;
    // 333 is neither the default 1024 nor the 640 on the line, so finding it afterwards rules out
    // both a reset and a half-applied line.
    o.windowWidth = 333;
    std::string error;
    // The good --window comes before the bad --seed on purpose: a parser that stored values as it
    // went would already have written 640 when it failed.
    EXPECT_FALSE(host::parseOptions({"--window", "640x480", "--seed", "x"}, o, error));
    EXPECT_EQ(o.windowWidth, 333);
}

}  // namespace

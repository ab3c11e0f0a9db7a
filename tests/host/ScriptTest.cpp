// The script parser: what each command becomes, and the FILE:LINE message of a bad line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/common/Quote.h"
#include "host/run/Script.h"
#include "tests/support/Scenario.h"

namespace {

using Kind = host::ScriptCommand::Kind;

// Feeds script text to host::parseScript and checks either the commands it yields or the exact
// FILE:LINE message it refuses with. Good input goes through parseOk, which reports a parse error
// as a test failure and still returns the script, so callers assert the command count before
// indexing. Bad input sits in tables of text and full message, each row parsed under the made-up
// name s.txt, so a change of wording in the parser has to be matched here. The later tests turn on
// the stricter replay mode, and drive host::ScriptReader on real files in the order open, check,
// next.
host::Script parseOk(const std::string& text) {
    host::Script script;
    std::string error;
    EXPECT_TRUE(host::parseScript(text, "s.txt", script, error)) << error;
    return script;
}

// One script that uses most commands, with the layouts a parser can trip over: a comment line, a
// blank line, a comment after a value, a leading tab, trailing spaces and a last line without a
// newline.
TEST(Script, CommandsAndTheirValues) {
    const host::Script s = parseOk(
        "# a comment line\n"
        "\n"
        "wait 1.5   # ninety frames\n"
        "frames 7\n"
        "\t tap 10.5 -3\n"
        "down 1 2\n"
        "move 3 4\n"
        "up 5 6\n"
        "tilt 0.25 -1e-1\n"
        "tilt off\n"
        "background\n"
        "foreground\n"
        "dismiss\n"
        "state\n"
        "screenshot  shots/main menu.png  \n"
        "quit");
    // An assertion that stops the test, because the checks below index up to element 13. The
    // sixteen lines less the comment and the blank one leave 14 commands.
    ASSERT_EQ(s.commands.size(), 14u);
    const Kind kinds[] = {Kind::Wait, Kind::Frames, Kind::Tap, Kind::Down, Kind::Move, Kind::Up, Kind::Tilt,
                          Kind::TiltOff, Kind::Background, Kind::Foreground, Kind::Dismiss, Kind::State,
                          Kind::Screenshot, Kind::Quit};
    for (std::size_t i = 0; i < s.commands.size(); ++i) EXPECT_EQ(s.commands[i].kind, kinds[i]) << i;
    // The game runs 60 frames to a second here, so 1.5 seconds become 90 frames; the seconds are
    // kept beside them as written.
    EXPECT_EQ(s.commands[0].frames, 90u);
    EXPECT_EQ(s.commands[0].seconds, 1.5);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].frames, 7u);
    EXPECT_EQ(s.commands[2].x, 10.5);
    EXPECT_EQ(s.commands[2].y, -3);
    EXPECT_EQ(s.commands[6].x, 0.25);
    EXPECT_EQ(s.commands[6].y, -0.1);
    // A file name runs to the end of the line and may hold spaces. Only the blanks around it are
    // dropped, so the two inner words stay one name.
    EXPECT_EQ(s.commands[12].file, "shots/main menu.png");
    EXPECT_EQ(s.commands[13].line, 16);
    EXPECT_TRUE(s.hasScreenshot());
}

TEST(Script, WaitRoundsToWholeFrames) {
    struct Case {
        const char* seconds;
        std::uint64_t frames;
    };
    // The count is seconds times 60, rounded to nearest: 0.008 gives 0.48 and so 0, 0.01 gives 0.6
    // and so 1, and 0.025 lands on 1.5 and goes up to 2. A wait of no frames is still a command.
    // The forms .5 and 2.5e1 are accepted as decimals.
    const Case cases[] = {{"0", 0}, {"0.0", 0}, {"0.008", 0}, {"0.01", 1}, {"1", 60}, {".5", 30}, {"2.5e1", 1500}, {"0.025", 2}, {"10", 600}};
    for (const Case& c : cases) {
        const host::Script s = parseOk(std::string("wait ") + c.seconds + "\n");
        ASSERT_EQ(s.commands.size(), 1u) << c.seconds;
        EXPECT_EQ(s.commands[0].frames, c.frames) << c.seconds;
    }
}

// A script without commands is valid, not an error: parseOk would report a failure if parseScript
// refused it.
TEST(Script, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    EXPECT_TRUE(parseOk("").commands.empty());
    EXPECT_TRUE(parseOk("# nothing\n\n   \n#\n").commands.empty());
}

// The carriage return must not become part of the last word on a line, or the 1 would fail as a
// number and state would be an unknown command.
TEST(Script, WindowsLineEndings) {
    const host::Script s = parseOk("wait 1\r\nstate\r\n");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[1].kind, Kind::State);
}

TEST(Script, BadLinesSayFileLineExpectedAndGot) {
    // Spelled out once since several rows expect it. A command added to the parser's list changes
    // this text, both here and in the test of quoted words below.
    const std::string command =
        "a command (wait, frames, step, tap, down, move, up, tilt, background, foreground, dismiss, state, screenshot, "
        "set, quit)";
    const std::string seconds = "game seconds after 'wait' (a non-negative decimal, e.g. 1.5, at most 604800)";
    struct Case {
        const char* text;
        std::string message;
    };
    // Numbers are held to a narrow form: signs on a wait (even -0), hex, inf, nan and trailing
    // letters are refused. So is what does not fit, such as 1e400, past the range of a double, and
    // 1e39, which a double holds but a float does not. Touch commands depend on earlier lines:
    // move and up need a touch that is down, up ends it, and a second down names the line of the
    // one still held.
    const Case cases[] = {
        {"wait\n", "s.txt:1: expected " + seconds + ", got the end of the line"},
        {"wait -1\n", "s.txt:1: expected " + seconds + ", got '-1'"},
        {"wait -0\n", "s.txt:1: expected " + seconds + ", got '-0'"},
        {"wait inf\n", "s.txt:1: expected " + seconds + ", got 'inf'"},
        {"wait nan\n", "s.txt:1: expected " + seconds + ", got 'nan'"},
        {"wait 0x10\n", "s.txt:1: expected " + seconds + ", got '0x10'"},
        {"wait +1\n", "s.txt:1: expected " + seconds + ", got '+1'"},
        {"wait 1e400\n", "s.txt:1: expected " + seconds + ", got '1e400'"},
        {"wait 1s\n", "s.txt:1: expected " + seconds + ", got '1s'"},
        {"wait 1 2\n", "s.txt:1: expected the end of the line after 'wait', got '2'"},
        {"frames 1.5\n", "s.txt:1: expected a number of frames after 'frames' (a non-negative integer, at most 36288000), got '1.5'"},
        {"frames -3\n", "s.txt:1: expected a number of frames after 'frames' (a non-negative integer, at most 36288000), got '-3'"},
        {"tap\n", "s.txt:1: expected the x of the tap in window pixels (a decimal), got the end of the line"},
        {"tap 1\n", "s.txt:1: expected the y of the tap in window pixels (a decimal), got the end of the line"},
        {"tap one 2\n", "s.txt:1: expected the x of the tap in window pixels (a decimal), got 'one'"},
        {"tap 1 2 3\n", "s.txt:1: expected the end of the line after 'tap', got '3'"},
        {"tap 1e39 2\n", "s.txt:1: expected the x of the tap in window pixels (a decimal), got '1e39'"},
        {"tap 1,2\n", "s.txt:1: expected the x of the tap in window pixels (a decimal), got '1,2'"},
        {"move 1 2\n", "s.txt:1: expected 'down' before 'move' (no touch is down), got 'move'"},
        {"up 1 2\n", "s.txt:1: expected 'down' before 'up' (no touch is down), got 'up'"},
        {"down 1 2\nup 1 2\nup 1 2\n", "s.txt:3: expected 'down' before 'up' (no touch is down), got 'up'"},
        {"down 1 2\nwait 1\ndown 3 4\n",
         "s.txt:3: expected 'up' or 'move' (the touch from line 1 is still down), got 'down'"},
        {"down 1\n", "s.txt:1: expected the y of the touch in window pixels (a decimal), got the end of the line"},
        {"tilt\n", "s.txt:1: expected 'off' or the x acceleration after 'tilt' (a decimal, in g), got the end of the line"},
        {"tilt 0.5\n", "s.txt:1: expected the y acceleration after 'tilt' (a decimal, in g), got the end of the line"},
        {"tilt on\n", "s.txt:1: expected 'off' or the x acceleration after 'tilt' (a decimal, in g), got 'on'"},
        {"tilt off now\n", "s.txt:1: expected the end of the line after 'tilt', got 'now'"},
        {"state now\n", "s.txt:1: expected the end of the line after 'state', got 'now'"},
        {"quit 0\n", "s.txt:1: expected the end of the line after 'quit', got '0'"},
        {"screenshot\n", "s.txt:1: expected a file name after 'screenshot', got the end of the line"},
        {"screenshot   # where?\n", "s.txt:1: expected a file name after 'screenshot', got the end of the line"},
        {"Wait 1\n", "s.txt:1: expected " + command + ", got 'Wait'"},
        {"# header\n\nwait 1\njump 3\nwait 1\n", "s.txt:4: expected " + command + ", got 'jump'"},
    };
    for (const Case& c : cases) {
        host::Script script;
        script.commands.resize(5);
        std::string error;
        EXPECT_FALSE(host::parseScript(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(script.commands.size(), 5u) << "a failed parse leaves its output alone: " << c.text;
    }
}

// Whatever a bad line holds, its message is one short printable line: at most 60 characters
// of the word, control bytes and bytes that are not UTF-8 escaped.
TEST(Script, BadWordsAreQuotedShortAndEscaped) {
    const std::string command =
        "a command (wait, frames, step, tap, down, move, up, tilt, background, foreground, dismiss, state, screenshot, "
        "set, quit)";
    // 1 << 20 is 1048576 bytes, the size the shortened message has to report after the first 60
    // characters.
    const std::string huge(1 << 20, 'x');
    struct Case {
        std::string text;
        std::string message;
    };
    // Texts holding a NUL byte are built with an explicit length, since a string made from a bare
    // literal would end at the first NUL. The escape sequences come back as visible \x1b and \x07,
    // so printing the message cannot drive a terminal.
    const Case cases[] = {
        {huge + "\n", "s.txt:1: expected " + command + ", got '" + std::string(60, 'x') + "'... (1048576 bytes)"},
        {"tap 1 " + huge + "\n",
         "s.txt:1: expected the y of the tap in window pixels (a decimal), got '" + std::string(60, 'x') +
             "'... (1048576 bytes)"},
        {std::string("wa\0it 1\n", 8), "s.txt:1: expected " + command + ", got 'wa\\x00it'"},
        {"\x1b]0;owned\x07\x1b[2J 1\n", "s.txt:1: expected " + command + ", got '\\x1b]0;owned\\x07\\x1b[2J'"},
        {"wait \xff\xfe\n", "s.txt:1: expected game seconds after 'wait' (a non-negative decimal, e.g. 1.5, at most 604800), got '\\xff\\xfe'"},
        {"tap 1 2 it's\n", "s.txt:1: expected the end of the line after 'tap', got 'it\\'s'"},
        {"screenshot " + std::string(5000, 'p') + "\n",
         "s.txt:1: expected a file name of at most 4096 bytes, without NUL bytes, after 'screenshot', got '" +
             std::string(60, 'p') + "'... (5000 bytes)"},
        {std::string("screenshot a\0b.png\n", 20),
         "s.txt:1: expected a file name of at most 4096 bytes, without NUL bytes, after 'screenshot', got 'a\\x00b.png'"},
    };
    for (const Case& c : cases) {
        host::Script script;
        std::string error;
        EXPECT_FALSE(host::parseScript(c.text, "s.txt", script, error));
        EXPECT_EQ(error, c.message);
    }
    host::Script script;
    std::string error;
    EXPECT_FALSE(host::parseScript("jump\n", "odd\x1b[31m.script", script, error));
    // The script's own name is escaped too, as it opens every message. rfind with position 0 tests
    // for a prefix, which leaves the long list of commands out of the comparison.
    EXPECT_EQ(error.rfind("odd\\x1b[31m.script:1: expected a command", 0), 0u) << error;
}

TEST(Quote, CutsAtWholeCharactersAndKeepsUtf8) {
    // The limit counts characters but the size in brackets counts bytes: h and the two-byte letter
    // fill the limit of 2, while the whole text is 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(host::quoted("h\xc3\xa9llo", 2), "'h\xc3\xa9'... (6 bytes)") << "a two-byte letter is one character";
    EXPECT_EQ(host::quoted("\xe2\x82\xac\xe2\x82"), "'\xe2\x82\xac\\xe2\\x82'") << "a cut sequence is escaped";
    // c0 af is an overlong spelling of a slash and ed a0 80 encodes the surrogate U+D800. Neither
    // is valid UTF-8, so each byte is escaped by itself.
    EXPECT_EQ(host::quoted("\xc0\xaf\xed\xa0\x80"), "'\\xc0\\xaf\\xed\\xa0\\x80'") << "overlong and surrogate forms";
    // The backslash is doubled, so a literal \x7f typed in a script cannot be mistaken for an
    // escaped control byte.
    EXPECT_EQ(host::quoted("a\tb\r\n\x7f\\"), "'a\\tb\\r\\n\\x7f\\\\'");
    EXPECT_EQ(host::quoted(""), "''");
    // printable adds no quotes and cuts later than quoted does in the parser's messages, at 300
    // characters here.
    EXPECT_EQ(host::printable(std::string(400, 'd')), std::string(300, 'd') + "... (400 bytes)");
}

// The two commands of recordings: a frame of a given length, and progress to start from.
TEST(Script, StepAndSet) {
    const host::Script s = parseOk(
        "set CCC_Level 22\nset SoundOn 0\nset CCC_Score7 -2147483648\ntap 1 2\n"
        "step 0.016666668\nstep 0.25\nstep 1e-6\n");
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].kind, Kind::Set);
    EXPECT_EQ(s.commands[0].key, "CCC_Level");
    EXPECT_EQ(s.commands[0].value, 22);
    // The lowest 32-bit value has to parse, though its digits without the sign exceed the largest
    // positive one by 1.
    EXPECT_EQ(s.commands[2].value, INT32_MIN);
    EXPECT_EQ(s.commands[4].kind, Kind::Step);
    EXPECT_EQ(s.commands[4].step, 0.016666668f) << "read as a float, so a recorded length comes back bit for bit";
    EXPECT_EQ(s.commands[5].step, 0.25f);
    EXPECT_EQ(s.commands[6].step, 1e-6f);

    const std::string step = "the frame's game seconds after 'step' (more than 0, at most 0.25)";
    const std::string key = "a saved progress key after 'set' (InitFirst, ..., CCC_TotalScore)";
    struct Case {
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {"step\n", "s.txt:1: expected " + step + ", got the end of the line"},
        {"step 0\n", "s.txt:1: expected " + step + ", got '0'"},
        {"step -0.01\n", "s.txt:1: expected " + step + ", got '-0.01'"},
        {"step 0.2500001\n", "s.txt:1: expected " + step + ", got '0.2500001'"},
        {"step 1e-50\n", "s.txt:1: expected " + step + ", got '1e-50'"},
        {"step nan\n", "s.txt:1: expected " + step + ", got 'nan'"},
        {"step 0.1 2\n", "s.txt:1: expected the end of the line after 'step', got '2'"},
        {"set\n", "s.txt:1: expected " + key + ", got the end of the line"},
        {"set CCC_Levl 3\n", "s.txt:1: expected " + key + ", got 'CCC_Levl'"},
        {"set CCC_Score23 3\n", "s.txt:1: expected " + key + ", got 'CCC_Score23'"},
        {"set CCC_Level\n", "s.txt:1: expected the value of CCC_Level (a 32-bit integer; booleans 0 or 1), got the end of the line"},
        {"set SoundOn true\n", "s.txt:1: expected the value of SoundOn (a 32-bit integer; booleans 0 or 1), got 'true'"},
        {"set CCC_Level 2147483648\n",
         "s.txt:1: expected the value of CCC_Level (a 32-bit integer; booleans 0 or 1), got '2147483648'"},
        {"set CCC_Level 1.5\n", "s.txt:1: expected the value of CCC_Level (a 32-bit integer; booleans 0 or 1), got '1.5'"},
        {"set CCC_Level 1 2\n", "s.txt:1: expected the end of the line after 'set', got '2'"},
        {"tap 1 2\nstep 0.01\nset CCC_Level 3\n", "s.txt:3: expected 'set' before the first frame (line 2 runs frames), got 'set'"},
        {"wait 0\nset CCC_Level 3\n", "s.txt:2: expected 'set' before the first frame (line 1 runs frames), got 'set'"},
        {"frames 2\nset CCC_Level 3\n", "s.txt:2: expected 'set' before the first frame (line 1 runs frames), got 'set'"},
    };
    for (const Case& c : cases) {
        host::Script script;
        std::string error;
        EXPECT_FALSE(host::parseScript(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// What a script or a replay may hold: each limit refused on the line that passes it.
TEST(Script, LimitsAreRefusedOnTheLineThatPassesThem) {
    const std::string seconds = "game seconds after 'wait' (a non-negative decimal, e.g. 1.5, at most 604800)";
    std::string manyShots;
    for (int i = 0; i < 1001; ++i) manyShots += "screenshot s" + std::to_string(i) + ".png\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // There are two kinds of limit: one on a single command, and one on the total of game time.
    // 36288000 frames at 60 a second are exactly 604800 seconds, so the step of 0.1 after them
    // goes over. 600000, 4000 and 801 are each allowed alone but add up to 604801, and the line
    // that tips the sum is the one named.
    const Case cases[] = {
        {"wait 604800.5\n", "s.txt:1: expected " + seconds + ", got '604800.5'"},
        {"frames 18446744073709551615\n",
         "s.txt:1: expected a number of frames after 'frames' (a non-negative integer, at most 36288000), got "
         "'18446744073709551615'"},
        {"frames 36288000\nstep 0.1\n", "s.txt:2: expected at most 604800 game seconds in all, got 604800.100"},
        {"wait 600000\nwait 4000\nwait 801\n", "s.txt:3: expected at most 604800 game seconds in all, got 604801.000"},
        {manyShots, "s.txt:1001: expected at most 1000 screenshot lines, got one more"},
    };
    for (const Case& c : cases) {
        host::Script script;
        std::string error;
        // Only the first 40 characters are shown on failure, because one row is a script of 1001
        // lines.
        EXPECT_FALSE(host::parseScript(c.text, "s.txt", script, error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.message);
    }
    host::Script script;
    std::string error;
    // Exactly at the limit is allowed, and commands that add no time may still follow.
    EXPECT_TRUE(host::parseScript("frames 36288000\nwait 0\nstate\n", "s.txt", script, error)) << error;
}

// In a replay, a screenshot names a plain file of the shots folder and nothing else.
TEST(Script, AReplaysScreenshotsArePlainNames) {
    const std::string expected =
        "s.replay:1: expected a plain file name after 'screenshot' in a replay (at most 255 bytes, no '/', not starting "
        "with '.'; it is written into the --shots folder), got ";
    struct Case {
        std::string name;
        std::string got;
    };
    // Each row breaks one part of the rule: a slash within the name, a leading slash, a climb to
    // the parent folder, a leading dot, and 256 bytes where 255 is the most.
    const Case cases[] = {
        {"xdg/pelagor/progress.db", "'xdg/pelagor/progress.db'"},
        {"/proc/self/fd/5", "'/proc/self/fd/5'"},
        {"../progress.db", "'../progress.db'"},
        {".local", "'.local'"},
        {std::string(256, 'n'), "'" + std::string(60, 'n') + "'... (256 bytes)"},
    };
    for (const Case& c : cases) {
        host::Script script;
        std::string error;
        EXPECT_FALSE(host::parseScript("screenshot " + c.name + "\n", "s.replay", script, error, true)) << c.name;
        EXPECT_EQ(error, expected + c.got);
        // The same names pass with the last argument false, which shows that the refusal comes
        // from the replay mode. The 256-byte name is well within the 4096 bytes a script allows.
        EXPECT_TRUE(host::parseScript("screenshot " + c.name + "\n", "s.script", script, error, false))
            << "a script of one's own may name any file: " << error;
    }
    host::Script script;
    std::string error;
    // Spaces are fine in a plain name, so replay mode still takes the rest of the line as the
    // file.
    ASSERT_TRUE(host::parseScript("screenshot menu shot 1.png\n", "s.replay", script, error, true)) << error;
    EXPECT_EQ(script.commands.at(0).file, "menu shot 1.png");
}

// A file is read a line at a time: the check of the whole file, then the same commands again
// for the run; a line too long for any script is refused before it is kept.
TEST(Script, TheReaderChecksTheWholeFileThenStreamsIt) {
    char dir[] = "/tmp/pelagor-script-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/s.script";
    // The same key is set twice on purpose, to tell commands that are counted from starting values
    // that are merged.
    std::string text = "set CCC_Level 3\nset CCC_Level 4\nwait 1\nscreenshot a.png\n";
    for (int i = 0; i < 20000; ++i) text += "step 0.016666668\n";  // past the read buffer
    text += "frames 0\nscreenshot b.png\nquit";
    scenario::writeFile(path, text);
    host::ScriptReader reader;
    host::ScriptPlan plan;
    std::string error;
    ASSERT_TRUE(reader.open(path, "--script", false, error)) << error;
    ASSERT_TRUE(reader.check(plan, error)) << error;
    // Four opening lines, 20000 steps and three closing lines make 20007; both set lines count as
    // commands though they leave one entry in plan.sets.
    EXPECT_EQ(plan.commands, 20007u);
    ASSERT_EQ(plan.sets.size(), 1u);
    EXPECT_EQ(plan.sets[0].second, 4) << "a key set twice starts from its last value";
    ASSERT_EQ(plan.screenshots.size(), 2u);
    // The pair holds the line of the screenshot: 4 + 20000 + 2 = 20006.
    EXPECT_EQ(plan.screenshots[1], (std::pair<int, std::string>(20006, "b.png")));
    // Each entry counts the commands before that shot that run frames: the wait makes 1, and the
    // 20000 steps bring it to 20001.
    EXPECT_EQ(plan.shotAfterFrameCommand, (std::vector<std::uint64_t>{1, 20001})) << "frames 0 runs no frame";
    std::uint64_t read = 0;
    host::ScriptCommand cmd;
    while (reader.next(cmd, error)) ++read;
    // next returned false to end the loop; the empty error shows that it was the end of the script
    // and not a failure.
    EXPECT_EQ(error, "");
    // check has already read the whole file, so the full count here shows that next starts over
    // from the first command.
    EXPECT_EQ(read, 20007u);
    // The last call, which found nothing more, left cmd as it was, so it still holds the final
    // command.
    EXPECT_EQ(cmd.kind, Kind::Quit);

    // The long line is only a comment and would yield no command, but its 9000 bytes pass the 8192
    // allowed. The limit covers the raw line, and it is check that finds it, after open has
    // succeeded.
    scenario::writeFile(path, "wait 1\n" + std::string(9000, '#') + "\n");
    host::ScriptReader longLine;
    ASSERT_TRUE(longLine.open(path, "--script", false, error)) << error;
    EXPECT_FALSE(longLine.check(plan, error));
    EXPECT_EQ(error, std::string(dir) + "/s.script:2: expected a line of at most 8192 bytes, got more");
    std::filesystem::remove_all(dir);
}

// Both failures come from open, before check is called. The message starts with the option passed
// in, so the user sees which argument was wrong, and ends with the system's reason. A folder is
// refused at this point as well.
TEST(Script, UnreadableFileNamesTheOption) {
    host::ScriptReader missing, folder;
    std::string error;
    EXPECT_FALSE(missing.open("/nonexistent/folder/s.script", "--script", false, error));
    EXPECT_EQ(error, "--script: cannot read '/nonexistent/folder/s.script': No such file or directory");
    EXPECT_FALSE(folder.open("/tmp", "--replay", true, error)) << "a folder is no script";
    EXPECT_EQ(error, "--replay: cannot read '/tmp': Is a directory");
}

}  // namespace

/*
 * Turns script text into a list of commands, or into one message about the first line that does
 * not fit. `loadScript` reads the whole input and hands it to `parseScript`, which cuts it into
 * lines and words, picks a branch by the first word and fills one command. Checks that span lines
 * rest on a few locals: whether a touch is held and since which line, and which line first ran
 * frames. Each branch sets how many words it consumed, and one shared check after the branches
 * refuses leftovers.
 */
#include "host/Script.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/SavedProgress.h"
#include "host/HostPlatform.h"
#include "host/Quote.h"

namespace host {
namespace {

// A wait longer than this is a typo, not a plan (about 500 years of game time).
constexpr double kMaxWaitSeconds = 1e10;

// The words are views into `line`, so they are valid only while the text behind it lives. Runs of
// blanks count as one separator: "tap  10 20" gives three words, and a blank line gives none.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // After trailing blanks `i` is at the end and equals `start`, so no empty word is added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A plain decimal: optional '-', digits, optional fraction, optional exponent. No "inf",
// "nan", hex or leading '+', which from_chars would otherwise let through in part.
bool parseDecimal(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char first = text.front();
    // A leading '+' is refused here, while ".5" and "-.5" may go on.
    if (first != '-' && first != '.' && (first < '0' || first > '9')) return false;
    // This checks characters only, not their order: "1-2" passes here, then from_chars stops at
    // the '-' and the end-pointer check below refuses it.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    // A value such as 1e39 fits a double but not a float, so it is refused by the last check.
    // 1e400 already fails in from_chars.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // Points and readings become floats in the engine: they must stay finite there too.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out) &&
           std::isfinite(static_cast<float>(out));
}

// Zero is accepted. A sign, a trailing character as in "5x", or a number beyond 64 bits is
// refused.
bool parseCount(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Gives the "got" half of a message. An index past the last word is allowed, so callers need not
// check whether the argument was there at all.
std::string got(const std::vector<std::string_view>& words, std::size_t index) {
    if (index >= words.size()) return "the end of the line";
    return quoted(words[index]);
}

// Longer than any path the system can open: surely not a file name.
constexpr std::size_t kMaxFileName = 4096;

}  // namespace

bool Script::hasScreenshot() const {
    for (const ScriptCommand& c : commands)
        if (c.kind == ScriptCommand::Kind::Screenshot) return true;
    return false;
}

// Commands are collected in a local `script` and moved to `out` only after the last line passes,
// so a failed parse leaves `out` as it was. An empty text is valid and gives no commands. A touch
// still held at the end is accepted.
bool parseScript(std::string_view text, const std::string& name, Script& out, std::string& error) {
    Script script;
    script.name = name;
    bool held = false;  // a `down` without its `up` yet
    int firstFrameLine = 0;  // the first command that runs frames
    // Only meaningful while `held` is true; it lets the message point to the open `down`.
    int heldSince = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    // `<=` lets the piece after a final newline count as a line. For "quit\n", pos becomes 5,
    // equal to the size, and an empty second line is read and skipped; then pos is set to 6 and
    // the loop ends.
    while (pos <= text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        // The comment is cut before words are split, for every command, so a screenshot's file
        // name cannot contain '#'.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Accepts files with CRLF line ends. Without this the '\r' would stick to the last word
        // and spoil a number or a file name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) continue;

        // Returns false so that a branch can set the message and leave the parser in one
        // statement.
        auto fail = [&](const std::string& expected, const std::string& gotText) {
            error = printable(name) + ":" + std::to_string(lineNo) + ": expected " + expected + ", got " + gotText;
            return false;
        };
        ScriptCommand cmd;
        cmd.line = lineNo;
        const std::string_view verb = words[0];
        std::size_t used = 1;  // words consumed; the rest must be empty

        // Reads words 1 and 2 into the command. A missing word is passed as empty text, which
        // parseDecimal refuses, so absent and malformed coordinates share one path.
        auto point = [&](const char* what) {
            if (!parseDecimal(words.size() > 1 ? words[1] : "", cmd.x))
                return fail(std::string("the x of ") + what + " in window pixels (a decimal)", got(words, 1));
            if (!parseDecimal(words.size() > 2 ? words[2] : "", cmd.y))
                return fail(std::string("the y of ") + what + " in window pixels (a decimal)", got(words, 2));
            used = 3;
            return true;
        };

        if (verb == "wait") {
            cmd.kind = ScriptCommand::Kind::Wait;
            double seconds = 0;
            // The sign is tested on the text because "-0" would pass a comparison with zero.
            const bool ok = words.size() > 1 && parseDecimal(words[1], seconds) && words[1].front() != '-' &&
                            seconds <= kMaxWaitSeconds;
            if (!ok) return fail("game seconds after 'wait' (a non-negative decimal, e.g. 1.5)", got(words, 1));
            cmd.seconds = seconds;
            // 1.5 seconds gives 90 frames and 0.005 gives 0, since 0.3 rounds down. The limit on
            // seconds keeps the product at 6e11 or less, well within llround's range.
            cmd.frames = static_cast<std::uint64_t>(std::llround(seconds * 60.0));
            used = 2;
        } else if (verb == "frames") {
            cmd.kind = ScriptCommand::Kind::Frames;
            if (words.size() < 2 || !parseCount(words[1], cmd.frames))
                return fail("a number of frames after 'frames' (a non-negative integer)", got(words, 1));
            used = 2;
        } else if (verb == "tap") {
            cmd.kind = ScriptCommand::Kind::Tap;
            if (!point("the tap")) return false;
        } else if (verb == "down") {
            cmd.kind = ScriptCommand::Kind::Down;
            // The check follows the order of lines in the script, so a second `down` is refused
            // however many frames lie between the two.
            if (held)
                return fail("'up' or 'move' (the touch from line " + std::to_string(heldSince) + " is still down)",
                            "'down'");
            if (!point("the touch")) return false;
            held = true;
            heldSince = lineNo;
        } else if (verb == "move" || verb == "up") {
            cmd.kind = verb == "move" ? ScriptCommand::Kind::Move : ScriptCommand::Kind::Up;
            if (!held) {
                const std::string word = quoted(verb);
                return fail("'down' before " + word + " (no touch is down)", word);
            }
            if (!point("the touch")) return false;
            // A `move` leaves the touch held, so further moves may follow until the `up`.
            if (verb == "up") held = false;
        } else if (verb == "tilt") {
            // "off" is looked for before any number is parsed. "tilt off 3" consumes two words and
            // is then refused by the leftover check.
            if (words.size() > 1 && words[1] == "off") {
                cmd.kind = ScriptCommand::Kind::TiltOff;
                used = 2;
            } else {
                cmd.kind = ScriptCommand::Kind::Tilt;
                if (!parseDecimal(words.size() > 1 ? words[1] : "", cmd.x))
                    return fail("'off' or the x acceleration after 'tilt' (a decimal, in g)", got(words, 1));
                if (!parseDecimal(words.size() > 2 ? words[2] : "", cmd.y))
                    return fail("the y acceleration after 'tilt' (a decimal, in g)", got(words, 2));
                used = 3;
            }
        } else if (verb == "screenshot") {
            // The verb is the first word, so the first match of "screenshot" is the verb itself
            // even if the file name contains that word too. Cutting the name from the line, not
            // joining the words, keeps runs of blanks inside it.
            cmd.kind = ScriptCommand::Kind::Screenshot;
            // The file is the rest of the line, so a name may contain spaces.
            std::string_view rest = line.substr(line.find("screenshot") + std::strlen("screenshot"));
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
            if (rest.empty()) return fail("a file name after 'screenshot'", "the end of the line");
            // A NUL would end the name early, and the shot would go to another file.
            if (rest.size() > kMaxFileName || rest.find('\0') != std::string_view::npos)
                return fail("a file name of at most " + std::to_string(kMaxFileName) + " bytes, without NUL bytes, after 'screenshot'",
                            quoted(rest));
            cmd.file = std::string(rest);
            // The name may span several words, so all of them count as consumed.
            used = words.size();
        } else if (verb == "background") {
            cmd.kind = ScriptCommand::Kind::Background;
        } else if (verb == "foreground") {
            cmd.kind = ScriptCommand::Kind::Foreground;
        } else if (verb == "dismiss") {
            cmd.kind = ScriptCommand::Kind::Dismiss;
        } else if (verb == "state") {
            cmd.kind = ScriptCommand::Kind::State;
        } else if (verb == "quit") {
            cmd.kind = ScriptCommand::Kind::Quit;
        } else if (verb == "step") {
            cmd.kind = ScriptCommand::Kind::Step;
            // Read as a float, the frame length's own type, so a recorded length comes back exact.
            const std::string_view word = words.size() > 1 ? words[1] : std::string_view();
            // The double only proves that the word is a well-formed decimal. The value kept is
            // parsed again straight to float, since going through the double would round twice.
            double check = 0;
            float seconds = 0;
            const bool decimal = parseDecimal(word, check);
            const auto result = decimal ? std::from_chars(word.data(), word.data() + word.size(), seconds)
                                        : std::from_chars_result{word.data(), std::errc::invalid_argument};
            // The end pointer needs no check, as parseDecimal has already matched the whole word.
            // A number too small for a float, such as 1e-60, passes as a double but fails here
            // with a range error.
            if (!decimal || result.ec != std::errc() || !(seconds > 0) || seconds > kMaxFrameSeconds) {
                char expected[96];
                std::snprintf(expected, sizeof expected, "the frame's game seconds after 'step' (more than 0, at most %g)",
                              static_cast<double>(kMaxFrameSeconds));
                return fail(expected, got(words, 1));
            }
            cmd.step = seconds;
            used = 2;
        } else if (verb == "set") {
            cmd.kind = ScriptCommand::Kind::Set;
            // The saved values have to be known before the game launches, so a `set` after a frame
            // command could not take effect in order.
            if (firstFrameLine > 0)
                return fail("'set' before the first frame (line " + std::to_string(firstFrameLine) + " runs frames)",
                            "'set'");
            // The message below names the first and last key, so the list must not be empty.
            const std::vector<std::string>& keys = progress::AllKeys();
            if (words.size() < 2 || std::find(keys.begin(), keys.end(), words[1]) == keys.end())
                return fail("a saved progress key after 'set' (" + keys.front() + ", ..., " + keys.back() + ")",
                            got(words, 1));
            cmd.key = std::string(words[1]);
            // Parsed in 64 bits, then narrowed: 2147483648 is read without error and refused by
            // the range test, while a number beyond 64 bits fails in from_chars.
            std::int64_t value = 0;
            const std::string_view word = words.size() > 2 ? words[2] : std::string_view();
            const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
            if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() ||
                value < INT32_MIN || value > INT32_MAX)
                return fail("the value of " + cmd.key + " (a 32-bit integer; booleans 0 or 1)", got(words, 2));
            cmd.value = static_cast<std::int32_t>(value);
            used = 3;
        } else {
            return fail("a command (wait, frames, step, tap, down, move, up, tilt, background, foreground, dismiss, "
                        "state, screenshot, set, quit)",
                        quoted(verb));
        }
        // Keeps the earliest such line only. The kind counts, not the amount, so "wait 0" and
        // "frames 0" also close the door to `set`.
        if (firstFrameLine == 0 && (cmd.kind == ScriptCommand::Kind::Wait || cmd.kind == ScriptCommand::Kind::Frames ||
                                    cmd.kind == ScriptCommand::Kind::Step))
            firstFrameLine = lineNo;
        // Commands without arguments leave `used` at 1, so "quit now" fails here and the message
        // quotes 'now'.
        if (used < words.size())
            return fail("the end of the line after " + quoted(verb), got(words, used));
        script.commands.push_back(std::move(cmd));
    }
    out = std::move(script);
    return true;
}

// "-" selects standard input, which is named "<stdin>" in parse messages. `out` is written only by
// a successful parse.
bool loadScript(const std::string& path, Script& out, std::string& error) {
    const bool fromStdin = path == "-";
    std::FILE* file = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "--script: cannot read " + quotedPath(path) + ": " + std::strerror(errno);
        return false;
    }
    // Read errors count too: a folder opens, but reading it fails with EISDIR.
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells the two apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int readErrno = errno;
    // Standard input belongs to the process and stays open.
    if (!fromStdin) std::fclose(file);
    if (failed) {
        error = "--script: cannot read " + quotedPath(path) + ": " + std::strerror(readErrno);
        return false;
    }
    return parseScript(text, fromStdin ? "<stdin>" : path, out, error);
}

}  // namespace host

/*
 * Turns the text of a script or replay into commands, one line at a time, refusing a bad line with
 * a message that names its source and line number. ScriptParser holds the grammar and what must be
 * remembered between lines: the held touch, the first line that runs frames, and the running
 * totals held against the limits. ScriptReader feeds it lines, from a regular file through a fixed
 * buffer or from standard input and pipes through text kept in memory. A caller opens the reader,
 * may run check() to go through everything and collect a plan, and then takes commands with next()
 * from the start again. parseScript does the same parsing over text that is already in memory.
 */
#include "host/run/Script.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/app/SavedProgress.h"
#include "host/run/HostPlatform.h"
#include "host/common/Quote.h"

namespace host {
namespace {

// Into `words`, which keeps its room from line to line.
void splitWords(std::string_view line, std::vector<std::string_view>& words) {
    // The views point into the line's own bytes, so they hold only as long as that text does. Runs
    // of blanks give no empty words: "tap  10 20" gives three, and a blank line none.
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

// A plain decimal: optional '-', digits, optional fraction, optional exponent. No "inf",
// "nan", hex or leading '+', which from_chars would otherwise let through in part.
bool parseDecimal(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char first = text.front();
    // Lets ".5" through. A lone "-" passes here too, and from_chars then refuses it.
    if (first != '-' && first != '.' && (first < '0' || first > '9')) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    // The end pointer must reach the end of the word: in "1-2" each character is allowed, but
    // reading stops after the 1, so it is refused. 1e39 fits a double but not a float, so the last
    // test refuses it.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // Points and readings become floats in the engine: they must stay finite there too.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out) &&
           std::isfinite(static_cast<float>(out));
}

// Digits only, for the whole word: "12x" stops early and is refused, and a number too big for 64
// bits comes back as a range error instead of wrapping.
bool parseCount(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Words the "got" half of a message. An index past the last word means the line stopped too soon,
// so callers may pass the index they wanted without checking it.
std::string got(const std::vector<std::string_view>& words, std::size_t index) {
    if (index >= words.size()) return "the end of the line";
    return quoted(words[index]);
}

}  // namespace

bool Script::hasScreenshot() const {
    for (const ScriptCommand& c : commands)
        if (c.kind == ScriptCommand::Kind::Screenshot) return true;
    return false;
}

std::string ScriptParser::where() const { return printable(name_) + ":" + std::to_string(lineNo_) + ": "; }

// Fills `out` only for Result::Command and `error` only for Result::Error; a blank or comment line
// gives Nothing. Each branch reads its own words into a local command, and the checks shared by
// all commands follow after the branches.
ScriptParser::Result ScriptParser::parseLine(std::string_view line, ScriptCommand& out, std::string& error) {
    // Blank and comment lines count too, so the number in a message is the one an editor shows.
    ++lineNo_;
    // The cut comes before the verb is known, so a '#' ends a screenshot name as well: "screenshot
    // a#b.png" names "a". The next line drops the '\r' of a CRLF file, which would otherwise stick
    // to the last word.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    splitWords(line, words_);
    const std::vector<std::string_view>& words = words_;
    if (words.empty()) return Result::Nothing;

    // Returns Result::Error so a branch can set the message and leave in one statement. `point`
    // ignores that value and returns false, with the message already set.
    auto fail = [&](const std::string& expected, const std::string& gotText) {
        error = where() + "expected " + expected + ", got " + gotText;
        return Result::Error;
    };
    ScriptCommand cmd;
    cmd.line = lineNo_;
    const std::string_view verb = words[0];
    std::size_t used = 1;  // words consumed; the rest must be empty
    double seconds = 0;    // the game time the command runs

    // Reads words 1 and 2 as a position. A missing word is passed as empty text, which
    // parseDecimal refuses, so the message then says the line ended.
    auto point = [&](const char* what) {
        if (!parseDecimal(words.size() > 1 ? words[1] : "", cmd.x)) {
            fail(std::string("the x of ") + what + " in window pixels (a decimal)", got(words, 1));
            return false;
        }
        if (!parseDecimal(words.size() > 2 ? words[2] : "", cmd.y)) {
            fail(std::string("the y of ") + what + " in window pixels (a decimal)", got(words, 2));
            return false;
        }
        used = 3;
        return true;
    };

    if (verb == "wait") {
        cmd.kind = ScriptCommand::Kind::Wait;
        // The test for '-' also refuses "-0", which a comparison with zero would let through. With
        // the upper limit checked here, the rounding to frames below works on a bounded number.
        const bool ok = words.size() > 1 && parseDecimal(words[1], seconds) && words[1].front() != '-' &&
                        seconds <= ScriptLimits::kMaxGameSeconds;
        if (!ok) {
            char expected[128];
            std::snprintf(expected, sizeof expected,
                          "game seconds after 'wait' (a non-negative decimal, e.g. 1.5, at most %.0f)",
                          ScriptLimits::kMaxGameSeconds);
            return fail(expected, got(words, 1));
        }
        cmd.seconds = seconds;
        // 60 frames to the second, rounded to the nearest: 1.5 gives 90 frames, 0.01 gives 1 (from
        // 0.6) and 0.005 gives none (from 0.3). The time total still counts the seconds as
        // written.
        cmd.frames = static_cast<std::uint64_t>(std::llround(seconds * 60.0));
        used = 2;
    } else if (verb == "frames") {
        cmd.kind = ScriptCommand::Kind::Frames;
        if (words.size() < 2 || !parseCount(words[1], cmd.frames) || cmd.frames > ScriptLimits::kMaxFrames)
            return fail("a number of frames after 'frames' (a non-negative integer, at most " +
                            std::to_string(ScriptLimits::kMaxFrames) + ")",
                        got(words, 1));
        // Turned into seconds so that frames and waits draw on the same time limit: 90 frames
        // count as 1.5 s.
        seconds = static_cast<double>(cmd.frames) / 60.0;
        used = 2;
    } else if (verb == "tap") {
        cmd.kind = ScriptCommand::Kind::Tap;
        if (!point("the tap")) return Result::Error;
    } else if (verb == "down") {
        cmd.kind = ScriptCommand::Kind::Down;
        // Only one touch can be down at a time. `held_` itself changes at the end of the method,
        // once the line has passed all checks.
        if (held_)
            return fail("'up' or 'move' (the touch from line " + std::to_string(heldSince_) + " is still down)", "'down'");
        if (!point("the touch")) return Result::Error;
    } else if (verb == "move" || verb == "up") {
        cmd.kind = verb == "move" ? ScriptCommand::Kind::Move : ScriptCommand::Kind::Up;
        if (!held_) {
            const std::string word = quoted(verb);
            return fail("'down' before " + word + " (no touch is down)", word);
        }
        if (!point("the touch")) return Result::Error;
    } else if (verb == "tilt") {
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
        // The first match of the word in the line is the verb itself, as only blanks can stand
        // before it. Taking the rest of the line instead of joining words keeps inner blanks as
        // written: "a  b.png" keeps both spaces.
        cmd.kind = ScriptCommand::Kind::Screenshot;
        // The file is the rest of the line, so a name may contain spaces.
        std::string_view rest = line.substr(line.find("screenshot") + std::strlen("screenshot"));
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        if (rest.empty()) return fail("a file name after 'screenshot'", "the end of the line");
        // A NUL would end the name early, and the shot would go to another file.
        if (rest.size() > kMaxFileName || rest.find('\0') != std::string_view::npos)
            return fail("a file name of at most " + std::to_string(kMaxFileName) +
                            " bytes, without NUL bytes, after 'screenshot'",
                        quoted(rest));
        // A replay is somebody else's file: its shots are names in the folder made for them.
        if (replay_ && (rest.size() > kMaxPlainName || rest.find('/') != std::string_view::npos || rest.front() == '.'))
            return fail("a plain file name after 'screenshot' in a replay (at most " + std::to_string(kMaxPlainName) +
                            " bytes, no '/', not starting with '.'; it is written into the --shots folder)",
                        quoted(rest));
        // Counted before the comparison, so exactly kMaxScreenshots lines pass and the next one is
        // refused.
        if (++screenshots_ > ScriptLimits::kMaxScreenshots)
            return fail("at most " + std::to_string(ScriptLimits::kMaxScreenshots) + " screenshot lines", "one more");
        cmd.file = std::string(rest);
        // The name may have been split into several words; all are marked as used so the check for
        // leftover words below does not refuse it.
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
        // The double serves only to apply parseDecimal's strict syntax. The value used comes from
        // a second reading straight into a float, because going through a double would round
        // twice.
        double check = 0;
        float stepSeconds = 0;
        const bool decimal = parseDecimal(word, check);
        // A missing or malformed word never reaches from_chars; an invalid_argument result takes
        // its place, and the test below handles it like any other failure.
        const auto result = decimal ? std::from_chars(word.data(), word.data() + word.size(), stepSeconds)
                                    : std::from_chars_result{word.data(), std::errc::invalid_argument};
        if (!decimal || result.ec != std::errc() || !(stepSeconds > 0) || stepSeconds > kMaxFrameSeconds) {
            char expected[96];
            std::snprintf(expected, sizeof expected, "the frame's game seconds after 'step' (more than 0, at most %g)",
                          static_cast<double>(kMaxFrameSeconds));
            return fail(expected, got(words, 1));
        }
        cmd.step = stepSeconds;
        seconds = stepSeconds;
        used = 2;
    } else if (verb == "set") {
        cmd.kind = ScriptCommand::Kind::Set;
        // `set` values go into the store before the game starts, so one that follows a wait,
        // frames or step line would come too late to take effect in order.
        if (firstFrameLine_ > 0)
            return fail("'set' before the first frame (line " + std::to_string(firstFrameLine_) + " runs frames)", "'set'");
        const std::vector<std::string>& keys = progress::AllKeys();
        if (words.size() < 2 || std::find(keys.begin(), keys.end(), words[1]) == keys.end())
            return fail("a saved progress key after 'set' (" + keys.front() + ", ..., " + keys.back() + ")",
                        got(words, 1));
        cmd.key = std::string(words[1]);
        // Read as 64 bits so that the range test can see values outside 32 bits: 3000000000 is
        // read whole and then refused by the comparison with INT32_MAX.
        std::int64_t value = 0;
        const std::string_view word = words.size() > 2 ? words[2] : std::string_view();
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() || value < INT32_MIN ||
            value > INT32_MAX)
            return fail("the value of " + cmd.key + " (a 32-bit integer; booleans 0 or 1)", got(words, 2));
        cmd.value = static_cast<std::int32_t>(value);
        used = 3;
    } else {
        return fail(
            "a command (wait, frames, step, tap, down, move, up, tilt, background, foreground, dismiss, "
            "state, screenshot, set, quit)",
            quoted(verb));
    }
    // Refuses extra words: "quit now" has used 1 of 2 words, and the message quotes "now".
    if (used < words.size()) return fail("the end of the line after " + quoted(verb), got(words, used));
    if (commands_ + 1 > ScriptLimits::kMaxCommands)
        return fail("at most " + std::to_string(ScriptLimits::kMaxCommands) + " commands", "one more");
    // Tested before the total is raised. `seconds` is still 0 for commands that take no game time,
    // so those pass here without adding anything.
    if (gameSeconds_ + seconds > ScriptLimits::kMaxGameSeconds) {
        char expected[96];
        std::snprintf(expected, sizeof expected, "at most %.0f game seconds in all", ScriptLimits::kMaxGameSeconds);
        char gotText[64];
        std::snprintf(gotText, sizeof gotText, "%.3f", gameSeconds_ + seconds);
        return fail(expected, gotText);
    }
    // The touch state, first frame line and totals change only from here on, when nothing can
    // refuse the line any more.
    if (cmd.kind == ScriptCommand::Kind::Down) {
        held_ = true;
        heldSince_ = lineNo_;
    } else if (cmd.kind == ScriptCommand::Kind::Up) {
        held_ = false;
    }
    // Only the first such line is kept, for the message that refuses a later `set`. The length is
    // not looked at, so `wait 0` counts as well.
    if (firstFrameLine_ == 0 && (cmd.kind == ScriptCommand::Kind::Wait || cmd.kind == ScriptCommand::Kind::Frames ||
                                 cmd.kind == ScriptCommand::Kind::Step))
        firstFrameLine_ = lineNo_;
    ++commands_;
    gameSeconds_ += seconds;
    out = std::move(cmd);
    return Result::Command;
}

// Parses the whole text, and replaces `out` only when every line was accepted; on an error the
// caller's script stays as it was.
bool parseScript(std::string_view text, const std::string& name, Script& out, std::string& error, bool replay) {
    Script script;
    script.name = name;
    ScriptParser parser(name, replay);
    std::size_t pos = 0;
    // The <= gives the text after the last '\n' its turn, even when it is empty. At the last line
    // `pos` becomes size + 1, which ends the loop: "a\n" is read as "a" and then an empty line.
    while (pos <= text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ScriptCommand cmd;
        const ScriptParser::Result result = parser.parseLine(line, cmd, error);
        if (result == ScriptParser::Result::Error) return false;
        if (result == ScriptParser::Result::Command) script.commands.push_back(std::move(cmd));
    }
    out = std::move(script);
    return true;
}

// ---- Reading a file ---------------------------------------------------------------------------

namespace {

constexpr std::size_t kReadBuffer = 65536;

// With `atLeast`, reading stopped once the limit was passed and the full size is unknown, so
// `size` is the limit and the message says "more than".
std::string tooLarge(const std::string& option, const std::string& path, std::uint64_t size, bool atLeast) {
    return option + ": " + quotedPath(path) + " is " + (atLeast ? "more than " : "") + std::to_string(size) +
           " bytes; a script or replay may be at most " + std::to_string(ScriptLimits::kMaxBytes) + " bytes";
}

// A wait that rounds to no frames, such as `wait 0.005`, does not count, while a `step` always
// runs one.
bool isFrameCommand(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    return cmd.kind == Kind::Step || ((cmd.kind == Kind::Wait || cmd.kind == Kind::Frames) && cmd.frames > 0);
}

}  // namespace

// `fd_` is set only for a regular file opened by its path. Standard input is never stored there,
// so it is not closed here.
ScriptReader::~ScriptReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Chooses between two ways of reading. A regular file named by path stays open and is read in
// pieces; standard input ("-") and pipes cannot be relied on to seek back for a second pass, so
// their text is kept whole. Both ways end in rewind(), which leaves the reader at the first line.
bool ScriptReader::open(const std::string& path, const std::string& option, bool replay, std::string& error) {
    path_ = path;
    option_ = option;
    replay_ = replay;
    const bool fromStdin = path == "-";
    name_ = fromStdin ? "<stdin>" : path;
    auto cannot = [&](int code) {
        error = option + ": cannot read " + quotedPath(path) + ": " + std::strerror(code);
        return false;
    };
    const int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return cannot(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close may overwrite errno before the message is made.
        const int code = errno;
        if (!fromStdin) ::close(fd);
        return cannot(code);
    }
    // A directory can be opened for reading, so it has to be refused here.
    if (S_ISDIR(info.st_mode)) {
        if (!fromStdin) ::close(fd);
        return cannot(EISDIR);
    }
    if (S_ISREG(info.st_mode) && !fromStdin) {
        // The size is known up front, so an oversized file is refused before any of it is read.
        if (static_cast<std::uint64_t>(info.st_size) > ScriptLimits::kMaxBytes) {
            ::close(fd);
            error = tooLarge(option, path, static_cast<std::uint64_t>(info.st_size), false);
            return false;
        }
        // Opened without blocking so a FIFO planted under the name cannot hang the open; reads block.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        fd_ = fd;
        buffer_.resize(kReadBuffer);
        return rewind(error);
    }
    // Standard input or a pipe: read once, whole, within the limit.
    if (!fromStdin) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text_.clear();
    char chunk[kReadBuffer];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            if (!fromStdin) ::close(fd);
            return cannot(code);
        }
        text_.append(chunk, static_cast<std::size_t>(n));
        // Tested after each chunk, so an endless pipe is stopped with at most one chunk held
        // beyond the limit.
        if (text_.size() > ScriptLimits::kMaxBytes) {
            if (!fromStdin) ::close(fd);
            text_.clear();
            // clear() alone keeps the string's room; this asks for the memory back.
            text_.shrink_to_fit();
            error = tooLarge(option, path, ScriptLimits::kMaxBytes, true);
            return false;
        }
    }
    if (!fromStdin) ::close(fd);
    inMemory_ = true;
    return rewind(error);
}

// Goes back to the first line with a new parser, so line numbers, limits and the held touch start
// over and a second pass accepts what the first did. The buffer is marked empty because its bytes
// belong to the old position. The size and time noted by check() stay, for the second pass to
// compare against.
bool ScriptReader::rewind(std::string& error) {
    parser_ = ScriptParser(name_, replay_);
    textPos_ = 0;
    bufferPos_ = bufferEnd_ = 0;
    atEnd_ = false;
    bytesRead_ = 0;
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) != 0) {
        error = option_ + ": cannot read " + quotedPath(path_) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Returns false both at the end and on failure; only a failure sets `error`. Text after the last
// '\n' is given as one more line, even when empty, and the call after that returns false.
bool ScriptReader::readLine(std::string& line, std::string& error) {
    line.clear();
    if (atEnd_) return false;
    auto tooLong = [&] {
        // The parser has not counted this line yet, hence the + 1.
        error = printable(name_) + ":" + std::to_string(parser_.lineNumber() + 1) + ": expected a line of at most " +
                std::to_string(ScriptLimits::kMaxLineBytes) + " bytes, got more";
        return false;
    };
    if (inMemory_) {
        const std::size_t end = text_.find('\n', textPos_);
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        if (stop - textPos_ > ScriptLimits::kMaxLineBytes) return tooLong();
        line.assign(text_, textPos_, stop - textPos_);
        // May step one past the end of the text after the last line; `atEnd_` then keeps the
        // position from being used again.
        textPos_ = stop + 1;
        if (end == std::string::npos) atEnd_ = true;
        return true;
    }
    for (;;) {
        if (bufferPos_ == bufferEnd_) {
            // Compared before each refill once check() has noted a size, including the read that
            // finds the end. Commands already in the buffer when the file changes are still handed
            // out.
            if (checkedSize_ >= 0 && !unchanged()) {
                error = option_ + ": " + quotedPath(path_) + " changed after it was checked; it was not run further";
                return false;
            }
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                error = option_ + ": cannot read " + quotedPath(path_) + ": " + std::strerror(errno);
                return false;
            }
            if (n == 0) {
                atEnd_ = true;
                return true;  // the last line, without a '\n' (maybe empty)
            }
            bytesRead_ += static_cast<std::uint64_t>(n);
            // The file may have grown since it was opened.
            if (bytesRead_ > ScriptLimits::kMaxBytes) {
                error = tooLarge(option_, path_, ScriptLimits::kMaxBytes, true);
                return false;
            }
            bufferPos_ = 0;
            bufferEnd_ = static_cast<std::size_t>(n);
        }
        const char* start = buffer_.data() + bufferPos_;
        const void* newline = std::memchr(start, '\n', bufferEnd_ - bufferPos_);
        // A line may lie across two reads: one of 20 bytes that begins 6 bytes before the end of
        // the buffer is added as 6 and then 14. The length is tested before each piece is added,
        // so `line` never grows past the limit.
        const std::size_t take = newline ? static_cast<const char*>(newline) - start : bufferEnd_ - bufferPos_;
        if (line.size() + take > ScriptLimits::kMaxLineBytes) return tooLong();
        line.append(start, take);
        bufferPos_ += take;
        if (newline) {
            // Steps over the '\n', which is not part of the line.
            ++bufferPos_;
            return true;
        }
    }
}

// Looks at the open descriptor, not at the path, so it notices writes to this file but not another
// file put under its name. The time is joined into one number of nanoseconds: 2 s and 5 ns give
// 2000000005. A failed fstat counts as changed.
bool ScriptReader::unchanged() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && info.st_size == checkedSize_ &&
           static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec == checkedModified_;
}

// Returns the next command, passing over lines that hold none. After false, an empty `error` means
// the script has ended, and a filled one says why it stopped; it is cleared first so an old
// message cannot be taken for a new failure.
bool ScriptReader::next(ScriptCommand& out, std::string& error) {
    error.clear();
    for (;;) {
        if (!readLine(line_, error)) return false;
        switch (parser_.parseLine(line_, out, error)) {
            case ScriptParser::Result::Command: return true;
            case ScriptParser::Result::Error: return false;
            // Leaves only the switch; the loop goes on to the next line.
            case ScriptParser::Result::Nothing: break;
        }
    }
}

// Runs through the whole script without carrying anything out, so that a mistake on the last line
// is found before the first command runs. `plan` is written only when the full pass and the rewind
// both succeed.
bool ScriptReader::check(ScriptPlan& plan, std::string& error) {
    ScriptPlan found;
    std::uint64_t frameCommands = 0;
    ScriptCommand cmd;
    while (next(cmd, error)) {
        ++found.commands;
        if (isFrameCommand(cmd)) ++frameCommands;
        if (cmd.kind == ScriptCommand::Kind::Screenshot) {
            found.screenshots.emplace_back(cmd.line, cmd.file);
            // Kept in step with `screenshots`, one entry for each: how many frame-running commands
            // come before the shot. For screenshot, `wait 1`, screenshot the entries are 0 and 1.
            found.shotAfterFrameCommand.push_back(frameCommands);
        } else if (cmd.kind == ScriptCommand::Kind::Set) {
            // A key set twice keeps its first place and takes the last value: A 1, B 2, A 3
            // becomes A 3, B 2.
            auto same = std::find_if(found.sets.begin(), found.sets.end(), [&](const auto& s) { return s.first == cmd.key; });
            if (same != found.sets.end()) same->second = cmd.value;
            else
                found.sets.emplace_back(cmd.key, cmd.value);
        }
    }
    // The loop also ends on a failure, so the message tells the two apart.
    if (!error.empty()) return false;
    if (fd_ >= 0) {
        struct stat info {};
        if (::fstat(fd_, &info) == 0) {
            // From now on readLine compares the file with these two values before each read. Text
            // held in memory cannot change, so it needs no such mark.
            checkedSize_ = info.st_size;
            checkedModified_ = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        }
    }
    if (!rewind(error)) return false;
    plan = std::move(found);
    return true;
}

}  // namespace host

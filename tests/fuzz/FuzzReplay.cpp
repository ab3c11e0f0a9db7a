// A replay file as `pelagor --replay` reads it before the game starts: the header, then the
// whole file checked within the limits and streamed again. Whatever the bytes, it never
// crashes, a refusal is one short printable line, and what it lets through keeps the rules a
// stranger's file must keep: screenshot names are plain file names, the totals stay within the
// limits, and the second reading gives the commands the check counted.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/replay/ReplayHeader.h"
#include "host/run/Script.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const std::string& replayFile() {
    static const std::string path = [] {
        char dir[] = "/tmp/pelagor-fuzz-replay-XXXXXX";
        if (!::mkdtemp(dir)) std::abort();
        return std::string(dir) + "/fuzz.replay";
    }();
    return path;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = replayFile();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    std::string error;
    host::ReplayOptions header;
    if (!host::readReplayHeader(path, header, error)) {
        fuzz::expectShortPrintable(error);
        return 0;
    }
    if (header.windowWidth < 1 || header.windowWidth > 8192 || header.windowHeight < 1 || header.windowHeight > 8192)
        fail("a window beyond the limit was let through");

    host::ScriptReader reader;
    host::ScriptPlan plan;
    if (!reader.open(path, "--replay", true, error) || !reader.check(plan, error)) {
        fuzz::expectShortPrintable(error);
        return 0;
    }
    if (plan.commands > host::ScriptLimits::kMaxCommands) fail("more commands than the limit");
    if (plan.screenshots.size() > host::ScriptLimits::kMaxScreenshots) fail("more screenshots than the limit");
    for (const auto& [line, file] : plan.screenshots) {
        if (file.empty() || file.size() > host::kMaxPlainName || file.front() == '.' ||
            file.find('/') != std::string::npos || file.find('\0') != std::string::npos)
            fail("a screenshot name that is not a plain file name");
    }
    std::uint64_t commands = 0;
    double seconds = 0;
    host::ScriptCommand cmd;
    while (reader.next(cmd, error)) {
        ++commands;
        using Kind = host::ScriptCommand::Kind;
        if (cmd.kind == Kind::Wait) seconds += cmd.seconds;
        else if (cmd.kind == Kind::Frames)
            seconds += static_cast<double>(cmd.frames) / 60.0;
        else if (cmd.kind == Kind::Step)
            seconds += cmd.step;
    }
    if (!error.empty()) fail("the second reading refused what the check let through");
    if (commands != plan.commands) fail("the second reading gave other commands than the check");
    if (seconds > host::ScriptLimits::kMaxGameSeconds + 1e-6) fail("more game seconds than the limit");
    return 0;
}

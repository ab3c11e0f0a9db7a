#pragma once
// Helpers of the bridge tests: a capture of the debug log, a line-list comparison that prints
// expected and got, and the environment Java starts in.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "tests/support/ScopedEnv.h"

namespace bridge_test {

// Collects every debug log line while it exists; safe to log into from any thread.
class LogCapture {
public:
    LogCapture() {
        id_ = engine::addLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { engine::removeLogSink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines logged since the last take.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(lines_);
        return taken;
    }

private:
    engine::SinkId id_ = 0;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// While it lives, none of the caller's settings that change how Java starts: the host's libjvm
// search (PELAGOR_LIBJVM, JAVA_HOME) and the options the VM picks up from the environment,
// which it also announces on stderr. Held around every host::startJava of the tests.
class JavaStartEnvironment {
public:
    JavaStartEnvironment()
        : env_{{"PELAGOR_LIBJVM", std::nullopt},
               {"JAVA_HOME", std::nullopt},
               {"JAVA_TOOL_OPTIONS", std::nullopt},
               {"_JAVA_OPTIONS", std::nullopt},
               {"JDK_JAVA_OPTIONS", std::nullopt}} {}

private:
    test_support::ScopedEnv env_;
};

// Splits "a|b|c" into lines; "" is no line at all.
inline std::vector<std::string> splitLines(std::string_view joined) {
    std::vector<std::string> lines;
    if (joined.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = joined.find('|', start);
        lines.emplace_back(joined.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return lines;
        start = bar + 1;
    }
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += "\n    \"" + line + "\"";
    return joined.empty() ? "\n    (none)" : joined;
}

// Compares line by line; an expected line ending in '*' matches any line that starts with
// what comes before the '*'.
inline testing::AssertionResult linesMatch(const std::vector<std::string>& expected,
                                           const std::vector<std::string>& got) {
    bool same = expected.size() == got.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) {
        const std::string& want = expected[i];
        if (!want.empty() && want.back() == '*') {
            same = got[i].compare(0, want.size() - 1, want, 0, want.size() - 1) == 0;
        } else {
            same = got[i] == want;
        }
    }
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected lines:" << joinLines(expected) << "\n  got:" << joinLines(got);
}

}  // namespace bridge_test

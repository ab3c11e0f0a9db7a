#pragma once
// Tests that need a tool of the machine (Xvfb, xdotool, openbox, ...) skip where it is missing,
// so a developer without it still runs the rest. Under CI=true they fail instead: CI installs
// every tool (tools/setup.sh), and a skip there would hide a broken set-up.
//
//     if (!x.ready()) PELAGOR_SKIP_WITHOUT_TOOL(x.problem());

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace test_support {

inline bool toolsRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace test_support

#define PELAGOR_SKIP_WITHOUT_TOOL(why)                                                     \
    do {                                                                                   \
        if (::test_support::toolsRequired()) {                                             \
            FAIL() << (why) << " (CI=true: CI installs every tool, so this is a failure)"; \
        } else {                                                                           \
            GTEST_SKIP() << (why);                                                         \
        }                                                                                  \
    } while (0)

// `pelagor`: the game in a window, or headless for scripts and tests (see --help).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/HeadlessPlatform.h"
#include "host/run/Options.h"
#include "host/run/Runner.h"
#include "host/common/StopSignals.h"
#include "host/desktop/WindowPlatform.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELAGOR_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELAGOR_ASAN 1
#endif

#ifdef PELAGOR_ASAN
// Sanitizer builds: the embedded Java VM handles SIGSEGV itself, and LeakSanitizer's
// stop-the-world tracer crashes among the VM's threads at exit, so the game's own binary runs
// without leak checking (the in-process test binaries keep it). ASAN_OPTIONS still overrides.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"; }
#endif

int main(int argc, char** argv) {
    host::installStopSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    std::string error;
    if (!host::parseOptions(args, options, error)) {
        std::fprintf(stderr, "pelagor: %s\nTry 'pelagor --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("pelagor " PELAGOR_VERSION);
        return 0;
    }

    std::unique_ptr<host::HostPlatform> platform;
    if (options.headless) {
        platform = std::make_unique<host::HeadlessPlatform>();
    } else {
        platform = host::createWindowPlatform();
    }
    host::RunSetup setup;
    setup.exitProcess = true;  // the run ends the process itself, once everything is saved
    return host::runGame(options, *platform, setup);
}

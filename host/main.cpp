// `pelagor`: the game in a window, or headless for scripts and tests (see --help).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/HeadlessPlatform.h"
#include "host/Options.h"
#include "host/Runner.h"

#if PELAGOR_HAVE_WINDOW
#include "host/WindowPlatform.h"
#endif

// Turns the arguments into options, picks the headless or window platform and hands both to
// runGame, whose result is the exit code. Bad arguments, or window mode in a build without it,
// exit with 2.
int main(int argc, char** argv) {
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

    std::unique_ptr<host::HostPlatform> platform;
    if (options.headless) {
        platform = std::make_unique<host::HeadlessPlatform>();
    } else {
#if PELAGOR_HAVE_WINDOW
        platform = host::createWindowPlatform();
#else
        // There is no silent fall back to headless; the user has to ask for it.
        std::fprintf(stderr, "pelagor: window mode is not built; use --headless\n");
        return 2;
#endif
    }
    return host::runGame(options, *platform);
}

/*
 * Sets up a run without a window: image decoding and fonts come from SDL, no renderer is installed
 * here, and the online board is configured from the environment alone.
 */
#include "host/headless/HeadlessPlatform.h"

#include <cstdlib>

#include "engine/Log.h"
#include "engine/Platform.h"

#include "platform/sdl/SdlPlatform.h"

namespace host {

bool HeadlessPlatform::open(const HostOptions& options, std::string& error) {
    (void)options;
    (void)error;
    engine::PlatformBackends backends;
    backends.images = sdl::createImageDecoder();
    backends.fonts = sdl::createFontBackend();
    engine::installPlatform(backends);
    return true;
}

BoardSettings HeadlessPlatform::boardSettings() const {
    BoardSettings board;
    const char* server = std::getenv("PELAGOR_BOARD_SERVER");
    // An unset or empty server leaves the defaults, and a name given without a server is ignored.
    if (!server || !*server) return board;
    board.on = true;
    board.server = server;
    if (const char* name = std::getenv("PELAGOR_BOARD_NAME")) board.name = name;
    return board;
}

}  // namespace host

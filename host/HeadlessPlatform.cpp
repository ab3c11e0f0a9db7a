#include "host/HeadlessPlatform.h"

#include "engine/Log.h"
#include "engine/Platform.h"

#if PELAGOR_HAVE_SDL
#include "platform/sdl/SdlPlatform.h"
#endif

namespace host {

bool HeadlessPlatform::open(const HostOptions& options, std::string& error) {
    (void)options;
    (void)error;
#if PELAGOR_HAVE_SDL
    engine::PlatformBackends backends;
    backends.images = sdl::createImageDecoder();
    backends.fonts = sdl::createFontBackend();
    engine::installPlatform(backends);
#else
    engine::logLine("host: headless: this build has no platform/sdl; images do not load and text sizes are estimates");
#endif
    return true;
}

}  // namespace host

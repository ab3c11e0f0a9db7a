/*
 * Opens a platform with no window or renderer: it installs just an image decoder and a font
 * backend, and reports success unconditionally.
 */
#include "host/HeadlessPlatform.h"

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

}  // namespace host

#include "host/headless/OffscreenRenderer.h"

#include "host/common/SeaMirror.h"
#include "platform/sdl/SdlPlatform.h"

namespace host {

// One per process: the engine keeps an installed renderer for good, so a later run in the same
// process (tests) finds and reuses it. The sea is mirrored past its edge as in the window, so a
// screenshot shows what a player saw.
std::shared_ptr<GatedRenderer>& offscreenRenderer() {
    static std::shared_ptr<GatedRenderer> renderer;
    if (!renderer && !engine::hasRenderBackend()) {
        std::shared_ptr<engine::RenderBackend> inner(sdl::createOffscreenRenderer());
        if (inner) {
            renderer = std::make_shared<GatedRenderer>(std::make_shared<SeaMirrorRenderer>(std::move(inner)));
            engine::PlatformBackends backends;
            backends.renderer = renderer;
            engine::installPlatform(backends);
        }
    }
    return renderer;
}

}  // namespace host

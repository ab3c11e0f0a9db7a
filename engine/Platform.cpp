// The null backends, in force for every seam a host leaves out, and the resource root.

#include "Platform.h"

namespace engine {
namespace {

// Reports every decode as a failure with a reason; the inherited `probe` calls `decode`, so it
// fails the same way.
class NullImageDecoder : public ImageDecoder {
public:
    bool decode(const std::string&, Image&, std::string& error) override {
        error = "no image decoder is installed";
        return false;
    }
};

class NullFontBackend : public FontBackend {
public:
    // A rough size: half an em per character, one line high.
    Size measureText(const std::string&, float pointSize, const std::string& text) override {
        // Ten bytes at 20 points give 0.5 * 20 * 10 = 100 wide and 20 high; `size()` counts bytes,
        // and the font path plays no part.
        return Size(0.5f * pointSize * static_cast<float>(text.size()), pointSize);
    }
};

class NullRenderer : public RenderBackend {
public:
    bool wantsFrame() const override { return false; }
    void beginFrame(Size) override {}
    void drawSprite(const SpriteQuad&) override {}
    void drawText(const TextQuad&) override {}
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string& error) override {
        error = "no renderer is running (screenshots need the drawing backend)";
        return false;
    }
};

class NullAudio : public AudioBackend {
public:
    void playMusic(const std::string&, const std::string&, bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void playEffect(const std::string&, const std::string&, const EffectParams&) override {}
    void stopAllEffects() override {}
};

class NullMessageBoxes : public MessageBoxBackend {
public:
    void shown(const std::string&, const std::string&) override {}
};

struct Installed {
    PlatformBackends backends;
    // Set when a host passes a renderer and cleared by `installNullPlatform`; the renderer's own
    // type is not looked at.
    bool realRenderer = false;
    std::string root = ".";
};

PlatformBackends nullBackends() {
    PlatformBackends b;
    b.images = std::make_shared<NullImageDecoder>();
    b.fonts = std::make_shared<NullFontBackend>();
    b.renderer = std::make_shared<NullRenderer>();
    b.audio = std::make_shared<NullAudio>();
    b.messageBoxes = std::make_shared<NullMessageBoxes>();
    return b;
}

Installed& installed() {
    // Built on the first call, with the null backends already in place, so the accessors below can
    // dereference without a check.
    static Installed s = [] {
        Installed i;
        i.backends = nullBackends();
        return i;
    }();
    return s;
}

}  // namespace

void installPlatform(const PlatformBackends& backends) {
    Installed& s = installed();
    // Successive calls add up: one with just images, then one with just audio, leaves both
    // installed.
    if (backends.images) s.backends.images = backends.images;
    if (backends.fonts) s.backends.fonts = backends.fonts;
    if (backends.renderer) {
        s.backends.renderer = backends.renderer;
        s.realRenderer = true;
    }
    if (backends.audio) s.backends.audio = backends.audio;
    if (backends.messageBoxes) s.backends.messageBoxes = backends.messageBoxes;
}

void installNullPlatform() {
    Installed& s = installed();
    // Replacing the whole set drops the references held here, so a backend nobody else owns is
    // destroyed. A reference taken earlier from an accessor may then dangle; fetch it again after
    // any install.
    s.backends = nullBackends();
    s.realRenderer = false;
}

ImageDecoder& imageDecoder() { return *installed().backends.images; }
FontBackend& fontBackend() { return *installed().backends.fonts; }
RenderBackend& renderBackend() { return *installed().backends.renderer; }
bool hasRenderBackend() { return installed().realRenderer; }
AudioBackend& audioBackend() { return *installed().backends.audio; }
MessageBoxBackend& messageBoxBackend() { return *installed().backends.messageBoxes; }

void setResourceRoot(const std::string& directory) { installed().root = directory; }
const std::string& resourceRoot() { return installed().root; }

std::string resourcePath(const std::string& name) {
    const std::string& root = installed().root;
    // `name.empty()` is tested first because `front()` on an empty string is undefined. An
    // absolute name bypasses the root.
    if (root.empty() || (!name.empty() && name.front() == '/')) return name;
    // The root is not empty here, so `back()` is valid. Both "data" and "data/" with "a.png" give
    // "data/a.png"; the default root gives "./a.png".
    return root.back() == '/' ? root + name : root + "/" + name;
}

}  // namespace engine

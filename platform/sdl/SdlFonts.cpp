// Font cache over SDL_ttf and the font backend that measures text with it.

#include "platform/sdl/SdlFonts.h"

#include <cmath>

#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"

namespace sdl {

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() {
    // Every font is closed before TTF_Quit(), since a TTF_Font must not be closed once SDL_ttf
    // itself has shut down.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (initialised_) TTF_Quit();
}

// Halves round away from zero, so 12.5 gives 13, while 0.3 rounds to 0 and is lifted to 1. The
// result is part of the cache key: 11.6 and 12.4 share one font of size 12.
int FontCache::roundedSize(float pixelSize) {
    const long rounded = std::lround(pixelSize);
    return rounded < 1 ? 1 : static_cast<int>(rounded);
}

// Starts SDL_ttf on the first request. A failure is remembered, so later calls return at once and
// the reason is logged a single time.
bool FontCache::ready() {
    if (initialised_) return true;
    if (initFailed_) return false;
    if (TTF_Init() != 0) {
        engine::logLine("fonts: cannot start SDL_ttf: %s", TTF_GetError());
        initFailed_ = true;
        return false;
    }
    initialised_ = true;
    return true;
}

TTF_Font* FontCache::font(const std::string& path, float pixelSize) {
    if (!ready()) return nullptr;
    const auto key = std::make_pair(path, roundedSize(pixelSize));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Failures are kept by path alone, so a file that failed at one size is not tried at another.
    // Sizes already open are still served, because the cache is searched first.
    if (failed_.count(path)) return nullptr;
    // TTF sizes are points at 72 dpi, which makes one point one pixel.
    TTF_Font* font = TTF_OpenFont(path.c_str(), key.second);
    if (!font) {
        engine::logLine("fonts: cannot open '%s': %s", path.c_str(), TTF_GetError());
        failed_.insert(path);
        return nullptr;
    }
    fonts_.emplace(key, font);
    return font;
}

namespace {

class SdlFontBackend : public engine::FontBackend {
public:
    engine::Size measureText(const std::string& path, float pointSize, const std::string& text) override {
        TTF_Font* font = FontCache::instance().font(path, pointSize);
        if (!font) return estimate(pointSize, text);
        int w = 0, h = 0;
        // Empty text has no width but keeps the font's line height, so an empty label still takes
        // up one line.
        if (text.empty()) return engine::Size(0, static_cast<float>(TTF_FontHeight(font)));
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return estimate(pointSize, text);
        return engine::Size(static_cast<float>(w), static_cast<float>(h));
    }

private:
    // The null backend's rule: half an em per character, one line high.
    static engine::Size estimate(float pointSize, const std::string& text) {
        // Five ASCII letters at size 20 come out as 50 x 20.
        return engine::Size(0.5f * pointSize * static_cast<float>(text.size()), pointSize);
    }
};

}  // namespace

std::shared_ptr<engine::FontBackend> createFontBackend() { return std::make_shared<SdlFontBackend>(); }

}  // namespace sdl

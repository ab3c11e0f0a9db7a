#pragma once
// The open TrueType fonts, shared by the font backend (sizes) and the renderer (pictures of
// text), so both set a label with the same face. One TTF_Font per (file, pixel size), opened on
// first use and kept for the life of the process. Needs no display.

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace sdl {

class FontCache {
public:
    static FontCache& instance();

    // The font at `path` set at `pixelSize` (rounded, at least 1). nullptr when the file
    // cannot be opened; that is logged once per file.
    TTF_Font* font(const std::string& path, float pixelSize);
    static int roundedSize(float pixelSize);

    ~FontCache();

private:
    FontCache() = default;
    bool ready();
    bool initialised_ = false;
    bool initFailed_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
};

}  // namespace sdl

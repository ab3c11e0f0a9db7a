#pragma once
// Draws one texture. Content size is the image's size; the anchor starts at the centre.

#include <string>

#include "Node.h"
#include "Texture.h"

namespace engine {

class Sprite : public Node {
public:
    // Autoreleased. A file that cannot be loaded shows the cache's placeholder of the
    // picture's size (TextureCache.h), so a screen that uses it at once still works.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    const char* typeName() const override { return "Sprite"; }

    // Shows another picture; the content size becomes its size.
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    // The file name of the picture shown, a placeholder's too ("" for a sprite without a texture).
    const std::string& file() const;
    // Mirrors the picture only; boundingBox() is unchanged.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }

    void draw(RenderBackend& renderer, const AffineTransform& toWindow) override;
    void writeState(StateWriter& out) const override;

protected:
    Sprite();

private:
    Ref<Texture> texture_;
    bool flippedX_ = false;
};

}  // namespace engine

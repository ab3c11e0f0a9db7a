/*
 * Shows a texture as a node: setting the texture sets the content size, and drawing hands the
 * renderer one quad built from the node's current size, opacity and mirroring.
 */
#include "Sprite.h"

#include "Director.h"
#include "Platform.h"
#include "StateWriter.h"

namespace engine {

namespace detail {
void writeNodeState(StateWriter& out, const Node& node, const std::string& file);  // Node.cpp
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

// A file the cache cannot load gives its placeholder (logged there).
Sprite* Sprite::create(const std::string& file) {
    return createWithTexture(Director::getInstance()->textureCache()->addImage(file));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = new Sprite();
    sprite->init();
    sprite->setTexture(texture);
    sprite->autorelease();
    return sprite;
}

void Sprite::setTexture(Texture* texture) {
    texture_.reset(texture);
    // Without a texture the size falls back to Size(), so the old picture's size does not linger.
    setContentSize(texture ? texture->size() : Size());
}

const std::string& Sprite::file() const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string none;
    return texture_ ? texture_->name() : none;
}

void Sprite::draw(RenderBackend& renderer, const AffineTransform& toWindow) {
    if (!texture_) return;
    SpriteQuad quad;
    quad.texture = texture_.get();
    quad.transform = toWindow;
    // Taken from the node, not the texture, so the quad follows a content size changed after
    // setTexture.
    quad.width = contentSize().width;
    quad.height = contentSize().height;
    quad.opacity = opacity();
    quad.flippedX = flippedX_;
    renderer.drawSprite(quad);
}

void Sprite::writeState(StateWriter& out) const { detail::writeNodeState(out, *this, file()); }

}  // namespace engine

// The sea drawn mirrored around itself: SeaMirror.h.

#include "host/common/SeaMirror.h"

#include <algorithm>

#include "engine/Texture.h"

namespace host {

// The window size kept here is what drawSprite tests the copies against, so it must be set before
// the frame's first sprite.
void SeaMirrorRenderer::beginFrame(engine::Size windowPixels) {
    frame_ = windowPixels;
    copies_ = 0;
    inner_->beginFrame(windowPixels);
}

void SeaMirrorRenderer::drawSprite(const engine::SpriteQuad& quad) {
    if (!quad.texture || quad.texture->name() != kSeaPicture || quad.width <= 0 || quad.height <= 0) {
        inner_->drawSprite(quad);
        return;
    }
    const float w = quad.width, h = quad.height;
    for (int column = -1; column <= 1; ++column) {
        for (int row = -1; row <= 1; ++row) {
            if (column == 0 && row == 0) continue;
            // In the picture's own space: x -> -x (left), 2w - x (right); the same for y.
            engine::AffineTransform mirror;
            if (column != 0) {
                mirror.a = -1;
                // The right copy flips x about the shared edge: with w = 100, x = 100 stays at 100
                // and x = 0 goes to 200. The left copy needs no shift, as x = 0 is its shared
                // edge.
                mirror.tx = column > 0 ? 2 * w : 0;
            }
            if (row != 0) {
                mirror.d = -1;
                mirror.ty = row > 0 ? 2 * h : 0;
            }
            engine::SpriteQuad copy = quad;
            copy.transform = quad.transform.concat(mirror);
            const engine::Rect box = copy.transform.applyToRect(engine::Rect(0, 0, w, h));
            // A copy that only touches the frame's edge counts as outside: a box at x = -100 with
            // width 100 ends at 0 and is skipped.
            if (box.origin.x >= frame_.width || box.origin.y >= frame_.height || box.origin.x + box.size.width <= 0 ||
                box.origin.y + box.size.height <= 0)
                continue;
            inner_->drawSprite(copy);
            ++copies_;
        }
    }
    inner_->drawSprite(quad);
}

}  // namespace host

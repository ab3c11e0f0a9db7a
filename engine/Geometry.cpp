/*
 * Builds the bounding box of a transformed rectangle, and inverts and composes affine transforms.
 */
#include "Geometry.h"

#include <algorithm>

namespace engine {

Rect AffineTransform::applyToRect(const Rect& r) const {
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                             apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    // A rotation or a negative scale changes which corner is lowest, so all four are compared: a
    // quarter turn (a=0, b=1, c=-1, d=0) takes the rect 0,0,2,1 to x -1..0, y 0..2.
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// A singular transform (a scale of 0) has no inverse; the identity keeps callers finite.
AffineTransform AffineTransform::inverse() const {
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0) return identity();
    const double inv = 1.0 / det;
    AffineTransform r;
    r.a = static_cast<float>(d * inv);
    r.b = static_cast<float>(-b * inv);
    r.c = static_cast<float>(-c * inv);
    r.d = static_cast<float>(a * inv);
    // The offset is undone through the inverted linear part: a scale of 2 with tx 10 gives tx -5,
    // so 14 maps back to 2.
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * inv);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * inv);
    return r;
}

AffineTransform AffineTransform::concat(const AffineTransform& in) const {
    AffineTransform r;
    r.a = a * in.a + c * in.b;
    r.b = b * in.a + d * in.b;
    r.c = a * in.c + c * in.d;
    r.d = b * in.c + d * in.d;
    // The inner offset is transformed before this one is added: scale 2, tx 10 around an inner tx
    // 3 gives 16.
    r.tx = a * in.tx + c * in.ty + tx;
    r.ty = b * in.tx + d * in.ty + ty;
    return r;
}

}  // namespace engine

// Rectangles, transforms, bounding boxes and conversions between spaces.

#include <gtest/gtest.h>

#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "tests/support/EngineFixture.h"

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

namespace {

// Compares the lower-left corner and the size within 1e-3, because turned boxes come from float
// sines and cosines and their expected values are rounded to four decimals. The why text names the
// table row, as the rows of a table share one failing line.
void ExpectRectNear(const Rect& got, const Rect& want, const std::string& why) {
    EXPECT_NEAR(got.minX(), want.minX(), 1e-3) << why;
    EXPECT_NEAR(got.minY(), want.minY(), 1e-3) << why;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3) << why;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3) << why;
}

}  // namespace

TEST(Rect, ContainsIncludesTheEdges) {
    // The last two numbers are a size, not a far corner: this rectangle spans x 10 to 40 and y 20
    // to 60.
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 p;
        bool inside;
        const char* why;
    };
    const Case cases[] = {{{10, 20}, true, "lower-left corner"}, {{40, 60}, true, "upper-right corner"}, {{25, 20}, true, "bottom edge"}, {{40, 30}, true, "right edge"}, {{25, 40}, true, "inside"}, {{9.99f, 30}, false, "just left"}, {{25, 60.01f}, false, "just above"}, {{41, 61}, false, "outside the corner"}};
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.why;
}

TEST(Rect, OverlapCountsTouchingEdges) {
    struct Case {
        Rect a, b;
        bool overlaps;
        const char* why;
    };
    // Rectangles are x, y, width, height. The gap below is 0.01 wide, since a box starting at
    // -5.01 with height 5 ends at -0.01. The last two rows swap the operands, so containment must
    // count whichever rectangle is asked.
    const Case cases[] = {{{0, 0, 10, 10}, {10, 0, 5, 5}, true, "shared vertical edge"},
                          {{0, 0, 10, 10}, {0, 10, 5, 5}, true, "shared horizontal edge"},
                          {{0, 0, 10, 10}, {10, 10, 5, 5}, true, "shared corner"},
                          {{0, 0, 10, 10}, {10.01f, 0, 5, 5}, false, "gap to the right"},
                          {{0, 0, 10, 10}, {0, -5.01f, 5, 5}, false, "gap below"},
                          {{0, 0, 10, 10}, {2, 2, 1, 1}, true, "inside"},
                          {{2, 2, 1, 1}, {0, 0, 10, 10}, true, "around"}};
    for (const Case& c : cases) EXPECT_EQ(c.a.intersectsRect(c.b), c.overlaps) << c.why;
}

TEST(AffineTransform, ConcatAppliesTheInnerFirstAndInverseUndoesIt) {
    AffineTransform scale;
    scale.a = 2;
    scale.d = 3;
    AffineTransform shift;
    shift.tx = 5;
    shift.ty = -1;
    // Scaling takes (1, 1) to (2, 3) and the shift then gives (7, 2). The opposite order would
    // give (12, 0), so the expected point settles which operand of concat acts first.
    const Vec2 p = shift.concat(scale).apply({1, 1});  // scale, then shift
    EXPECT_EQ(p, Vec2(7, 2));
    const AffineTransform both = shift.concat(scale);
    const Vec2 back = both.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 1, 1e-6);
}

class NodeGeometry : public engine_test::EngineFixture {};

// The box in the parent's space of a 40x20 picture at (100, 50), under its own transform.
TEST_F(NodeGeometry, BoundingBoxFollowsAnchorScaleRotationButNotFlip) {
    // The picture must be known before a sprite is created from it, because the sprite takes its
    // content size, here 40x20, from the picture.
    images->add("box.png", 40, 20);
    struct Case {
        Vec2 anchor;
        float sx, sy, rotation;
        bool flipped;
        Rect box;
        const char* why;
    };
    // Without rotation, the lower-left corner is the position minus anchor times scaled size:
    // doubled in x, the width is 80 and the left edge 100 - 0.5 * 80 = 60. At 45 degrees the half
    // extent is (20 + 10) * 0.7071 = 21.2132 on both axes. A clockwise quarter turn about the
    // corner sends the 40 units of width down and the 20 of height to the right, hence x 100 to
    // 120 and y 10 to 50.
    const Case cases[] = {
        {{0.5f, 0.5f}, 1, 1, 0, false, {80, 40, 40, 20}, "centred"},
        {{0, 0}, 1, 1, 0, false, {100, 50, 40, 20}, "anchored at the lower left"},
        {{1, 1}, 1, 1, 0, false, {60, 30, 40, 20}, "anchored at the upper right"},
        {{0.5f, 0.5f}, 2, 1, 0, false, {60, 40, 80, 20}, "scaled in x"},
        {{0.5f, 0.5f}, 0.5f, 3, 0, false, {90, 20, 20, 60}, "scaled per axis"},
        {{0.5f, 0.5f}, -1, 1, 0, false, {80, 40, 40, 20}, "mirrored by a negative scale"},
        {{0.5f, 0.5f}, 1, 1, 0, true, {80, 40, 40, 20}, "flipped: the box stays"},
        {{0, 0}, 2, 2, 0, true, {100, 50, 80, 40}, "flipped and scaled from the corner"},
        {{0.5f, 0.5f}, 1, 1, 90, false, {90, 30, 20, 40}, "a quarter turn"},
        {{0, 0}, 1, 1, 90, false, {100, 10, 20, 40}, "a clockwise quarter turn about the corner"},
        {{0.5f, 0.5f}, 1, 1, 45, false, {100 - 21.2132f, 50 - 21.2132f, 42.4264f, 42.4264f}, "45 degrees"},
    };
    for (const Case& c : cases) {
        // A fresh sprite per row keeps one row's scale, rotation or flip from leaking into the
        // next. It is never added to a parent, as its box depends on its own transform alone.
        engine::Sprite* s = engine::Sprite::create("box.png");
        s->setPosition(100, 50);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.sx, c.sy);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipped);
        ExpectRectNear(s->boundingBox(), c.box, c.why);
    }
}

TEST_F(NodeGeometry, TransformIsPositionRotationScaleAndAnchor) {
    engine::Node* n = engine::Node::create();
    n->setContentSize({10, 10});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(100, 100);
    n->setScale(2);
    n->setRotation(90);  // clockwise: the node's +x axis points down
    // Traced from the inside out: (10, 5) less the anchor point (5, 5) is (5, 0), doubled it is
    // (10, 0), turned clockwise it is (0, -10), and moved to the position it is (100, 90). Another
    // order of these steps would land elsewhere.
    const Vec2 corner = n->nodeToParentTransform().apply({10, 5});
    EXPECT_NEAR(corner.x, 100, 1e-4);
    EXPECT_NEAR(corner.y, 90, 1e-4);
}

TEST_F(NodeGeometry, ConversionsGoThroughEveryAncestor) {
    engine::Scene* scene = runScene();
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent);
    engine::Node* child = engine::Node::create();
    child->setPosition(10, 10);
    child->setRotation(180);
    parent->addChild(child);

    // The child's own position (10, 10) is added before the parent's scale applies: (-1, -2)
    // becomes (9, 8), doubled (18, 16), and shifted by the parent (118, 216).
    const Vec2 world = child->convertToWorldSpace({1, 2});  // (-1, -2) in parent, then x2 and shifted
    EXPECT_NEAR(world.x, 100 + 2 * 9, 1e-4);
    EXPECT_NEAR(world.y, 200 + 2 * 8, 1e-4);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
}

TEST_F(NodeGeometry, TheDirectorFlipsYWithTheWindowHeight) {
    // The conversions must use the current height, so the window is resized first: y becomes 600 -
    // y while x stays, as in 600 - 100 = 500. Height 768, the fixture's usual window, would give
    // other results.
    director()->openGLView()->setFrameSize({800, 600});
    EXPECT_EQ(director()->winSize(), engine::Size(800, 600));
    EXPECT_EQ(director()->convertToGL({10, 0}), Vec2(10, 600));
    EXPECT_EQ(director()->convertToGL({10, 600}), Vec2(10, 0));
    EXPECT_EQ(director()->convertToUI({30, 100}), Vec2(30, 500));
}

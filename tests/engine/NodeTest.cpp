// The node tree: ownership, draw order, defaults, drawing and the state objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/StateWriter.h"
#include "tests/support/EngineFixture.h"

using engine::Vec2;

namespace {

using engine_test::WatchedNode;

// Takes itself out of its parent as it leaves the scene, as a node that tidies up after
// itself may do.
class Leaver : public WatchedNode {
public:
    // Hands the creator's reference to the autorelease pool, so the node lives on after a drain
    // only if something else retained it.
    static Leaver* create(int* destroyed) {
        auto* n = new Leaver(destroyed);
        n->autorelease();
        return n;
    }
    void onExit() override {
        // The base class exits first, while the node still has its parent. The removal that
        // follows re-enters the parent, which may already be in the middle of removing this node.
        WatchedNode::onExit();
        removeFromParent();
    }

protected:
    using WatchedNode::WatchedNode;
};

// Writes the node through the StateWriter and returns the JSON, so tests can compare the exact
// text, key order included.
std::string StateOf(const engine::Node* node) {
    engine::StateWriter out;
    out.value(node);
    return out.json();
}

}  // namespace

class NodeTest : public engine_test::EngineFixture {};

TEST_F(NodeTest, ThePoolParentsAndListsHoldReferences) {
    int destroyed = 0;
    engine::Node* parent = engine::Node::create();
    // The parent gets a reference of its own from the test; without it the drain below would
    // destroy the parent and its child with it.
    parent->retain();
    WatchedNode* child = WatchedNode::create(&destroyed);
    parent->addChild(child);
    engine::RefVector<WatchedNode> list;
    WatchedNode* listed = WatchedNode::create(&destroyed);
    list.pushBack(listed);
    WatchedNode* loose = WatchedNode::create(&destroyed);
    // The single reference is the pool's. The child and the listed node have two at this point, as
    // their holders retained them.
    EXPECT_EQ(loose->referenceCount(), 1);
    EXPECT_EQ(engine::AutoreleasePool::size(), 4u);

    // Takes one reference from each of the four objects: parent, child and listed go from 2 to 1,
    // and loose goes from 1 to 0 and is destroyed.
    engine::AutoreleasePool::drain();
    EXPECT_EQ(destroyed, 1) << "only the object nobody holds goes with the pool";
    EXPECT_EQ(child->referenceCount(), 1) << "the parent's";
    EXPECT_EQ(listed->referenceCount(), 1) << "the list's";

    list.clear();
    EXPECT_EQ(destroyed, 2);
    parent->release();
    EXPECT_EQ(destroyed, 3) << "a parent releases its children when it goes";
}

TEST_F(NodeTest, RefAdoptTakesOverAndCopiesRetain) {
    int destroyed = 0;
    WatchedNode* fresh = WatchedNode::create(&destroyed);
    // The retain followed by the drain leaves exactly one reference, which belongs to the test and
    // is then passed on to adopt.
    fresh->retain();
    engine::AutoreleasePool::drain();
    {
        // Adopting does not retain, so the count stays 1; a retain here would leave a reference
        // nobody releases. Copying does retain, and when both owners leave the scope the count
        // falls from 2 to 0.
        engine::Ref<WatchedNode> owner = engine::Ref<WatchedNode>::adopt(fresh);
        EXPECT_EQ(fresh->referenceCount(), 1);
        engine::Ref<WatchedNode> copy = owner;
        EXPECT_EQ(fresh->referenceCount(), 2);
        EXPECT_TRUE(copy == owner);
        EXPECT_FALSE(owner == nullptr);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(NodeTest, ChildrenDrawByDepthThenOrderOfAddingNegativeBeforeTheParent) {
    for (const char* name : {"parent.png", "a.png", "b.png", "c.png", "d.png", "e.png"}) images->add(name, 4, 4);
    engine::Scene* scene = runScene();
    engine::Sprite* parent = engine::Sprite::create("parent.png");
    scene->addChild(parent);
    parent->addChild(engine::Sprite::create("a.png"), 2);
    parent->addChild(engine::Sprite::create("b.png"), -1);
    parent->addChild(engine::Sprite::create("c.png"), 0);
    parent->addChild(engine::Sprite::create("d.png"), 2);
    parent->addChild(engine::Sprite::create("e.png"), -1);
    step();
    // The two children at -1 come before the parent, then c at 0, then a and d at 2. Equal depths
    // keep the order of adding, which gives b before e and a before d.
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"b.png", "e.png", "parent.png", "c.png", "a.png", "d.png"}));

    // Index 2 is c whether the list is in order of adding (a, b, c, d, e) or sorted by depth (b,
    // e, c, a, d), so the lookup does not depend on when sorting happens.
    engine::Node* c = parent->children()[2];
    c->setLocalZOrder(5);
    step();
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"b.png", "e.png", "parent.png", "a.png", "d.png", "c.png"}));
    // The scene itself, the parent and its five children: the count includes the node it is asked
    // of.
    EXPECT_EQ(scene->countNodesInTree(), 7u);

    engine::Sprite* tagged = engine::Sprite::create("a.png");
    tagged->setTag(3);
    parent->addChild(tagged, -5);
    EXPECT_EQ(parent->childByTag(3), tagged) << "addChild(child, z) keeps the child's tag";
    // The arguments after the child are the depth and then the tag, so this node has depth 1 and
    // tag 7.
    parent->addChild(engine::Sprite::create("e.png"), 1, 7);
    EXPECT_EQ(parent->childByTag(7)->localZOrder(), 1);
    EXPECT_EQ(parent->childByTag(42), nullptr);
}

TEST_F(NodeTest, InvisibleNodesSkipTheirSubtreeAndOpacityIsNotInherited) {
    images->add("p.png", 4, 4);
    images->add("k.png", 4, 4);
    engine::Scene* scene = runScene();
    engine::Sprite* parent = engine::Sprite::create("p.png");
    engine::Sprite* kid = engine::Sprite::create("k.png");
    parent->addChild(kid);
    scene->addChild(parent);
    parent->setOpacity(100);
    step();
    ASSERT_EQ(renderer->lastFrame.size(), 2u);
    // The parent is drawn first, so entry 0 is its quad and entry 1 the child's.
    EXPECT_EQ(renderer->lastFrame[0].opacity, 100);
    EXPECT_EQ(renderer->lastFrame[1].opacity, 255) << "the child keeps its own opacity";

    parent->setVisible(false);
    step();
    // The child's own flag is still true here; it is missing from the frame because its parent is
    // skipped together with its subtree.
    EXPECT_TRUE(renderer->lastFrame.empty());
    parent->setVisible(true);
    kid->setVisible(false);
    step();
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"p.png"});
}

TEST_F(NodeTest, SpriteQuadCarriesTheWindowTransformSizeAndFlip) {
    images->add("ship.png", 40, 20);
    engine::Scene* scene = runScene();
    engine::Node* holder = engine::Node::create();
    holder->setPosition(100, 0);
    scene->addChild(holder);
    engine::Sprite* ship = engine::Sprite::create("ship.png");
    ship->setPosition(50, 60);
    ship->setFlippedX(true);
    holder->addChild(ship);
    step();
    ASSERT_EQ(renderer->lastFrame.size(), 1u);
    const engine_test::DrawnQuad& q = renderer->lastFrame[0];
    EXPECT_EQ(q.width, 40);
    EXPECT_EQ(q.height, 20);
    EXPECT_TRUE(q.flippedX);
    // The flip travels as a separate flag and leaves the transform alone: a mirrored transform
    // would put the content origin at the right edge, x 170 instead of 130.
    EXPECT_EQ(q.transform.apply({0, 0}), Vec2(130, 50)) << "content origin: 100 + 50 - 20, 60 - 10";
    EXPECT_EQ(renderer->lastWindow, engine::Size(1024, 768));
}

TEST_F(NodeTest, DefaultsOfEachKindOfNode) {
    images->add("pic.png", 30, 10);
    struct Case {
        engine::Node* node;
        Vec2 anchor;
        engine::Size size;
        const char* why;
    };
    // The test font measures 10 units per character and takes the font size as height, so "abc" at
    // 12 is 30x12. Nothing here retains the nodes, so the rows must be read before the pool is
    // drained.
    const Case cases[] = {
        {engine::Node::create(), {0, 0}, {0, 0}, "node"},
        {engine::Layer::create(), {0, 0}, {1024, 768}, "layer: the window"},
        {engine::Scene::create(), {0, 0}, {1024, 768}, "scene: the window"},
        {engine::Menu::create({}), {0, 0}, {1024, 768}, "menu"},
        {engine::Sprite::create("pic.png"), {0.5f, 0.5f}, {30, 10}, "sprite: its picture"},
        {engine::Sprite::create("missing.png"), {0.5f, 0.5f}, {64, 64}, "sprite without its picture: the placeholder"},
        {engine::Label::createWithTTF("abc", "f.ttf", 12), {0.5f, 0.5f}, {30, 12}, "label: its text"},
        {engine::MenuItemImage::create("pic.png", "pic.png", nullptr), {0.5f, 0.5f}, {30, 10}, "item: its picture"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->anchorPoint(), c.anchor) << c.why;
        EXPECT_EQ(c.node->contentSize(), c.size) << c.why;
        EXPECT_EQ(c.node->scaleX(), 1) << c.why;
        EXPECT_TRUE(c.node->isVisible()) << c.why;
        EXPECT_EQ(c.node->opacity(), 255) << c.why;
    }
}

TEST_F(NodeTest, StateObjectsOfNodesSpritesLabelsAndItems) {
    images->add("fish.png", 8, 8);
    engine::Sprite* fish = engine::Sprite::create("fish.png");
    fish->setPosition(1.5f, -2);
    fish->setScale(0.5f, 2);
    fish->setRotation(30);
    fish->setOpacity(9);
    fish->setVisible(false);
    engine::Node* plain = engine::Node::create();
    engine::Label* label = engine::Label::createWithTTF("0/6 \"ok\"", "f.ttf", 10);
    engine::MenuItemImage* item = engine::MenuItemImage::create("fish.png", "", nullptr);
    item->setEnabled(false);

    // Numbers are written in their shortest form, -2 rather than -2.0, and the scale as an x, y
    // pair. The comparison is textual, so a changed key order or number format fails it.
    EXPECT_EQ(StateOf(fish),
              R"({"file":"fish.png","x":1.5,"y":-2,"visible":false,"opacity":9,"scale":[0.5,2],"rotation":30})");
    EXPECT_EQ(StateOf(plain), R"({"file":"","x":0,"y":0,"visible":true,"opacity":255,"scale":[1,1],"rotation":0})");
    // A label is written as a bare JSON string instead of an object, with its quotes escaped. A
    // menu item has a shorter object of its own, with just the file and the enabled flag.
    EXPECT_EQ(StateOf(label), R"("0/6 \"ok\"")");
    EXPECT_EQ(StateOf(item), R"({"file":"fish.png","enabled":false})");
}

TEST_F(NodeTest, LabelsMeasureThroughTheFontBackendOnlyWhenTheTextChanges) {
    engine::Scene* scene = runScene();
    engine::Label* label = engine::Label::createWithTTF("12", "fonts/Britannic Bold.ttf", 20);
    scene->addChild(label);
    // Creating the label already measures once, so the later counts start from 1.
    EXPECT_EQ(fonts->measures, 1);
    EXPECT_EQ(fonts->lastPath, "/res/fonts/Britannic Bold.ttf");
    label->setString("12");
    EXPECT_EQ(fonts->measures, 1) << "same text: not measured again";
    label->setString("123");
    EXPECT_EQ(fonts->measures, 2);
    // Three characters at 10 units each by the font size 20: the content size has followed the new
    // text before any frame is drawn.
    EXPECT_EQ(label->contentSize(), engine::Size(30, 20));
    step();
    ASSERT_EQ(renderer->lastFrame.size(), 1u);
    EXPECT_TRUE(renderer->lastFrame[0].text);
    EXPECT_EQ(renderer->lastFrame[0].name, "123");
    EXPECT_EQ(renderer->lastFrame[0].fontPath, "/res/fonts/Britannic Bold.ttf");
}

TEST_F(NodeTest, RemovingAChildExitsAndCleansItUnlessAskedNotTo) {
    engine::Scene* scene = runScene();
    engine::Node* kept = engine::Node::create();
    engine::Node* cleaned = engine::Node::create();
    scene->addChild(kept);
    scene->addChild(cleaned);
    int fired = 0;
    kept->schedule("t", [&](float) { ++fired; });
    cleaned->schedule("t", [&](float) { ++fired; });
    // The reference keeps this node alive while it is out of the tree. The other node gets none,
    // so it is not used after its removal.
    kept->retain();
    // Passing false skips the cleanup: the node leaves the scene and stops running, but its timers
    // stay registered.
    scene->removeChild(kept, false);
    cleaned->removeFromParent();
    EXPECT_FALSE(kept->isRunning());
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_TRUE(kept->isScheduled("t")) << "without cleanup the timer only waits";
    step(3);
    EXPECT_EQ(fired, 0);
    scene->addChild(kept);
    // Two frames, two calls. The three frames spent outside are not made up for, and the cleaned
    // node's timer adds nothing to the shared counter.
    step(2);
    EXPECT_EQ(fired, 2) << "back in the scene it runs again";
    kept->release();
}

TEST_F(NodeTest, ANodeThatLeavesItsParentInItsOwnOnExitOutlivesTheCall) {
    engine::Scene* scene = runScene();
    int destroyed = 0;
    Leaver* leaver = Leaver::create(&destroyed);
    scene->addChild(leaver);
    engine::AutoreleasePool::drain();  // the scene holds the only reference
    // The node's onExit asks for its removal while this removal is under way. The node has to stay
    // alive until onExit returns and must then be released once; a destroyed count of 1 and an
    // empty child list show both.
    scene->removeChild(leaver);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scene->childCount(), 0u);
    // Runs one more frame to show that the scene can still be updated and drawn after the nested
    // removal.
    step();
}

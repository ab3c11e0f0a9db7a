/*
 * Keeps a tree of reference-counted nodes, places them, draws them, and ties their timers, actions
 * and listeners to their time in the running scene. Entering and leaving travel down from parent
 * to children, resuming or pausing what each node has registered, while cleanup cancels it. Each
 * parent's child list stays sorted by depth and then arrival, which both insertion and drawing
 * rely on. Matrices are computed on request from the stored position, anchor, size, scale and
 * rotation.
 */
#include "Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Action.h"
#include "Director.h"
#include "Platform.h"
#include "StateWriter.h"

namespace engine {

namespace detail {
// The node object of the `state` trace; Sprite passes its file, every other node "".
void writeNodeState(StateWriter& out, const Node& node, const std::string& file) {
    out.beginObject();
    out.field("file", file);
    out.field("x", node.position().x);
    out.field("y", node.position().y);
    out.field("visible", node.isVisible());
    // The cast makes sure the 8-bit opacity is written as a number and not as a character.
    out.field("opacity", static_cast<int>(node.opacity()));
    out.key("scale");
    out.beginArray();
    out.value(node.scaleX());
    out.value(node.scaleY());
    out.endArray();
    out.field("rotation", node.rotation());
    out.endObject();
}
}  // namespace detail

Node::Node() = default;

// A node dies only when nothing holds it, so its registrations must go with it even when it
// was never cleaned up (removed without cleanup, or never added).
Node::~Node() {
    Director* director = Director::getInstance();
    director->scheduler()->unscheduleAllForTarget(this);
    director->actionManager()->removeAllActionsFromTarget(this);
    director->eventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> children;
    // The list is emptied before any child is released, so code run by a child's destruction
    // cannot reach a half-freed list. A child held elsewhere lives on, so its parent pointer is
    // cleared first.
    children.swap(childPtrs_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() {
    Node* node = new Node();
    node->init();
    // The pool now owns the creating reference; the caller must add the node to a parent or retain
    // it to keep it.
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

// ---- Transform ---------------------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }
// Setters like this one only store the value. No matrix is cached, so nothing needs refreshing
// after a change.
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setContentSize(Size s) { contentSize_ = s; }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setLocalZOrder(int z) {
    // Setting the same depth again must not move the node behind its equals in the order. A real
    // change does: with A at z 0 and B at z 1, moving A to 1 gives it a newer arrival, so the
    // order becomes B, A.
    if (z == z_) return;
    z_ = z;
    if (!parent_) return;
    // Like a fresh add at the new depth: last among its new equals.
    arrival_ = parent_->nextArrival_++;
    parent_->sortChildren();
}

// ---- Tree --------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, 0); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    assert(child && "addChild(nullptr)");
    assert(child != this && "a node cannot be its own child");
    assert(!child->parent_ && "the child already has a parent; removeFromParent() it first");
    // Repeats the asserts for builds that compile them out: there a bad child is ignored.
    if (!child || child == this || child->parent_) return;
    child->retain();
    insertChild(child, z);
    // Entering comes last, when the child is already linked and retained, so its onEnter can use
    // parent() or even remove itself. If this node is not running yet, its own onEnter will reach
    // the child later.
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = nextArrival_++;
    // The newcomer has the latest arrival, so it lands after its equals: adding z 0 to depths -1,
    // 0, 0, 2 puts it at index 3. The search needs a sorted list, so this comparison and the one
    // in sortChildren() must stay the same.
    const auto at = std::upper_bound(childPtrs_.begin(), childPtrs_.end(), child, [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childPtrs_.insert(at, child);
}

void Node::sortChildren() {
    std::stable_sort(childPtrs_.begin(), childPtrs_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child) return;
    const auto it = std::find(childPtrs_.begin(), childPtrs_.end(), child);
    if (it == childPtrs_.end()) return;
    // Held apart from our own reference: a node's onExit or cleanup may take it out of this
    // list itself, and that must not free it while it is still being called.
    const Ref<Node> hold(child);
    // The child still has its parent during onExit and cleanup. Without cleanup its timers and
    // actions stay registered but paused, ready to resume if it is added again.
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    // onExit/cleanup may have changed the list; look again.
    const auto again = std::find(childPtrs_.begin(), childPtrs_.end(), child);
    if (again == childPtrs_.end()) return;
    childPtrs_.erase(again);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeFromParent() {
    // Unless something else holds this node, it is freed by the time the call returns, so use no
    // members after it.
    if (parent_) parent_->removeChild(this, true);
}

void Node::removeAllChildren() {
    std::vector<Node*> children;
    // The list is emptied up front, so a child that calls removeFromParent() from its onExit or
    // cleanup is not found and is not released twice. Children added by those hooks go into the
    // new list and stay.
    children.swap(childPtrs_);
    for (Node* child : children) {
        if (child->running_) child->onExit();
        child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::childByTag(int tag) const {
    // Looks at direct children only and returns the first match in draw order when tags repeat.
    for (Node* child : childPtrs_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

std::size_t Node::countNodesInTree() const {
    std::size_t count = 1;
    for (const Node* child : childPtrs_) count += child->countNodesInTree();
    return count;
}

// ---- Life in the running scene -------------------------------------------------------------

// Children are walked over a held copy: an onEnter may add or remove siblings.
void Node::onEnter() {
    // Set before the children are walked, so a child added by another child's onEnter enters at
    // once through addChild(). The running check below then keeps it from entering twice.
    running_ = true;
    Director* director = Director::getInstance();
    director->scheduler()->resumeTarget(this);
    director->actionManager()->resumeTarget(this);
    const std::vector<Ref<Node>> children(childPtrs_.begin(), childPtrs_.end());
    for (const Ref<Node>& child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    // Cleared first, so anything a child's onExit schedules on this node starts out paused.
    running_ = false;
    Director* director = Director::getInstance();
    director->scheduler()->pauseTarget(this);
    director->actionManager()->pauseTarget(this);
    const std::vector<Ref<Node>> children(childPtrs_.begin(), childPtrs_.end());
    for (const Ref<Node>& child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    Director* director = Director::getInstance();
    director->scheduler()->unscheduleAllForTarget(this);
    director->actionManager()->removeAllActionsFromTarget(this);
    director->eventDispatcher()->removeEventListenersForTarget(this);
    const std::vector<Ref<Node>> children(childPtrs_.begin(), childPtrs_.end());
    // The held copy keeps each child alive and the loop valid even if a cleanup changes the list.
    for (const Ref<Node>& child : children) child->cleanup();
}

// ---- Geometry ----------------------------------------------------------------------------

namespace {
// Exact values at the quarter turns, so an upright or quarter-turned box has clean edges.
void cosSin(float degrees, float& cosine, float& sine) {
    // fmod keeps the sign, so negative angles are shifted into 0 to 360: -90 becomes 270, and 450
    // becomes 90. Both then hit an exact case below, where the cosine computed from radians would
    // be slightly off zero.
    const double turned = std::fmod(static_cast<double>(degrees), 360.0);
    const double r = turned < 0 ? turned + 360.0 : turned;
    if (r == 0) {
        cosine = 1;
        sine = 0;
        return;
    }
    if (r == 90) {
        cosine = 0;
        sine = 1;
        return;
    }
    if (r == 180) {
        cosine = -1;
        sine = 0;
        return;
    }
    if (r == 270) {
        cosine = 0;
        sine = -1;
        return;
    }
    const double radians = r * 3.14159265358979323846 / 180.0;
    cosine = static_cast<float>(std::cos(radians));
    sine = static_cast<float>(std::sin(radians));
}
}  // namespace

// T(position) · R(clockwise rotation) · S(scaleX, scaleY) · T(-anchor · contentSize).
AffineTransform Node::nodeToParentTransform() const {
    float cosine, sine;
    cosSin(rotation_, cosine, sine);
    AffineTransform t;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // The translation is chosen so that the anchor lands on the position. For a 100x40 node at
    // (200, 100), anchored at its centre and turned 90 degrees at scale 1, tx is 200 - 20 = 180
    // and ty is 100 + 50 = 150; the centre (50, 20) then maps to (200, 100).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor goes on the left because its transform applies after those below it. The walk
    // is repeated on every call, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

Rect Node::boundingBox() const {
    // Covers this node's own content size; children that reach outside it do not count.
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return nodeToWorldTransform().inverse().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

// ---- Actions -----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction(nullptr)");
    if (!action) return nullptr;
    // The last argument starts the action paused when the node is not in the running scene;
    // onEnter() resumes it.
    Director::getInstance()->actionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->actionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // An action that targets another node is left running.
    if (action && action->target() == this) Director::getInstance()->actionManager()->removeAction(action);
}

std::size_t Node::numberOfRunningActions() const {
    return Director::getInstance()->actionManager()->numberOfRunningActionsInTarget(this);
}

// ---- Timers ------------------------------------------------------------------------------

void Node::schedule(const std::string& key, TimerCallback callback, float intervalSeconds, float delaySeconds) {
    Director::getInstance()->scheduler()->schedule(this, key, std::move(callback), intervalSeconds,
                                                   Scheduler::kRepeatForever, delaySeconds, !running_);
}

// A once-timer's interval is its delay, so scheduling the key again while it waits moves its
// deadline to the new delay and keeps the time already waited.
void Node::scheduleOnce(const std::string& key, TimerCallback callback, float delaySeconds) {
    // The zeros are the repeat count and the extra delay: the wait is already the interval, so
    // passing it as a delay too would count it twice.
    Director::getInstance()->scheduler()->schedule(this, key, std::move(callback), delaySeconds, 0, 0, !running_);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->scheduler()->unschedule(this, key); }
void Node::unscheduleAllCallbacks() { Director::getInstance()->scheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->scheduler()->isScheduled(this, key);
}

// ---- Drawing and introspection -------------------------------------------------------------

void Node::visit(RenderBackend& renderer, const AffineTransform& parentToWindow) {
    // Hides the whole subtree, as children are reached only from here.
    if (!visible_) return;
    const AffineTransform toWindow = parentToWindow.concat(nodeToParentTransform());
    std::size_t i = 0;
    // The sorted list lets one index split the children around this node's own drawing: depths -1,
    // 0, 2 draw as -1, the node itself, 0, 2.
    for (; i < childPtrs_.size() && childPtrs_[i]->z_ < 0; ++i) childPtrs_[i]->visit(renderer, toWindow);
    draw(renderer, toWindow);
    for (; i < childPtrs_.size(); ++i) childPtrs_[i]->visit(renderer, toWindow);
}

void Node::draw(RenderBackend&, const AffineTransform&) {}

void Node::writeState(StateWriter& out) const { detail::writeNodeState(out, *this, ""); }

}  // namespace engine

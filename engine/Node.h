#pragma once
// The scene-graph node: transform, children, timers and actions.
//
// Position is in the parent's pixels; the anchor is a fraction of the content size (nodes
// and layers start at (0, 0), sprites and labels at the centre); rotation is in degrees,
// clockwise; opacity is 0–255 and not inherited. Children draw by (local z, order of
// adding); a negative z draws before the parent. A parent retains its children.
//
// Timers and actions belong to the node but run only while the node is in the running scene
// (`isRunning`); scheduled before that, they wait until it enters. Leaving the scene for good
// (removal with cleanup, or the scene being replaced) cancels them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"

namespace engine {

class Action;
class RenderBackend;
class StateWriter;

using TimerCallback = std::function<void(float dtSeconds)>;

class Node : public RefCounted {
public:
    static Node* create();  // autoreleased
    virtual bool init();
    // The class name shown in traces ("Screen1", "MainMenu"...). Screens override it.
    virtual const char* typeName() const { return "Node"; }

    // ---- Transform -----------------------------------------------------------------------
    Vec2 position() const { return position_; }
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    float scale() const { return scaleX_; }  // meaningful when uniform
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float rotation() const { return rotation_; }  // degrees, clockwise
    void setRotation(float degrees);
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    int localZOrder() const { return z_; }
    void setLocalZOrder(int z);

    // ---- Tree ----------------------------------------------------------------------------
    void addChild(Node* child);  // z 0, keeps the child's tag
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // With cleanup the child's timers, actions and listeners are cancelled too.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();  // with cleanup; safe inside the node's own action or timer
    void removeAllChildren();
    const std::vector<Node*>& children() const { return childPtrs_; }  // in draw order
    std::size_t childCount() const { return childPtrs_.size(); }
    Node* childByTag(int tag) const;
    Node* parent() const { return parent_; }
    std::size_t countNodesInTree() const;  // this node and all below it

    // ---- Life in the running scene --------------------------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();  // resumes this node's timers, actions and listeners; recurses
    virtual void onExit();   // pauses them; recurses
    virtual void cleanup();  // cancels them for good; recurses

    // ---- Geometry ------------------------------------------------------------------------
    // The axis-aligned box, in the parent's space, of the content under this node's transform.
    Rect boundingBox() const;
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // ---- Actions -------------------------------------------------------------------------
    Action* runAction(Action* action);  // retains the action until it is done or stopped
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t numberOfRunningActions() const;

    // ---- Timers (keyed by name; one timer per key and node) --------------------------------
    // Fires `callback` every `intervalSeconds` (0: every frame), first after `intervalSeconds`
    // (plus `delaySeconds`). A key that is already scheduled only gets the new interval; its
    // accumulated time is kept. Safe inside any timer or action callback.
    void schedule(const std::string& key, TimerCallback callback, float intervalSeconds = 0, float delaySeconds = 0);
    // Fires once, `delaySeconds` from now, then unschedules itself.
    void scheduleOnce(const std::string& key, TimerCallback callback, float delaySeconds);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // ---- Drawing and introspection ----------------------------------------------------------
    // Draws this node and its children. `parentToWindow` maps the parent's space to window pixels.
    void visit(RenderBackend& renderer, const AffineTransform& parentToWindow);
    // Draws this node's own content; `toWindow` maps content space to window pixels.
    virtual void draw(RenderBackend& renderer, const AffineTransform& toWindow);
    // Writes the node's members for the `state` trace; screens override it.
    virtual void writeState(StateWriter& out) const;

protected:
    Node();
    ~Node() override;

private:
    void insertChild(Node* child, int z);
    void sortChildren();

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    int tag_ = -1;
    int z_ = 0;
    unsigned arrival_ = 0;  // order of adding among siblings
    unsigned nextArrival_ = 0;
    bool running_ = false;
    Node* parent_ = nullptr;
    std::vector<Node*> childPtrs_;  // each holds one reference
};

}  // namespace engine

#pragma once
// The root of what the director shows. Content size is the window's.

#include "Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();  // autoreleased
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // The screen this scene shows: its first child, or nullptr.
    Node* screen() const { return children().empty() ? nullptr : children().front(); }

protected:
    Scene() = default;
};

// A scene replacement with a move-in from the left: the incoming scene starts one window
// width to the left and slides to (0, 0) over `durationSeconds`, eased out (quadratic:
// x = -width · (1 - e), e = 1 - (1 - t)², t = elapsed / duration), over the old scene.
// The director runs it: the incoming scene runs from the start (its timers count), the old
// one stops at the start but is still drawn beneath; input is off until it ends.
class TransitionMoveInL : public Scene {
public:
    static TransitionMoveInL* create(float durationSeconds, Scene* incoming);  // autoreleased
    const char* typeName() const override { return "TransitionMoveInL"; }
    Scene* incoming() const { return incoming_.get(); }
    float duration() const { return duration_; }

protected:
    TransitionMoveInL() = default;

private:
    Ref<Scene> incoming_;
    float duration_ = 0;
};

}  // namespace engine

/*
 * Fills one trace event field by field; each key is written before its value, and a run with no
 * scene or screen still gets its "screen" and "members" keys, as null.
 */
#include "host/run/StateDump.h"

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "game/app/GameValues.h"

namespace host {

void traceGameState() {
    engine::traceEvent("state", [](engine::StateWriter& out) {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = director->runningScene();
        // During a transition the running scene is the transition itself, so the scene it brings
        // in is asked for the screen. With no running scene the cast gives null and the scene
        // stays null.
        if (auto* transition = dynamic_cast<engine::TransitionMoveInL*>(scene)) scene = transition->incoming();
        const engine::Node* screen = scene ? scene->screen() : nullptr;
        out.key("screen");
        if (screen) out.value(screen->typeName());
        else
            out.null();
        out.field("paused", director->isPaused());
        out.key("shared");
        out.beginObject();
        WriteSharedValues(out);
        out.endObject();
        out.key("members");
        if (screen) screen->writeState(out);
        else
            out.null();
    });
}

}  // namespace host

// The hunt's state dump: every member, in the order the hunt names them, with each hunt's clock
// members where the header says they go.

#include <string_view>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "engine/StateWriter.h"
#include "game/hunt/HuntScreen.h"

// =============================================================================================
// State
// =============================================================================================

namespace {

// Writes the fishes by content rather than by reference: one object per fish, in list order, so a
// dump shows where each one is and how it is drawn. An empty list still gives its key, with an
// empty array.
void WriteFishList(engine::StateWriter& out, std::string_view name, const engine::RefVector<engine::Sprite>& fishes) {
    out.key(name);
    out.beginArray();
    for (engine::Sprite* fish : fishes) {
        out.beginObject();
        out.field("tag", fish->tag());
        out.field("x", fish->position().x);
        out.field("y", fish->position().y);
        out.field("visible", fish->isVisible());
        out.field("opacity", static_cast<int>(fish->opacity()));
        out.endObject();
    }
    out.endArray();
}

// Takes a container of pointers convertible to const engine::Node*, so one body serves both
// BulletIcons and BulletList. Unlike WriteFishList it passes each pointer to the writer and spells
// out no position or opacity itself.
template <class Nodes>
void WriteNodes(engine::StateWriter& out, std::string_view name, const Nodes& nodes) {
    out.key(name);
    out.beginArray();
    for (const engine::Node* node : nodes) out.value(node);
    out.endArray();
}

// Writes the label's text alone. A null label gives an explicit null, so the key is present
// whether or not the label exists.
void WriteLabel(engine::StateWriter& out, std::string_view name, const engine::Label* label) {
    out.key(name);
    if (label)
        out.value(label->string());
    else
        out.null();
}

}  // namespace

// The order of the calls is the order of the output, so a new member belongs at its matching place
// and not simply at the end.
void HuntScreen::writeState(engine::StateWriter& out) const {
    out.beginObject();
    out.field("WinSize", WinSize);
    out.field("ScaleX", ScaleX);
    out.field("ScaleY", ScaleY);
    out.field("ScaleMin", ScaleMin);
    out.field("TouchPoint", TouchPoint);
    out.field("MinOffsetX", MinOffsetX);
    out.field("FishMaxY", FishMaxY);
    out.field("FishMinY", FishMinY);
    out.field("FishMinDelay", FishMinDelay);
    out.field("FishMaxDelay", FishMaxDelay);
    out.field("CompassAngle", CompassAngle);
    // Virtual step inside the object already open: Screen1 adds TimeLeft, PhaseTwoTime,
    // PhaseThreeTime and Target here, Screen22 adds ElapsedTime. An override must therefore write
    // bare fields and neither open nor close the surrounding object.
    WriteClockMembers(out);
    out.field("ScopePoint", ScopePoint);
    out.node("MenuBar", MenuBar);
    out.node("BackItem", BackItem);
    out.node("PauseItem", PauseItem);
    out.node("SeaStrip", SeaStrip);
    out.node("Background", Background);
    out.node("CompassDial", CompassDial);
    out.node("CompassNeedle", CompassNeedle);
    out.node("ScopeMask", ScopeMask);
    out.node("HitBox", HitBox);
    out.node("ScopeSight", ScopeSight);
    out.node("TargetPlate", TargetPlate);
    out.node("TimePlate", TimePlate);
    out.node("LevelPlate", LevelPlate);
    out.node("BulletBox", BulletBox);
    out.node("ShootButton", ShootButton);
    WriteNodes(out, "BulletIcons", BulletIcons);
    WriteLabel(out, "TargetLabel", TargetLabel);
    WriteLabel(out, "TimeLabel", TimeLabel);
    WriteLabel(out, "LevelLabel", LevelLabel);
    WriteFishList(out, "Fishes", Fishes);
    WriteNodes(out, "BulletList", BulletList);
    out.field("CentreX", CentreX);
    out.field("CentreY", CentreY);
    out.listener("TouchListener", TouchListener);
    WriteFishList(out, "DroppedFishes", DroppedFishes);
    out.endObject();
}

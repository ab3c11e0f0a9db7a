#pragma once
// The running screen's controls (engine/ScreenControls.h) as the window shows them: which are
// shown (the node and every node above it visible, in the running scene), where their centres
// are, and their boxes, in view pixels (the director's window, origin top left). The keys, the
// focus ring and the choice column of the desktop find what to touch here.

#include <SDL.h>

#include <initializer_list>
#include <optional>

#include "engine/Geometry.h"
#include "engine/ScreenControls.h"

namespace host {

// Whether `node` is drawn: it and every node above it visible, up to the running scene.
bool isShown(const engine::Node* node);
// The centre of the node's content box, in the director's window (GL: origin bottom left).
engine::Vec2 worldCentre(const engine::Node* node);
// Whether a GL point lies in the director's window (edges included).
bool inWindow(engine::Vec2 gl);
// The node's box in view pixels.
SDL_FRect viewBox(const engine::Node* node);

// The view location of the centre of the first control of `roles` (earlier roles preferred,
// then earlier controls) that is shown with its centre inside the window; nullopt when none is.
std::optional<engine::Vec2> shownControl(const engine::ScreenControls& screen, std::initializer_list<engine::ControlRole> roles);

}  // namespace host

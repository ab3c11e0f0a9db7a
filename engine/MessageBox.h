#pragma once
// Platform message boxes (title, text, OK). Showing never blocks: the game goes on behind
// the box. While any box is up it takes the touches: nothing reaches the game's listeners
// until it is dismissed. Boxes shown while one is up queue behind it.
// Here: the queue of boxes and its trace. Elsewhere: drawing the box and closing it on a
// click (host/desktop/Overlays.cpp); headless, the script's `dismiss` closes it (host/run/ScriptDriver.cpp);
// holding back the touches (EventDispatcher).

#include <cstddef>
#include <string>

namespace engine {

void showMessageBox(const std::string& text, const std::string& title);
bool isMessageBoxShowing();
std::size_t messageBoxCount();
// Closes the box on top (the input observer hears it, engine/InputObserver.h); false when
// none is up.
bool dismissMessageBox();
struct MessageBoxContent {
    std::string title, text;
};
MessageBoxContent topMessageBox();  // empty when none is up
void clearMessageBoxes();           // tests

}  // namespace engine

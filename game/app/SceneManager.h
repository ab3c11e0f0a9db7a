#pragma once
// The one place that builds a screen and makes it the running scene. Static operations only;
// never instantiated. Each operation builds a fresh screen through its factory; the director
// performs the switch at its next frame step, so code after a call still runs on the old screen.
// A factory that returns null leaves the running scene in place.

#include "engine/Layer.h"

class SceneManager : public engine::Layer {
public:
    SceneManager() = delete;

    // Purges unused textures, wraps `screen` in a new scene and replaces the running scene
    // with no transition (or runs it as the first scene at launch).
    static void go(engine::Layer* screen);

    static void OnMainMenu();
    static void OnChooseGun();
    static void OnScreen1();
    static void OnScreen2();  // does nothing
    // OnScreen3 .. OnScreen21 only purge unused textures.
    static void OnScreen3();
    static void OnScreen4();
    static void OnScreen5();
    static void OnScreen6();
    static void OnScreen7();
    static void OnScreen8();
    static void OnScreen9();
    static void OnScreen10();
    static void OnScreen11();
    static void OnScreen12();
    static void OnScreen13();
    static void OnScreen14();
    static void OnScreen15();
    static void OnScreen16();
    static void OnScreen17();
    static void OnScreen18();
    static void OnScreen19();
    static void OnScreen20();
    static void OnScreen21();
    // Purges, builds Screen22, then go (which purges once more).
    static void OnScreen22();
    // Purges, builds the result screen's scene and slides it in from the left over 0.5 s.
    static void OnRingAlert();
};

// The screen factory every screen class uses: constructed with every member zero, false or
// null (each screen gives its members default initialisers to that effect), initialised,
// autoreleased; null (and destroyed) when the initialiser fails.
template <class Screen>
Screen* CreateScreen() {
    Screen* screen = new Screen();
    if (screen->init()) {
        screen->autorelease();
        return screen;
    }
    screen->release();
    return nullptr;
}

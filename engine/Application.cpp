/*
 * Holds the process-wide application pointer and GL attributes, and passes the host's background
 * and foreground calls on to the input observer and the game's hooks.
 */
#include "Application.h"

#include <cassert>

#include "Director.h"
#include "InputObserver.h"

namespace engine {

namespace {
Application* g_application = nullptr;
GLContextAttrs g_glContextAttrs;
}  // namespace

Application::Application() {
    assert(!g_application && "an Application exists already; the process has exactly one");
    g_application = this;
}

Application::~Application() {
    // Only the registered instance clears the pointer, so destroying any other object leaves it
    // intact.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setAnimationInterval(float seconds) { Director::getInstance()->setAnimationInterval(seconds); }

void Application::enterBackground() {
    InputEvent seen;
    seen.kind = InputEvent::Kind::Background;
    // Sent before the hook, so the observer has the event ahead of anything the game does in
    // response.
    notifyInput(seen);
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    InputEvent seen;
    seen.kind = InputEvent::Kind::Foreground;
    notifyInput(seen);
    applicationWillEnterForeground();
}

bool Application::openURL(const std::string&) { return false; }

// Stores a copy; until the first call, readers get the struct's defaults, such as 24 depth bits.
void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_glContextAttrs = attrs; }
GLContextAttrs Application::glContextAttrs() { return g_glContextAttrs; }

}  // namespace engine

#pragma once
// The application base class. A game derives from it and overrides the launch, background,
// foreground and GL-attributes hooks; the host creates the one instance and calls the hooks:
// `initGLContextAttrs` first, then `applicationDidFinishLaunching` once the view exists, and
// the background/foreground pair whenever the application leaves and comes back.

#include <string>

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();  // becomes the instance
    virtual ~Application();
    static Application* getInstance();  // nullptr before one exists

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void initGLContextAttrs() {}

    // What a platform calls when the application leaves / comes back: tells the input
    // observer (engine/InputObserver.h), then runs the hook above.
    void enterBackground();
    void enterForeground();

    // Inherited as they are by the game.
    virtual void setAnimationInterval(float seconds);
    virtual std::string getCurrentLanguageCode() const { return "en"; }
    virtual const char* getTargetPlatform() const { return "Linux"; }
    virtual bool openURL(const std::string& url);  // not supported here: false
    virtual void applicationScreenSizeChanged(int width, int height) {
        (void)width;
        (void)height;
    }

    // What the attributes handler handed to the view.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();
};

}  // namespace engine

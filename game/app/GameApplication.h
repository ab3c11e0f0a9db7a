#pragma once
// The one application object. The host (on Android: the engine's Java side) calls the native
// entry point once, which creates it; the engine's application singleton keeps it as the
// current application and nothing frees it. The hooks run on the render thread:
//   initGLContextAttrs             right after the entry point: RGBA 8/8/8/8, depth 24, stencil 8
//   applicationDidFinishLaunching  once the view exists: device class, first-run seeding,
//                                  director set-up (no statistics, 1/60 s), the main menu; true
//   applicationDidEnterBackground  stops the animation and pauses the background music
//   applicationWillEnterForeground restarts the animation and brings the music back to what
//                                  "SoundOn" says (played again, never resumed)

#include <jni.h>

#include <string>
#include <vector>

#include "engine/Application.h"

class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The window sizes that pick a device class, compared as exact floats in this order:
    // 320x568, 568x320, 640x1136, 1136x640 give 5; 960x640 (that orientation only) gives 4;
    // anything else gives `unchanged`.
    static int ClassifyDevice(float width, float height, int unchanged);
};

// The native entry point: logs one line naming itself and creates the one GameApplication.
// `env` and `activity` are the calling Java environment and object (either may be null when
// the host runs without a Java VM); neither is kept.
void PelagorEntryPoint(JNIEnv* env, jobject activity);
// The pictures of the first screen the launch shows (the main menu), for a host that decodes
// them ahead while it starts.
const std::vector<std::string>& PelagorFirstScreenPictures();

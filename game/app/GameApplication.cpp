/*
 * Connects the host's lifecycle calls to the game. The entry point creates the application object,
 * whose launch hook makes sure a view exists, classifies the window, seeds the store and then
 * opens the main menu. The background and foreground hooks stop and restart the animation, and the
 * stored sound switch decides whether music is heard on return.
 */
#include "game/app/GameApplication.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"
#include "game/screens/MainMenu.h"

namespace {

constexpr const char* kBackgroundMusic = "DapplewickBG_sound 896.mp3";

}  // namespace

void PelagorEntryPoint(JNIEnv* env, jobject activity) {
    (void)env;
    (void)activity;
    engine::logLine("PelagorEntryPoint: creating the GameApplication");
    // The application base registers the new object as the instance; it lives for the process.
    new GameApplication();
}

const std::vector<std::string>& PelagorFirstScreenPictures() { return MainMenu::Pictures(); }

// Whole numbers of this size are exact in a float, so equality is reliable here. For example, 1136
// x 640 gives 5, while 640 x 960 matches no line and returns `unchanged`.
int GameApplication::ClassifyDevice(float width, float height, int unchanged) {
    if (height == 568 && width == 320) return 5;
    if (height == 320 && width == 568) return 5;
    if (height == 1136 && width == 640) return 5;
    if (height == 640 && width == 1136) return 5;
    if (width == 960 && height == 640) return 4;
    return unchanged;
}

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::Application::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept; the window size is read only after this, once a view is
    // in place.
    if (!director->openGLView()) director->setOpenGLView(engine::GLView::create("My Game"));

    const engine::Size window = director->winSize();
    // The current value is passed as the fallback, so an unlisted window such as 1024 x 768 leaves
    // `deviceCheck` as it was.
    deviceCheck = ClassifyDevice(window.width, window.height, deviceCheck);

    // Runs before the menu is built, so no screen reads the level or bullets unseeded.
    progress::SeedFirstRun();

    director->setDisplayStats(false);
    director->setAnimationInterval(0.016666666666666666);

    SceneManager::OnMainMenu();
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::instance().pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (engine::store().getBool(progress::kSoundOn)) {
        // Played afresh rather than resumed: a paused track starts again from its beginning.
        if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(kBackgroundMusic, true);
    } else {
        // Loaded but silent, so the sound button can resume it later.
        audio.playBackgroundMusic(kBackgroundMusic, true);
        audio.pauseBackgroundMusic();
    }
}

#include "engine/Reset.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"

namespace engine {

void resetForNextRun(Backends backends) {
    Director* director = Director::getInstance();
    director->setSceneStartedListener({});
    // Resumed and started before the reset, which clears the zero step both would ask for: a
    // fresh director steps by the time it is given from its first frame.
    if (director->isPaused()) director->resume();
    if (!director->isAnimating()) director->startAnimation();
    director->reset();  // drains the autorelease pool too
    director->setOpenGLView(nullptr);
    clearMessageBoxes();
    AudioEngine::instance().reset();
    Device::setAccelerometerEnabled(false);
    useSystemRandom();
    if (backends == Backends::Null) installNullPlatform();
}

}  // namespace engine

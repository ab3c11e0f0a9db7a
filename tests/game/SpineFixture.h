#pragma once
// In-process fixture for the application core and the two menu screens, for what the trace
// does not show (menu item scales and positions, the director's transition): a fresh director
// with a window of the asked size, a memory store, no Java VM (bridge calls only log) and a
// capture of the traced events. Frames are stepped at exactly 1/60 s. Sprites stay empty (no
// image decoder) unless a test calls `recordImages()`, which decodes the asset pack and
// records which files were decoded, in order; touch areas are tested through the host.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/Trace.h"
#include "game/app/GameValues.h"
#include "platform/sdl/SdlPlatform.h"

namespace spine {

class KindCapture : public engine::TraceSink {
public:
    void record(std::string_view kind, const std::string& fields) override {
        kinds.emplace_back(kind);
        (void)fields;
    }
    std::vector<std::string> kinds;
};

// The asset pack's decoder, noting each file it is asked to decode (by its name under the
// resource root). The texture cache asks once per name until a purge drops the texture.
class RecordingImages : public engine::ImageDecoder {
public:
    bool decode(const std::string& path, engine::Image& out, std::string& error) override {
        const std::string root = engine::resourceRoot() + "/";
        decoded.push_back(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
        return real_->decode(path, out, error);
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& file : decoded) n += file == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> decoded;

private:
    std::shared_ptr<engine::ImageDecoder> real_ = sdl::createImageDecoder();
};

class SpineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override { start(1024, 768); }

    void start(float width, float height) {
        engine::resetForNextRun(engine::Backends::Null);
        engine::Director* director = engine::Director::getInstance();
        engine::GLView::setDefaultFrameSize(engine::Size(width, height));
        director->setOpenGLView(engine::GLView::create("spine test"));
        director->openGLView()->setFrameSize(engine::Size(width, height));
        store = std::make_shared<engine::MemoryStore>();
        engine::installStore(store);
        ResetSharedValues();
        capture.kinds.clear();
        engine::setTraceSink(&capture);
    }

    void TearDown() override {
        engine::resetForNextRun(engine::Backends::Null);  // also drains what a test built without running a frame
        engine::setTraceSink(nullptr);
        ResetSharedValues();
    }

    // From here on sprites are decoded from the asset pack, and `images` says which were.
    RecordingImages& recordImages() {
        images = std::make_shared<RecordingImages>();
        engine::PlatformBackends backends;
        backends.images = images;
        engine::installPlatform(backends);
        engine::setResourceRoot(PELAGOR_ASSET_DIR);
        return *images;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }

    engine::Node* runningScreen() const {
        engine::Scene* scene = engine::Director::getInstance()->runningScene();
        if (auto* transition = dynamic_cast<engine::TransitionMoveInL*>(scene)) scene = transition->incoming();
        return scene ? scene->screen() : nullptr;
    }
    template <class Screen>
    Screen* running() const {
        return dynamic_cast<Screen*>(runningScreen());
    }

    std::shared_ptr<engine::MemoryStore> store;
    std::shared_ptr<RecordingImages> images;
    KindCapture capture;
};

}  // namespace spine

#pragma once
// In-process fixture for the engine's own tests: a fresh director with a 1024x768 view, an
// empty autorelease pool, no listeners, the device accelerometer off, no message box, and
// fake backends that make everything observable:
//   - `images`: "decodes" a file by a name -> size table the test fills (anything else fails
//     with "no such file"), and counts decode calls;
//   - `fonts`: measures text as 10 px per character by the point size, and counts calls;
//   - `renderer`: records every frame's sprite and text quads and released textures.
// Log lines are captured in `logs`. Frames are stepped at exactly 1/60 s.
//
//     TEST_F(EngineFixture, Example) {
//         images->add("ship.png", 40, 20);
//         engine::Scene* scene = runScene();        // running after one frame
//         scene->addChild(engine::Sprite::create("ship.png"));
//         step(60);
//     }

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Trace.h"

namespace engine_test {

class FakeImages : public engine::ImageDecoder {
public:
    void add(const std::string& name, int width, int height) { sizes_[name] = {width, height}; }
    // A file whose header looks right (a probe passes) but whose pixels cannot be decoded.
    void addUndecodable(const std::string& name, int width, int height) {
        add(name, width, height);
        undecodable_.insert(name);
    }
    void clear() {
        sizes_.clear();
        undecodable_.clear();
        decodes = 0;
        probes = 0;
    }
    // Paths arrive joined with the resource root; the table is keyed by the name after it.
    bool decode(const std::string& path, engine::Image& out, std::string& error) override;
    bool probe(const std::string& path, engine::Image& out, std::string& error) override;
    int decodes = 0;
    int probes = 0;

private:
    std::string nameOf(const std::string& path) const;
    std::map<std::string, std::pair<int, int>> sizes_;
    std::set<std::string> undecodable_;
};

class FakeFonts : public engine::FontBackend {
public:
    engine::Size measureText(const std::string& path, float pointSize, const std::string& text) override;
    int measures = 0;
    std::string lastPath;
};

struct DrawnQuad {
    bool text = false;
    std::string name;  // texture name, or the text
    engine::AffineTransform transform;
    float width = 0, height = 0;
    int opacity = 255;
    bool flippedX = false;
    std::string fontPath;
};

class FakeRenderer : public engine::RenderBackend {
public:
    bool wantsFrame() const override { return wantFrames; }
    void beginFrame(engine::Size windowPixels) override;
    // Reads the texture's pixels, as a renderer that makes its own copy of them does.
    void drawSprite(const engine::SpriteQuad& quad) override;
    void drawText(const engine::TextQuad& quad) override;
    void endFrame() override { ++frames; }
    bool saveScreenshot(const std::string&, std::string& error) override {
        error = "fake renderer";
        return false;
    }
    void textureReleased(const engine::Texture& texture) override;
    void clear();

    int frames = 0;
    bool wantFrames = true;
    engine::Size lastWindow;
    std::vector<DrawnQuad> lastFrame;             // the quads of the frame drawn last, in draw order
    std::vector<std::string> released;            // names of released textures
    std::vector<std::string>* journal = nullptr;  // when set, "draw" is appended at beginFrame
};

// A node that counts its own destruction in `*destroyed`, to show who keeps it alive.
class WatchedNode : public engine::Node {
public:
    static WatchedNode* create(int* destroyed) {
        auto* node = new WatchedNode(destroyed);
        node->autorelease();
        return node;
    }

protected:
    explicit WatchedNode(int* destroyed) : destroyed_(destroyed) {}
    ~WatchedNode() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Collects what the engine traces, one "kind {fields}" line per event. Install it with
// engine::setTraceSink(&trace) and take it out again before it goes.
struct CapturedTrace : engine::TraceSink {
    std::vector<std::string> lines;
    void record(std::string_view kind, const std::string& fields) override {
        lines.push_back(std::string(kind) + " {" + fields + "}");
    }
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    engine::Director* director() const { return engine::Director::getInstance(); }
    void step(int frames = 1);
    // A fresh scene made the running one (it runs after the frame this steps).
    engine::Scene* runScene();
    // Touches at a GL point (origin bottom left), delivered in the next frame.
    void touch(engine::TouchPhase phase, engine::Vec2 gl, int id = 1);
    void tilt(double x, double y);
    // Names of the quads drawn in the last frame, in draw order.
    std::vector<std::string> drawnNames() const;
    // Log lines that contain `text`.
    std::size_t logsContaining(const std::string& text) const;

    std::shared_ptr<FakeImages> images = std::make_shared<FakeImages>();
    std::shared_ptr<FakeFonts> fonts = std::make_shared<FakeFonts>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    std::vector<std::string> logs;

private:
    int sink_ = -1;
};

// An EngineFixture whose running scene holds one plain node, for tests of what happens to a
// node in the scene.
class SceneFixture : public EngineFixture {
protected:
    void SetUp() override;
    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
};

}  // namespace engine_test

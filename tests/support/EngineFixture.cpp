/*
 * Lets engine tests run whole frames with nothing real behind them: file sizes come from a table,
 * text sizes from a formula, and drawing lands in a list of quads. SetUp resets the engine,
 * creates the view, then installs the fakes. A test queues touches or tilts and calls step, which
 * runs the director's loop; the renderer fake keeps the latest frame for drawnNames to read.
 * TearDown resets the engine again before it takes the log sink out.
 */
#include "tests/support/EngineFixture.h"

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Reset.h"
#include "engine/Texture.h"

namespace engine_test {

std::string FakeImages::nameOf(const std::string& path) const {
    // With the root "/res", "/res/ship.png" becomes "ship.png"; a path that does not start with
    // the root is looked up as it stands.
    const std::string root = engine::resourceRoot() + "/";
    return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
}

bool FakeImages::probe(const std::string& path, engine::Image& out, std::string& error) {
    ++probes;
    const auto found = sizes_.find(nameOf(path));
    if (found == sizes_.end()) {
        error = "no such file";
        return false;
    }
    out.width = found->second.first;
    out.height = found->second.second;
    // A probe reports the size without pixels and does not look at undecodable_, so a damaged file
    // passes here and fails in decode.
    out.rgba.clear();
    return true;
}

bool FakeImages::decode(const std::string& path, engine::Image& out, std::string& error) {
    ++decodes;
    const std::string name = nameOf(path);
    const auto found = sizes_.find(name);
    if (found == sizes_.end()) {
        error = "no such file";
        return false;
    }
    if (undecodable_.count(name)) {
        error = "damaged inside";
        return false;
    }
    out.width = found->second.first;
    out.height = found->second.second;
    // Four bytes a pixel, each 255: a 40 x 20 image gets 3200 bytes. The casts come before the
    // product, so it is not computed in int.
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 255);
    out.opaque = true;
    return true;
}

engine::Size FakeFonts::measureText(const std::string& path, float pointSize, const std::string& text) {
    ++measures;
    lastPath = path;
    // Counts bytes: "ship" at size 12 measures 40 x 12, and a two-byte UTF-8 character counts as
    // 20 wide.
    return engine::Size(10.0f * static_cast<float>(text.size()), pointSize);
}

void FakeRenderer::beginFrame(engine::Size windowPixels) {
    lastWindow = windowPixels;
    lastFrame.clear();
    if (journal) journal->push_back("draw");
}

void FakeRenderer::drawSprite(const engine::SpriteQuad& quad) {
    if (quad.texture) (void)quad.texture->image();
    DrawnQuad d;
    // A quad without a texture is still recorded, under an empty name, so counts and draw order
    // stay true.
    d.name = quad.texture ? quad.texture->name() : "";
    d.transform = quad.transform;
    d.width = quad.width;
    d.height = quad.height;
    d.opacity = quad.opacity;
    d.flippedX = quad.flippedX;
    lastFrame.push_back(d);
}

void FakeRenderer::drawText(const engine::TextQuad& quad) {
    DrawnQuad d;
    d.text = true;
    d.name = quad.text;
    d.transform = quad.transform;
    d.width = quad.width;
    d.height = quad.height;
    d.opacity = quad.opacity;
    d.fontPath = quad.fontPath;
    lastFrame.push_back(d);
}

void FakeRenderer::textureReleased(const engine::Texture& texture) { released.push_back(texture.name()); }

void FakeRenderer::clear() {
    frames = 0;
    wantFrames = true;
    lastFrame.clear();
    released.clear();
    // The journal belongs to the test that set it, so the pointer is dropped and the vector left
    // alone.
    journal = nullptr;
}

void EngineFixture::SetUp() {
    engine::resetForNextRun(engine::Backends::Null);
    engine::GLView::setDefaultFrameSize(engine::Size(1024, 768));
    director()->setOpenGLView(engine::GLView::create("engine test"));
    engine::setResourceRoot("/res");
    engine::PlatformBackends backends;
    backends.images = images;
    backends.fonts = fonts;
    backends.renderer = renderer;
    engine::installPlatform(backends);
    // The sink holds `this`, so it must be removed before the fixture goes; the line is a view and
    // is copied into logs.
    sink_ = engine::addLogSink([this](std::string_view line) { logs.emplace_back(line); });
    // Frames run in SetUp of other fixtures may have left a zero step pending; use it up.
    step();
    renderer->clear();
}

void EngineFixture::TearDown() {
    engine::resetForNextRun(engine::Backends::Null);
    renderer->clear();
    images->clear();
    engine::removeLogSink(sink_);
}

void EngineFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) director()->mainLoop(kFrame);
}

engine::Scene* EngineFixture::runScene() {
    engine::Scene* scene = engine::Scene::create();
    if (director()->runningScene()) director()->replaceScene(scene);
    else
        director()->runWithScene(scene);
    step();
    return scene;
}

void EngineFixture::touch(engine::TouchPhase phase, engine::Vec2 gl, int id) {
    director()->eventDispatcher()->queueTouches(phase, {{id, director()->convertToUI(gl)}});
}

void EngineFixture::tilt(double x, double y) {
    engine::Acceleration reading;
    reading.x = x;
    reading.y = y;
    director()->eventDispatcher()->queueAcceleration(reading);
}

std::vector<std::string> EngineFixture::drawnNames() const {
    std::vector<std::string> names;
    for (const DrawnQuad& q : renderer->lastFrame) names.push_back(q.name);
    return names;
}

std::size_t EngineFixture::logsContaining(const std::string& text) const {
    std::size_t n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const std::string& line : logs)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

void SceneFixture::SetUp() {
    // The base must go first, since runScene needs its director and view. The node joins after
    // runScene's frame, so no frame has drawn it yet.
    EngineFixture::SetUp();
    scene = runScene();
    node = engine::Node::create();
    scene->addChild(node);
}

}  // namespace engine_test

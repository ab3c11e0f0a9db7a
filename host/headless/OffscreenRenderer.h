#pragma once
// Headless drawing on demand: only the frame right before a `screenshot` is drawn. The
// offscreen renderer (SDL's software renderer, the sea mirrored past its edge as in the
// window) sits behind a gate that lets a frame through only when the runner opens it.

#include <memory>
#include <string>
#include <utility>

#include "engine/Platform.h"

namespace host {

// A closed gate wants no frame, so the director does not even walk the tree.
class GatedRenderer : public engine::RenderBackend {
public:
    explicit GatedRenderer(std::shared_ptr<engine::RenderBackend> inner) : inner_(std::move(inner)) {}
    void setOpen(bool open) { open_ = open; }
    bool wantsFrame() const override { return open_; }
    void beginFrame(engine::Size windowPixels) override {
        if (open_) inner_->beginFrame(windowPixels);
    }
    void drawSprite(const engine::SpriteQuad& quad) override {
        if (open_) inner_->drawSprite(quad);
    }
    void drawText(const engine::TextQuad& quad) override {
        if (open_) inner_->drawText(quad);
    }
    void endFrame() override {
        if (open_) inner_->endFrame();
    }
    bool saveScreenshot(const std::string& path, std::string& error) override { return inner_->saveScreenshot(path, error); }
    void textureReleased(const engine::Texture& texture) override { inner_->textureReleased(texture); }

private:
    std::shared_ptr<engine::RenderBackend> inner_;
    bool open_ = false;
};

// The process's offscreen renderer, installed as the engine's renderer on first use; null when
// it cannot start or another renderer is installed already.
std::shared_ptr<GatedRenderer>& offscreenRenderer();

}  // namespace host

#pragma once
// The sea without an edge. Aiming pans the sea picture by up to half the window each way, so
// its edge would show a black void inside the scope. Whatever draws the frame (the window, and
// the offscreen renderer of headless screenshots, host/headless/OffscreenRenderer.h) sits behind
// this renderer, so both show the same picture: every time the sea picture is drawn, it first
// draws it mirrored around itself (left, right, above, below and the four corners, each the
// picture flipped across the shared edge, so the water runs on without a seam), then the
// picture itself; the sharks, which are drawn after it as its children, stay on top. Copies
// wholly outside the frame are skipped.
//
// Which picture is the sea the game says: at the start of each frame the renderer asks the
// running screen for its backdrop (engine/ScreenControls.h) and keeps that sprite's picture, so
// a hunt that slides away beneath the next screen keeps its sea whole to the end.
//
// Only drawing changes: no node is added, so the game's tree, its traced members, shark
// coordinates and the hit rules are exactly as they are. Everything else passes through.

#include <memory>
#include <string>

#include "engine/Platform.h"

namespace host {

class SeaMirrorRenderer : public engine::RenderBackend {
public:
    explicit SeaMirrorRenderer(std::shared_ptr<engine::RenderBackend> inner) : inner_(std::move(inner)) {}

    void beginFrame(engine::Size windowPixels) override;
    void drawSprite(const engine::SpriteQuad& quad) override;
    void drawText(const engine::TextQuad& quad) override { inner_->drawText(quad); }
    bool wantsFrame() const override { return inner_->wantsFrame(); }
    void endFrame() override { inner_->endFrame(); }
    bool saveScreenshot(const std::string& path, std::string& error) override { return inner_->saveScreenshot(path, error); }
    void textureReleased(const engine::Texture& texture) override { inner_->textureReleased(texture); }

    // Mirrored copies drawn in the last frame (tests).
    int copiesDrawn() const { return copies_; }
    // The picture drawn mirrored: the last backdrop a running screen named; empty before.
    const std::string& seaPicture() const { return sea_; }

private:
    std::shared_ptr<engine::RenderBackend> inner_;
    engine::Size frame_;
    std::string sea_;
    int copies_ = 0;
};

}  // namespace host

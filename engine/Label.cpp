#include "Label.h"

#include "Platform.h"
#include "StateWriter.h"

namespace engine {

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new Label();
    label->init();
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->measure();
    label->autorelease();
    return label;
}

// Measuring asks the font backend to lay the text out; the HUD sets the same text every
// frame, so an unchanged text costs nothing.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    measure();
}

void Label::setTextColor(Color4B color) { color_ = color; }

void Label::measure() { setContentSize(fontBackend().measureText(resourcePath(fontFile_), fontSize_, text_)); }

void Label::draw(RenderBackend& renderer, const AffineTransform& toWindow) {
    if (text_.empty()) return;
    TextQuad quad;
    quad.fontPath = resourcePath(fontFile_);
    quad.pointSize = fontSize_;
    quad.text = text_;
    quad.color = Color3B{color_.r, color_.g, color_.b};
    quad.transform = toWindow;
    quad.width = contentSize().width;
    quad.height = contentSize().height;
    quad.opacity = static_cast<std::uint8_t>((opacity() * color_.a + 127) / 255);
    renderer.drawText(quad);
}

void Label::writeState(StateWriter& out) const { out.value(text_); }

}  // namespace engine

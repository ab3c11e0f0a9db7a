#pragma once
// A line of text in a TrueType font. Content size is the size of the text as set; the anchor
// starts at the centre. Re-measured (and re-rendered by the backend) only when the text changes.

#include <string>

#include "Node.h"

namespace engine {

class Label : public Node {
public:
    // Autoreleased. `fontFile` is a name under the resource root; `fontSize` in pixels.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    const char* typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    void setTextColor(Color4B color);
    Color4B textColor() const { return color_; }
    const std::string& fontFile() const { return fontFile_; }
    float fontSize() const { return fontSize_; }

    void draw(RenderBackend& renderer, const AffineTransform& toWindow) override;
    void writeState(StateWriter& out) const override;

protected:
    Label();

private:
    void measure();
    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0;
    Color4B color_;
};

}  // namespace engine

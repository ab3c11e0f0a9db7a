#pragma once
// A button made of pictures: the normal image, and the selected image shown while a touch
// that began on it is held. Content size is the normal image's size; anchor at the centre.
// It activates (calls its callback with itself) when a touch that began on it ends on it.

#include <functional>
#include <string>

#include "Sprite.h"

namespace engine {

class MenuItemImage;
using MenuCallback = std::function<void(MenuItemImage* sender)>;

class MenuItemImage : public Node {
public:
    // Autoreleased; the images are created from the two files.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, MenuCallback callback);
    const char* typeName() const override { return "MenuItemImage"; }

    void setNormalImage(Sprite* image);  // replaces the picture; retained as a child
    void setSelectedImage(Sprite* image);
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selected_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }

    void selected();    // shows the selected image
    void unselected();  // back to the normal image
    void activate();    // calls the callback when enabled

    // {"file": normal image's file, "enabled"}
    void writeState(StateWriter& out) const override;

protected:
    MenuItemImage() = default;

private:
    void showImages(bool selectedShown);
    Sprite* normal_ = nullptr;  // children of this item
    Sprite* selected_ = nullptr;
    bool enabled_ = true;
    bool isSelected_ = false;
    MenuCallback callback_;
};

}  // namespace engine

#include "MenuItemImage.h"

#include "StateWriter.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback callback) {
    auto* item = new MenuItemImage();
    item->init();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setNormalImage(Sprite::create(normalFile));
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    item->callback_ = std::move(callback);
    item->autorelease();
    return item;
}

// The pictures sit in the item's own space with their lower-left corner at its origin, so
// the item's box is the normal picture's.
void MenuItemImage::setNormalImage(Sprite* image) {
    if (image == normal_) return;
    if (normal_) removeChild(normal_, true);
    normal_ = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
        setContentSize(image->contentSize());
    }
    showImages(isSelected_);
}

void MenuItemImage::setSelectedImage(Sprite* image) {
    if (image == selected_) return;
    if (selected_) removeChild(selected_, true);
    selected_ = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    showImages(isSelected_);
}

void MenuItemImage::selected() {
    isSelected_ = true;
    showImages(true);
}

void MenuItemImage::unselected() {
    isSelected_ = false;
    showImages(false);
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    // A copy runs: the handler may replace this item's callback or free the item's screen.
    const MenuCallback callback = callback_;
    const Ref<MenuItemImage> keepAlive(this);
    callback(this);
}

// Without a selected picture the normal one stays up while held.
void MenuItemImage::showImages(bool selectedShown) {
    const bool swap = selectedShown && selected_;
    if (normal_) normal_->setVisible(!swap);
    if (selected_) selected_->setVisible(swap);
}

void MenuItemImage::writeState(StateWriter& out) const {
    out.beginObject();
    out.field("file", normal_ ? normal_->file() : std::string());
    out.field("enabled", enabled_);
    out.endObject();
}

}  // namespace engine

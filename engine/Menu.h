#pragma once
// Holds menu items and does their touch handling. Anchored at the origin, position (0, 0):
// the items' positions are in the menu's parent space. A touch that begins on an enabled
// item is claimed by the menu and reaches no other listener; the item activates when that
// touch ends on it. A touch that begins elsewhere, or on a disabled item, is left alone.

#include <initializer_list>
#include <vector>

#include "MenuItemImage.h"

namespace engine {

class EventListenerTouchOneByOne;

class Menu : public Node {
public:
    static Menu* create(std::initializer_list<MenuItemImage*> items);  // autoreleased
    static Menu* createWithItems(const std::vector<MenuItemImage*>& items);
    const char* typeName() const override { return "Menu"; }

    void addItem(MenuItemImage* item);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;  // registers the menu's touch listener if it has none
    void cleanup() override;  // drops it with the node's other listeners

protected:
    Menu() = default;
    bool initWithItems(const std::vector<MenuItemImage*>& items);

private:
    MenuItemImage* itemAt(Vec2 worldPoint) const;  // enabled and visible items only, front-most first
    bool enabled_ = true;
    MenuItemImage* tracked_ = nullptr;
    int trackedTouch_ = -1;
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine

#pragma once
// Holds menu items and does their touch handling. Anchored at the origin, position (0, 0):
// the items' positions are in the menu's parent space. A touch that begins on an enabled
// item is claimed by the menu and reaches no other listener; the item activates when that
// touch ends on it. A touch that begins elsewhere, or on a disabled item, is left alone.

#include <initializer_list>
#include <vector>

#include "Events.h"
#include "MenuItemImage.h"

namespace engine {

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
    void untrack();                                // forgets the claimed touch; its item shows its normal picture again
    bool enabled_ = true;
    // The item under the touch the menu claimed, and that touch. Both held: the screen may
    // remove the item meanwhile, and the touch may end where the menu never hears of it.
    Ref<MenuItemImage> tracked_;
    Ref<Touch> trackedTouch_;
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine

/*
 * Turns touches into button presses for the items that are its children. One listener, registered
 * on entering the scene, follows a single touch at a time: began picks and highlights an item,
 * moved updates the highlight, ended activates the item if the touch is still on it. The item and
 * its touch are set together and cleared together by untrack().
 */
#include "Menu.h"

#include "Director.h"
#include "Events.h"

namespace engine {

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
    return createWithItems(std::vector<MenuItemImage*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItemImage*>& items) {
    auto* menu = new Menu();
    menu->initWithItems(items);
    menu->autorelease();
    return menu;
}

bool Menu::initWithItems(const std::vector<MenuItemImage*>& items) {
    init();
    setContentSize(Director::getInstance()->winSize());
    for (MenuItemImage* item : items)
        if (item) addItem(item);
    return true;
}

void Menu::addItem(MenuItemImage* item) { addChild(item); }

namespace {
bool visibleUpToRoot(const Node* node) {
    for (; node; node = node->parent())
        if (!node->isVisible()) return false;
    return true;
}

bool touchesItem(const MenuItemImage* item, Vec2 worldPoint) {
    // Testing in the item's own space lets the box follow scale and rotation. With the menu at the
    // origin, a 100x40 item centred at (200, 100) with scale 2 maps (290, 100) to (95, 20), which
    // is inside.
    const Vec2 local = item->convertToNodeSpace(worldPoint);
    const Size size = item->contentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}
}  // namespace

// The listener lives as long as the menu is registered; cleanup drops it with the node's
// other listeners, and entering again registers a new one.
void Menu::onEnter() {
    Node::onEnter();
    // Leaving without cleanup keeps the listener, so entering again must not add a second one.
    if (listener_) return;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        // A touch whose end never reached us (it came while a message box was up) is over.
        if (trackedTouch_ && !Director::getInstance()->eventDispatcher()->isTouchActive(trackedTouch_.get())) untrack();
        // Returning false leaves the touch to other listeners; a second finger is refused while an
        // item is tracked.
        if (!enabled_ || tracked_ || !visibleUpToRoot(this)) return false;
        MenuItemImage* item = itemAt(touch->location());
        if (!item) return false;
        tracked_.reset(item);
        trackedTouch_.reset(touch);
        item->selected();
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) {
        if (!tracked_ || touch != trackedTouch_.get()) return;
        if (touchesItem(tracked_.get(), touch->location())) tracked_->selected();
        else
            tracked_->unselected();
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        if (!tracked_ || touch != trackedTouch_.get()) return;
        const Ref<MenuItemImage> item = tracked_;
        // Tracking ends before the callback runs, so a handler that changes the screen finds no
        // touch in progress. The local reference keeps the item usable, and the parent check skips
        // an item removed during the touch.
        untrack();
        if (item->parent() == this && item->isEnabled() && touchesItem(item.get(), touch->location())) item->activate();
    };
    listener->onTouchCancelled = [this](Touch* touch, Event*) {
        if (tracked_ && touch == trackedTouch_.get()) untrack();
    };
    listener_ = listener;
    Director::getInstance()->eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Menu::untrack() {
    const Ref<MenuItemImage> item = std::move(tracked_);
    trackedTouch_.reset();
    if (item) item->unselected();
}

void Menu::cleanup() {
    Node::cleanup();
    // Node::cleanup() has removed the listener, so the raw pointer must go too, or onEnter() would
    // return early and the menu would stay deaf.
    listener_ = nullptr;
    untrack();
}

MenuItemImage* Menu::itemAt(Vec2 worldPoint) const {
    const auto& items = children();
    // Children are in draw order, so walking backwards finds the item drawn on top first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (!item || !item->isEnabled() || !item->isVisible()) continue;
        if (touchesItem(item, worldPoint)) return item;
    }
    return nullptr;
}

}  // namespace engine

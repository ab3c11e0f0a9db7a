// The first-run hint and the toasts cover no control: not the main menu's buttons and gear,
// not the gun screen's buttons, not a hunt's controls, not a row of the settings panel.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Sprite.h"
#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

// The boxes of every visible sprite showing one of `files`, in frame pixels (origin top left).
void spriteBoxes(const engine::Node* node, const std::vector<std::string>& files, std::vector<std::pair<std::string, SDL_FRect>>& out) {
    // A hidden node ends the descent, so a control under a hidden parent gets no box even when its
    // own flag says visible.
    if (!node->isVisible()) return;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        if (std::find(files.begin(), files.end(), sprite->file()) != files.end()) {
            engine::Director* d = engine::Director::getInstance();
            const engine::Size size = sprite->contentSize();
            // Two opposite corners are converted, and min and fabs make a box of them whichever
            // comes out higher. Corners (10, 90) and (50, 60) give x 10, y 60, width 40, height
            // 30.
            const engine::Vec2 a = d->convertToUI(sprite->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 b = d->convertToUI(sprite->convertToWorldSpace(engine::Vec2(size.width, size.height)));
            out.push_back({sprite->file(), SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}});
        }
    }
    // The search goes on below a matching sprite and only appends to `out`, so every visible copy
    // of a picture gets its own box.
    for (const engine::Node* child : node->children()) spriteBoxes(child, files, out);
}

bool overlap(const SDL_FRect& a, const SDL_FRect& b) {
    // A box of zero width counts as absent. The comparisons are strict, so boxes that merely share
    // an edge do not overlap: one ending at x 10 and one starting there give 10 < 10, which is
    // false.
    return a.w > 0 && b.w > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What covers what, as text ("" when nothing does).
std::string covered(GameWindow& game, const std::vector<std::string>& controls, std::vector<std::pair<std::string, SDL_FRect>> more = {}) {
    // `more` brings in boxes that are not looked up as sprites in the scene, such as the gear and
    // the panel's rows; the sprites found are added behind them.
    std::vector<std::pair<std::string, SDL_FRect>> boxes = std::move(more);
    spriteBoxes(engine::Director::getInstance()->runningScene(), controls, boxes);
    std::vector<std::pair<std::string, SDL_FRect>> notes;
    if (game.overlays()->hintShown()) notes.push_back({"the hint", game.overlays()->hintBox()});
    for (const SDL_FRect& t : game.overlays()->toastBoxes()) notes.push_back({"a toast", t});
    std::string found;
    for (const auto& [note, n] : notes)
        for (const auto& [control, c] : boxes)
            if (overlap(n, c)) found += note + " covers " + control + "; ";
    return found;
}

TEST(NoticePlace, TheHintAndToastsCoverNoControl) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    // These names are compared whole with the sprite's file, and a name that matches nothing adds
    // no box.
    const std::vector<std::string> menu{"BT_Play_1_1-ipad.png", "privacy_pol.png", "BT_Sound_On_1_1-ipad.png", "BT_Game_Center_1_1-ipad.png"};
    const std::vector<std::string> guns{"BT_Back_1_1-ipad.png", "BT_Reset_1_1-ipad.png", "Shop_1_1-ipad.png", "Shop_1_2-ipad.png"};
    const std::vector<std::string> hunt{"BT_Shoting_1_1-ipad.png", "Built_Box_1_1-ipad.png", "BT_Back_1_1-ipad.png", "BT_Pause_1_1-ipad.png"};
    // The steps fill these by reference while `play()` runs, so they are declared outside the
    // chain and read after it.
    std::string onMenu, onGuns, onHunt, onPanel;
    int toastsOnMenu = 0;
    game.waitScreen("MainMenu")
        .then(
            "the hint is up", [&] { return game.overlays()->hintShown(); }, 5)
        .key("plus")
        .key("minus")
        .then(
            "with two toasts", [&] { return game.overlays()->toastBoxes().size() == 2; }, 60)
        .waitFrames(2)
        .act("the main menu", [&] {
            // Counted again at the moment of the check, so that an empty `onMenu` cannot come from
            // toasts that have already gone.
            toastsOnMenu = static_cast<int>(game.overlays()->toastBoxes().size());
            onMenu = covered(game, menu, {{"the gear", game.overlays()->gearBox()}});
            sdl_test::Picture shot;
            return x.capture(shot, "notices-main-menu.png", x11Window(game.window()));
        })
        .key("Return")
        .waitScreen("ChooseGun")
        .key("plus")
        .waitFrames(3)
        .act("the gun screen", [&] {
            // The finding is only stored and the step succeeds, so the run goes on and one failure
            // still lets the later screens be checked.
            onGuns = covered(game, guns);
            return true;
        })
        .key("1")
        .waitScreen("Screen1")
        .key("minus")
        .waitFrames(3)
        .act("the hunt", [&] {
            onHunt = covered(game, hunt);
            sdl_test::Picture shot;
            return x.capture(shot, "notices-hunt.png", x11Window(game.window()));
        })
        .key("F2")
        .key("plus")  // a toast over the panel: the panel takes + for its row, F9 makes one
        .key("F9")
        .then(
            "a toast over the panel", [&] { return !game.overlays()->toastBoxes().empty() && game.overlays()->settings().isOpen(); }, 60)
        .waitFrames(2)
        .act("the settings panel", [&] {
            std::vector<std::pair<std::string, SDL_FRect>> rows;
            for (int row = 0; row < host::SettingsPanel::kRows; ++row) rows.push_back({host::SettingsPanel::label(row), game.overlays()->settings().rowBox(row)});
            // With no pictures to look for, only the row boxes are compared with the notices.
            onPanel = covered(game, {}, rows);
            return true;
        });
    // An empty string means that nothing is covered, but also that its step never ran. The run has
    // to have finished without a failed step before the strings below say anything.
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "");
    EXPECT_EQ(toastsOnMenu, 2);
    EXPECT_EQ(onMenu, "");
    EXPECT_EQ(onGuns, "");
    EXPECT_EQ(onHunt, "");
    EXPECT_EQ(onPanel, "");
}

}  // namespace
}  // namespace desktop_test

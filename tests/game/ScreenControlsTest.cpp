// What each screen says of its controls (engine/ScreenControls.h): the keys, the focus ring and
// the sea mirror of the desktop press and draw by these answers alone, so a control a screen
// leaves out, or a wrong member behind a role, is a key that does nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/MenuItemImage.h"
#include "engine/ScreenControls.h"
#include "game/app/SceneManager.h"
#include "game/hunt/HuntScreen.h"
#include "game/screens/ChooseGun.h"
#include "game/screens/MainMenu.h"
#include "game/screens/RingAlert.h"
#include "tests/game/SpineFixture.h"

namespace {

using engine::ControlRole;

// Opens screens through the SceneManager functions and compares what
// engine::runningScreenControls() answers with the members of the screen that is running. Controls
// are matched by node pointer, so a role that leads to the wrong button fails even if both buttons
// are of the same type. One test goes through a table of screens; the other follows a single
// button whose role changes with the state of the hunt.
class ScreenControlsTest : public spine::SpineTest {
protected:
    // Opens a screen and lets any slide finish.
    void open(void (*go)()) {
        LevelNo = 1;
        go();
        step(60);
    }
};

// Role and choice together are the key given to ScreenControls::find(), and node is the member it
// must return. The choice is 0 except for the guns, which are numbered from 1.
struct Expected {
    ControlRole role;
    int choice;
    const engine::Node* node;
};

// Text for failure messages. Roles are printed as their enum numbers, and a control without a node
// as "null" so that describing a faulty answer does not crash.
std::string describe(const engine::ScreenControls& got) {
    std::string s = std::string("home ") + (got.home ? "yes" : "no") + ", round " + (got.round ? "yes" : "no") + ", " +
                    std::to_string(got.controls.size()) + " controls:";
    for (const engine::ScreenControl& c : got.controls)
        s += " (" + std::to_string(static_cast<int>(c.role)) + " #" + std::to_string(c.choice) + " " +
             (c.node ? c.node->typeName() : "null") + ")";
    return s;
}

TEST_F(ScreenControlsTest, EachScreenNamesItsControlsAndWhatKindOfScreenItIs) {
    EXPECT_TRUE(engine::runningScreenControls().controls.empty()) << "no scene runs yet";

    struct Case {
        const char* name;
        void (*go)();
        bool home, round;
        // The controls the running screen should name, from its members.
        std::function<std::vector<Expected>(engine::Node* screen)> controls;
        int firstScroll, lastScroll;
    };
    // A row with nullptr for its controls is a hunt and is checked against huntControls below,
    // which both hunt rows share.
    const Case cases[] = {
        {"MainMenu", SceneManager::OnMainMenu, true, false,
         [](engine::Node* s) {
             auto* m = dynamic_cast<MainMenu*>(s);
             return std::vector<Expected>{{ControlRole::Primary, 0, m->PlayItem}};
         },
         0, 0},
        {"ChooseGun", SceneManager::OnChooseGun, false, false,
         [](engine::Node* s) {
             auto* g = dynamic_cast<ChooseGun*>(s);
             std::vector<Expected> e{{ControlRole::Back, 0, g->BackItem}};
             // Choices count from 1 and GunList from 0, so choice 1 is GunList[0] and choice 4 is
             // GunList[3].
             for (int k = 1; k <= 4; ++k) e.push_back({ControlRole::Choice, k, g->GunList[static_cast<std::size_t>(k - 1)]});
             return e;
         },
         2, 4},
        {"Screen1", SceneManager::OnScreen1, false, true, nullptr, 0, 0},
        {"Screen22", SceneManager::OnScreen22, false, true, nullptr, 0, 0},
        {"RingAlert", SceneManager::OnRingAlert, false, false,
         [](engine::Node* s) {
             auto* r = dynamic_cast<RingAlert*>(s);
             return std::vector<Expected>{{ControlRole::Back, 0, r->BackItem}, {ControlRole::Primary, 0, r->NextItem}};
         },
         0, 0},
    };
    const auto huntControls = [](engine::Node* s) {
        auto* h = dynamic_cast<HuntScreen*>(s);
        return std::vector<Expected>{{ControlRole::Fire, 0, h->ShootButton},
                                     {ControlRole::Reload, 0, h->BulletBox},
                                     {ControlRole::Pause, 0, h->PauseItem},
                                     {ControlRole::Back, 0, h->BackItem}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1024, 768);
        open(c.go);
        engine::Node* screen = runningScreen();
        ASSERT_NE(screen, nullptr);
        // This must stop the test on a wrong screen, because the functions that list the expected
        // controls use the result of their dynamic_cast without checking it.
        ASSERT_EQ(std::string(screen->typeName()), c.name);
        const engine::ScreenControls got = engine::runningScreenControls();
        EXPECT_EQ(got.home, c.home);
        EXPECT_EQ(got.round, c.round);
        const std::vector<Expected> expected = c.controls ? c.controls(screen) : huntControls(screen);
        // The loop below finds missing or wrong controls; comparing the counts is what catches an
        // extra one.
        ASSERT_EQ(got.controls.size(), expected.size()) << describe(got);
        for (const Expected& e : expected) {
            // Without this a member that was never created would match a find() that also returns
            // null, and the check would pass for a control that does not exist.
            EXPECT_NE(e.node, nullptr);
            EXPECT_EQ(got.find(e.role, e.choice), e.node) << "role " << static_cast<int>(e.role) << " #" << e.choice << ": " << describe(got);
        }
        EXPECT_EQ(got.firstScroll, c.firstScroll);
        EXPECT_EQ(got.lastScroll, c.lastScroll);
        const auto* hunt = dynamic_cast<HuntScreen*>(screen);
        // Expects null for the menu, the gun selection and the result screen, where the cast to
        // HuntScreen fails.
        EXPECT_EQ(got.backdrop, hunt ? hunt->Background : nullptr) << "a hunt's backdrop is its sea, no other screen has one";
    }
}

// The pause button is Pause while the hunt runs and Resume while it stands still, as its
// picture says, so Esc knows whether to pause or to leave.
TEST_F(ScreenControlsTest, TheHuntsPauseButtonBecomesResumeWhilePaused) {
    open(SceneManager::OnScreen1);
    auto* hunt = running<HuntScreen>();
    ASSERT_NE(hunt, nullptr);
    // Searches by node instead of by role, since the role is what changes. If the button is not
    // listed, the failure is recorded and Fire returned, which matches neither of the roles
    // expected below.
    const auto roleOfPauseItem = [&] {
        for (const engine::ScreenControl& c : engine::runningScreenControls().controls)
            if (c.node == hunt->PauseItem) return c.role;
        ADD_FAILURE() << "the pause button is not named";
        return ControlRole::Fire;
    };
    EXPECT_EQ(roleOfPauseItem(), ControlRole::Pause);
    // The handler is called directly and no frame is stepped before the next check, so the
    // controls must reflect the paused state as soon as they are asked for.
    hunt->OnPausePlay(hunt->PauseItem);
    ASSERT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_EQ(roleOfPauseItem(), ControlRole::Resume);
    // The same handler toggles back, and the role has to return to Pause with it.
    hunt->OnPausePlay(hunt->PauseItem);
    EXPECT_EQ(roleOfPauseItem(), ControlRole::Pause);
}

}  // namespace

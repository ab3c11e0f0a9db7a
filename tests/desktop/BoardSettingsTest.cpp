// The online board's pieces of the window: its rows in desktop.conf and the settings panel
// (typed text included), and the leaderboard's line that says which board it shows.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/java/OnlineBoard.h"
#include "host/desktop/Overlays.h"
#include "host/desktop/Settings.h"
#include "host/desktop/SettingsPanel.h"
#include "host/desktop/WindowPlatform.h"
#include "tests/support/Scenario.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using Row = host::SettingsPanel::Row;

using test_support::TempDir;

TEST(BoardSettings, AreOffByDefaultAndSurviveSavingAndLoading) {
    TempDir dir;
    // Stops here when no folder could be made, as the path below would otherwise be /desktop.conf
    // in the root folder.
    ASSERT_FALSE(dir.path().empty());
    const std::string conf = dir.path() + "/desktop.conf";
    host::DesktopSettings fresh;
    EXPECT_FALSE(fresh.board);

    host::DesktopSettings chosen;
    chosen.board = true;
    chosen.boardServer = "http://127.0.0.1:9000";
    // The accented letter takes two bytes in UTF-8, so this also checks that such a name is
    // written and read back unchanged.
    chosen.boardName = "Captain Ahab é";
    std::string error;
    ASSERT_TRUE(host::saveDesktopSettings(conf, chosen, error)) << error;
    const std::string text = scenario::readFile(conf);
    // Each searched row includes its newline, so a longer value would not pass for the expected
    // one.
    EXPECT_NE(text.find("board=on\n"), std::string::npos) << text;
    EXPECT_NE(text.find("board-server=http://127.0.0.1:9000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("board-name=Captain Ahab é\n"), std::string::npos) << text;

    // Starts from the defaults, so the three changed values can only have come from the file. The
    // comparison takes in the whole struct, not just the board's fields.
    host::DesktopSettings loaded;
    ASSERT_TRUE(host::loadDesktopSettings(conf, loaded));
    EXPECT_EQ(loaded, chosen);
}

TEST(BoardSettings, BadValuesAreSkippedAndTheRestLoads) {
    // One row of the file and the board settings expected after loading it.
    struct Case {
        const char* line;
        bool board;
        const char* server;
        const char* name;
    };
    // The rows below point into this object's address string through c_str(), so it has to outlive
    // them.
    const host::DesktopSettings defaults;
    const Case cases[] = {
        {"board=yes", false, defaults.boardServer.c_str(), ""},
        {"board=off", false, defaults.boardServer.c_str(), ""},
        {"board-server=ftp://x", false, defaults.boardServer.c_str(), ""},
        {"board-server=http://", false, defaults.boardServer.c_str(), ""},
        {"board-server=https://board.example:8470", false, "https://board.example:8470", ""},
        {"board-name=", false, defaults.boardServer.c_str(), ""},
        {"board-name=  padded  ", false, defaults.boardServer.c_str(), "padded"},  // the file trims values
        {"board-name=123456789012345678901", false, defaults.boardServer.c_str(), ""},
        {"board-name=12345678901234567890", false, defaults.boardServer.c_str(), "12345678901234567890"},
        {"board-name=tab\there", false, defaults.boardServer.c_str(), ""},
        {"board-name=\xc3", false, defaults.boardServer.c_str(), ""},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const Case& c : cases) {
        const std::string conf = dir.path() + "/desktop.conf";
        // The good row shows that one bad value does not cost the rest of the file: loading still
        // succeeds and the volume is 40.
        scenario::writeFile(conf, std::string("music_volume=40\n") + c.line + "\n");
        host::DesktopSettings loaded;
        ASSERT_TRUE(host::loadDesktopSettings(conf, loaded));
        EXPECT_EQ(loaded.musicVolume, 40) << c.line;
        EXPECT_EQ(loaded.board, c.board) << c.line;
        EXPECT_EQ(loaded.boardServer, c.server) << c.line;
        EXPECT_EQ(loaded.boardName, c.name) << c.line;
    }
}

TEST(BoardSettings, TheWindowSessionTakesThemFromDesktopConfBeforeItOpens) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // In place before the window object exists, so that desktop.conf is looked for under the
    // temporary folder and not in the user's own data.
    test_support::ScopedEnv env{{"XDG_DATA_HOME", dir.path()}};
    host::WindowPlatform window;
    EXPECT_FALSE(window.boardSettings().on) << "no file: off";
    std::filesystem::create_directories(dir.path() + "/pelagor");
    scenario::writeFile(dir.path() + "/pelagor/desktop.conf",
                        "board = on\nboard-server = http://10.0.0.5:8470\nboard-name = Ahab\n");
    // The same object said "off" a moment ago, so the settings are read again on this call and not
    // remembered. The spaces around the equals signs are not part of the values.
    EXPECT_EQ(window.boardSettings(), (host::BoardSettings{true, "http://10.0.0.5:8470", "Ahab"}));
}

TEST(BoardSettings, ThePanelTogglesTheBoardAndTakesTypedTextOnlyWhenValid) {
    host::SettingsPanel panel;
    host::DesktopSettings changed;
    int changes = 0;
    // Keeps a copy of the last settings reported and counts the reports, so a later step can show
    // that nothing was reported.
    panel.setOnChange([&](const host::DesktopSettings& s) {
        changed = s;
        ++changes;
    });
    panel.open(host::DesktopSettings{});

    panel.activate(Row::Board);
    EXPECT_TRUE(changed.board);
    EXPECT_EQ(panel.valueText(Row::Board), "On");

    // Typing a name: Backspace takes whole characters, Enter keeps it.
    panel.activate(Row::BoardName);
    ASSERT_EQ(panel.editing(), Row::BoardName);
    panel.typeText("Ahab");
    // Two bytes but one character: removing a single byte would leave half a character in the
    // name.
    panel.typeText("é");
    panel.eraseLast();
    EXPECT_EQ(panel.editText(), "Ahab");
    // While a row is being edited its displayed value ends in an underscore as the cursor, which
    // is not part of the text itself.
    EXPECT_EQ(panel.valueText(Row::BoardName), "Ahab_");
    EXPECT_TRUE(panel.commitEdit());
    // -1 means that no row is being edited.
    EXPECT_EQ(panel.editing(), -1);
    EXPECT_EQ(changed.boardName, "Ahab");

    // An address that is not http(s):// stays in the box, the old one in force.
    const int before = changes;
    panel.activate(Row::BoardServer);
    for (std::size_t i = 0; i < 40; ++i) panel.eraseLast();
    panel.typeText("board.example:8470");
    // A refused commit keeps the row in editing and reports no change; it takes cancelEdit() to
    // leave it, and the old address still stands.
    EXPECT_FALSE(panel.commitEdit());
    EXPECT_EQ(panel.editing(), Row::BoardServer);
    EXPECT_EQ(changes, before);
    panel.cancelEdit();
    EXPECT_EQ(panel.values().boardServer, host::DesktopSettings{}.boardServer);

    // Keys go to the text while typing: Escape leaves the text as it was, the panel open.
    panel.activate(Row::BoardServer);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // Maps a point to itself, as no pointer position matters for a key event.
    const host::SettingsPanel::PointMapper same = [](float x, float y) { return SDL_FPoint{x, y}; };
    // True means that the panel used up the key. The same key must not close the panel as well,
    // which the last check makes sure of.
    EXPECT_TRUE(panel.handle(key, same));
    EXPECT_EQ(panel.editing(), -1);
    EXPECT_TRUE(panel.isOpen());
}

TEST(BoardOverlay, TheLineSaysWhichBoardIsShown) {
    // Fields are separated by tabs. The line without a known field and the entry whose rank is x
    // are dropped, so two of the three entries remain, while the good lines around them still
    // count.
    host::OnlineBoard reached = host::parseOnlineBoard(
        "server\thttp://127.0.0.1:8470\nplayers\t57\nentry\t1\tMoby\t120\nentry\t2\tAhab\t99\n"
        "me\t2\tAhab\t99\nstatus\tok\nnonsense line\nentry\tx\tbad\t1\n");
    ASSERT_TRUE(reached.fetched);
    ASSERT_EQ(reached.top.size(), 2u);
    EXPECT_EQ(reached.top[1].name, "Ahab");
    ASSERT_TRUE(reached.me);

    // Both are copies of the board that was reached, each with one thing changed: no place of the
    // player's own, or a failed status over entries fetched earlier.
    host::OnlineBoard notOnIt = reached;
    notOnIt.me.reset();
    host::OnlineBoard stale = reached;
    stale.status = "cannot be reached (Connection refused)";
    // A server and a status but no board data, so it does not count as fetched.
    const host::OnlineBoard never =
        host::parseOnlineBoard("server\thttp://127.0.0.1:8470\nstatus\tcannot be reached (Connection refused)\n");
    EXPECT_FALSE(never.fetched);

    struct Case {
        std::optional<host::OnlineBoard> online;
        bool on;
        const char* expected;
    };
    // With no board the switch decides between "off" and "could not start". With one, the player's
    // rank and the number of players give "2 of 57"; a failed status is added behind that if there
    // is fetched data, and takes its place if there is none.
    const Case cases[] = {
        {std::nullopt, false, "This computer's scores (the online board is off: F2 to turn it on)"},
        {std::nullopt, true, "This computer's scores (the online board could not start)"},
        {reached, true, "Online board at http://127.0.0.1:8470: you are 2 of 57"},
        {notOnIt, true, "Online board at http://127.0.0.1:8470: you are not on it yet (57 players)"},
        {stale, true,
         "Online board at http://127.0.0.1:8470: you are 2 of 57; as last fetched, the server cannot be reached "
         "(Connection refused)"},
        {never, true,
         "Online board at http://127.0.0.1:8470: cannot be reached (Connection refused); this computer's scores "
         "meanwhile"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::leaderboardSourceLine(c.online, c.on), c.expected);

    host::Overlays overlays("unused.ttf");
    overlays.showOnlineLeaderboard(reached, host::leaderboardSourceLine(reached, true));
    EXPECT_TRUE(overlays.showsOnlineBoard());
    EXPECT_EQ(overlays.front(), host::Overlays::Kind::Leaderboard);
    overlays.closeFront();
    // Showing the local list after the online one must clear the online state and replace the
    // source line too.
    overlays.showLeaderboard({}, host::leaderboardSourceLine(std::nullopt, false));
    EXPECT_FALSE(overlays.showsOnlineBoard());
    EXPECT_EQ(overlays.leaderboardSource(), "This computer's scores (the online board is off: F2 to turn it on)");
}

}  // namespace

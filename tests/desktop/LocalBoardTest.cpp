// The local leaderboard shows the player's best total once, never a lost level's 0, whatever
// the kept submissions hold.

#include <gtest/gtest.h>

#include "host/desktop/Overlays.h"

namespace desktop_test {
namespace {

using host::LeaderboardEntry;

TEST(LocalBoard, ShowsTheBestTotalOnceAndNoZero) {
    struct Case {
        const char* what;
        std::vector<LeaderboardEntry> kept;
        std::vector<LeaderboardEntry> shown;
    };
    // The tie at 20 lists the later submission first, so the earlier time has to win by its value
    // and not by its place in the list. In the rising case 6, 0, 20 and 13 leave one entry, 20
    // with its own time 10:02, although 13 came after it.
    const Case cases[] = {
        {"nothing kept", {}, {}},
        {"only lost levels", {{0, "2026-12-20T10:00:00Z"}, {0, "2026-12-20T10:05:00Z"}}, {}},
        {"a rising total with lost levels between",
         {{6, "2026-12-20T10:00:00Z"}, {0, "2026-12-20T10:01:00Z"}, {20, "2026-12-20T10:02:00Z"}, {13, "2026-12-20T10:03:00Z"}},
         {{20, "2026-12-20T10:02:00Z"}}},
        {"the best submitted again: its first time", {{20, "2026-12-21T09:00:00Z"}, {20, "2026-12-20T10:02:00Z"}}, {{20, "2026-12-20T10:02:00Z"}}},
        {"a negative total is no score", {{-3, "2026-12-20T10:00:00Z"}}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<LeaderboardEntry> got = host::localBest(c.kept);
        // The loop below indexes `c.shown` by the length of `got`, so a differing size has to end
        // the test here.
        ASSERT_EQ(got.size(), c.shown.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].score, c.shown[i].score) << c.what;
            EXPECT_EQ(got[i].when, c.shown[i].when) << c.what;
        }
    }
}

}  // namespace
}  // namespace desktop_test

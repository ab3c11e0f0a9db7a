// The storage rules, the same on both backends: ranks, ties, paging, neighbours, and a seed
// used once however many requests race for it.

#include <atomic>
#include <thread>

#include "BoardTestSupport.h"

namespace {

using board::Credit;
using board_test::BackendUnderTest;

// Each test runs once per backend name listed at the end of the file, and gtest builds a new
// fixture for every run, so players, boards and the seed counter start afresh. The member order
// matters: members are destroyed in reverse, so the storage closes first, then the backend goes,
// and the folder both may live in goes last.
class BoardStorage : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so storage stays null when the backend did not start.
        if (const std::string why = backend.start(GetParam(), dir.path()); !why.empty()) GTEST_SKIP() << why;
        storage = backend.open();
    }
    // A refused name is recorded as a failure and gives id 0, so the test runs on instead of
    // dereferencing an empty optional.
    std::int64_t player(const std::string& name) {
        const auto id = storage->addPlayer(name, "00", "00", 1);
        EXPECT_TRUE(id) << name;
        return id.value_or(0);
    }
    // One accepted session of `id` hunting `hunted` on `level`; the levels it raised.
    std::vector<Credit> play(std::int64_t id, int level, int hunted) {
        // Counts up before use, so the first session has seed 1001. Each session needs a new seed
        // because a settled one is refused afterwards, and the seed in the replay text keeps those
        // texts different too.
        const std::uint64_t seed = ++seeds;
        EXPECT_TRUE(storage->addSeed(seed, id, 1, kFar));
        const auto raised = storage->settle(seed, id, "replay " + std::to_string(seed), "", {{level, hunted}}, 2);
        // Tests that the session was accepted, not that it raised anything: an accepted session
        // without a raise returns an empty list, a refused one no value.
        EXPECT_TRUE(raised);
        return raised.value_or(std::vector<Credit>{});
    }
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> page(std::int64_t offset, int limit) {
        std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> out;
        for (const board::Entry& e : storage->board(offset, limit)) out.emplace_back(e.rank, e.name, e.total);
        return out;
    }
    // Above 2147483647, so an expiry squeezed into a signed 32-bit column or variable would not
    // survive.
    static constexpr std::int64_t kFar = 4000000000;
    board_test::TempDir dir;
    BackendUnderTest backend;
    std::unique_ptr<board::Storage> storage;
    std::uint64_t seeds = 1000;
};

TEST_P(BoardStorage, RanksShareTiesInTheOrderTheTotalWasReached) {
    if (!storage) return;
    EXPECT_TRUE(storage->board(0, 10).empty());
    EXPECT_EQ(storage->playersOnBoard(), 0);
    const auto ann = player("Ann"), bob = player("Bob"), cid = player("Cid"), dee = player("Dee"), eve = player("Eve");
    EXPECT_FALSE(storage->addPlayer("Ann", "00", "00", 1)) << "names are unique";

    // The order of these sessions decides the tie: Bob reaches 12 + 8 = 20 before Cid reaches 20
    // in one hunt.
    play(ann, 1, 10);
    play(bob, 1, 12);
    play(bob, 2, 8);
    play(cid, 3, 20);
    play(dee, 1, 5);
    using Row = std::tuple<std::int64_t, std::string, std::int64_t>;
    // A rank is one more than the number of players with a higher total, so after two players at
    // rank 1 Ann is 3, not 2.
    EXPECT_EQ(page(0, 10), (std::vector<Row>{{1, "Bob", 20}, {1, "Cid", 20}, {3, "Ann", 10}, {4, "Dee", 5}}));
    EXPECT_EQ(page(2, 10), (std::vector<Row>{{3, "Ann", 10}, {4, "Dee", 5}}));
    // Offset counts rows, while ranks still come from the whole board: row 1 is Cid, who keeps
    // rank 1.
    EXPECT_EQ(page(1, 1), (std::vector<Row>{{1, "Cid", 20}}));
    EXPECT_EQ(storage->playersOnBoard(), 4) << "Eve has hunted nothing and is not on the board";

    // A lower or equal hunt raises nothing; a higher one raises that level only.
    EXPECT_TRUE(play(ann, 1, 10).empty());
    EXPECT_TRUE(play(ann, 1, 3).empty());
    // A total adds the best hunt of each level, so Ann now has 10 + 10 = 20 and her repeated 10
    // and her 3 add nothing.
    EXPECT_EQ(play(ann, 2, 10), (std::vector<Credit>{{2, 10}}));
    EXPECT_EQ(storage->bests(ann), (std::vector<Credit>{{1, 10}, {2, 10}}));
    EXPECT_EQ(page(0, 10), (std::vector<Row>{{1, "Bob", 20}, {1, "Cid", 20}, {1, "Ann", 20}, {4, "Dee", 5}}))
        << "Ann reached 20 last, so she comes last of the three";

    // The second argument is how many rows to show on each side, and the player's own row is
    // included: one above, Cid, one below.
    const auto cidStanding = storage->standing(cid, 1);
    ASSERT_TRUE(cidStanding);
    EXPECT_EQ(cidStanding->rank, 1);
    ASSERT_EQ(cidStanding->neighbours.size(), 3u);
    EXPECT_EQ(cidStanding->neighbours[0].name, "Bob");
    EXPECT_EQ(cidStanding->neighbours[1].name, "Cid");
    EXPECT_EQ(cidStanding->neighbours[2].name, "Ann");
    const auto deeStanding = storage->standing(dee, 2);
    ASSERT_TRUE(deeStanding);
    EXPECT_EQ(deeStanding->rank, 4);
    ASSERT_EQ(deeStanding->neighbours.size(), 3u) << "two above, none below";
    EXPECT_EQ(deeStanding->neighbours[0].name, "Cid");
    EXPECT_EQ(deeStanding->neighbours[2].name, "Dee");
    // A known player without a hunt has a standing with no rank and no neighbours; an unknown id,
    // as in the last check, has no standing at all.
    const auto eveStanding = storage->standing(eve, 5);
    ASSERT_TRUE(eveStanding);
    EXPECT_FALSE(eveStanding->rank);
    EXPECT_TRUE(eveStanding->neighbours.empty());
    EXPECT_FALSE(storage->standing(999999, 5));
}

TEST_P(BoardStorage, ASeedIsUsedOnceHoweverManyRequestsRaceForIt) {
    if (!storage) return;
    const auto ann = player("Ann"), bob = player("Bob");
    ASSERT_TRUE(storage->addSeed(77, ann, 1, kFar));
    EXPECT_FALSE(storage->addSeed(77, bob, 1, kFar)) << "a seed is issued once, to one player";
    EXPECT_EQ(storage->checkSeed(77, bob, 2).state, board::SeedState::OtherPlayer);
    // The expiry moment itself already counts as expired. None of these checks, nor the refused
    // settle below, may use up the seed, or nobody could win the race.
    EXPECT_EQ(storage->checkSeed(77, ann, kFar).state, board::SeedState::Expired);
    EXPECT_EQ(storage->checkSeed(78, ann, 2).state, board::SeedState::Unknown);
    EXPECT_FALSE(storage->settle(77, bob, "h", "", {{1, 9}}, 2)) << "another player cannot use it";

    std::atomic<int> won{0};
    std::vector<std::thread> threads;
    // Each thread opens a storage of its own, so the single winner has to be decided in the
    // database and not by a lock inside one shared object.
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&, i] {
            auto mine = backend.open();
            if (mine->settle(77, ann, "race " + std::to_string(i), "", {{1, 6 + i}}, 2)) ++won;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(won.load(), 1);
    const board::SeedCheck used = storage->checkSeed(77, ann, 2);
    EXPECT_EQ(used.state, board::SeedState::Used);
    // rfind with position 0 only matches at the start, so this is a prefix test: the stored text
    // is a racer's, not the "h" of the refused settle.
    EXPECT_EQ(used.replayHash.rfind("race ", 0), 0u);
    ASSERT_EQ(storage->bests(ann).size(), 1u);

    // Many sessions of many players at once: every raise lands, and the totals agree.
    threads.clear();
    std::vector<std::int64_t> ids;
    for (int p = 0; p < 6; ++p) ids.push_back(player(std::string(1, 'P').append(std::to_string(p))));
    // Seeds are dealt round robin, so seed 5000 + s belongs to player s % 6, and the thread that
    // starts at s = t and steps by 6 settles only player t's seeds.
    for (std::uint64_t s = 0; s < 60; ++s) ASSERT_TRUE(storage->addSeed(5000 + s, ids[s % 6], 1, kFar));
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            auto mine = backend.open();
            // Player 0, for example, gets s = 0, 6, ... 54 on levels 1 and 3 in turn; the bests
            // are 48 and 54, which makes a total of 102.
            for (std::uint64_t s = static_cast<std::uint64_t>(t); s < 60; s += 6)
                EXPECT_TRUE(mine->settle(5000 + s, ids[s % 6], "many " + std::to_string(s), "",
                                         {{static_cast<int>(s % 4) + 1, static_cast<int>(s)}}, 2));
        });
    for (auto& t : threads) t.join();
    std::int64_t sum = 0;
    for (std::int64_t id : ids) {
        std::int64_t expected = 0;
        for (const Credit& c : storage->bests(id)) expected += c.hunted;
        const auto me = storage->player(id);
        ASSERT_TRUE(me);
        EXPECT_EQ(me->total, expected);
        // Counts the players with a total above zero, not their points.
        sum += me->total > 0;
    }
    EXPECT_EQ(storage->playersOnBoard(), sum + 1) << "the six and Ann";
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStorage, testing::Values("sqlite", "postgresql"), board_test::backendName);

}  // namespace

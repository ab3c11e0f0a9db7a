// Two long seeded runs of the real game, traced in full and compared line by line with the
// traces the game wrote before its store served reads from memory, before headless frames
// stopped walking the tree for drawing and before start-up ran in parallel. Whatever changes
// in how fast the game runs, what it does must not: every log line, store write, effect,
// scene, message box, Java call and the final state dump are the same, in the same order.
//
// The references (fixtures/*.trace.gz) were written by the game at that time with exactly
// these scripts, stores, seeds and --autoplay; the bridge's "mID: %d" lines are addresses and
// are masked as Run::comparableTrace() does. A change that is meant to alter the trace
// regenerates them with the same runs (see the scripts below).

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

std::string readGzip(const std::string& path) {
    std::string text;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return text;
    char buffer[65536];
    int count = 0;
    while ((count = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
    gzclose(in);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The first line where the two differ, with a little context, or "" when they are equal.
std::string firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const std::size_t n = std::min(expected.size(), actual.size());
    std::size_t i = 0;
    while (i < n && expected[i] == actual[i]) ++i;
    if (i == n && expected.size() == actual.size()) return "";
    std::ostringstream out;
    out << "first difference at line " << i + 1 << " (reference " << expected.size() << " lines, run "
        << actual.size() << ")\n";
    if (i > 0) out << "  both:      " << expected[i - 1] << "\n";
    out << "  reference: " << (i < expected.size() ? expected[i] : "(end)") << "\n";
    out << "  run:       " << (i < actual.size() ? actual[i] : "(end)") << "\n";
    return out.str();
}

void expectReference(scenario::Scenario& game, const std::string& script, const std::string& fixture) {
    const std::string reference = readGzip(std::string(PELAGOR_SOURCE_DIR) + "/tests/game/fixtures/" + fixture);
    ASSERT_FALSE(reference.empty()) << "cannot read the fixture " << fixture;
    const scenario::Run run = game.run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const std::string difference = firstDifference(lines(reference), lines(run.comparableTrace()));
    EXPECT_TRUE(difference.empty()) << fixture << ": " << difference;
}

// Level 21 from the menus to the result screen: 72,360 frames, the autoplayer shooting,
// reloading and winning; the result screen submits the total.
TEST(ReferenceTrace, ASeededLevelRunIsTracedExactlyAsBefore) {
    scenario::Scenario game;
    game.seed(7).arg("--autoplay");
    game.seedProgress(21);
    expectReference(game, "wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 1203\nstate\n", "level21-seed7.trace.gz");
}

// Ten minutes of the infinite hunt, its milestone boxes closed by the script every second.
TEST(ReferenceTrace, ASeededInfiniteRunIsTracedExactlyAsBefore) {
    scenario::Scenario game;
    game.seed(11).arg("--autoplay");
    game.seedProgress(22);
    std::string script = "wait 1\n" + design::kTapPlay + "wait 0.5\n" + design::kTapUpperGun;
    for (int second = 0; second < 600; ++second) script += "wait 1\ndismiss\n";
    script += "state\n";
    expectReference(game, script, "infinite-10min-seed11.trace.gz");
}

}  // namespace

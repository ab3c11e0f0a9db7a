// The board's rules that need no server: what a replay may hold, what a trace credits, names,
// tokens and the rate limit.

#include <gtest/gtest.h>

#include "board/Crypto.h"
#include "board/Names.h"
#include "board/RateLimiter.h"
#include "board/Verifier.h"

namespace {

using board::Credit;

TEST(BoardReplay, ClaimsOfBestsAreBlankedAndEverythingElseStaysInPlace) {
    const std::string text =
        "# pelagor 1.0.0 --window 800x600 --seed 18446744073709551615\n"
        "set CCC_Level 5\nset CCC_Score5 40\n  set CCC_TotalScore 99\nset CCC_Score22 7\nset CCC_Score23 1\n"
        "tap 1 2\nstep 0.016\n";
    const board::InspectedReplay r = board::inspectReplay(text);
    EXPECT_EQ(r.refusal, "");
    // This is the largest unsigned 64-bit value; one more is refused as damaged in the next test.
    EXPECT_EQ(r.seed, 18446744073709551615ull);
    EXPECT_EQ(r.playable,
              "# pelagor 1.0.0 --window 800x600 --seed 18446744073709551615\n"
              "set CCC_Level 5\n\n\n\nset CCC_Score23 1\ntap 1 2\nstep 0.016\n")
        << "line numbers are kept, so the game's messages point at the submitted file's lines";
}

TEST(BoardReplay, RefusesWhatMayNotBePlayed) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"# pelagor 1.0.0 --seed 3 --autoplay\nstep 0.1\n", "autoplay"},
        {"# pelagor 1.0.0 --seed 3\n# autoplay\nstep 0.1\n", "autoplay"},
        {"# pelagor 1.0.0 --seed 3\nstep 0.1\n  screenshot a.png\n", "screenshot lines are not accepted (line 3)"},
        {"# pelagor 1.0.0 --window 1024x768\nstep 0.1\n", "damaged: the header names no --seed"},
        {"# pelagor 1.0.0 --seed 18446744073709551616\n", "damaged: the header's seed"},
        {"# pelagor 1.0.0 --seed -1\n", "damaged: the header's seed"},
        {"pelagor 1.0.0 --seed 3\n", "damaged: the first line"},
        {"", "damaged: the first line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const board::InspectedReplay r = board::inspectReplay(c.text);
        // rfind with position 0 can match at the start alone, so this is a "starts with" check:
        // the table gives the beginning of each reason and the rest of the message is free to
        // change.
        EXPECT_EQ(r.refusal.rfind(c.reason, 0), 0u) << r.refusal;
        EXPECT_TRUE(r.playable.empty());
    }
    // The NUL sits inside the text, so the length is passed explicitly; a string built from the
    // pointer would end at "step 0.1" and lose what is being tested. The - 1 drops the literal's
    // own terminator.
    const char withNul[] = "# pelagor 1 --seed 3\nstep 0.1\0\n";
    EXPECT_EQ(board::inspectReplay(std::string(withNul, sizeof withNul - 1)).refusal.rfind("damaged", 0), 0u);
}

// A score counts when its number matches the screen that is running, and the highest value is
// kept. CCC_Score1 goes 6, 0, 4 and credits 6; CCC_Score22 is ignored at 30 on Screen1, then goes
// 12, 13 on Screen22 and credits 13. The log line at t 3 merely quotes a store event inside its
// text and must credit nothing.
TEST(BoardTrace, CreditsWonHuntsOnlyWhileTheirScreenRuns) {
    board::TraceCredits t;
    const char* lines[] = {
        R"({"t":0,"f":0,"kind":"store","op":"set","key":"CCC_Score3","value":50})",  // before any hunt
        R"({"t":1,"f":1,"kind":"scene","screen":"Screen1","transition":"none"})",
        R"({"t":2,"f":2,"kind":"store","op":"set","key":"CCC_Bullet1","value":14})",
        R"({"t":3,"f":3,"kind":"log","text":"{\"kind\":\"store\",\"key\":\"CCC_Score9\",\"value\":9}"})",
        R"({"t":4,"f":4,"kind":"store","op":"set","key":"CCC_Score1","value":6})",
        R"({"t":5,"f":5,"kind":"scene","screen":"RingAlert","transition":"move-in-left"})",
        R"({"t":6,"f":6,"kind":"store","op":"set","key":"CCC_Score1","value":0})",  // a reset
        R"({"t":7,"f":7,"kind":"scene","screen":"Screen1","transition":"none"})",
        R"({"t":8,"f":8,"kind":"store","op":"set","key":"CCC_Score1","value":4})",
        R"({"t":9,"f":9,"kind":"store","op":"set","key":"CCC_Score22","value":30})",  // not in the infinite hunt
        R"({"t":10,"f":10,"kind":"scene","screen":"Screen22","transition":"none"})",
        R"({"t":11,"f":11,"kind":"store","op":"set","key":"CCC_Score22","value":12})",
        R"({"t":12,"f":12,"kind":"store","op":"set","key":"CCC_Score22","value":13})",
        R"({"t":13,"f":13,"kind":"store","op":"set","key":"CCC_Score2","value":13})",  // not in a levelled hunt
    };
    for (const char* line : lines) t.line(line);
    EXPECT_FALSE(t.malformed());
    EXPECT_EQ(t.credits(), (std::vector<Credit>{{1, 6}, {22, 13}}));
    // Lines without a credit left malformed() false above; a line that is not JSON turns it true.
    t.line(R"({"kind":"store", broken)");
    EXPECT_TRUE(t.malformed());
}

TEST(BoardNames, AcceptOneToTwentyPrintableCharacters) {
    EXPECT_EQ(board::nameProblem("Ann"), "");
    EXPECT_EQ(board::nameProblem("a b"), "");
    // Two characters of three bytes each, so names are not limited to ASCII.
    EXPECT_EQ(board::nameProblem("\xe6\xb5\xb7\xe8\xb1\xb9"), "");
    EXPECT_EQ(board::nameProblem(std::string(20, 'x')), "");
    // Besides length, outer spaces and control characters, the list covers broken UTF-8: an
    // overlong form of '/', an encoded surrogate and a three-byte character cut short. The last
    // entry needs its length of 3, since the NUL would otherwise end it at "a".
    for (const std::string& bad : {std::string(), std::string(21, 'x'), std::string(" a"), std::string("a "),
                                   std::string("a\nb"), std::string("a\x1b"), std::string("\xc2\x85"),  // U+0085
                                   std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("\xe6\xb5"),
                                   std::string("a\0b", 3)})
        EXPECT_NE(board::nameProblem(bad), "") << bad;
}

// A token is the player's id, a dot and the secret in hex: 32 random bytes give 64 digits. What is
// compared is the hash of salt and secret, so the same secret under a new salt gives a different
// hash.
TEST(BoardTokens, OnlyTheRightSecretMatchesItsSaltedHash) {
    const std::string salt = board::toHex(board::randomBytes(16)), secret = board::toHex(board::randomBytes(32));
    EXPECT_EQ(secret.size(), 64u);
    const std::string kept = board::tokenHash(salt, secret);
    EXPECT_TRUE(board::sameSecret(kept, board::tokenHash(salt, secret)));
    EXPECT_FALSE(board::sameSecret(kept, board::tokenHash(salt, std::string(64, '0'))));
    EXPECT_NE(kept, board::tokenHash(board::toHex(board::randomBytes(16)), secret)) << "salted";
    EXPECT_EQ(board::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto parts = board::splitToken("12." + secret);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->id, 12);
    // In turn: no dot, an id that is no number, id 0, a negative id, 65 digits, a letter outside
    // hex at the right length, and no secret at all.
    for (const std::string& bad : {"12" + secret, ".x" + secret, "0." + secret, "-1." + secret, "12." + secret + "0",
                                   "12." + secret.substr(1) + "G", std::string("12.")})
        EXPECT_FALSE(board::splitToken(bad)) << bad;
}

// take() returns 0 when the call may pass, otherwise the seconds to wait. The time is an argument,
// so the test moves the clock without sleeping.
TEST(BoardRateLimit, LetsABurstThroughThenOneEveryShare) {
    board::RateLimiter limit(6);  // 6 a minute: a burst of 6, then one every 10 s
    const auto start = board::RateLimiter::Clock::now();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(limit.take("a", start), 0);
    EXPECT_EQ(limit.take("a", start), 10);
    EXPECT_EQ(limit.take("b", start), 0) << "keys are counted apart";
    // After 9 of the 10 seconds one is left. The call at 10 seconds passes although two were
    // refused before it, so a refused call uses up nothing.
    EXPECT_EQ(limit.take("a", start + std::chrono::seconds(9)), 1);
    EXPECT_EQ(limit.take("a", start + std::chrono::seconds(10)), 0);
    // A rate of 0 switches the limit off.
    board::RateLimiter none(0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(none.take("a", start), 0);
}

}  // namespace

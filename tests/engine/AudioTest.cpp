/*
 * Exercises the audio engine singleton from the outside: each test drives it through play, pause,
 * resume and stop calls, then compares two records of what came out. One record is the list of
 * calls that reached the fake backend, the other the lines sent to the trace sink. The fixture
 * installs both before a test and resets the engine, because the singleton carries its music state
 * from one test to the next. Expected strings are matched whole, so a change to the path, number
 * or trace format shows up here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Platform.h"
#include "engine/Trace.h"
#include "tests/support/EngineFixture.h"

namespace {

// Writes each backend call as one line.
struct RecordingAudio : engine::AudioBackend {
    std::vector<std::string> calls;
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        calls.push_back("playMusic " + name + " @" + path + (loop ? " loop" : " once"));
    }
    void pauseMusic() override { calls.push_back("pauseMusic"); }
    void resumeMusic() override { calls.push_back("resumeMusic"); }
    void playEffect(const std::string& name, const std::string& path, const engine::EffectParams& p) override {
        // std::to_string prints six decimals, so a pitch of 0.5 becomes "0.500000" here while the
        // trace writes 0.5. The two expected lists differ for that reason.
        calls.push_back("playEffect " + name + " @" + path + (p.loop ? " loop " : " once ") + std::to_string(p.pitch) +
                        " " + std::to_string(p.pan) + " " + std::to_string(p.gain));
    }
    void stopAllEffects() override { calls.push_back("stopAllEffects"); }
};

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        engine::PlatformBackends backends;
        // The fixture keeps its own pointer to the same object, so a test can read the recorded
        // calls after handing the backend over.
        backends.audio = backend;
        engine::installPlatform(backends);
        // The root is process-wide, so it is saved before being replaced and TearDown puts it
        // back. "/res" is what the expected paths start with.
        previousRoot = engine::resourceRoot();
        engine::setResourceRoot("/res");
        engine::setTraceSink(&trace);
        audio().reset();
    }
    void TearDown() override {
        // The sink is a raw pointer to a member of this fixture. It has to be detached before the
        // fixture is destroyed, or later trace lines would go to a dead object.
        engine::setTraceSink(nullptr);
        engine::setResourceRoot(previousRoot);
        audio().reset();
    }
    static engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

    std::shared_ptr<RecordingAudio> backend = std::make_shared<RecordingAudio>();
    engine_test::CapturedTrace trace;
    std::string previousRoot;
};

// The space in the name must survive unchanged in both the path and the trace.
constexpr const char* kMusic = "DapplewickBG_sound 896.mp3";

TEST_F(AudioTest, MusicCallsReachTheBackendAndTheTrace) {
    audio().playBackgroundMusic(kMusic, true);
    audio().pauseBackgroundMusic();
    audio().resumeBackgroundMusic();

    const std::vector<std::string> calls = {
        "playMusic DapplewickBG_sound 896.mp3 @/res/DapplewickBG_sound 896.mp3 loop", "pauseMusic", "resumeMusic"};
    EXPECT_EQ(backend->calls, calls);
    const std::vector<std::string> lines = {
        R"(music {"op":"play","file":"DapplewickBG_sound 896.mp3","loop":true})",
        R"(music {"op":"pause","file":"DapplewickBG_sound 896.mp3","loop":true})",
        R"(music {"op":"resume","file":"DapplewickBG_sound 896.mp3","loop":true})",
    };
    EXPECT_EQ(trace.lines, lines);
}

// Each case starts from no music, runs the steps and checks what the game can ask afterwards.
// 'p' play (looping), 'q' play another file once, 'z' pause, 'r' resume.
TEST_F(AudioTest, MusicStateFollowsTheCalls) {
    struct Case {
        const char* steps;
        bool playing, paused;
        const char* why;
    };
    const Case cases[] = {
        {"", false, false, "nothing played"},
        {"p", true, false, "play"},
        {"pz", false, true, "pause: not playing while paused"},
        {"pzr", true, false, "resume after pause"},
        {"pzz", false, true, "pause while paused stays paused"},
        {"pr", true, false, "resume while playing keeps playing"},
        {"pzp", true, false, "play while paused plays again"},
        {"pzq", true, false, "another file while paused plays it"},
        {"z", false, false, "pause before any music"},
        {"r", false, false, "resume before any music"},
        {"zr", false, false, "pause and resume before any music"},
        {"pzrzr", true, false, "pause and resume twice"},
    };
    for (const Case& c : cases) {
        // Reset comes before the two clears, so anything it might send out is not counted among
        // the steps of the case. Without it the music of the previous row would leak into this
        // one.
        audio().reset();
        backend->calls.clear();
        trace.lines.clear();
        std::string steps = c.steps;
        // A letter outside the four does nothing here but still counts in steps.size(), so a typo
        // in the table fails the count checks below. Traced for "pzq": play, pause, play other.mp3
        // ends as playing and not paused, with three backend calls and three trace lines.
        for (char step : steps) {
            switch (step) {
                case 'p': audio().playBackgroundMusic(kMusic, true); break;
                case 'q': audio().playBackgroundMusic("other.mp3", false); break;
                case 'z': audio().pauseBackgroundMusic(); break;
                case 'r': audio().resumeBackgroundMusic(); break;
            }
        }
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.playing) << c.why;
        EXPECT_EQ(audio().isBackgroundMusicPaused(), c.paused) << c.why;
        // Redundant calls are not filtered: one backend call and one trace line per step.
        EXPECT_EQ(backend->calls.size(), steps.size()) << c.why;
        EXPECT_EQ(trace.lines.size(), steps.size()) << c.why;
    }
}

TEST_F(AudioTest, PauseAndResumeTraceTheCurrentMusic) {
    audio().pauseBackgroundMusic();
    audio().playBackgroundMusic(kMusic, true);
    audio().playBackgroundMusic("other.mp3", false);
    audio().pauseBackgroundMusic();
    // An assertion that ends the test, because the checks below index into the vector. The four
    // lines are pause, play, play, pause.
    ASSERT_EQ(trace.lines.size(), 4u);
    // With no music yet, a pause is still traced, with an empty file name and loop false.
    EXPECT_EQ(trace.lines[0], R"(music {"op":"pause","file":"","loop":false})");
    EXPECT_EQ(trace.lines[3], R"(music {"op":"pause","file":"other.mp3","loop":false})");
    EXPECT_EQ(audio().backgroundMusicFile(), "other.mp3");
}

TEST_F(AudioTest, EffectsReachTheBackendAndTheTrace) {
    // Stopping with no effect running is still passed on and traced.
    audio().stopAllEffects();
    // Left to the defaults: once, pitch 1, pan 0, gain 1.
    audio().playEffect("buttonclick12.mp3");
    // 0.5, -1 and 0.25 are exact in binary floating point, so their printed forms carry no
    // rounding noise.
    audio().playEffect("Empty GUN.mp3", true, 0.5f, -1.0f, 0.25f);
    audio().stopAllEffects();

    const std::vector<std::string> calls = {
        "stopAllEffects",
        "playEffect buttonclick12.mp3 @/res/buttonclick12.mp3 once 1.000000 0.000000 1.000000",
        "playEffect Empty GUN.mp3 @/res/Empty GUN.mp3 loop 0.500000 -1.000000 0.250000",
        "stopAllEffects",
    };
    EXPECT_EQ(backend->calls, calls);
    const std::vector<std::string> lines = {
        "effects-stopped {}",
        R"(effect {"file":"buttonclick12.mp3","loop":false,"pitch":1,"pan":0,"gain":1})",
        R"(effect {"file":"Empty GUN.mp3","loop":true,"pitch":0.5,"pan":-1,"gain":0.25})",
        "effects-stopped {}",
    };
    EXPECT_EQ(trace.lines, lines);
    // Effects leave the music alone.
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

}  // namespace

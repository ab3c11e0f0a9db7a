// Sound through SDL_mixer on SDL's disk driver, which writes what it mixes into a file of
// 16-bit stereo samples as fast as a sound card would play it: silence is zeros, a sound is not.

#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "game/app/GameApplication.h"
#include "host/run/Runner.h"
#include "host/desktop/WindowPlatform.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/sdl/SdlTestSupport.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace sdl_test {
namespace {

const std::string kAssets = PELAGOR_ASSET_DIR;
using Music = sdl::SdlAudio::Music;

std::vector<std::int16_t> samples(const std::string& path, std::size_t fromByte = 0, std::size_t toByte = SIZE_MAX) {
    const std::string bytes = readFile(path);
    toByte = std::min(toByte, bytes.size());
    std::vector<std::int16_t> out;
    for (std::size_t i = fromByte & ~std::size_t{1}; i + 1 < toByte; i += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return out;
}

int peak(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (std::int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

// Waits until the disk driver has written `seconds` of sound past `fromBytes` (44.1 kHz, 16-bit
// stereo), or 10 s have passed. The driver writes at the pace of real time, but a loaded machine
// can hold its thread back: waiting for the sound itself, not for the clock, keeps the checks
// about what was mixed, not about how busy the machine was.
std::size_t waitForMixed(const std::string& output, std::size_t fromBytes, double seconds) {
    const std::size_t want = fromBytes + static_cast<std::size_t>(seconds * 44100) * 4;
    std::size_t size = 0;
    for (int waited = 0; waited < 10000; waited += 5) {
        std::error_code ec;
        size = static_cast<std::size_t>(std::filesystem::file_size(output, ec));
        if (!ec && size >= want) break;
        SDL_Delay(5);
    }
    return size;
}

// A copy of everything SDL_mixer mixes from the moment it is made (its post-mix hook), so that
// positions are the mixer's own: "the effect started after sample N" holds however late a busy
// machine lets the sound thread write the mix out. 16-bit stereo, as the device is opened.
class MixCopy {
public:
    MixCopy() { Mix_SetPostMix(&MixCopy::copy, this); }
    ~MixCopy() { stop(); }
    MixCopy(const MixCopy&) = delete;
    MixCopy& operator=(const MixCopy&) = delete;
    void stop() {
        if (hooked_) Mix_SetPostMix(nullptr, nullptr);
        hooked_ = false;
    }
    std::size_t size() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return mix_.size();
    }
    std::vector<std::int16_t> range(std::size_t from, std::size_t to = SIZE_MAX) {
        const std::lock_guard<std::mutex> lock(mutex_);
        to = std::min(to, mix_.size());
        from = std::min(from, to);
        return {mix_.begin() + static_cast<std::ptrdiff_t>(from), mix_.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    // Until `seconds` more are mixed after sample `from`, or 20 s have passed; the size then.
    std::size_t waitFor(std::size_t from, double seconds) {
        const std::size_t want = from + static_cast<std::size_t>(seconds * 44100) * 2;
        for (int waited = 0; waited < 20000 && size() < want; waited += 5) SDL_Delay(5);
        return size();
    }

private:
    static void copy(void* self, Uint8* stream, int length) {
        auto* to = static_cast<MixCopy*>(self);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        const std::lock_guard<std::mutex> lock(to->mutex_);
        to->mix_.insert(to->mix_.end(), s, s + length / 2);
    }
    std::mutex mutex_;
    std::vector<std::int16_t> mix_;
    bool hooked_ = true;
};

class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override {
        output = dir.file("mixed.raw");
        env.set("SDL_AUDIODRIVER", "disk");
        env.set("SDL_DISKAUDIOFILE", output);
    }
    TempDir dir;
    std::string output;
    test_support::ScopedEnv env;
};

TEST_F(DiskAudio, AShotReallyMixesSound) {
    sdl::SdlAudio audio;
    ASSERT_FALSE(audio.isSilent());
    SDL_Delay(150);
    const std::size_t before = std::filesystem::file_size(output);
    audio.playEffect("GunSound.mp3", kAssets + "/GunSound.mp3", engine::EffectParams{});
    EXPECT_EQ(audio.playingEffects(), 1);
    waitForMixed(output, before, 0.4);
    audio.shutdown();
    EXPECT_EQ(peak(samples(output, 0, before)), 0) << "nothing played yet: silence";
    EXPECT_GT(peak(samples(output, before)), 3000) << "the shot is in the mix";
}

TEST_F(DiskAudio, GainAndPanShapeTheEffect) {
    sdl::SdlAudio audio;
    engine::EffectParams left;
    left.pan = -1;
    left.gain = 0.5f;
    std::error_code ec;
    const std::size_t start = static_cast<std::size_t>(std::filesystem::file_size(output, ec));
    audio.playEffect("GunSound.mp3", kAssets + "/GunSound.mp3", left);
    waitForMixed(output, ec ? 0 : start, 0.3);
    audio.shutdown();
    const std::vector<std::int16_t> s = samples(output);
    std::vector<std::int16_t> l, r;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        l.push_back(s[i]);
        r.push_back(s[i + 1]);
    }
    EXPECT_GT(peak(l), 1000);
    EXPECT_EQ(peak(r), 0) << "panned hard left";
}

// SDL_mixer calls paused music "playing"; ours is playing only when it is not paused.
TEST_F(DiskAudio, MusicStateIsOurOwnAndPausedMusicIsSilent) {
    sdl::SdlAudio audio;
    MixCopy mix;
    const std::string music = kAssets + "/DapplewickBG_sound 896.mp3";
    audio.playMusic("DapplewickBG_sound 896.mp3", music, true);
    EXPECT_EQ(audio.musicState(), Music::Playing);
    mix.waitFor(mix.size(), 0.3);
    audio.pauseMusic();
    // Everything mixed from here on is mixed paused (SDL_mixer pauses under the device's lock).
    const std::size_t paused = mix.size();
    EXPECT_EQ(audio.musicState(), Music::Paused);
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_PlayingMusic()) << "why the state is kept here";
    const std::size_t resumed = mix.waitFor(paused, 0.25);
    audio.resumeMusic();
    EXPECT_EQ(audio.musicState(), Music::Playing);
    EXPECT_FALSE(Mix_PausedMusic());
    mix.waitFor(mix.size(), 0.3);
    // A new piece while paused starts at once (no fade is ever pending, so nothing waits).
    audio.pauseMusic();
    audio.playMusic("DapplewickBG_sound 896.mp3", music, false);
    EXPECT_EQ(audio.musicState(), Music::Playing);
    EXPECT_FALSE(Mix_PausedMusic());
    mix.stop();
    audio.shutdown();
    EXPECT_GT(peak(mix.range(0, paused)), 1000) << "music before the pause";
    EXPECT_EQ(peak(mix.range(paused, resumed)), 0) << "silence while paused";
    EXPECT_GT(peak(mix.range(resumed)), 1000) << "music again after the resume";
}

TEST(SdlAudio, WithoutASoundDeviceItSaysSoOnceAndPlaysSilent) {
    LogCapture log;
    const test_support::ScopedEnv env{{"SDL_AUDIODRIVER", "no-such-driver"}};
    sdl::SdlAudio audio;
    EXPECT_TRUE(audio.isSilent());
    EXPECT_EQ(log.count("audio: no sound device"), 1);
    audio.playEffect("GunSound.mp3", kAssets + "/GunSound.mp3", engine::EffectParams{});
    audio.playMusic("m", kAssets + "/DapplewickBG_sound 896.mp3", true);
    EXPECT_EQ(audio.musicState(), Music::Playing) << "the state is kept without a device";
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), Music::Paused);
    EXPECT_EQ(log.lines().size(), 1u) << "nothing else is logged";
}

// ALSA's complaints about a sound card it cannot open are kept off stderr, but stderr itself
// stays where it is while the drivers are probed: what another thread writes meanwhile (the
// Java VM, a picture worker) is not lost.
TEST(SdlAudio, ProbingTheDriversQuietsAlsaButNotTheProcessStderr) {
    TempDir dir;
    const test_support::ScopedEnv env{{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "pelagor-no-such-device"}};
    const std::string captured = dir.file("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    std::atomic<bool> probing{true};
    std::atomic<int> written{0};
    std::thread other([&] {
        // At least one line while the drivers are probed, and one more after.
        do {
            if (::write(2, "other thread\n", 13) == 13) ++written;
            SDL_Delay(1);
        } while (probing);
        if (::write(2, "other thread\n", 13) == 13) ++written;
    });
    {
        sdl::SdlAudio audio;
        probing = false;
    }
    other.join();
    ::dup2(saved, 2);
    ::close(saved);
    const std::string text = readFile(captured);
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    int lines = 0;
    for (std::size_t at = 0; (at = text.find("other thread\n", at)) != std::string::npos; at += 13) ++lines;
    EXPECT_EQ(lines, written.load()) << "every line the other thread wrote reached stderr";
}

TEST(SdlAudio, AFileItCannotLoadIsLoggedOnceAndSkipped) {
    LogCapture log;
    const test_support::ScopedEnv env{{"SDL_AUDIODRIVER", "dummy"}};
    sdl::SdlAudio audio;
    ASSERT_FALSE(audio.isSilent());
    audio.playEffect("nope.mp3", "/nonexistent/nope.mp3", engine::EffectParams{});
    audio.playEffect("nope.mp3", "/nonexistent/nope.mp3", engine::EffectParams{});
    EXPECT_EQ(log.count("/nonexistent/nope.mp3"), 1);
    EXPECT_EQ(audio.playingEffects(), 0);
}

// ---- The game's sound in a window ------------------------------------------------------------

// The window platform, sampled after every frame: the music state, the effects playing and
// how much the mixer has mixed. Positions are the mixer's own (a copy of every buffer it mixes,
// taken by SDL_mixer's post-mix hook from the first frame on), so a sound thread that a busy
// machine holds back shifts nothing: an effect started in frame f is in the mix from the end of
// frame f - 1 on, whenever that is written out.
class SampledWindow : public host::WindowPlatform {
public:
    struct Sample {
        Music music;
        bool mixerPaused;
        int effects;
        std::size_t mixed;  // samples of the copy so far
    };
    void endFrame() override {
        if (!copy) copy = std::make_unique<MixCopy>();
        const int effects = audio()->playingEffects();
        samples.push_back({audio()->musicState(), Mix_PausedMusic() != 0, effects, copy->size()});
        // The first effect heard alone: its first 0.3 s are mixed before the game goes on.
        if (effects > 0 && Mix_PausedMusic() && !waitedForEffect_) {
            waitedForEffect_ = true;
            copy->waitFor(samples.back().mixed, 0.3);
        }
        WindowPlatform::endFrame();
    }
    std::vector<Sample> samples;  // samples[f - 1] is after host frame f
    std::unique_ptr<MixCopy> copy;

private:
    bool waitedForEffect_ = false;
};

TEST_F(DiskAudio, TheGameSwitchesItsMusicAndFiresAudibleShots) {
    if (!ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(displayProblem());
    useWindowEnvironment(env, dir.file("data"));
    env.set("SDL_AUDIODRIVER", "disk");  // the window's sound, into the fixture's file
    env.set("SDL_DISKAUDIOFILE", output);
    const std::string script =
        "wait 1\n" +
        design::kTapSound +  // sound off: the music pauses
        "wait 0.5\n" +
        design::kTapSound +  // sound on: it resumes
        "wait 0.5\n" +
        design::kTapSound +  // off again, so the shot is heard alone
        "wait 0.3\n" +
        design::kTapPlay +
        "wait 0.5\n" +
        design::kTapUpperGun +  // the first gun
        "wait 4\n" +            // "Be attentive!" (1.6 s from the hunt's first second) is over by a second
        design::kTapFire +
        "wait 0.5\n";  // the window waits for the shot's first 0.3 s to be mixed
    writeFile(dir.file("game.script"), script);
    host::HostOptions options;
    options.scriptPath = dir.file("game.script");
    options.tracePath = dir.file("game.trace");
    options.storePath = dir.file("progress.db");
    options.seed = 5;
    host::RunSetup setup;
    setup.startJava = false;
    setup.assetDir = kAssets;
    setup.makeApplication = [] { return std::make_unique<GameApplication>(); };
    SampledWindow window;
    ASSERT_EQ(host::runGame(options, window, setup), 0);
    window.copy->stop();

    const std::vector<scenario::Event> events = scenario::parseTrace(readFile(options.tracePath));
    // Events before the first frame (the launch) are seen after frame 1.
    auto sampleAt = [&](const scenario::Event& e) { return window.samples.at(static_cast<std::size_t>(std::max<std::int64_t>(e.f, 1) - 1)); };
    std::vector<const scenario::Event*> music;
    const scenario::Event* shot = nullptr;
    for (const scenario::Event& e : events) {
        if (e.kind == "music") music.push_back(&e);
        if (e.kind == "effect" && e["file"].str() == "GunSound.mp3") shot = &e;
    }
    ASSERT_EQ(music.size(), 4u) << "play, pause, resume, pause";
    const char* ops[] = {"play", "pause", "resume", "pause"};
    const Music states[] = {Music::Playing, Music::Paused, Music::Playing, Music::Paused};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*music[i])["op"].str(), ops[i]);
        EXPECT_EQ(sampleAt(*music[i]).music, states[i]) << ops[i] << " at frame " << music[i]->f;
        EXPECT_EQ(sampleAt(*music[i]).mixerPaused, states[i] == Music::Paused) << ops[i];
    }

    ASSERT_NE(shot, nullptr) << "the fire button was not pressed";
    const SampledWindow::Sample atShot = sampleAt(*shot);
    EXPECT_GE(atShot.effects, 1);
    const SampledWindow::Sample beforeShot = window.samples.at(static_cast<std::size_t>(shot->f - 12));
    const SampledWindow::Sample lastQuiet = window.samples.at(static_cast<std::size_t>(shot->f - 2));
    ASSERT_EQ(beforeShot.effects, 0) << "quiet before the shot";
    EXPECT_LT(peak(window.copy->range(beforeShot.mixed, lastQuiet.mixed)), 50)
        << "silence before the shot (music paused, no effects), samples " << beforeShot.mixed << " to " << lastQuiet.mixed;
    EXPECT_GT(peak(window.copy->range(lastQuiet.mixed)), 3000) << "the shot is heard";
    EXPECT_GT(window.copy->range(lastQuiet.mixed).size(), static_cast<std::size_t>(0.3 * 44100) * 2) << "0.3 s were mixed after it";
}

}  // namespace
}  // namespace sdl_test

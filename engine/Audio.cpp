#include "Audio.h"

#include "StateWriter.h"
#include "Trace.h"

namespace engine {

namespace {

void traceMusic(const char* op, const std::string& file, bool loop) {
    traceEvent("music", [&](StateWriter& out) {
        out.field("op", op);
        out.field("file", file);
        out.field("loop", loop);
    });
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    traceMusic("play", file, loop);
    audioBackend().playMusic(file, resourcePath(file), loop);
    musicFile_ = file;
    musicLoop_ = loop;
    state_ = MusicState::Playing;
}

// The state follows what the game can observe: pausing nothing leaves nothing, and a pause of
// paused music keeps it paused. The backend still hears every call and takes a pause or
// resume with no music loaded as a no-op.
void AudioEngine::pauseBackgroundMusic() {
    traceMusic("pause", musicFile_, musicLoop_);
    audioBackend().pauseMusic();
    if (state_ == MusicState::Playing) state_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    traceMusic("resume", musicFile_, musicLoop_);
    audioBackend().resumeMusic();
    if (state_ == MusicState::Paused) state_ = MusicState::Playing;
}

void AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    traceEvent("effect", [&](StateWriter& out) {
        out.field("file", file);
        out.field("loop", loop);
        out.field("pitch", pitch);
        out.field("pan", pan);
        out.field("gain", gain);
    });
    audioBackend().playEffect(file, resourcePath(file), EffectParams{loop, pitch, pan, gain});
}

void AudioEngine::stopAllEffects() {
    traceEvent("effects-stopped");
    audioBackend().stopAllEffects();
}

void AudioEngine::reset() {
    state_ = MusicState::None;
    musicFile_.clear();
    musicLoop_ = false;
}

}  // namespace engine

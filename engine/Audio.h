#pragma once
// The game's sound: background music and effects, played through the installed backend.
// Files are names under the resource root. The engine keeps the music state itself, so
// "is playing" means started and not paused, whatever the device reports.
// Here: the music state and the trace of every call. Elsewhere: the device (AudioBackend in
// Platform.h; SDL_mixer in platform/sdl, nothing headless).

#include <string>

#include "Platform.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine& instance();

    // Every call is traced and handed to the backend, even one that changes nothing, so the
    // trace shows what the game asked. Music state: play -> Playing (from any state, a new
    // file replaces the old); pause -> Paused only from Playing; resume -> Playing only from
    // Paused. Pause or resume before any music was played leaves the state at "none".
    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return state_ == MusicState::Playing; }
    bool isBackgroundMusicPaused() const { return state_ == MusicState::Paused; }
    const std::string& backgroundMusicFile() const { return musicFile_; }

    void playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void stopAllEffects();

    void reset();  // forgets the music state (tests)

private:
    enum class MusicState {
        None,
        Playing,
        Paused,
    };
    MusicState state_ = MusicState::None;
    std::string musicFile_;
    bool musicLoop_ = false;  // of the music last played; pause and resume trace it
};

}  // namespace engine

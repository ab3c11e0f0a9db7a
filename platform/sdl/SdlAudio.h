#pragma once
// Sound through SDL_mixer: looping background music and one-shot or looping effects.
//
// The music state is our own (None, Playing, Paused): SDL_mixer's Mix_PlayingMusic() stays
// true while the music is paused, so it cannot answer "is it playing". Music is never faded,
// and a new piece is never started while a fade is pending (Mix_PlayMusic waits for such a
// fade and would hang if the music were paused in the middle of it).
//
// Effects: each file is decoded once and kept; pan −1 (left) … 1 (right) and gain 0 … 1 go to
// the channel's panning and volume; pitch is not supported by SDL_mixer and is ignored (the
// game always asks for 1.0).
//
// Without a sound device the backend logs one line naming the reason and plays nothing; every
// call still keeps the music state.

#include <SDL_mixer.h>

#include <map>
#include <string>

#include "engine/Platform.h"

namespace sdl {

// Starts loading SDL_mixer on a thread of its own, so that a window's start (the window, its
// renderer) does not wait for it; the first SdlAudio then waits only for what is left. Once
// a process; what a failed load says is logged by the SdlAudio that needed it.
void preloadSoundLibrary();

class SdlAudio : public engine::AudioBackend {
public:
    enum class Music {
        None,
        Playing,
        Paused,
    };

    SdlAudio();  // opens the device (44.1 kHz stereo)
    ~SdlAudio() override;

    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& name, const std::string& path, const engine::EffectParams& params) override;
    void stopAllEffects() override;

    // The player's volumes, 0 … 1 each (1 by default): music as a whole, and every effect's
    // gain. What the game asks (its sound switch, each effect's gain) is unchanged.
    void setVolumes(float music, float effects);
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }

    bool isSilent() const { return !open_; }
    Music musicState() const { return music_; }
    const std::string& musicName() const { return musicName_; }
    // Channels playing an effect right now.
    int playingEffects() const;
    // Closes the device and frees every sound (also done by the destructor).
    void shutdown();

private:
    Mix_Chunk* chunkFor(const std::string& path);

    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    Music music_ = Music::None;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    std::string musicName_;
    Mix_Music* musicData_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, bool> failed_;
};

}  // namespace sdl

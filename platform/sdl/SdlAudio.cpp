// SDL_mixer sound. The state and its reasons are in SdlAudio.h.

#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SoundCheck.h"

namespace sdl {
namespace {

// What is wrong with the sound file before SDL_mixer sees it; "" when nothing is found (a file
// that cannot be read is left to SDL_mixer, which names the reason).
std::string soundProblem(const std::string& path) {
    std::string bytes, error;
    if (!readImageFile(path, bytes, error)) return "";
    const std::string problem = checkSound(bytes);
    return problem.empty() ? problem : "the file is " + problem;
}

}  // namespace

namespace {
constexpr int kEffectChannels = 16;

// SDL_mixer is loaded when a sound device is first opened, not with the program: its library
// and the dozen it brings along (synthesisers, decoders, sound-server clients) cost several ms
// at every start, and a headless run never plays a sound.
#define PELAGOR_MIXER_FUNCTIONS(X) X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FadingMusic) X(Mix_FreeChunk) X(Mix_FreeMusic) X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_Init) X(Mix_LoadMUS) X(Mix_LoadWAV) X(Mix_OpenAudio) X(Mix_PauseMusic) X(Mix_PausedMusic) X(Mix_PlayChannel) X(Mix_PlayMusic) X(Mix_Playing) X(Mix_PlayingMusic) X(Mix_Quit) X(Mix_ResumeMusic) X(Mix_SetPanning) X(Mix_Volume) X(Mix_VolumeMusic)
struct Mixer {
#define PELAGOR_MIXER_FIELD(name) decltype(&::name) name = nullptr;
    PELAGOR_MIXER_FUNCTIONS(PELAGOR_MIXER_FIELD)
#undef PELAGOR_MIXER_FIELD
};
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
const Mixer* g_mixer = nullptr;  // set once loaded; only the thread that opens audio uses it

// Loads the library once for the process; false with the reason.
bool loadMixer(std::string& error) {
    static Mixer mixer;
    static std::string failure;
    static const bool loaded = [] {
        void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            failure = std::string("cannot load ") + kMixerLibrary + ": " + (why ? why : "unknown error");
            return false;
        }
#define PELAGOR_MIXER_LOOKUP(name)                                           \
    mixer.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!mixer.name) {                                                       \
        failure = std::string(kMixerLibrary) + " has no " #name;             \
        return false;                                                        \
    }
        PELAGOR_MIXER_FUNCTIONS(PELAGOR_MIXER_LOOKUP)
#undef PELAGOR_MIXER_LOOKUP
        g_mixer = &mixer;
        return true;
    }();
    if (!loaded) error = failure;
    return loaded;
}

}  // namespace

void preloadSoundLibrary() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Detached: a caller of loadMixer() waits for it through the static's own guard.
        std::thread([] {
            std::string ignored;
            loadMixer(ignored);
        }).detach();
    });
}

namespace {

// While SDL probes the sound drivers, libasound prints a dozen lines of its own to stderr on
// a machine without a sound card. They say nothing our one log line does not, so ALSA's error
// handler is a silent one for the probe. Only ALSA is quieted: the process's stderr stays
// where it is, since the Java VM and the picture workers may be writing to it at this moment.
// libasound is the one SDL loads itself; without it there is nothing to quiet.
extern "C" {
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
static void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

class QuietAlsa {
public:
    QuietAlsa() {
        static void* const library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept loaded
        if (library) setHandler_ = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(silentAlsaError);
    }
    ~QuietAlsa() {
        if (setHandler_) setHandler_(nullptr);  // ALSA's own again, for anything later
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using SetHandler = int (*)(AlsaErrorHandler);
    SetHandler setHandler_ = nullptr;
};
}  // namespace

SdlAudio::SdlAudio() {
    std::string reason;
    {
        QuietAlsa quiet;
        if (!loadMixer(reason)) {
            ownsAudioSubsystem_ = false;  // no SDL_mixer: `reason` says why
        } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
        } else {
            ownsAudioSubsystem_ = true;
            g_mixer->Mix_Init(MIX_INIT_MP3);
            if (g_mixer->Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
                reason = Mix_GetError();
                g_mixer->Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                ownsAudioSubsystem_ = false;
            }
        }
    }
    if (!ownsAudioSubsystem_) {
        engine::logLine("audio: no sound device (%s); the game plays silent", reason.c_str());
        return;
    }
    g_mixer->Mix_AllocateChannels(kEffectChannels);
    open_ = true;
}

SdlAudio::~SdlAudio() { shutdown(); }

void SdlAudio::shutdown() {
    if (!open_) return;
    g_mixer->Mix_HaltChannel(-1);
    g_mixer->Mix_HaltMusic();
    if (musicData_) g_mixer->Mix_FreeMusic(musicData_);
    musicData_ = nullptr;
    for (auto& [path, chunk] : chunks_) g_mixer->Mix_FreeChunk(chunk);
    chunks_.clear();
    g_mixer->Mix_CloseAudio();
    g_mixer->Mix_Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    open_ = false;
}

void SdlAudio::playMusic(const std::string& name, const std::string& path, bool loop) {
    musicName_ = name;
    music_ = Music::Playing;
    if (!open_) return;
    // Mix_HaltMusic ends any fade at once; Mix_PlayMusic would otherwise wait for it.
    if (g_mixer->Mix_PlayingMusic() || g_mixer->Mix_PausedMusic() || g_mixer->Mix_FadingMusic() != MIX_NO_FADING) g_mixer->Mix_HaltMusic();
    if (musicData_) g_mixer->Mix_FreeMusic(musicData_);
    musicData_ = nullptr;
    if (failed_.count(path)) return;
    std::string problem = soundProblem(path);
    if (problem.empty() && !(musicData_ = g_mixer->Mix_LoadMUS(path.c_str()))) problem = Mix_GetError();
    if (!musicData_) {
        engine::logLine("audio: cannot load the music '%s': %s", path.c_str(), problem.c_str());
        failed_[path] = true;
        return;
    }
    g_mixer->Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    if (g_mixer->Mix_PlayMusic(musicData_, loop ? -1 : 1) != 0) {
        engine::logLine("audio: cannot play the music '%s': %s", path.c_str(), Mix_GetError());
    }
}

void SdlAudio::setVolumes(float music, float effects) {
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    if (open_) g_mixer->Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void SdlAudio::pauseMusic() {
    if (music_ != Music::Playing) return;
    music_ = Music::Paused;
    if (open_) g_mixer->Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (music_ != Music::Paused) return;
    music_ = Music::Playing;
    if (open_) g_mixer->Mix_ResumeMusic();
}

Mix_Chunk* SdlAudio::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (failed_.count(path)) return nullptr;
    std::string problem = soundProblem(path);
    Mix_Chunk* chunk = problem.empty() ? g_mixer->Mix_LoadWAV(path.c_str()) : nullptr;
    if (!chunk) {
        if (problem.empty()) problem = Mix_GetError();
        engine::logLine("audio: cannot load the effect '%s': %s", path.c_str(), problem.c_str());
        failed_[path] = true;
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

void SdlAudio::playEffect(const std::string& name, const std::string& path, const engine::EffectParams& params) {
    (void)name;
    if (!open_) return;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return;
    const int channel = g_mixer->Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    if (channel < 0) return;  // every channel busy: the effect is dropped
    const float gain = std::clamp(params.gain, 0.0f, 1.0f) * effectsVolume_;
    g_mixer->Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
    const float pan = std::clamp(params.pan, -1.0f, 1.0f);
    const int left = static_cast<int>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    const int right = static_cast<int>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    g_mixer->Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

void SdlAudio::stopAllEffects() {
    if (open_) g_mixer->Mix_HaltChannel(-1);
}

int SdlAudio::playingEffects() const { return open_ ? g_mixer->Mix_Playing(-1) : 0; }

std::shared_ptr<engine::AudioBackend> createAudioBackend() { return std::make_shared<SdlAudio>(); }

}  // namespace sdl

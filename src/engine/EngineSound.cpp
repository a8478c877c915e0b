// Engine music and sounds through SDL2_mixer. Without an audio device every
// call still answers as usual and nothing is heard.
#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/EngineInternal.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "platform/IniProfile.h"

using engine::detail::Record;

namespace {

struct SoundState {
    // Opening is tried only once: a failure stays Unavailable until CloseSound sets it back to
    // Untried.
    enum class Audio { Untried, Open, Unavailable } audio = Audio::Untried;
    // Set only when this code started SDL's audio subsystem itself, so it shuts down only what it
    // started.
    bool ownsSubsystem = false;
    int32_t nextHandle = 0;
    int32_t musicHandle = 0;  // handle of the music that is playing
    Mix_Music* music = nullptr;
    std::unique_ptr<platform::MappedFile> musicFile;  // the memory the music streams from
    int musicVolume = MIX_MAX_VOLUME;
    std::map<std::string, Mix_Chunk*> chunks;  // loaded sounds, kept until the engine ends
};

SoundState gSound;

bool EnsureAudio() {
    if (gSound.audio == SoundState::Audio::Untried) {
        // The state is set to Unavailable before the attempt, so every early return leaves it
        // there.
        gSound.audio = SoundState::Audio::Unavailable;
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            gSound.ownsSubsystem = true;
        }
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            Mix_Quit();
            if (gSound.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            gSound.ownsSubsystem = false;
            return false;
        }
        gSound.audio = SoundState::Audio::Open;
    }
    return gSound.audio == SoundState::Audio::Open;
}

void StopMusic() {
    if (gSound.music) {
        Mix_HaltMusic();
        Mix_FreeMusic(gSound.music);
        gSound.music = nullptr;
    }
    // The music is freed before its mapping is released because it streams from that memory.
    gSound.musicFile.reset();
    gSound.musicHandle = 0;
}

int32_t PlayChunk(std::string_view path) {
    // Without an audio device a sound counts as played and 1 is returned.
    if (!EnsureAudio()) return 1;
    const std::string file = platform::NativePath(path);
    auto it = gSound.chunks.find(file);
    if (it == gSound.chunks.end()) {
        std::string bytes, failure;
        if (platform::ReadWholeFile(file, bytes, &failure) == platform::FileRead::kFailed)
            engine::ReportImageRefusal("cannot read " + file + ": " + failure);
        // Sounds are cached by native path; a file that is empty, too large for an int size, or
        // fails to decode returns 0 and is not cached.
        if (bytes.empty() || bytes.size() > INT32_MAX) return 0;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (chunk == nullptr) return 0;
        it = gSound.chunks.emplace(file, chunk).first;
    }
    // Channel -1 takes any free channel; if none is free the call returns 0.
    return Mix_PlayChannel(-1, it->second, 0) >= 0 ? 1 : 0;
}

}  // namespace

int32_t JE_PlayBGMSound(std::string_view path) {
    Record("JE_PlayBGMSound", path);
    StopMusic();
    // Handles run from 1 to INT32_MAX and then start again at 1, and one is used up even when
    // audio or loading fails.
    if (gSound.nextHandle == INT32_MAX) gSound.nextHandle = 0;
    gSound.musicHandle = ++gSound.nextHandle;
    if (EnsureAudio()) {
        const std::string file = platform::NativePath(path);
        auto mapped = std::make_unique<platform::MappedFile>();
        std::string failure;
        if (mapped->Map(file, &failure) == platform::FileRead::kFailed)
            engine::ReportImageRefusal("cannot read " + file + ": " + failure);
        // The music plays from the mapped file, and the mapping is kept only when loading
        // succeeds.
        if (mapped->size() > 0 && mapped->size() <= INT32_MAX) {
            gSound.music =
                Mix_LoadMUS_RW(SDL_RWFromConstMem(mapped->data(), static_cast<int>(mapped->size())), 1);
            if (gSound.music) gSound.musicFile = std::move(mapped);
        }
        if (gSound.music) {
            Mix_VolumeMusic(gSound.musicVolume);
            // The stored volume is applied before the music starts, and a loop count of -1 repeats
            // it until it is stopped.
            Mix_PlayMusic(gSound.music, -1);
        }
    }
    return gSound.musicHandle;
}

int32_t JE_CloseUserSound(int32_t handle) {
    Record("JE_CloseUserSound", handle);
    // Only the handle of the music now playing stops it; zero, negative or older handles return 0.
    if (handle <= 0 || handle != gSound.musicHandle) return 0;
    StopMusic();
    return 1;
}

int32_t JE_SetVolume(int32_t channel, float volume) {
    Record("JE_SetVolume", channel, volume);
    // Only channel 1, the music, has a stored volume; other channels are accepted and left
    // unchanged.
    if (channel != 1) return 1;
    const float v = volume < 0.f ? 0.f : volume > 1.f ? 1.f : volume;
    // The volume is clamped to 0..1 and scaled to the mixer range; 0.5 gives lround down to 64 of
    // 128.
    gSound.musicVolume = static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
    // Without open audio the volume is only kept, and the next music takes it.
    if (gSound.audio == SoundState::Audio::Open) Mix_VolumeMusic(gSound.musicVolume);
    return 1;
}

int32_t JE_PlayUISound(std::string_view path) {
    Record("JE_PlayUISound", path);
    return PlayChunk(path);
}

int32_t JE_Card_PlayGameSound(int32_t kind, std::string_view path, int32_t param) {
    Record("JE_Card_PlayGameSound", kind, path, param);
    return PlayChunk(path);
}

void engine::detail::CloseSound() {
    StopMusic();
    if (gSound.audio == SoundState::Audio::Open) {
        // Every channel is stopped before the chunks they may be playing are freed.
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : gSound.chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        if (gSound.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    gSound.chunks.clear();
    gSound.ownsSubsystem = false;
    // After closing, the next sound call tries to open audio again and the music volume is back at
    // full.
    gSound.audio = SoundState::Audio::Untried;
    gSound.musicVolume = MIX_MAX_VOLUME;
}

// Asking whether audio is available also opens it on the first call.
bool engine::AudioAvailable() { return EnsureAudio(); }
int32_t engine::CurrentMusic() { return gSound.musicHandle; }

#include "platform/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/Audio.h"
#include "platform/Log.h"

namespace eng::desk {

namespace {

constexpr int kRate = 44100;     // [Hz] the built clips' rate (tools/synth_sound.py), so nothing is resampled
constexpr int kChunkFrames = 1024;

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

class MixerOutput final : public AudioOutput {
 public:
  ~MixerOutput() override {
    freeMusic();
    freeChunks();
  }
  void play(int channel, const AudioClip& clip, float volume, bool loop) override {
    if (!clip.found) return;  // the model logged it; the device skips it
    if (channel == Audio::kMusicChannel) return playMusic(clip, volume, loop);
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) playFailed(clip);
  }
  void stop(int channel) override {
    if (channel == Audio::kMusicChannel) Mix_HaltMusic();
    else Mix_HaltChannel(channel);
  }
  void setVolume(int channel, float volume) override {
    if (channel == Audio::kMusicChannel) Mix_VolumeMusic(mixVolume(volume));
    else Mix_Volume(channel, mixVolume(volume));
  }
  void freeChunks() {
    for (auto& [k, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    chunks_.clear();
  }

 private:
  // Music streams from its file (a few KB of buffers instead of the whole
  // track: 2.2 MB for the 25 s hall theme, more than all the effects together).
  // The mixer has one music stream, as the model has one music channel.
  void playMusic(const AudioClip& clip, float volume, bool loop) {
    std::string key = clip.file.string();
    Mix_HaltMusic();
    if (key != musicFile_) {
      freeMusic();
      music_ = Mix_LoadMUS(key.c_str());
      if (!music_) {
        logWarn("AUDIO", "'", clip.id, "' could not be opened from ", key, ": ", Mix_GetError());
        return;
      }
      musicFile_ = key;
    }
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) < 0) playFailed(clip);
  }
  void freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicFile_.clear();
  }
  void playFailed(const AudioClip& clip) {
    if (playErrorLogged_) return;
    playErrorLogged_ = true;
    logWarn("AUDIO", "could not play '", clip.id, "': ", Mix_GetError(), " (reported once)");
  }
  Mix_Chunk* chunk(const AudioClip& clip) {
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(key.c_str());
    if (!c) logWarn("AUDIO", "'", clip.id, "' could not be loaded from ", key, ": ", Mix_GetError());
    // The loader keeps its whole conversion buffer, many times the converted
    // sound; keep only the sound.
    if (c && c->allocated && c->alen > 0)
      if (void* fit = SDL_realloc(c->abuf, c->alen)) c->abuf = static_cast<Uint8*>(fit);
    chunks_[key] = c;
    return c;
  }
  std::map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  std::string musicFile_;
  bool playErrorLogged_ = false;
};

MixerOutput* gOut = nullptr;
bool gAudioUp = false;

}  // namespace

bool openSound() {
  if (gOut) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("AUDIO", "no sound device (", SDL_GetError(), "); the game runs silent");
    return false;
  }
  gAudioUp = true;
  // Mono, as the built clips are (nothing pans): each loaded sound keeps half
  // the bytes of a stereo copy, and SDL spreads the mix to the device's channels.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, kChunkFrames, nullptr, 0) != 0) {
    log("AUDIO", "no sound device (", Mix_GetError(), "); the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gAudioUp = false;
    return false;
  }
  Mix_AllocateChannels(Audio::kOutputChannels);
  gOut = new MixerOutput();
  Audio::get().setOutput(gOut);
  log("AUDIO", "sound on ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", ", ",
      Audio::kOutputChannels, " channels");
  return true;
}

void closeSound() {
  if (gOut) {
    if (Audio::get().output() == gOut) Audio::get().setOutput(nullptr);
    Mix_HaltChannel(-1);
    delete gOut;
    gOut = nullptr;
    Mix_CloseAudio();
  }
  if (gAudioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioUp = false;
}

}  // namespace eng::desk

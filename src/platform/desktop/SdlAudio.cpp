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
  ~MixerOutput() override { freeChunks(); }
  void play(int channel, const AudioClip& clip, float volume, bool loop) override {
    if (!clip.found) return;  // the model logged it; the device skips it
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0 && !playErrorLogged_) {
      playErrorLogged_ = true;
      logWarn("AUDIO", "could not play '", clip.id, "': ", Mix_GetError(), " (reported once)");
    }
  }
  void stop(int channel) override { Mix_HaltChannel(channel); }
  void setVolume(int channel, float volume) override { Mix_Volume(channel, mixVolume(volume)); }
  void freeChunks() {
    for (auto& [k, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    chunks_.clear();
  }

 private:
  Mix_Chunk* chunk(const AudioClip& clip) {
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(key.c_str());
    if (!c) logWarn("AUDIO", "'", clip.id, "' could not be loaded from ", key, ": ", Mix_GetError());
    // The loader keeps its whole conversion buffer, many times the converted
    // sound (tens of MB for a music track); keep only the sound.
    if (c && c->allocated && c->alen > 0)
      if (void* fit = SDL_realloc(c->abuf, c->alen)) c->abuf = static_cast<Uint8*>(fit);
    chunks_[key] = c;
    return c;
  }
  std::map<std::string, Mix_Chunk*> chunks_;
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
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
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

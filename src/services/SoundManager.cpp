/*
 * Plays effects on a pool of channels and music on a separate one. awake() must run before
 * anything is played, because it fills the clip list that the sound ids index. An effect takes the
 * first idle channel, at a volume that falls with distance from the hero. update() drives the
 * music, either fading it out after stopBG() or starting it again after a pause counted in
 * updates.
 */
#include "services/SoundManager.h"

#include <algorithm>
#include <string>

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "profile/StoreManager.h"

void SoundManager::awake() {
  inst = this;
  eng::Audio& audio = eng::Audio::get();
  sounds.clear();
  for (int i = 0; i < CLIP_COUNT; ++i) sounds.push_back(audio.clip("sound/" + std::string(clipFile(i))));
  audio.setEffectChannels(channels);
  source.clear();
  // The count is read back from the audio system, so the pool matches the channels it really has.
  for (int i = 0; i < audio.effectChannels(); ++i) source.push_back(&audio.effect(i));
  BG = &audio.music();
}

void SoundManager::onDestroy() {
  if (inst == this) inst = nullptr;
}

float SoundManager::volumeAt(float d) { return std::max(0.0f, 1.0f - kFalloffPerUnit * d); }

void SoundManager::playEffect(int id, float volume) {
  if (!StoreManager::actorInfo.soundOn) return;
  if (id < 0 || id >= int(sounds.size())) {
    eng::logWarn("SOUND", "no sound id ", id, " (ids are 0 to ", int(sounds.size()) - 1, ")");
    return;
  }
  auto free = std::find_if(source.begin(), source.end(), [](eng::AudioChannel* c) { return !c->isPlaying(); });
  if (free == source.end()) return;  // every channel busy: the sound is dropped
  eng::AudioChannel& c = **free;
  c.clip = sounds[size_t(id)];
  c.volume = volume;
  c.loop = false;
  c.play();
}

void SoundManager::play(eng::Node* g, int id) {
  // Full volume stays when there is no node or no hero; the button, success and error helpers rely
  // on this by passing null.
  float volume = 1;
  GameActor* hero = GameSession::actor.get();
  if (g && hero && hero->node()) volume = volumeAt(eng::distance(g->position(), hero->node()->position()));
  playEffect(id, volume);
}

void SoundManager::playFoot(eng::Node* /*g*/, int id) { playEffect(id, kFootVolume); }

void SoundManager::playButton() {
  if (inst) inst->play(nullptr, SOUND_BUTTON);
}
void SoundManager::playSuccess() {
  if (inst) inst->play(nullptr, SOUND_SUCCESS);
}
void SoundManager::playError() {
  if (inst) inst->play(nullptr, SOUND_ERROR);
}
void SoundManager::playTongGuan() {
  if (inst) inst->play(nullptr, SOUND_TONG_GUAN);
}

void SoundManager::setSoundOnOff() {
  // Only switching off needs work here: running effects are cut, while playEffect() reads the flag
  // on every call.
  if (StoreManager::actorInfo.soundOn) return;
  for (eng::AudioChannel* c : source) c->stop();
}

void SoundManager::playBG(int city) {
  if (!StoreManager::actorInfo.musicOn) return;
  if (!BG) return;
  BGDelay = kBGDelayOnPlay;
  // A nonzero city only means "not the loading theme"; SceneManager::curCity decides between fight
  // and hall music. Those tracks do not loop, so update() can see them end and insert a pause.
  if (city != 0) {
    BG->loop = false;
    const bool inCity = SceneManager::curCity != nullptr;
    BG->clip = sounds[size_t(inCity ? SOUND_BG_FIGHT : SOUND_BG_MAIN)];
    BG->volume = inCity ? kFightVolume : kHallVolume;
  } else {
    BG->loop = true;
    BG->volume = kLoadingVolume;
    BG->clip = sounds[size_t(SOUND_BG_LOADING)];
  }
  BG->play();
  // Cancels a fade under way, which would otherwise lower the new track's volume and stop it.
  onstop = false;
  eng::log("SOUND", "music ", BG->clip->id, BG->loop ? " (looping)" : "", " at volume ", BG->volume);
}

// Only requests the fade; update() lowers the volume step by step and then stops the channel.
void SoundManager::stopBG() { onstop = true; }

void SoundManager::seMusicOnOff() {
  if (StoreManager::actorInfo.musicOn) {
    playBG(1);
    return;
  }
  if (BG) BG->stop();
}

void SoundManager::update() {
  if (!StoreManager::actorInfo.musicOn) return;
  if (!BG) return;
  if (onstop) {
    if (BG->volume > 0) BG->volume -= kFadeStep;
    if (BG->volume <= 0) {
      BG->volume = 0;
      BG->stop();
      // A faded loading theme must not keep the loop flag: the rhythm below
      // waits while the channel "loops", so the music would never return.
      BG->loop = false;
      onstop = false;
    }
    return;
  }
  if (BG->loop || BG->isPlaying()) return;
  // The old value is compared: from 3, two updates wait (3, then 2) and the third, seeing 1,
  // starts the music.
  const int before = BGDelay--;
  if (before > 1) return;
  playBG(1);
  // Must follow playBG(), which overwrites BGDelay; the random pause then counts down only after
  // this track has ended.
  BGDelay = DEF::randomInt(kBGPauseMin, kBGPauseMax);
}

FC_COMPONENT(SoundManager, [](SoundManager& s, const eng::Fields& f) {
  s.channels = f.getInt("channels", s.channels);
  if (s.channels < 1 || s.channels > eng::Audio::kMaxEffectChannels)
    f.fail("channels", "the effect pool needs 1 to " + std::to_string(eng::Audio::kMaxEffectChannels) + " channels");
});

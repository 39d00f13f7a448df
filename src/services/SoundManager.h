#pragma once
// Sound effects and music. Effects play on the first free channel of a small
// pool (a sound with no free channel is dropped), at a volume falling off with
// the distance to the hero. One music channel runs its own rhythm: the loading
// theme loops; in the hall or a city the theme plays once, then a random pause
// of 30 to 100 s of silence before it plays again; stopBG fades it out. Both
// honour the profile's soundOn / musicOn. Root drives update() every 0.1 s.
//
// Scene component: {"type": "SoundManager", "channels": 8} — "channels" is the
// size of the effect pool [1 .. eng::Audio::kMaxEffectChannels].
#include <vector>

#include "platform/Audio.h"
#include "platform/Node.h"
#include "services/SoundIds.h"

class SoundManager : public eng::Component, public SoundIds {
 public:
  // --- tunables -------------------------------------------------------------
  static constexpr int kDefaultChannels = 8;           ///< effect pool size when the scene gives none
  static constexpr float kFootVolume = 0.3f;           ///< playFoot volume [0..1]
  static constexpr float kFalloffPerUnit = 0.03f;      ///< effect volume lost per world unit from the hero
  static constexpr float kFightVolume = 0.5f;          ///< city theme
  static constexpr float kHallVolume = 0.55f;          ///< hall theme
  static constexpr float kLoadingVolume = 0.8f;        ///< loading theme (looping)
  static constexpr float kFadeStep = 0.021f;           ///< music volume lost per 0.1 s tick of a fade
  static constexpr int kBGDelayAtCreation = 200;       ///< [ticks] before the first theme
  static constexpr int kBGDelayOnPlay = 300;           ///< [ticks] set by playBG
  static constexpr int kBGPauseMin = 300;              ///< [ticks] random pause between two themes, from
  static constexpr int kBGPauseMax = 1000;             ///< [ticks] ... to (exclusive)

  static inline SoundManager* inst = nullptr;

  // --- fields -----------------------------------------------------------------
  int channels = kDefaultChannels;           ///< effect pool size (scene data)
  std::vector<const eng::AudioClip*> sounds; ///< by sound id (CLIP_COUNT clips)
  std::vector<eng::AudioChannel*> source;    ///< the effect pool, in order
  eng::AudioChannel* BG = nullptr;           ///< the music channel
  bool onstop = false;                       ///< a music fade-out runs
  int BGDelay = kBGDelayAtCreation;          ///< [0.1 s ticks] before the next theme

  void awake() override;
  void onDestroy() override;

  // --- effects ----------------------------------------------------------------
  /// Effect `id` at a volume set by the distance of `g` (nullptr: full volume) from the hero.
  void play(eng::Node* g, int id);
  /// Effect `id` (a footstep) at kFootVolume, wherever `g` is.
  void playFoot(eng::Node* g, int id);
  static void playButton();
  static void playSuccess();
  static void playError();
  static void playTongGuan();
  /// Stops every channel of the pool when soundOn is now false.
  void setSoundOnOff();

  // --- music ------------------------------------------------------------------
  /// city 0: the looping loading theme; otherwise one play of the city (while a
  /// city is played) or hall theme.
  void playBG(int city);
  /// Starts a fade-out.
  void stopBG();
  /// After the music switch changed: on -> playBG(1); off -> music stops at once.
  void seMusicOnOff();
  /// The 0.1 s music step (called by Root).
  void update();

  /// Volume of play() for a source at distance `d` [wu] from the hero.
  static float volumeAt(float d);

 private:
  void playEffect(int id, float volume);
};

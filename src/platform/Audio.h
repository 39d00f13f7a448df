#pragma once
// Audio: clips by resource path, a fixed pool of effect channels and one music
// channel. The engine keeps the playback model itself (which clip plays on
// which channel, since when, at what volume, looping or not) and advances it in
// Phase::Audio of every frame by the frame's unscaled time (a sound card does
// not slow down with Time::timeScale). A channel playing a clip once stops when
// the clip's length has passed, so isPlaying() reads the same headless and on
// desktop. A device, when there is one, only mirrors the model through
// AudioOutput: the model calls play/stop/setVolume and never asks the device
// whether a sound still plays.
//
// Clip lengths come from the header of the built WAV file
// (Resources::soundFile: "sound/button" -> <built>/sounds/button.wav). A clip
// whose file is missing or unreadable gets kDefaultClipLength, is logged once,
// and still "plays" for that long (the device skips it).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

/// One sound, loaded once and shared by every channel that plays it.
struct AudioClip {
  std::string id;               ///< resource path as asked for, e.g. "sound/button"
  std::filesystem::path file;   ///< the WAV (or Ogg Vorbis) file it maps to
  float length = 0;             ///< [s, > 0] duration of one pass
  bool found = false;           ///< false: no readable file (length is the default)
  int sampleRate = 0;           ///< [Hz] from the header (0 when not found)
  int channels = 0;             ///< 1 mono, 2 stereo (0 when not found)
};

/// What a sound device implements (desktop: SDL2_mixer). Channel numbers are
/// 0 .. Audio::kMaxEffectChannels - 1 for effects and Audio::kMusicChannel for
/// music; a device opens Audio::kOutputChannels channels once.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Starts `clip` from its beginning on `channel` (replacing what plays there).
  /// volume [0..1]; loop: repeat until stop.
  virtual void play(int channel, const AudioClip& clip, float volume, bool loop) = 0;
  /// Stops `channel`; harmless when it is silent.
  virtual void stop(int channel) = 0;
  /// Changes the volume [0..1] of what plays on `channel`.
  virtual void setVolume(int channel, float volume) = 0;
};

/// A playback channel. Game code sets `clip`, `volume` and `loop` and calls
/// play(); a change of volume or loop while playing takes effect in the
/// frame's audio phase (loop cleared while playing: the current pass ends).
class AudioChannel {
 public:
  const AudioClip* clip = nullptr;  ///< what play() starts (nullptr: play() does nothing)
  float volume = 1;                 ///< [0..1], clamped when applied
  bool loop = false;

  /// Starts `clip` from its beginning.
  void play();
  /// Silences the channel at once.
  void stop();
  bool isPlaying() const { return playing_; }
  /// [s] position in the current pass (0 when silent).
  double time() const { return playing_ ? time_ : 0; }
  /// The clip that is playing (may differ from `clip` when that changed since play()).
  const AudioClip* playingClip() const { return playing_ ? playingClip_ : nullptr; }
  int number() const { return number_; }
  bool isMusic() const;

 private:
  friend class Audio;
  int number_ = 0;
  bool playing_ = false;
  double time_ = 0;
  const AudioClip* playingClip_ = nullptr;
  float sentVolume_ = -1;
};

/// The audio model of the run (class-wide; tests call reset()).
class Audio {
 public:
  static constexpr int kMaxEffectChannels = 32;
  static constexpr int kDefaultEffectChannels = 8;
  static constexpr int kMusicChannel = kMaxEffectChannels;
  static constexpr int kOutputChannels = kMaxEffectChannels + 1;
  /// Length given to a clip without a readable file [s].
  static constexpr float kDefaultClipLength = 1.0f;

  static Audio& get();
  /// Silences everything, forgets clips, the output and the world hook.
  static void reset();

  /// The device mirror (nullptr: none, headless). Not owned; keep it alive
  /// until setOutput(nullptr).
  void setOutput(AudioOutput* out);
  AudioOutput* output() const { return out_; }

  /// Size of the effect pool [Limit: 1 .. kMaxEffectChannels]; channels past
  /// a new, smaller size are stopped.
  void setEffectChannels(int count);
  int effectChannels() const { return effectCount_; }
  /// Effect channel i [Limit: 0 .. effectChannels() - 1].
  AudioChannel& effect(int i);
  AudioChannel& music() { return channels_[kMusicChannel]; }
  /// Channel by number (effects, then kMusicChannel); nullptr when out of range.
  AudioChannel* channel(int number);

  /// The clip at resource path "sound/NAME" (a bare "NAME" works too), loaded
  /// once. Never nullptr: a missing file gives a clip with found = false.
  const AudioClip* clip(std::string_view path);
  /// Length of a WAV file [s]; a negative value when it is no readable WAV.
  static double wavLength(const std::filesystem::path& file, int* sampleRate = nullptr, int* channels = nullptr);
  /// Duration [s] of an Ogg Vorbis file (the last page's sample count over the
  /// rate), or -1 when it is not one; fills rate and channels when given.
  static double oggLength(const std::filesystem::path& file, int* sampleRate = nullptr, int* channels = nullptr);

  /// Advances playback by dt [s, >= 0] and mirrors volume changes to the output.
  void advance(double dt);
  /// Hooks advance into Phase::Audio of `w` (once per world; play() does it
  /// for World::active() on its own).
  void attach(World& w);
  void stopAll();

 private:
  friend class AudioChannel;
  Audio();
  void start(AudioChannel& c);
  void silence(AudioChannel& c);
  void ensureAttached();
  AudioChannel channels_[kOutputChannels];
  int effectCount_ = kDefaultEffectChannels;
  AudioOutput* out_ = nullptr;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  World* hookedWorld_ = nullptr;
  std::weak_ptr<int> hookAlive_;
};

}  // namespace eng

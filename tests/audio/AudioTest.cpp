#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TempDir.h"
#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "core/Root.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "tables/ModelCity.h"

using namespace eng;

namespace {

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}

struct WavSpec {
  int rate = 8000;
  int channels = 1;
  int bits = 16;
  bool extensible = false;  // 40-byte fmt chunk, as float writers emit
  bool listChunk = false;   // an extra chunk before the samples
  bool openSize = false;    // data size left at 0 by a streaming writer
};

// A WAV of `seconds` of silence in the given layout.
std::string wav(double seconds, WavSpec w = {}) {
  const uint32_t blockAlign = uint32_t(w.channels * w.bits / 8);
  const uint32_t frames = uint32_t(seconds * w.rate + 0.5);
  const uint32_t dataSize = frames * blockAlign;
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, w.extensible ? 40 : 16);
  put16(body, w.extensible ? 0xFFFE : (w.bits == 32 ? 3 : 1));
  put16(body, uint16_t(w.channels));
  put32(body, uint32_t(w.rate));
  put32(body, uint32_t(w.rate) * blockAlign);
  put16(body, uint16_t(blockAlign));
  put16(body, uint16_t(w.bits));
  if (w.extensible) body += std::string(24, '\0');
  if (w.listChunk) {
    body += "LIST";
    put32(body, 5);
    body += "INFOx";
    body.push_back('\0');  // pad byte of an odd chunk
  }
  body += "data";
  put32(body, w.openSize ? 0 : dataSize);
  body += std::string(dataSize, '\0');
  std::string out = "RIFF";
  put32(out, uint32_t(body.size()));
  return out + body;
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A sound device stand-in that records what the model asks of it.
struct RecordingOutput : AudioOutput {
  struct Call {
    std::string what;
    int channel;
    std::string clip;
    float volume;
    bool loop;
  };
  std::vector<Call> calls;
  void play(int ch, const AudioClip& clip, float volume, bool loop) override {
    calls.push_back({"play", ch, clip.id, volume, loop});
  }
  void stop(int ch) override { calls.push_back({"stop", ch, "", 0, false}); }
  void setVolume(int ch, float volume) override { calls.push_back({"volume", ch, "", volume, false}); }
  std::vector<Call> of(const std::string& what, int ch = -1) const {
    std::vector<Call> out;
    for (auto& c : calls)
      if (c.what == what && (ch < 0 || c.channel == ch)) out.push_back(c);
    return out;
  }
};

// Clip lengths of the test's sound files [s]; every other clip is 0.5 s.
// The themes end between two 0.1 s ticks, so the tick that first sees silence is plain.
constexpr double kButton = 0.2, kHallTheme = 2.05, kFightTheme = 3.05, kLoadingTheme = 1.0;

}  // namespace

class AudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Audio::reset();
    Root::resetStatics();
    StoreManager::actorInfo = ActorInfo{};
    SceneManager::curCity = nullptr;
    SoundManager::inst = nullptr;
    for (int i = 0; i < SoundIds::CLIP_COUNT; ++i) {
      std::string f(SoundIds::clipFile(i));
      double len = f == "button" ? kButton : f == "bg_main" ? kHallTheme : f == "bg_fight" ? kFightTheme
                   : f == "bg_loading" ? kLoadingTheme : 0.5;
      writeFile(dir.path() / "sounds" / (f + ".wav"), wav(len));
    }
    Resources::setRoots(FC_TEST_FIXTURES "/assets", dir.path());
    Audio::get().setOutput(&out);
  }
  void TearDown() override {
    Audio::reset();
    Root::resetStatics();
    SoundManager::inst = nullptr;
    SceneManager::curCity = nullptr;
    StoreManager::actorInfo = ActorInfo{};
    EngineTest::TearDown();
  }
  SoundManager* makeManager(int channels = 3) {
    auto sm = std::make_unique<SoundManager>();
    sm->channels = channels;
    Node* n = world->createNode("Sound");
    return static_cast<SoundManager*>(n->addComponentPtr(std::move(sm)));
  }
  /// n ticks of the 0.1 s music step, as Root drives it, with 0.1 s of frames between.
  void ticks(SoundManager* sm, int n) {
    for (int i = 0; i < n; ++i) {
      world->step(0.1f);
      sm->update();
    }
  }
  int busy(SoundManager* sm) const {
    int n = 0;
    for (auto* c : sm->source) n += c->isPlaying();
    return n;
  }
  TempDir dir;
  RecordingOutput out;
};

// --- engine model ------------------------------------------------------------------

struct WavCase {
  const char* name;
  WavSpec spec;
  double seconds;
  friend std::ostream& operator<<(std::ostream& os, const WavCase& c) { return os << c.name; }
};
class Audio_WavLength : public AudioTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(Audio_WavLength, LengthComesFromTheHeader) {
  const auto& c = GetParam();
  auto file = dir.path() / "probe.wav";
  writeFile(file, wav(c.seconds, c.spec));
  int rate = 0, chans = 0;
  EXPECT_NEAR(Audio::wavLength(file, &rate, &chans), c.seconds, 1e-3);
  EXPECT_EQ(rate, c.spec.rate);
  EXPECT_EQ(chans, c.spec.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Audio_WavLength,
    ::testing::Values(WavCase{"pcm16_mono", {44100, 1, 16}, 0.75},
                      WavCase{"float32_stereo_extensible", {48000, 2, 32, true}, 1.25},
                      WavCase{"extra_chunk_before_data", {22050, 1, 16, false, true}, 0.4},
                      WavCase{"open_data_size", {8000, 1, 16, false, false, true}, 2.0}));

// The browser's package carries the sounds as Ogg Vorbis (made by sox, as the
// web build does): a clip maps to NAME.ogg where it exists, and its length,
// rate and channels come from the stream's first and last pages.
TEST_F(AudioTest, OggVorbisClipIsPreferredAndMeasured) {
  struct Case {
    WavSpec spec;
    double seconds;
  };
  for (const Case& c : {Case{{44100, 1, 16}, 0.75}, Case{{22050, 2, 16}, 2.5}}) {
    SCOPED_TRACE(c.seconds);
    const auto wavFile = dir.path() / "sounds" / "tone.wav", ogg = dir.path() / "sounds" / "tone.ogg";
    writeFile(wavFile, wav(c.seconds, c.spec));
    const std::string cmd = "sox '" + wavFile.string() + "' -C 3 '" + ogg.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "sox (a build tool of the sounds) cannot write Ogg Vorbis here";
    int rate = 0, chans = 0;
    EXPECT_NEAR(Audio::oggLength(ogg, &rate, &chans), c.seconds, 1e-3);
    EXPECT_EQ(rate, c.spec.rate);
    EXPECT_EQ(chans, c.spec.channels);
    EXPECT_LT(Audio::oggLength(wavFile), 0);  // a WAV is no Ogg stream
    EXPECT_LT(Audio::wavLength(ogg), 0);

    Audio::reset();
    const AudioClip* clip = Audio::get().clip("sound/tone");
    EXPECT_EQ(clip->file, ogg);
    EXPECT_TRUE(clip->found);
    EXPECT_NEAR(clip->length, c.seconds, 1e-3);
  }
}

TEST_F(AudioTest, UnreadableClipGetsTheDefaultLengthAndIsLoggedOnce) {
  writeFile(dir.path() / "sounds" / "junk.wav", "RIFF\x04\0\0\0WAVEfmt ");
  LogCapture cap;
  const AudioClip* missing = Audio::get().clip("sound/nothing_here");
  const AudioClip* junk = Audio::get().clip("sound/junk");
  EXPECT_EQ(Audio::get().clip("sound/nothing_here"), missing);  // loaded once
  for (const AudioClip* c : {missing, junk}) {
    EXPECT_FALSE(c->found);
    EXPECT_FLOAT_EQ(c->length, Audio::kDefaultClipLength);
  }
  EXPECT_EQ(cap.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(cap.contains("clip 'sound/nothing_here': no readable WAV"));

  // It still occupies its channel for the default length; the device is not asked to play it.
  AudioChannel& ch = Audio::get().effect(0);
  ch.clip = missing;
  ch.play();
  run(Audio::kDefaultClipLength - 0.05);
  EXPECT_TRUE(ch.isPlaying());
  run(0.1);
  EXPECT_FALSE(ch.isPlaying());
  EXPECT_TRUE(out.of("play").empty());
}

TEST_F(AudioTest, ChannelPlaysForTheClipLengthInFrameTimeEvenWhileTheGameIsPaused) {
  AudioChannel& ch = Audio::get().effect(1);
  ch.clip = Audio::get().clip("sound/button");
  ch.volume = 0.4f;
  ch.play();
  ASSERT_EQ(out.of("play").size(), 1u);
  EXPECT_EQ(out.calls[0].channel, 1);
  EXPECT_FLOAT_EQ(out.calls[0].volume, 0.4f);
  Time::timeScale = 0;  // a paused game does not stop a button click
  frames(10, 1.0f / 55);  // 0.18 s
  EXPECT_TRUE(ch.isPlaying());
  frames(2, 1.0f / 55);  // 0.218 s
  EXPECT_FALSE(ch.isPlaying());
  EXPECT_EQ(out.of("stop", 1).size(), 1u);

  // A looping channel keeps playing; clearing loop ends the current pass.
  Time::timeScale = 1;
  ch.loop = true;
  ch.play();
  run(1.01);
  EXPECT_TRUE(ch.isPlaying());
  ch.loop = false;
  run(0.2);
  EXPECT_FALSE(ch.isPlaying());
}

TEST_F(AudioTest, DeviceAttachedLateHearsTheLoopingMusicButNoHalfPlayedEffects) {
  Audio::get().setOutput(nullptr);
  AudioChannel& fx = Audio::get().effect(0);
  fx.clip = Audio::get().clip("sound/gun2");
  fx.play();
  AudioChannel& bg = Audio::get().music();
  bg.clip = Audio::get().clip("sound/bg_loading");
  bg.loop = true;
  bg.volume = 1.5f;  // out of range: the device gets 1
  bg.play();
  frames(5);
  RecordingOutput late;
  Audio::get().setOutput(&late);
  ASSERT_EQ(late.calls.size(), 1u);
  EXPECT_EQ(late.calls[0].channel, Audio::kMusicChannel);
  EXPECT_TRUE(late.calls[0].loop);
  EXPECT_FLOAT_EQ(late.calls[0].volume, 1.0f);
  Audio::get().setOutput(nullptr);
  EXPECT_EQ(late.of("stop", Audio::kMusicChannel).size(), 1u);
  EXPECT_TRUE(bg.isPlaying());  // the model plays on without a device
}

// --- sound manager: effects ------------------------------------------------------

TEST_F(AudioTest, FullPoolDropsTheSoundAndNothingQueues) {
  SoundManager* sm = makeManager(3);
  ASSERT_EQ(SoundManager::inst, sm);
  ASSERT_EQ(sm->source.size(), 3u);
  ASSERT_EQ(sm->sounds.size(), size_t(SoundIds::CLIP_COUNT));
  for (int i = 0; i < 4; ++i) sm->play(nullptr, SoundManager::SOUND_BUTTON);
  EXPECT_EQ(busy(sm), 3);
  EXPECT_EQ(out.of("play").size(), 3u);
  run(kButton + 0.05);
  EXPECT_EQ(busy(sm), 0);
  EXPECT_EQ(out.of("play").size(), 3u) << "the dropped sound must not play later";

  // The first free channel in pool order is taken.
  sm->play(nullptr, SoundManager::SOUND_GUN2);
  sm->play(nullptr, SoundManager::SOUND_BUTTON);
  run(kButton + 0.05);  // the button ends, the 0.5 s shot still plays on channel 0
  sm->play(nullptr, SoundManager::SOUND_SUCCESS);
  EXPECT_EQ(out.calls.back().channel, 1);
  EXPECT_EQ(out.calls.back().clip, "sound/success");
  EXPECT_TRUE(sm->source[0]->isPlaying());
}

struct VolumeCase {
  const char* name;
  bool source;
  bool hero;
  float distance;  // [wu]
  bool foot;
  float volume;
  friend std::ostream& operator<<(std::ostream& os, const VolumeCase& c) { return os << c.name; }
};
class SoundManager_Volume : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundManager_Volume, FallsOffWithDistanceToTheHero) {
  const auto& c = GetParam();
  SoundManager* sm = makeManager();
  if (c.hero) {
    Node* h = world->createNode("Hero");
    h->setPosition({3, 0, 4});
    Root::actor = h->addComponent<GameActor>();
  }
  Node* src = world->createNode("Source");
  src->setPosition({3, 0, 4 + c.distance});
  if (c.foot) sm->playFoot(c.source ? src : nullptr, SoundManager::SOUND_FEET1);
  else sm->play(c.source ? src : nullptr, SoundManager::SOUND_ZOMBIE_IDLE);
  ASSERT_EQ(out.of("play").size(), 1u);
  EXPECT_NEAR(out.calls[0].volume, c.volume, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManager_Volume,
                         ::testing::Values(VolumeCase{"no_source", false, true, 0, false, 1},
                                           VolumeCase{"no_hero", true, false, 10, false, 1},
                                           VolumeCase{"at_hero", true, true, 0, false, 1},
                                           VolumeCase{"ten_units", true, true, 10, false, 0.7f},
                                           VolumeCase{"forty_units_silent", true, true, 40, false, 0},
                                           VolumeCase{"foot_far", true, true, 20, true, 0.3f},
                                           VolumeCase{"foot_no_source", false, false, 0, true, 0.3f}));

TEST_F(AudioTest, SoundSwitchOffSilencesEffectsButNotMusic) {
  SoundManager* sm = makeManager(3);
  sm->playBG(0);
  sm->play(nullptr, SoundManager::SOUND_GUN3);
  sm->play(nullptr, SoundManager::SOUND_GUN4);
  StoreManager::actorInfo.soundOn = false;
  sm->setSoundOnOff();
  EXPECT_EQ(busy(sm), 0);
  EXPECT_TRUE(sm->BG->isPlaying());
  sm->play(nullptr, SoundManager::SOUND_BUTTON);
  sm->playFoot(nullptr, SoundManager::SOUND_FEET2);
  SoundManager::playError();
  EXPECT_EQ(busy(sm), 0);

  StoreManager::actorInfo.soundOn = true;
  sm->setSoundOnOff();  // nothing to undo
  SoundManager::playTongGuan();
  EXPECT_EQ(out.calls.back().clip, "sound/tong_guan");
  LogCapture cap;
  sm->play(nullptr, 59);  // past the last id
  EXPECT_TRUE(cap.contains("no sound id 59"));
}

// --- sound manager: music -----------------------------------------------------------

TEST_F(AudioTest, FirstThemeAfterTheCreationCountdownThenRandomPausesBetweenPlays) {
  SoundManager* sm = makeManager();
  EXPECT_EQ(sm->BGDelay, SoundManager::kBGDelayAtCreation);
  ticks(sm, 199);
  EXPECT_TRUE(out.of("play", Audio::kMusicChannel).empty());
  ticks(sm, 1);
  auto plays = out.of("play", Audio::kMusicChannel);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "sound/bg_main");
  EXPECT_FLOAT_EQ(plays[0].volume, SoundManager::kHallVolume);
  EXPECT_FALSE(plays[0].loop);

  // In a city the fight theme returns after a pause counted only in silence.
  ModelCity city;
  SceneManager::curCity = &city;
  for (int round = 0; round < 3; ++round) {
    const int pause = sm->BGDelay;
    EXPECT_GE(pause, SoundManager::kBGPauseMin);
    EXPECT_LT(pause, SoundManager::kBGPauseMax);
    const double length = round == 0 ? kHallTheme : kFightTheme;
    const int firstSilentTick = int(std::ceil(length / 0.1));
    const size_t before = out.of("play", Audio::kMusicChannel).size();
    // The theme plays again on the pause-th tick that finds the channel silent.
    ticks(sm, firstSilentTick + pause - 2);
    EXPECT_EQ(out.of("play", Audio::kMusicChannel).size(), before) << "round " << round;
    ticks(sm, 1);
    plays = out.of("play", Audio::kMusicChannel);
    ASSERT_EQ(plays.size(), before + 1) << "round " << round;
    EXPECT_EQ(plays.back().clip, "sound/bg_fight");
    EXPECT_FLOAT_EQ(plays.back().volume, SoundManager::kFightVolume);
  }
}

TEST_F(AudioTest, LoadingThemeLoopsUntilAFadeAndTheHallThemeReturnsAfterIt) {
  SoundManager* sm = makeManager();
  sm->playBG(0);
  EXPECT_TRUE(sm->BG->loop);
  EXPECT_EQ(out.calls.back().clip, "sound/bg_loading");
  EXPECT_FLOAT_EQ(out.calls.back().volume, SoundManager::kLoadingVolume);
  ticks(sm, 1500);  // far past its length and any countdown
  EXPECT_TRUE(sm->BG->isPlaying());
  EXPECT_EQ(out.of("play", Audio::kMusicChannel).size(), 1u);

  // A fade from 0.8 takes 39 ticks; the device follows the falling volume.
  sm->stopBG();
  ticks(sm, 38);
  EXPECT_TRUE(sm->BG->isPlaying());
  EXPECT_TRUE(sm->onstop);
  // The device hears each new volume in the next frame's audio phase.
  auto volumes = out.of("volume", Audio::kMusicChannel);
  ASSERT_EQ(volumes.size(), 37u);
  for (size_t i = 1; i < volumes.size(); ++i) EXPECT_LT(volumes[i].volume, volumes[i - 1].volume);
  EXPECT_NEAR(volumes.back().volume, 0.8f - 37 * SoundManager::kFadeStep, 1e-4f);
  ticks(sm, 1);
  EXPECT_FALSE(sm->BG->isPlaying());
  EXPECT_FALSE(sm->onstop);
  EXPECT_FALSE(sm->BG->loop) << "a faded loop must not block the rhythm";
  EXPECT_FLOAT_EQ(sm->BG->volume, 0);

  // Silence, then the countdown left by playBG (300 ticks) brings the hall theme.
  ticks(sm, SoundManager::kBGDelayOnPlay - 1);
  EXPECT_EQ(out.of("play", Audio::kMusicChannel).size(), 1u);
  ticks(sm, 1);
  ASSERT_EQ(out.of("play", Audio::kMusicChannel).size(), 2u);
  EXPECT_EQ(out.calls.back().clip, "sound/bg_main");
  EXPECT_TRUE(sm->BG->isPlaying());
}

TEST_F(AudioTest, MusicSwitchOffKeepsItSilentAndOnStartsTheTheme) {
  SoundManager* sm = makeManager();
  sm->playBG(1);
  ASSERT_TRUE(sm->BG->isPlaying());
  StoreManager::actorInfo.musicOn = false;
  sm->seMusicOnOff();
  EXPECT_FALSE(sm->BG->isPlaying());
  sm->playBG(0);
  ticks(sm, 2000);
  EXPECT_FALSE(sm->BG->isPlaying());
  EXPECT_EQ(out.of("play", Audio::kMusicChannel).size(), 1u);

  StoreManager::actorInfo.musicOn = true;
  sm->seMusicOnOff();
  EXPECT_TRUE(sm->BG->isPlaying());
  EXPECT_EQ(out.calls.back().clip, "sound/bg_main");
  EXPECT_EQ(sm->BGDelay, SoundManager::kBGDelayOnPlay);
}

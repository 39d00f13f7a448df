/*
 * Keeps a model of playing channels that works with or without a sound device. Channels forward
 * play and stop to the single Audio object, which records clip, time and volume and passes them to
 * the output if one is set. Clip lengths are read from the file headers, so advance() can end
 * one-shots and wrap loops by itself. Starting a sound hooks advance() into the active world's
 * audio phase, and a shared token makes sure that only the newest hook moves time.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace eng {
namespace {

// Assembles little-endian bytes whatever the host order: 44 AC 00 00 (hex) gives 44100. Widening
// before the shift keeps a high top byte out of the sign bit of an int.
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }


}  // namespace

// ---------------------------------------------------------------------------
// Channels

bool AudioChannel::isMusic() const { return number_ == Audio::kMusicChannel; }

void AudioChannel::play() { Audio::get().start(*this); }

void AudioChannel::stop() { Audio::get().silence(*this); }

// ---------------------------------------------------------------------------
// Audio

Audio::Audio() {
  // A channel's number equals its index, and the output device is addressed by the same number.
  for (int i = 0; i < kOutputChannels; ++i) channels_[i].number_ = i;
}

Audio& Audio::get() {
  static Audio a;
  return a;
}

// Puts the singleton back to its starting state. Clearing the cache drops the clips, so pointers
// obtained from clip() must not be kept across this call.
void Audio::reset() {
  Audio& a = get();
  a.out_ = nullptr;  // no device calls while silencing a reset model
  for (auto& c : a.channels_) {
    c.clip = nullptr;
    c.volume = 1;
    c.loop = false;
    c.playing_ = false;
    c.time_ = 0;
    c.playingClip_ = nullptr;
    // No clamped volume equals -1, so this reads as "nothing sent yet".
    c.sentVolume_ = -1;
  }
  a.effectCount_ = kDefaultEffectChannels;
  a.clips_.clear();
  a.hookedWorld_ = nullptr;
  // Without a token, a hook still registered in a living world no longer matches and does nothing.
  a.hookAlive_.reset();
}

// The old device is told to stop while the model keeps its channels playing, so one-shots still
// run out on time without a device. Null detaches the output.
void Audio::setOutput(AudioOutput* out) {
  if (out_)
    for (auto& c : channels_)
      if (c.playing_) out_->stop(c.number_);
  out_ = out;
  // A new device picks up looping channels (music); one-shots already under way are not restarted.
  if (out_)
    for (auto& c : channels_)
      if (c.playing_ && c.loop && c.playingClip_ && c.playingClip_->found) {
        c.sentVolume_ = clamp01(c.volume);
        out_->play(c.number_, *c.playingClip_, c.sentVolume_, true);
      }
}

void Audio::setEffectChannels(int count) {
  // At least one effect channel remains, which keeps the upper bound in effect() from falling
  // below zero.
  count = std::clamp(count, 1, kMaxEffectChannels);
  // Channels cut off by a smaller count are stopped first: going from 8 to 5 silences 5, 6 and 7.
  for (int i = count; i < effectCount_; ++i) silence(channels_[i]);
  effectCount_ = count;
}

// Out-of-range indexes land on the nearest channel: with 4 effects, 9 gives channel 3 and -1 gives
// channel 0. channel() returns null instead.
AudioChannel& Audio::effect(int i) { return channels_[std::clamp(i, 0, effectCount_ - 1)]; }

AudioChannel* Audio::channel(int number) {
  if (number == kMusicChannel) return &channels_[kMusicChannel];
  if (number < 0 || number >= effectCount_) return nullptr;
  return &channels_[number];
}

// Returns seconds, or -1 when the file can't be read as WAV. The length is data bytes over byte
// rate: 88200 bytes at 176400 bytes per second last 0.5 s.
double Audio::wavLength(const std::filesystem::path& file, int* sampleRate, int* channels) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return -1;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
  uint32_t byteRate = 0;
  uint16_t chans = 0;
  uint32_t rate = 0;
  // Walk the chunks: "fmt " gives the byte rate, "data" the size of the samples.
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) return -1;
    uint32_t size = le32(ch + 4);
    if (std::memcmp(ch, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
      chans = le16(fmt + 2);
      rate = le32(fmt + 4);
      byteRate = le32(fmt + 8);
      // Skips what is left of a longer format chunk. RIFF pads odd chunks to an even size, so 17
      // bytes leave 1 plus 1 of padding.
      in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(ch, "data", 4) == 0) {
      // The format chunk has to come before the samples, as the division below needs its rate.
      if (byteRate == 0) return -1;
      // A writer that streams may leave the size open (0 or all ones): use what the file holds.
      uint64_t dataSize = size;
      if (size == 0 || size == 0xFFFFFFFFu) {
        auto here = in.tellg();
        in.seekg(0, std::ios::end);
        dataSize = uint64_t(in.tellg() - here);
      }
      if (sampleRate) *sampleRate = int(rate);
      if (channels) *channels = chans;
      return double(dataSize) / double(byteRate);
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
    if (!in) return -1;
  }
  return -1;
}

double Audio::oggLength(const std::filesystem::path& file, int* sampleRate, int* channels) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  // First page: the Vorbis identification header (channels, rate) is its packet.
  unsigned char page[27];
  if (!in.read(reinterpret_cast<char*>(page), 27) || std::memcmp(page, "OggS", 4) != 0) return -1;
  // Byte 26 holds the number of one-byte segment entries between the page header and the packet.
  in.seekg(page[26], std::ios::cur);  // the segment table
  unsigned char id[16];
  if (!in.read(reinterpret_cast<char*>(id), 16) || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return -1;
  const int chans = id[11];
  const uint32_t rate = le32(id + 12);
  if (rate == 0 || chans == 0) return -1;
  // Last page: its granule position is the number of samples of the stream.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // An Ogg page takes at most 27 + 255 + 255 * 255 = 65307 bytes, so 65536 bytes from the end
  // reach the start of the final page without decoding the stream.
  const std::streamoff tail = std::min<std::streamoff>(size, 65536);
  std::string buf(size_t(tail), '\0');
  in.seekg(size - tail);
  if (!in.read(buf.data(), tail)) return -1;
  const size_t at = buf.rfind("OggS");
  // The granule position fills bytes 6 to 13 of the page, hence the 14 bytes required.
  if (at == std::string::npos || at + 14 > buf.size()) return -1;
  uint64_t granule = 0;
  // Stored low byte first, so the loop begins with the highest byte.
  for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<unsigned char>(buf[at + 6 + size_t(i)]);
  // All ones marks a page on which no packet ends, and zero gives no length.
  if (granule == 0 || granule == ~uint64_t(0)) return -1;
  if (sampleRate) *sampleRate = int(rate);
  if (channels) *channels = chans;
  return double(granule) / double(rate);
}

// Never returns null. Missing files are cached too, so the disk is searched and the warning logged
// once per path until reset().
const AudioClip* Audio::clip(std::string_view path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  auto c = std::make_unique<AudioClip>();
  c->id = std::string(path);
  std::string_view name = path;
  if (name.substr(0, 6) == "sound/") name.remove_prefix(6);
  c->file = Resources::soundFile(name);
  double len = c->file.extension() == ".ogg" ? oggLength(c->file, &c->sampleRate, &c->channels)
                                             : wavLength(c->file, &c->sampleRate, &c->channels);
  if (len > 0) {
    c->found = true;
    c->length = float(len);
  } else {
    c->length = kDefaultClipLength;
    logWarn("AUDIO", "clip '", path, "': no readable WAV at ", Resources::displayPath(c->file), " (plays silent for ",
            kDefaultClipLength, " s; build the sounds with the fc_assets target)");
  }
  // Taken before the move; the clip lives on the heap, so its address outlasts the change of
  // owner.
  const AudioClip* out = c.get();
  clips_.emplace(std::string(path), std::move(c));
  return out;
}

void Audio::start(AudioChannel& c) {
  // Playing without a clip acts as a stop.
  if (!c.clip) {
    silence(c);
    return;
  }
  ensureAttached();
  c.playing_ = true;
  c.time_ = 0;
  // Remembered apart from `clip`, so assigning another clip during playback changes nothing until
  // the next play().
  c.playingClip_ = c.clip;
  c.sentVolume_ = clamp01(c.volume);
  if (out_ && c.clip->found) out_->play(c.number_, *c.clip, c.sentVolume_, c.loop);
}

void Audio::silence(AudioChannel& c) {
  bool was = c.playing_;
  c.playing_ = false;
  c.time_ = 0;
  c.playingClip_ = nullptr;
  // The device hears of it only if the channel was playing, so silencing idle channels costs no
  // call.
  if (was && out_) out_->stop(c.number_);
}

void Audio::stopAll() {
  for (auto& c : channels_) silence(c);
}

void Audio::advance(double dt) {
  dt = std::max(0.0, dt);
  for (auto& c : channels_) {
    if (!c.playing_) continue;
    // The floor keeps the divisor of fmod above zero.
    const double len = std::max(1e-3f, c.playingClip_->length);
    c.time_ += dt;
    if (c.time_ >= len) {
      if (c.loop) {
        // Keeps the overshoot so that loops don't drift: 4.5 s into a 2 s clip becomes 0.5 s.
        c.time_ = std::fmod(c.time_, len);
      } else {
        silence(c);
        // silence() has just cleared playingClip_, which the volume step below would dereference.
        continue;
      }
    }
    float v = clamp01(c.volume);
    // Volume goes to the device only when its clamped value changes, not on every frame.
    if (v != c.sentVolume_) {
      c.sentVolume_ = v;
      if (out_ && c.playingClip_->found) out_->setVolume(c.number_, v);
    }
  }
}

void Audio::attach(World& w) {
  // Address and token must both match, since a new world can be allocated where an old one stood.
  if (hookedWorld_ == &w && !hookAlive_.expired()) return;
  auto alive = std::make_shared<int>(0);
  hookAlive_ = alive;
  hookedWorld_ = &w;
  // The hook owns the token: once the world (and its hooks) is gone, a new
  // world at the same address is noticed and hooked again.
  // A hook left over from before a reset() stays quiet.
  w.addHook(Phase::Audio, [alive](float) {
    Audio& a = Audio::get();
    // Only the hook with the current token advances, so moving to another world while the first
    // still lives does not count time twice. It uses the unscaled frame time, not the hook's own
    // argument.
    if (a.hookAlive_.lock() == alive) a.advance(Time::unscaledDeltaTime);
  });
}

void Audio::ensureAttached() {
  // With no active world the sound still starts, but no hook is added; a later start tries again.
  if (World* w = World::active()) attach(*w);
}

}  // namespace eng

// What a sound costs in memory once the device has it: an effect holds about
// its samples (16-bit mono, as built), not the loader's conversion buffer (many
// times larger) nor a stereo copy; music streams from its file.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Audio.h"
#include "platform/desktop/SdlAudio.h"

namespace fs = std::filesystem;

namespace {
/// Bytes the C heap hands out now, mapped blocks included; 0 when the allocator keeps no count.
size_t heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Case {
  const char* clip;
  int channel;
  double minOfSamples, maxOfSamples;  // heap growth against the file's sample bytes
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.clip; }

class DesktopSound : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopSound, HoldsOnlyWhatItPlays) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not the one the heap statistics count";
#endif
  const Case& c = GetParam();
  const fs::path file = fs::path(FC_GAME_BINARY).parent_path() / "assets/sounds" / (std::string(c.clip) + ".wav");
  ASSERT_TRUE(fs::exists(file)) << file;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!eng::desk::openSound()) GTEST_SKIP() << "SDL audio (dummy driver) does not open here";
  if (heapBytes() == 0) {
    eng::desk::closeSound();
    GTEST_SKIP() << "this allocator keeps no statistics (sanitizer build)";
  }
  eng::AudioClip clip;
  clip.id = std::string("sound/") + c.clip;
  clip.file = file;
  clip.found = true;
  const double samples = double(fs::file_size(file) - 44);  // 16-bit mono at the device's rate
  const size_t before = heapBytes();
  eng::Audio::get().output()->play(c.channel, clip, 1.0f, true);
  const double grown = double(heapBytes()) - double(before);
  eng::Audio::get().output()->stop(c.channel);
  eng::desk::closeSound();
  EXPECT_GE(grown, c.minOfSamples * samples) << c.clip << " was loaded";
  EXPECT_LE(grown, c.maxOfSamples * samples) << c.clip << " holds more than it plays";
}

INSTANTIATE_TEST_SUITE_P(Clips, DesktopSound,
                         ::testing::Values(Case{"tong_guan", 0, 0.9, 1.3},
                                           Case{"bg_main", eng::Audio::kMusicChannel, 0.0, 0.1}),
                         [](const auto& info) { return std::string(info.param.clip); });

}  // namespace

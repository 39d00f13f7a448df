// A sound loaded for the device holds about its converted samples in memory,
// not the loader's conversion buffer (many times larger; tens of MB for the
// music tracks).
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
}  // namespace

TEST(DesktopSound, MusicTrackKeepsOnlyItsSamples) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not the one the heap statistics count";
#endif
  const fs::path file = fs::path(FC_GAME_BINARY).parent_path() / "assets/sounds/bg_main.wav";
  ASSERT_TRUE(fs::exists(file)) << file;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!eng::desk::openSound()) GTEST_SKIP() << "SDL audio (dummy driver) does not open here";
  if (heapBytes() == 0) {
    eng::desk::closeSound();
    GTEST_SKIP() << "this allocator keeps no statistics (sanitizer build)";
  }
  eng::AudioClip clip;
  clip.id = "sound/bg_main";
  clip.file = file;
  clip.found = true;
  // The built tracks are 16-bit mono at the device's rate: the device keeps them as 16-bit stereo.
  const double stereoBytes = 2.0 * double(fs::file_size(file) - 44);
  const size_t before = heapBytes();
  eng::Audio::get().output()->play(eng::Audio::kMusicChannel, clip, 1.0f, true);
  const double grown = double(heapBytes()) - double(before);
  eng::Audio::get().output()->stop(eng::Audio::kMusicChannel);
  eng::desk::closeSound();
  EXPECT_GT(grown, 0.9 * stereoBytes) << "the track was loaded";
  EXPECT_LT(grown, 1.3 * stereoBytes) << "the track holds more than its samples";
}

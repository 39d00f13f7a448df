// The glyph atlas fills up in the middle of a frame: it grows once, then
// starts again at its largest. Text queued before that must still show (it
// pointed into the atlas as it was). The outer test reruns this program under
// xvfb-run; the inner one draws the frame with the real desktop backend.
#include <gtest/gtest.h>

#include <string>

#include "ScreenshotStats.h"
#include "TempDir.h"
#include "platform/Backend.h"
#include "platform/Image.h"
#include "platform/World.h"
#include "platform/desktop/DesktopBackend.h"

namespace fs = std::filesystem;
using desktest::readAll;

namespace {

constexpr const char* kInnerEnv = "FC_GLYPH_ATLAS_DIR";
constexpr int kTextX = 20, kTextY = 20, kTextW = 300, kTextH = 70;  // [px] where "HELLO" is drawn

/// White text first, then enough large glyphs (drawn off screen) to fill a
/// 1024 atlas and a 2048 one.
void fillTheAtlas(eng::desk::Canvas2D& canvas) {
  canvas.text({kTextX, kTextY}, "HELLO", 48, {1, 1, 1, 1});
  for (int px = 120; px <= 220; ++px)
    for (char ch = 'A'; ch <= 'Z'; ++ch) canvas.text({4000, 100}, std::string(1, ch), float(px), {1, 1, 1, 1});
}

}  // namespace

TEST(GlyphAtlas, TextQueuedBeforeTheAtlasFillsUpStillShows) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  TempDir tmp;
  fs::path log = tmp.path() / "inner.log";
  ASSERT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, tmp.path().string(), "GlyphAtlasInner", log), 0) << readAll(log);
  eng::PixelImage shot;
  std::string err;
  ASSERT_TRUE(eng::readImage((tmp.path() / "atlas.png").string(), shot, &err)) << err;
  int white = 0;
  for (int y = kTextY; y < kTextY + kTextH; ++y)
    for (int x = kTextX; x < kTextX + kTextW; ++x) {
      const uint8_t* p = shot.at(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
    }
  EXPECT_GT(white, 800) << "the text drawn before the atlas filled up is missing";
}

TEST(GlyphAtlasInner, DrawAFrameThatFillsTheAtlas) {
  const char* dir = std::getenv(kInnerEnv);
  if (!dir || !*dir) GTEST_SKIP() << "runs inside GlyphAtlas.TextQueuedBeforeTheAtlasFillsUpStillShows, under xvfb-run";
  auto world = std::make_unique<eng::World>();
  auto backend = eng::makeDesktopBackend();
  ASSERT_TRUE(backend && backend->init(eng::BackendConfig{}, *world));
  auto* desk = eng::desk::DesktopBackend::active();
  ASSERT_NE(desk, nullptr);
  if (!desk->canvas().hasFonts()) GTEST_SKIP() << "no fonts installed (fonts-dejavu-core)";
  EXPECT_EQ(desk->canvas().glyphAtlasSize(), 1024);
  desk->addUiDrawer(fillTheAtlas);
  backend->pollEvents();
  backend->render(*world);
  EXPECT_EQ(desk->canvas().glyphAtlasSize(), 2048) << "the atlas should have grown";
  EXPECT_GE(desk->canvas().glyphAtlasRestarts(), 1) << "the frame should fill the largest atlas too";
  EXPECT_TRUE(backend->screenshot((fs::path(dir) / "atlas.png").string()));
  backend->shutdown();
}

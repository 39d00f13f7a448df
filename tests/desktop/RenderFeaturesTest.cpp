// Render settings seen on screen: the death screen's grey-scale, a camera's
// culling mask leaving a layer out, night (black ambient, no sun), and a
// material's alpha cutoff (drawn by its own variant of the lit program). The
// outer test reruns this program under xvfb-run; the inner one renders the
// street probe once per case with the real desktop backend and writes PNGs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ScreenshotStats.h"
#include "TempDir.h"
#include "platform/Backend.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace fs = std::filesystem;
using desktest::readAll;
using desktest::RegionStats;
using desktest::stats;

namespace {

// The variable carries the folder for the PNGs and also acts as the switch: when it is unset or
// empty, the inner test skips itself.
constexpr const char* kInnerEnv = "FC_RENDER_FEATURES_DIR";
constexpr int kBuildingLayer = 8;  // the probe's buildings

// The name serves as the PNG's file name and as the key of the outer test's image map, so it must
// be unique. The change is applied once, after the scene has loaded and before its first frame.
struct Case {
  const char* name;
  std::function<void(eng::World&)> apply;
};

// Both processes walk this one list, so the files the inner run writes are the ones the outer run
// reads. A case added here is rendered and loaded without further edits, but it is checked only
// once an expectation names it.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"plain", [](eng::World&) {}},
      {"grey", [](eng::World&) { eng::RenderSettings::current.greyScale = 1; }},
      {"mask",
       [](eng::World&) {
         // Clears bit 8 (0x100) and leaves the bits of the other layers as they were.
         if (auto* cam = eng::Camera::main()) cam->cullingMask &= ~(1u << kBuildingLayer);
       }},
      {"cutout",
       [](eng::World& w) {
         // Above any alpha: every fragment of the buildings is cut away.
         for (eng::MeshRenderer* m : w.findObjectsOfType<eng::MeshRenderer>())
           if (m->node()->layer() == kBuildingLayer) m->material.setFloat("_Cutoff", 2);
       }},
      {"night",
       [](eng::World& w) {
         // These settings are global and outlive the world, so the inner test puts the defaults
         // back after each case. The Sun node belongs to the case's own world.
         eng::RenderSettings::current.ambient = eng::Color::black();
         eng::RenderSettings::current.fog = false;
         if (eng::Node* sun = w.find("Sun")) sun->setActive(false);
       }},
  };
  return c;
}

// Averages over pixels and the three colour channels, so the result runs from 0 to 255: a region
// where only red differs, by 30, gives 10. x1 and y1 are exclusive, and the region must not be
// empty, as its area is the divisor.
double meanAbsDiff(const eng::PixelImage& a, const eng::PixelImage& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int k = 0; k < 3; ++k) sum += std::abs(int(a.at(x, y)[k]) - int(b.at(x, y)[k]));
  return sum / (double(x1 - x0) * double(y1 - y0) * 3);
}

// Zero for pure grey, since the three channels are then equal. A pixel of (200, 100, 50) counts
// 100 + 50 = 150; the sum is not divided by the channels, so the scale reaches 510.
double meanChroma(const eng::PixelImage& img, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      sum += std::abs(int(p[0]) - int(p[1])) + std::abs(int(p[1]) - int(p[2]));
    }
  return sum / (double(x1 - x0) * double(y1 - y0));
}

// The weights add up to 1, which keeps the result within 0 to 255; pure red gives about 76.
double meanLuma(const eng::PixelImage& img, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  return sum / (double(x1 - x0) * double(y1 - y0));
}

}  // namespace

TEST(RenderFeatures, GreyScaleCullingMaskAndNightShowOnScreen) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  TempDir tmp;
  fs::path log = tmp.path() / "inner.log";
  ASSERT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, tmp.path().string(), "RenderFeaturesInner", log), 0) << readAll(log);
  std::map<std::string, eng::PixelImage> shot;
  for (const Case& c : cases()) {
    std::string err;
    ASSERT_TRUE(eng::readImage((tmp.path() / (std::string(c.name) + ".png")).string(), shot[c.name], &err)) << err;
  }
  // The street between the HUD's top bar and its bottom strip; the right-hand buildings.
  const int x0 = 300, y0 = 120, x1 = 980, y1 = 560;
  // Guards the next check: a colourless plain picture would make the grey one pass for nothing.
  EXPECT_GT(meanChroma(shot["plain"], x0, y0, x1, y1), 8) << "the plain street should have colour";
  EXPECT_LT(meanChroma(shot["grey"], x0, y0, x1, y1), 1.5) << "grey-scale 1 leaves colour in the 3D view";
  EXPECT_GT(meanChroma(shot["grey"], 1090, 530, 1240, 680), 40) << "the HUD must keep its colours on the death screen";

  EXPECT_GT(meanAbsDiff(shot["plain"], shot["mask"], 1000, 150, 1270, 450), 25) << "buildings drawn despite the mask";
  // The road is the control region. A mask that hid the whole scene would pass the building check
  // but fail here.
  EXPECT_LT(meanAbsDiff(shot["plain"], shot["mask"], 560, 300, 720, 400), 12) << "the road should not change";
  EXPECT_GT(meanAbsDiff(shot["plain"], shot["cutout"], 1000, 150, 1270, 450), 25) << "buildings drawn despite the cutoff";
  EXPECT_LT(meanAbsDiff(shot["plain"], shot["cutout"], 560, 300, 720, 400), 12) << "the cutoff should leave the road";

  double day = meanLuma(shot["plain"], x0, y0, x1, y1), night = meanLuma(shot["night"], x0, y0, x1, y1);
  EXPECT_LT(night, day * 0.5) << "night is not dark";
  // A lower bound as well, because an entirely black frame would satisfy the check against
  // daylight.
  EXPECT_GT(night, 6) << "night should keep a faint moonlight and the lamp";
}

TEST(RenderFeaturesInner, RenderEachCase) {
  const char* dir = std::getenv(kInnerEnv);
  if (!dir || !*dir) GTEST_SKIP() << "runs inside RenderFeatures.GreyScaleCullingMaskAndNightShowOnScreen, under xvfb-run";
  eng::Resources::setRoots(FC_TEST_FIXTURES "/desktop", fs::path(FC_GAME_BINARY).parent_path() / "assets");
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Clock, screen and scene cache are shared statics, so they are reset to keep one case from
    // colouring the next; the pictures are compared with each other.
    eng::Time::reset();
    eng::Screen::reset();
    eng::SceneIO::clearCache();
    auto world = std::make_unique<eng::World>();
    auto backend = eng::makeDesktopBackend();
    ASSERT_TRUE(backend && backend->init(eng::BackendConfig{}, *world));
    world->loadSceneNow("probe");
    // Must follow the load, because the cases look up the scene's camera, renderers and Sun.
    c.apply(*world);
    for (int i = 0; i < 3; ++i) {
      backend->pollEvents();
      // A fixed step, not wall time, brings each case to the same moment, 3/55 s (about 0.055 s)
      // after loading.
      world->step(1.0f / 55);
      backend->render(*world);
    }
    EXPECT_TRUE(backend->screenshot((fs::path(dir) / (std::string(c.name) + ".png")).string()));
    // The backend was given this world in init, so it is shut down while the world still exists.
    backend->shutdown();
    world.reset();
    eng::RenderSettings::current = eng::RenderSettings{};
  }
  eng::Resources::useDefaultRoots();
}

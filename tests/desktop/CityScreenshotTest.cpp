// The first city through the real game on the desktop backend: the outer test
// starts this same test program under xvfb-run to run the inner one, which
// boots the game with a window, enters city 1 the way the loading screen does,
// plays a few hundred frames and writes a screenshot; the outer test then
// checks that the 3D fight and the HUD are both on it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "GameFixture.h"
#include "ScreenshotStats.h"
#include "TempDir.h"
#include "combat/SceneManager.h"
#include "core/Root.h"
#include "platform/desktop/DesktopBackend.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace fs = std::filesystem;
using desktest::RegionStats;
using desktest::readAll;
using desktest::stats;

namespace {

constexpr const char* kInnerEnv = "FC_DESKTOP_CITY_SHOT";
constexpr int kCityFrames = 220;

using DesktopCityInner = GameTest;

}  // namespace

TEST(DesktopCity, FirstCityShowsTheFightAndTheHud) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  TempDir tmp;
  fs::path png = tmp.path() / "city.png", log = tmp.path() / "inner.log";
  ASSERT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, png.string(), "DesktopCityInner", log), 0) << readAll(log);
  eng::PixelImage img;
  std::string err;
  ASSERT_TRUE(eng::readImage(png.string(), img, &err)) << err << "\n" << readAll(log);

  RegionStats world = stats(img, 400, 250, 1000, 500);
  EXPECT_GT(world.lumaStdDev, 12) << "the 3D view of the city is close to one flat colour";
  EXPECT_GT(world.colours, 30);
  RegionStats bars = stats(img, 12, 11, 432, 141);
  EXPECT_GT(bars.red, 2000) << "no health bar in the HUD";
  RegionStats fire = stats(img, 1075, 515, 1245, 685);
  EXPECT_GT(fire.red, 3000) << "no fire button in the HUD";
}

TEST_F(DesktopCityInner, EnterTheFirstCityAndShoot) {
  const char* out = std::getenv(kInnerEnv);
  if (!out || !*out) GTEST_SKIP() << "runs inside DesktopCity.FirstCityShowsTheFightAndTheHud, under xvfb-run";
  eng::AppOptions o = options(5);
  o.headless = false;  // the desktop backend, in xvfb's window
  // A screenshot run draws as fast as it can; the test takes the picture itself.
  o.screenshot = out;
  o.atFrame = std::numeric_limits<int64_t>::max();
  ASSERT_NO_FATAL_FAILURE(start(o));
  ASSERT_NE(eng::desk::DesktopBackend::active(), nullptr) << "the desktop backend did not start";
  ASSERT_TRUE(runUntilScene("story", 5));
  ASSERT_NE(Root::inst, nullptr);
  const ModelCity& city = *DataTableManager::cityTable.begin();
  // The guided tour was taken: its spotlight would darken the fight this picture shows.
  StoreManager::actorInfo.g1 = true;
  // What the loading screen does at its end, without its seconds of fade.
  SceneManager::curCity = &city;
  Root::inst->nextScene = city.scene;
  Root::inst->showLoadingFinished();
  ASSERT_TRUE(runUntilScene(city.scene, 1));
  for (int i = 0; i < kCityFrames; ++i) ASSERT_TRUE(app->frame());
  EXPECT_TRUE(eng::desk::DesktopBackend::active()->screenshot(out));
}

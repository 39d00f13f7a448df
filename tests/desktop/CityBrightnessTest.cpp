// Readable fights in every city, day or night: the centre of the frame at a
// city's first fight (the hero at the born point, a second after entry) must
// measure at least 30 % mean brightness. The outer test reruns this program
// under xvfb-run; the inner one boots the game once with the desktop backend,
// enters each city the way the loading screen does and writes a screenshot.
// The suite measures all 44 in one process (about a second a city on one core
// under ASan, 49 s in all: the fight runs without drawing and one frame is
// drawn); scripts/city-brightness runs the same measurement for the cities named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sstream>

#include "GameFixture.h"
#include "ScreenshotStats.h"
#include "TempDir.h"
#include "combat/SceneManager.h"
#include "actors/GameActor.h"
#include "core/Root.h"
#include "platform/Physics.h"
#include "platform/desktop/DesktopBackend.h"
#include "tables/DataTableManager.h"

namespace fs = std::filesystem;
using desktest::readAll;

namespace {

constexpr const char* kInnerEnv = "FC_CITY_BRIGHTNESS_DIR";
constexpr const char* kCitiesEnv = "FC_CITY_BRIGHTNESS_CITIES";  // "3,7,..." or "all"
// Set (scripts/contact-sheet): a boss city also gets arenaN.png, the hero before the boss's gate.
constexpr const char* kArenasEnv = "FC_CITY_BRIGHTNESS_ARENAS";
constexpr float kBeforeTheGate = 10;     // how far south of the gateway the hero stands [wu]
constexpr double kMinBrightness = 0.30;  // mean luma of the centre / 255
constexpr int kSettleSteps = 55;         // a second of game time after the hero appears
// Every city, day and night, with and without fog.
constexpr const char* kSuiteCities = "all";

using CityBrightnessInner = GameTest;

std::vector<int> citiesFrom(const std::string& list) {
  std::vector<int> ids;
  if (list == "all") {
    for (int i = 1; i <= DEF::MAX_CITY; ++i) ids.push_back(i);
    return ids;
  }
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) ids.push_back(std::atoi(item.c_str()));
  return ids;
}

/// Mean luma of the middle 40 % x 40 % of the frame, 0..1.
double centreBrightness(const eng::PixelImage& img) {
  const int x0 = img.width * 3 / 10, x1 = img.width * 7 / 10, y0 = img.height * 3 / 10, y1 = img.height * 7 / 10;
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  return sum / (double(x1 - x0) * double(y1 - y0)) / 255.0;
}

}  // namespace

TEST(CityBrightness, FirstFightIsReadableDayAndNight) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  TempDir tmp;
  fs::path log = tmp.path() / "inner.log";
  const char* listed = std::getenv(kCitiesEnv);
  const std::string list = listed && *listed ? listed : kSuiteCities;
  setenv(kCitiesEnv, list.c_str(), 1);  // the inner run inherits it
  ASSERT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, tmp.path().string(), "CityBrightnessInner", log), 0) << readAll(log);
  const std::vector<int> ids = citiesFrom(list);
  for (int id : ids) {
    eng::PixelImage img;
    std::string err;
    const fs::path png = tmp.path() / ("city" + std::to_string(id) + ".png");
    ASSERT_TRUE(eng::readImage(png.string(), img, &err)) << err << "\n" << readAll(log);
    const double b = centreBrightness(img);
    std::printf("city %2d: centre brightness %4.1f %%\n", id, b * 100);
    EXPECT_GE(b, kMinBrightness) << "city " << id << " is too dark to read its fight";
  }
  if (const char* keep = std::getenv("FC_CITY_BRIGHTNESS_KEEP"); keep && *keep)
    for (int id : ids)
      for (const char* kind : {"city", "arena"}) {
        const std::string name = kind + std::to_string(id) + ".png";
        if (fs::exists(tmp.path() / name))
          fs::copy_file(tmp.path() / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
      }
}

TEST_F(CityBrightnessInner, EnterEachCityAndShoot) {
  const char* out = std::getenv(kInnerEnv);
  if (!out || !*out) GTEST_SKIP() << "runs inside CityBrightness.FirstFightIsReadableDayAndNight, under xvfb-run";
  const char* listed = std::getenv(kCitiesEnv);
  eng::AppOptions o = options(6);
  o.headless = false;
  o.startCity = DEF::MAX_CITY;  // every city open
  // A screenshot run steps once per frame; the test takes the pictures itself.
  o.screenshot = (fs::path(out) / "unused.png").string();
  o.atFrame = std::numeric_limits<int64_t>::max();
  ASSERT_NO_FATAL_FAILURE(start(o));
  auto* desk = eng::desk::DesktopBackend::active();
  ASSERT_NE(desk, nullptr) << "the desktop backend did not start";
  ASSERT_TRUE(runUntilScene("base", 30));
  StoreManager::actorInfo.g1 = true;  // a player who has had the guided tour: its dim is not the night
  for (int id : citiesFrom(listed && *listed ? listed : kSuiteCities)) {
    const ModelCity* city = DataTableManager::cityTable.find(id);
    ASSERT_NE(city, nullptr) << "no city " << id;
    // What the loading screen does at its end, without its seconds of fade.
    SceneManager::curCity = city;
    Root::inst->nextScene = city->scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(city->scene, 2)) << "city " << id;
    ASSERT_TRUE(runUntil([] { return Root::actor.get() != nullptr; }, 5)) << "city " << id;
    // The fight goes on without drawing; the picture is of the frame after it.
    for (int i = 0; i < kSettleSteps; ++i) app->world().step(1.0f / 55);
    ASSERT_TRUE(app->frame());
    EXPECT_TRUE(desk->screenshot((fs::path(out) / ("city" + std::to_string(id) + ".png")).string())) << "city " << id;
    const char* arenas = std::getenv(kArenasEnv);
    eng::Node* arena = app->world().find("Environment/Arena");
    if (!arenas || !*arenas || !arena) continue;
    eng::Node* gateway = arena->findDeep("gateway");
    ASSERT_NE(gateway, nullptr) << "city " << id;
    eng::Node* hero = Root::actor->node();
    const eng::Vec3 g = gateway->position();
    hero->setPosition({g.x, hero->position().y, g.z - kBeforeTheGate});
    eng::Physics::syncTransforms();
    for (int i = 0; i < kSettleSteps; ++i) app->world().step(1.0f / 55);
    ASSERT_TRUE(app->frame());
    EXPECT_TRUE(desk->screenshot((fs::path(out) / ("arena" + std::to_string(id) + ".png")).string())) << "city " << id;
  }
}

// The hero walks away from the cities' props through the real game: gamepad
// stick, ThirdPersonControl and the engine's character controller, in cities
// entered as the loading screen enters them. Enemies and the pet are switched
// off and every optional prop is shown, so only the scenery is in the way.
// Headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ThirdPersonControl.h"
#include "combat/Enemy.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/EventManager.h"
#include "core/GameApp.h"
#include "core/Root.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

constexpr uint32_t kGrounded = eng::CollidedBelow;

std::string str(eng::Vec3 p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

eng::Vec3 compass(int k) {
  const float a = float(k) * 45 * eng::kDeg2Rad;
  return {std::sin(a), 0, std::cos(a)};
}

class HeroEscape : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override {
    app.reset();
    resetAll();
  }
  static void resetAll() {
    Root::resetStatics();
    SceneManager::resetStatics();
    StoreManager::reset();
    EventManager::resetForTests();
    eng::SceneIO::clearCache();
    eng::clearFatal();
    eng::clearQuitRequest();
  }
  bool runUntilScene(const std::string& scene, double seconds) {
    double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      if (!app->frame()) return false;
      if (app->world().sceneName() == scene) return true;
    }
    return false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app->frame();
      if (hero()) maxY = std::max(maxY, hero()->node()->position().y);
    }
  }
  void boot() {
    eng::AppOptions o;
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir.path().string();
    o.quiet = true;
    app = std::make_unique<GameApp>(o);
    ASSERT_EQ(app->boot(), 0);
    ASSERT_TRUE(runUntilScene("story", 5));
    eng::InputEvent c;
    c.type = eng::InputEvent::Type::PadConnect;
    c.text = "test pad";
    eng::Input::push(c);
  }
  /// What the loading screen does at its end; then only the scenery is left in the way.
  void enter(const ModelCity& c) {
    SceneManager::curCity = &c;
    Root::inst->nextScene = c.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(c.scene, 1));
    frames(2);
    ASSERT_NE(hero(), nullptr);
    ASSERT_NE(SceneMap::inst, nullptr);
    for (auto& [id, r] : SceneMap::inst->enemyMap)
      if (Enemy* e = r.get()) e->node()->setActive(false);
    if (GamePet* p = Root::pet.get()) p->node()->setActive(false);
    SceneMap::inst->passed = true;  // no enemy steps and no pass check
    // The level map hides some props at random when it starts: show them all.
    if (eng::Node* props = app->world().find("Props"))
      for (size_t i = 0; i < props->childCount(); ++i) props->child(i)->setActive(true);
    frames(1);
  }
  GameActor* hero() const { return Root::actor.get(); }
  ThirdPersonControl* control() const { return hero()->getComponent<ThirdPersonControl>(); }
  /// Holds the gamepad stick towards a world direction (zero lets it go).
  void stick(eng::Vec3 dir) {
    float h = 0, v = 0;
    if (dir.sqrLength() > 1e-6f) {
      const eng::Vec3 fwd = control()->forward;
      const eng::Vec3 right{fwd.z, 0, -fwd.x};
      const eng::Vec3 d = dir.normalized();
      h = dot(d, right);
      v = dot(d, fwd);
    }
    for (int axis = 0; axis < 2; ++axis) {
      eng::InputEvent e;
      e.type = eng::InputEvent::Type::PadAxis;
      e.padAxis = axis;
      e.value = axis == 0 ? h : v;
      eng::Input::push(e);
    }
  }
  /// Puts the hero at `p` with the stick let go and lets it settle.
  void place(eng::Vec3 p) {
    stick({});
    hero()->node()->setPosition(p);
    eng::Physics::syncTransforms();
    frames(3);
    maxY = hero()->node()->position().y;
  }
  /// Walks with the stick held for `seconds` of game time.
  void walk(eng::Vec3 dir, double seconds) {
    stick(dir);
    frames(int(std::lround(seconds * 55)));
    stick({});
    frames(1);
  }
  /// How many of the eight compass directions take the hero more than `far`
  /// away from `at` in `seconds` of walking.
  int waysOut(eng::Vec3 at, double seconds, float far, std::string* blocked = nullptr) {
    int out = 0;
    for (int k = 0; k < 8; ++k) {
      place(at);
      const eng::Vec3 from = hero()->node()->position();
      walk(compass(k), seconds);
      const eng::Vec3 to = hero()->node()->position();
      if ((to - from).length() > far) ++out;
      else if (blocked) *blocked += " " + std::to_string(k * 45) + " deg to " + str(to) + ";";
    }
    return out;
  }
  static const ModelCity* cityOfScene(const std::string& scene) {
    for (const ModelCity& c : DataTableManager::cityTable)
      if (c.scene == scene) return &c;
    return nullptr;
  }

  TempDir dir;
  std::unique_ptr<GameApp> app;
  float maxY = 0;
};

// city07: walking diagonally into a prop, the hero slid along it and was left
// hanging at step height (0.3 to 0.4 off the ground) against its side,
// airborne, so the stick no longer steered it and it moved nowhere in any
// direction. Two such props: the first parked car of the lot west of the
// start (its left face at x = -21.95) and the street lamp against the east
// edge wall.
TEST_F(HeroEscape, City07HeroSlidesAlongPropsAndWalksAwayFromThem) {
  boot();
  const ModelCity* c = cityOfScene("city07");
  ASSERT_NE(c, nullptr);
  enter(*c);
  struct Case {
    const char* prop;
    eng::Vec3 from;
    float heading;  // degrees from +Z towards +X
    int waysOut;    // of the eight, at least
  };
  const Case cases[] = {
      {"Props/block0_1_car1", {-23, 0, 26.75f}, 45, 6},
      {"Environment/lamp3_0", {29.2509f, 0, 2.43582f}, 50, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.prop);
    eng::Node* prop = app->world().find(k.prop);
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->activeInHierarchy());
    place(k.from);
    const float a = k.heading * eng::kDeg2Rad;
    walk({std::sin(a), 0, std::cos(a)}, 1);
    const eng::Vec3 at = hero()->node()->position();
    EXPECT_LT(maxY, 0.05f) << "lifted off the ground beside the prop, now at " << str(at);
    EXPECT_TRUE(control()->collisionFlags & kGrounded) << "airborne beside the prop at " << str(at);
    EXPECT_GT((at - k.from).length(), 1.5f) << "it slides along the prop";
    std::string blocked;
    EXPECT_GE(waysOut(at, 1, 1, &blocked), k.waysOut) << "from " << str(at) << ":" << blocked;
  }
  // The spot where it was seen wedged, a little off the ground by the car's front corner.
  std::string blocked;
  EXPECT_GE(waysOut({-22.5f, 0.3f, 26.6f}, 1, 1, &blocked), 7) << "from the car's front corner:" << blocked;
}

}  // namespace

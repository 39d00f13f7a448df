// The hero walks away from the cities' props through the real game: gamepad
// stick, ThirdPersonControl and the engine's character controller, in cities
// entered as the loading screen enters them. Enemies and the pet are switched
// off and every optional prop is shown, so only the scenery is in the way.
// Headless.
#include <gtest/gtest.h>

#include "ShippedAssets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ThirdPersonControl.h"
#include "combat/Enemy.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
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

class HeroEscape : public GameTest {
 protected:
  /// Frames, noting the highest the hero's feet were.
  void play(int n) {
    for (int i = 0; i < n; ++i) {
      app->frame();
      if (hero()) maxY = std::max(maxY, hero()->node()->position().y);
    }
  }
  void boot() {
    ASSERT_NO_FATAL_FAILURE(start(options(11)));
    ASSERT_TRUE(runUntilScene("story", 5));
    eng::InputEvent c;
    c.type = eng::InputEvent::Type::PadConnect;
    c.text = "test pad";
    eng::Input::push(c);
  }
  /// What the loading screen does at its end; then only the scenery is left in the way.
  void enter(const ModelCity& c, bool keepPet = false) {
    SceneManager::curCity = &c;
    Root::inst->nextScene = c.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(c.scene, 1));
    play(2);
    ASSERT_NE(hero(), nullptr);
    ASSERT_NE(SceneMap::inst, nullptr);
    for (auto& [id, r] : SceneMap::inst->enemyMap)
      if (Enemy* e = r.get()) e->node()->setActive(false);
    if (GamePet* p = Root::pet.get(); p && !keepPet) p->node()->setActive(false);
    SceneMap::inst->passed = true;  // no enemy steps and no pass check
    // The level map hides some props at random when it starts: show them all.
    if (eng::Node* props = app->world().find("Props"))
      for (size_t i = 0; i < props->childCount(); ++i) props->child(i)->setActive(true);
    play(1);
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
    eng::Input::pushStick(h, v);
  }
  /// Puts the hero at `p` with the stick let go and lets it settle.
  void place(eng::Vec3 p) {
    stick({});
    hero()->node()->setPosition(p);
    eng::Physics::syncTransforms();
    play(3);
    maxY = hero()->node()->position().y;
  }
  /// Walks with the stick held for `seconds` of game time.
  void walk(eng::Vec3 dir, double seconds) {
    stick(dir);
    play(int(std::lround(seconds * 55)));
    stick({});
    play(1);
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

// The pet stands still in front of the hero, who runs at it a little off its
// middle: he slides round its back and runs on (he ran in place against it).
TEST_F(HeroEscape, TheHeroSlidesPastThePetStandingInHisWay) {
  boot();
  const ModelCity* c = cityOfScene("city01");
  ASSERT_NE(c, nullptr);
  enter(*c, true);
  GamePet* pet = Root::pet.get();
  ASSERT_NE(pet, nullptr);
  const eng::Vec3 start = hero()->node()->position();
  int k = 0;
  for (float offset : {0.1f, -0.25f, 0.4f}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    // Along one compass line per case, on open ground round the birth point.
    const eng::Vec3 dir = compass(2 * k++);
    const eng::Vec3 side{dir.z, 0, -dir.x};
    place(start);
    pet->changeStateIdle();
    pet->idleTime = 1 << 30;  // it rests where it is put
    pet->node()->setPosition(start + dir * 2 + side * offset);
    play(3);
    const eng::Vec3 petAt = pet->node()->position();
    walk(dir, 2);
    const eng::Vec3 at = hero()->node()->position();
    EXPECT_GT(dot(at - petAt, dir), 1.5f) << "not past the pet at " << str(petAt) << ": at " << str(at);
    EXPECT_LT(maxY - start.y, 0.05f) << "climbed onto the pet";
  }
}

// The pet is put on the far side of a building from the hero: it runs to him
// round the building on the navigation mesh, never through a wall (it used to
// run straight at him and stick at the wall between).
TEST_F(HeroEscape, ThePetRunsToTheHeroRoundWallsOnTheMesh) {
  boot();
  const ModelCity* c = cityOfScene("city07");
  ASSERT_NE(c, nullptr);
  enter(*c, true);
  GamePet* pet = Root::pet.get();
  ASSERT_NE(pet, nullptr);
  EXPECT_TRUE(pet->aget.onMesh()) << "the pet walks the mesh";
  const eng::Vec3 heroAt = hero()->node()->position();
  const uint32_t scenery = ~(eng::layerBit(10) | eng::layerBit(11) | eng::layerBit(12));  // not enemies, hero, pet
  // A mesh spot 9-15 wu away with a wall on the straight line to the hero.
  constexpr float kDetour = 1.5f;
  eng::Vec3 from;
  bool found = false;
  for (int d = 0; d < 32 && !found; ++d)
    for (float r : {9.0f, 12.0f, 15.0f}) {
      const float a = float(d) * 2 * eng::kPi / 32;
      eng::NavHit h;
      if (!eng::NavMesh::samplePosition(heroAt + eng::Vec3{std::sin(a), 0, std::cos(a)} * r, h, 0.5f)) continue;
      eng::RaycastHit wall;
      const eng::Vec3 eye = h.position + eng::Vec3{0, 0.5f, 0};
      const eng::Vec3 to = heroAt + eng::Vec3{0, 0.5f, 0} - eye;
      if (!eng::Physics::raycast(eye, to.normalized(), wall, to.length(), scenery)) continue;
      // The way round is much longer than the straight line: a pet walking straight sticks at the wall.
      const eng::NavPath way = eng::NavMesh::calculatePath(h.position, heroAt);
      if (way.status != eng::NavPathStatus::Complete || way.length() < kDetour * to.length()) continue;
      from = h.position;
      found = true;
      break;
    }
  ASSERT_TRUE(found) << "no spot behind a wall from " << str(heroAt);
  pet->node()->setPosition(from);  // taken by its agent as a warp
  pet->changeStateFollowing();
  bool arrived = false;
  for (int f = 0; f < 55 * 15 && !arrived; ++f) {
    play(1);
    const eng::Vec3 p = pet->node()->position();
    for (eng::Collider* o : eng::Physics::overlapSphere(p + eng::Vec3{0, 0.45f, 0}, 0.15f, scenery))
      if (!o->isTrigger) {
        ADD_FAILURE() << "the pet ran into " << o->node()->name << " at " << str(p);
        return;
      }
    arrived = eng::distance(p, heroAt) < GamePet::kFollowArrive + 0.5f;
  }
  EXPECT_TRUE(arrived) << "from " << str(from) << " it got to " << str(pet->node()->position());
}

// --- a sampled check over the cities' scenery --------------------------------------------

// The collision world of each city scene alone (no game behaviour runs: the
// world is never stepped, so every optional prop stays shown) and a bare
// controller with the hero's capsule, moved the way the hero's movement moves
// it. From spots beside a sample of the props it must stand on the ground and
// leave in most directions.
class PropEscape : public ShippedAssetsTest {
 protected:
  void SetUp() override {
    eng::Time::reset();
    eng::Random::seed(7);
    eng::SceneIO::clearCache();
  }
  void TearDown() override {
    world.reset();
    eng::SceneIO::clearCache();
  }

  /// The hero template's controller fields, on a plain node of `world`.
  void makeHero() {
    std::ifstream f(kAssets / "prefabs/Hero/1.json");
    std::stringstream text;
    text << f.rdbuf();
    eng::Json t;
    ASSERT_TRUE(eng::Json::parse(text.str(), t).ok);
    auto comps = t.get("components");
    ASSERT_TRUE(comps);
    eng::Json ctl;
    for (size_t i = 0; i < comps->size(); ++i) {
      std::string type;
      if (comps->at(i)->read("type", type) == eng::JsonRead::Ok && type == "CharacterController") ctl = *comps->at(i);
    }
    ASSERT_FALSE(ctl.isNull()) << "the hero template has no CharacterController";
    heroNode = world->createNode("Hero");
    heroNode->setLayer(11);
    cc = heroNode->addComponent<eng::CharacterController>();
    auto num = [&](const char* k, float def) {
      double v = def;
      ctl.read(k, v);
      return float(v);
    };
    cc->radius = num("radius", cc->radius);
    cc->height = num("height", cc->height);
    cc->slopeLimit = num("slopeLimit", cc->slopeLimit);
    cc->stepOffset = num("stepOffset", cc->stepOffset);
    cc->skinWidth = num("skinWidth", cc->skinWidth);
    cc->center = {0, cc->height / 2, 0};
    if (auto centre = ctl.get("center"); centre && centre->size() == 3) {
      double y = 0;
      centre->at(1)->read(y);
      cc->center.y = float(y);
    }
  }
  /// One move per frame of 1/55 s, gravity cleared while grounded.
  void walk(eng::Vec3 velocity, int frames) {
    const float dt = 1.0f / 55;
    eng::Time::deltaTime = dt;
    for (int i = 0; i < frames; ++i) {
      fall = cc->isGrounded() ? 0 : fall - kGravity * dt;
      cc->move(velocity * dt + eng::Vec3{0, fall * dt, 0});
    }
  }
  void standAt(eng::Vec3 p) {
    heroNode->setPosition(p);
    cc->syncTransform();
    fall = 0;
    walk({}, 2);
  }

  static constexpr float kGravity = 20;   ///< ThirdPersonControl's default [wu/s^2]
  static constexpr float kSpeed = 4;      ///< the first hero's walk speed [wu/s]
  std::unique_ptr<eng::World> world;
  eng::Node* heroNode = nullptr;
  eng::CharacterController* cc = nullptr;
  float fall = 0;
};

TEST_F(PropEscape, SampledSpotsBesideTheScenery) {
  // Every fourth city; about three dozen props in each, every one walked into
  // at a shallow angle to one of its sides, so that it slides along it (the
  // move that left the hero hanging beside a prop).
  constexpr int kCitiesApart = 4;
  constexpr size_t kPropsPerCity = 36;
  constexpr float kIntoSide = 10 * eng::kDeg2Rad;
  constexpr int kMinWaysOut = 3;  // a notch between two props still leaves three
  int tried = 0;
  for (const ModelCity& c : DataTableManager::cityTable) {
    if ((c.id - 1) % kCitiesApart != 0) continue;
    SCOPED_TRACE("scene " + c.scene);
    world = std::make_unique<eng::World>();
    eng::SceneIO::buildScene(*world, c.scene);
    makeHero();
    auto& pw = eng::PhysicsWorld::of(*world);
    pw.syncTransforms();
    std::vector<eng::Collider*> props;
    for (eng::Collider* col : pw.colliders()) {
      eng::Vec3 mn, mx;
      col->worldBounds(mn, mx);
      if (col->isTrigger || col == cc || mx.y < 0.2f) continue;
      if (mx.x - mn.x > 20 || mx.z - mn.z > 20) continue;  // the ground and the edge walls
      props.push_back(col);
    }
    ASSERT_GT(props.size(), 0u);
    // Spots within the edge walls only: the ground reaches on beyond them.
    eng::Vec3 lo{-1e9f, 0, -1e9f}, hi{1e9f, 0, 1e9f};
    if (eng::Node* w = world->find("Environment/Edge/wallW")) lo.x = w->position().x;
    if (eng::Node* e = world->find("Environment/Edge/wallE")) hi.x = e->position().x;
    if (eng::Node* so = world->find("Environment/Edge/wallS")) lo.z = so->position().z;
    if (eng::Node* n = world->find("Environment/Edge/wallN")) hi.z = n->position().z;
    const size_t stride = std::max<size_t>(1, props.size() / kPropsPerCity);
    for (size_t i = 0; i < props.size(); i += stride) {
      eng::Collider* col = props[i];
      eng::Vec3 mn, mx;
      col->worldBounds(mn, mx);
      // One side of the bounds (+X, +Z, -X, -Z) in turn, entered from outside
      // near one end at kIntoSide, sliding towards the other end.
      const int side = int(i / stride) % 4;
      const float slide = (i / stride / 4) % 2 ? 1.0f : -1.0f;
      const eng::Vec3 mid = (mn + mx) * 0.5f;
      const eng::Vec3 out = side == 0 ? eng::Vec3{1, 0, 0} : side == 1 ? eng::Vec3{0, 0, 1}
                          : side == 2 ? eng::Vec3{-1, 0, 0} : eng::Vec3{0, 0, -1};
      const eng::Vec3 along{-out.z * slide, 0, out.x * slide};
      const float halfOut = side % 2 ? (mx.z - mn.z) * 0.5f : (mx.x - mn.x) * 0.5f;
      const float halfAlong = side % 2 ? (mx.x - mn.x) * 0.5f : (mx.z - mn.z) * 0.5f;
      eng::Vec3 from = mid + out * (halfOut + 1.0f) - along * halfAlong;
      if (from.x < lo.x || from.x > hi.x || from.z < lo.z || from.z > hi.z) continue;
      eng::RaycastHit ground;
      if (!pw.raycast(from + eng::Vec3{0, 3, 0}, {0, -1, 0}, ground, 6)) continue;
      if (ground.collider->navRole != eng::NavRole::Walkable) continue;  // the top of a wall or a crate
      from.y = ground.point.y + 0.02f;
      bool open = true;
      for (eng::Collider* o : pw.overlapSphere(from + eng::Vec3{0, cc->height / 2 + 0.05f, 0}, cc->radius + 0.05f))
        if (o != cc && !o->isTrigger) open = false;
      if (!open) continue;  // the start is inside something else
      ++tried;
      standAt(from);
      walk((along * std::cos(kIntoSide) - out * std::sin(kIntoSide)) * kSpeed, 33);
      walk({}, 30);  // standing still, it settles on whatever is under it
      const eng::Vec3 at = heroNode->position();
      const std::string where = col->node()->name + ": from " + str(from) + " to " + str(at);
      EXPECT_TRUE(cc->isGrounded()) << where << ": airborne beside it";
      eng::RaycastHit under;
      const eng::Vec3 axis = at + eng::Vec3{0, cc->radius, 0};
      if (pw.raycast(axis, {0, -1, 0}, under, 3, ~eng::layerBit(heroNode->layer()))) {
        EXPECT_LT(at.y - under.point.y, 0.05f) << where << ": hangs above the ground at " << under.point.y;
      }
      int ways = 0;
      for (int k = 0; k < 8; ++k) {
        standAt(at);
        walk(compass(k) * kSpeed, 20);
        if ((heroNode->position() - at).length() > 0.5f) ++ways;
      }
      EXPECT_GE(ways, kMinWaysOut) << where << ": wedged";
    }
    world.reset();
  }
  EXPECT_GT(tried, 250) << "too few spots sampled";
}

// Along the navigation mesh's edges of every shipped scene: where an enemy or
// the pet can walk, the hero can too. At a sample of boundary edges the hero
// stands just inside the mesh and pushes into the open (onto the mesh, both
// ways along the edge, and the diagonals between) where the mesh goes on for
// a while; each push must take it a good part of the way. A push that moves
// it less than a tolerance is a wedge or a snag, and fails with its place.
TEST_F(PropEscape, NoWedgeAlongTheNavigationMeshEdges) {
  constexpr size_t kEdgesPerScene = 20;
  constexpr float kMinEdge = 0.4f;       ///< shorter edges are corners of longer ones [wu]
  constexpr float kInside = 0.05f;       ///< start this far onto the mesh [wu]
  constexpr float kOpen = 1.2f;          ///< the mesh goes on this far in a pushed direction [wu]
  constexpr int kFrames = 17;            ///< a push: 0.31 s, 1.24 wu at the walk speed
  constexpr float kTolerance = 0.3f;     ///< a push moving less than this is a wedge [wu]
  // The scenes the hero walks in: the hall and every city.
  std::vector<std::string> scenes{"base"};
  for (const ModelCity& c : DataTableManager::cityTable)
    if (std::find(scenes.begin(), scenes.end(), c.scene) == scenes.end()) scenes.push_back(c.scene);
  ASSERT_GE(scenes.size(), 45u);
  int pushes = 0;
  std::string wedges;
  for (const std::string& scene : scenes) {
    SCOPED_TRACE("scene " + scene);
    world = std::make_unique<eng::World>();
    eng::SceneIO::buildScene(*world, scene);
    auto& pw = eng::PhysicsWorld::of(*world);
    pw.syncTransforms();
    auto& nav = eng::NavWorld::of(*world);
    ASSERT_TRUE(nav.build());
    makeHero();
    std::vector<eng::NavEdge> edges;
    for (const eng::NavEdge& e : nav.boundaryEdges())
      if ((e.b - e.a).length() >= kMinEdge) edges.push_back(e);
    if (edges.empty()) continue;
    const size_t stride = std::max<size_t>(1, edges.size() / kEdgesPerScene);
    for (size_t i = (std::hash<std::string>{}(scene) % stride); i < edges.size(); i += stride) {
      const eng::NavEdge& e = edges[i];
      const eng::Vec3 along = eng::Vec3{e.b.x - e.a.x, 0, e.b.z - e.a.z}.normalized();
      eng::Vec3 at = (e.a + e.b) * 0.5f + e.inward * kInside;
      eng::RaycastHit ground;
      if (!pw.raycast(at + eng::Vec3{0, 0.6f, 0}, {0, -1, 0}, ground, 1.2f, ~eng::layerBit(heroNode->layer()))) continue;
      at.y = ground.point.y + 0.02f;
      const eng::Vec3 pushes5[] = {e.inward, along, -along, (e.inward + along).normalized(),
                                   (e.inward - along).normalized()};
      for (const eng::Vec3& d : pushes5) {
        eng::NavHit left;
        if (nav.raycast(at, at + d * kOpen, left)) continue;  // the mesh ends: not into the open
        ++pushes;
        standAt(at);
        const eng::Vec3 from = heroNode->position();
        walk(d * kSpeed, kFrames);
        const eng::Vec3 to = heroNode->position();
        const float moved = eng::Vec3{to.x - from.x, 0, to.z - from.z}.length();
        if (moved < kTolerance)
          wedges += "\n  " + scene + " at " + str(at) + " towards " + str(d) + ": moved " + std::to_string(moved);
      }
    }
    world.reset();
  }
  EXPECT_GT(pushes, 45 * kEdgesPerScene) << "too few pushes into the open";
  EXPECT_TRUE(wedges.empty()) << "wedged at:" << wedges;
}

// The hall's people, its benches and its flagpole: walked into from each side
// a little off the middle (round ones) or clipping a corner (the benches), the
// hero slides round and on, never running in place or climbing onto them.
TEST_F(PropEscape, HallPeopleBenchesAndFlagpoleAreSlidPast) {
  world = std::make_unique<eng::World>();
  eng::SceneIO::buildScene(*world, "base");
  makeHero();
  auto& pw = eng::PhysicsWorld::of(*world);
  pw.syncTransforms();
  const char* const things[] = {"NPCs/npc1", "NPCs/npc2", "NPCs/npc3", "NPCs/npc4", "NPCs/npc6",
                                "Speakers/npcGuide", "Props/bench1", "Props/bench2", "Props/flag"};
  int tried = 0;
  for (const char* path : things) {
    SCOPED_TRACE(path);
    eng::Node* n = world->find(path);
    ASSERT_NE(n, nullptr);
    eng::Collider* col = n->getComponentInChildren<eng::Collider>();
    ASSERT_NE(col, nullptr) << "walked through: it has no collider";
    eng::Vec3 mn, mx;
    col->worldBounds(mn, mx);
    const eng::Vec3 mid = (mn + mx) * 0.5f;
    const bool round = col->shape() != eng::Collider::Shape::Box;
    // Head-on (a little off the middle, or clipping a corner), then along each
    // side at a shallow angle into it, both ways.
    for (int k = 0; k < 12; ++k) {
      const eng::Vec3 ahead = compass(2 * (k % 4));
      const eng::Vec3 side{ahead.z, 0, -ahead.x};
      const float halfSide = std::fabs(side.x) * (mx.x - mn.x) * 0.5f + std::fabs(side.z) * (mx.z - mn.z) * 0.5f;
      const float halfAhead = std::fabs(ahead.x) * (mx.x - mn.x) * 0.5f + std::fabs(ahead.z) * (mx.z - mn.z) * 0.5f;
      eng::Vec3 dir = ahead, from;
      if (k < 4) {
        const float offset = round ? 0.25f * (halfSide + cc->radius) : halfSide + 0.5f * cc->radius;
        from = eng::Vec3{mid.x, 0, mid.z} + side * offset - ahead * (halfAhead + 2);
      } else {
        // Beside the side facing `side` (or the other one), leaning into it by kIntoSide.
        const float s = k < 8 ? 1.0f : -1.0f;
        const float a = 10 * eng::kDeg2Rad;
        dir = ahead * std::cos(a) - side * (s * std::sin(a));
        from = eng::Vec3{mid.x, 0, mid.z} + side * (s * (halfSide + cc->radius + 0.15f)) - ahead * (halfAhead + 1);
      }
      eng::RaycastHit ground;
      if (!pw.raycast(from + eng::Vec3{0, 3, 0}, {0, -1, 0}, ground, 6)) continue;
      from.y = ground.point.y + 0.02f;
      // Only this thing ahead: a start or a way through others is not its case.
      bool clear = true;
      for (float t = 0; t <= 5; t += 0.25f)
        for (eng::Collider* o : pw.overlapSphere(from + dir * t + eng::Vec3{0, 0.9f, 0}, cc->radius + 0.1f))
          if (o != cc && o != col && !o->isTrigger && o->node()->name != "Ground") {
            eng::Vec3 omn, omx;
            o->worldBounds(omn, omx);
            if (omx.y > from.y + 0.1f) clear = false;
          }
      if (!clear) continue;
      ++tried;
      standAt(from);
      const float startY = heroNode->position().y;
      float highest = startY;
      for (int f = 0; f < 110; ++f) {  // 2 s
        walk(dir * kSpeed, 1);
        highest = std::max(highest, heroNode->position().y);
      }
      const eng::Vec3 at = heroNode->position();
      const std::string where = "heading " + str(dir) + " from " + str(from) + " to " + str(at);
      EXPECT_GT(dot(at - mid, ahead), halfAhead + 0.5f) << where << ": not past it";
      EXPECT_LT(highest - startY, 0.05f) << where << ": climbed onto it";
      EXPECT_TRUE(cc->isGrounded()) << where;
    }
  }
  EXPECT_GE(tried, 60) << "too few clear approaches";
}

}  // namespace

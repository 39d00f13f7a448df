// The character controller next to walls and props it touches: it must keep
// its feet on the ground and leave in every direction that is open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineFixture.h"
#include "platform/Physics.h"

using namespace eng;

namespace {

Node* box(World& w, const char* name, Vec3 pos, Vec3 size) {
  Node* n = w.createNode(name);
  n->localPosition = pos;
  n->addComponent<BoxCollider>()->size = size;
  return n;
}

}  // namespace

// The hero's capsule (Prefabs/Hero), on a floor whose top is at y = 0.
class ControllerEscape : public EngineTest {
 protected:
  CharacterController* cc = nullptr;
  Node* hero = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    box(*world, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    hero = world->createNode("Hero");
    cc = hero->addComponent<CharacterController>();
    cc->radius = 0.35f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    cc->stepOffset = 0.4f;
    cc->skinWidth = 0.04f;
  }
  /// One controller move per frame of 1/55 s: velocity plus a fall that is
  /// cleared while grounded, as the hero's movement does.
  void walk(Vec3 velocity, int frames) {
    const float dt = 1.0f / 55;
    for (int i = 0; i < frames; ++i) {
      world->step(dt);
      fall = cc->isGrounded() ? 0 : fall - 20 * dt;
      Time::deltaTime = dt;
      cc->move(velocity * dt + Vec3{0, fall * dt, 0});
      maxY = std::max(maxY, hero->position().y);
    }
  }
  void standAt(Vec3 p) {
    hero->localPosition = p;
    Physics::syncTransforms();
    fall = 0;
    walk({}, 3);
    maxY = hero->position().y;
  }
  /// Directions of the eight compass points the hero leaves from `at` (1 s each).
  int waysOut(Vec3 at, float speed = 4) {
    int out = 0;
    for (int k = 0; k < 8; ++k) {
      standAt(at);
      const float a = float(k) * 45 * kDeg2Rad;
      walk(Vec3{std::sin(a), 0, std::cos(a)} * speed, 55);
      if ((hero->position() - at).length() > 1) ++out;
    }
    return out;
  }
  float fall = 0;
  float maxY = 0;
};

TEST_F(ControllerEscape, WalkingAlongAWallItTouchesKeepsItsFeetOnTheGround) {
  // A wall whose face is the plane x = 2. The capsule stands a hair from it, as
  // a free move that ended just short of the wall leaves it; then it walks
  // along the wall or slightly into it. The step lift of each move must come
  // back down: a drop stopped by the wall beside it left the hero hanging at
  // step height, where it no longer counted as grounded and did not move.
  box(*world, "Wall", {2.5f, 1.5f, 0}, {1, 3, 40});
  struct Case {
    float gap;      // between the wall and the capsule less its skin [wu]
    float degrees;  // of the walk into the wall, from along it
  };
  const Case cases[] = {{0.0005f, 0}, {0.0005f, 10}, {0.0005f, 60}, {0.002f, 0}, {0.002f, 10}, {0.0f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("gap " + std::to_string(c.gap) + ", " + std::to_string(c.degrees) + " deg into the wall");
    const float x = 2 - (cc->radius - cc->skinWidth * 0.5f) - c.gap;
    standAt({x, 0, -5});
    ASSERT_TRUE(cc->isGrounded());
    const float a = c.degrees * kDeg2Rad;
    walk(Vec3{std::sin(a), 0, std::cos(a)} * 4, 55);
    EXPECT_LT(maxY, 0.05f) << "lifted off the floor beside the wall";
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_GT(hero->position().z, -5 + 4 * std::cos(a) * 0.8f) << "it slides along the wall";
    EXPECT_LE(hero->position().x, 2 - cc->radius + 0.03f) << "it never enters the wall";
  }
}

TEST_F(ControllerEscape, LeavesAPoleBesideAWallInMostDirections) {
  // A street lamp standing against the edge wall (a thin capsule half inside
  // it), the spot where the hero walked in and hung at step height.
  box(*world, "Wall", {2.5f, 1.5f, 0}, {1, 3, 40});
  Node* lamp = world->createNode("Lamp");
  lamp->localPosition = {2.15f, 0, 0.5f};
  auto* pole = lamp->addComponent<CapsuleCollider>();
  pole->radius = 0.15f;
  pole->height = 4;
  pole->center = {0, 2, 0};
  Physics::syncTransforms();
  struct Case {
    Vec3 from;
    float degrees;  // heading: 0 is +Z, 90 is +X
  };
  const Case cases[] = {{{1.0f, 0, 0}, 67}, {{1.0f, 0, 1.0f}, 113}, {{1.55f, 0, -2}, 5}, {{1.55f, 0, 3}, 175}};
  for (const Case& c : cases) {
    SCOPED_TRACE("from (" + std::to_string(c.from.x) + ", " + std::to_string(c.from.z) + ") heading " +
                 std::to_string(c.degrees));
    standAt(c.from);
    const float a = c.degrees * kDeg2Rad;
    walk(Vec3{std::sin(a), 0, std::cos(a)} * 4, 30);
    EXPECT_LT(maxY, 0.05f);
    const Vec3 at = hero->position();
    EXPECT_GE(waysOut(at), 5) << "wedged at (" << at.x << ", " << at.y << ", " << at.z << ")";
  }
}

TEST_F(ControllerEscape, SlidesPastRoundAndLowObstaclesItRunsInto) {
  // What stands next to the hero: the pet (a low capsule, its top under the
  // hero's middle), a standing character, a flagpole, a bench (a box higher
  // than a step). Walking into one a little off its middle, the hero must slide
  // round it and on, never climb it or run in place against it.
  struct Case {
    const char* what;
    float radius, height;  // capsule; radius 0 is a box of `box`
    Vec3 box;
    float offset;          // of the walk's line from the obstacle's middle [wu]
    float degrees;         // heading: 0 walks straight at it (+Z)
  };
  const Case cases[] = {
      {"pet", 0.45f, 0.92f, {}, 0.1f, 0},         {"pet", 0.45f, 0.92f, {}, 0.4f, 0},
      {"pet", 0.45f, 0.92f, {}, -0.2f, 20},       {"big pet", 0.7f, 1.42f, {}, 0.2f, 0},
      {"character", 0.4f, 1.8f, {}, 0.1f, 0},     {"character", 0.4f, 1.8f, {}, -0.5f, 10},
      {"flagpole", 0.06f, 6, {}, 0.05f, 0},       {"bench", 0, 0, {1.8f, 0.9f, 0.6f}, 1.0f, 0},
      {"bench", 0, 0, {1.8f, 0.9f, 0.6f}, 0, 30}, {"bench side", 0, 0, {0.6f, 0.9f, 1.8f}, 0.4f, 0},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", offset " + std::to_string(c.offset) + ", " + std::to_string(c.degrees) +
                 " deg");
    // Each case on its own stretch of the floor, the obstacle 2 wu ahead.
    const float x0 = -22 + 5 * float(k++);
    Node* o = world->createNode(c.what);
    o->localPosition = {x0, 0, 0};
    if (c.radius > 0) {
      auto* cap = o->addComponent<CapsuleCollider>();
      cap->radius = c.radius;
      cap->height = c.height;
      cap->center = {0, c.height / 2, 0};
    } else {
      auto* b = o->addComponent<BoxCollider>();
      b->size = c.box;
      b->center = {0, c.box.y / 2, 0};
    }
    Physics::syncTransforms();
    const float a = c.degrees * kDeg2Rad;
    const Vec3 dir{std::sin(a), 0, std::cos(a)};
    standAt(Vec3{x0 + c.offset, 0, 0} - dir * 2);
    walk(dir * 4, 110);  // 2 s: 8 wu at full speed
    const Vec3 at = hero->position();
    EXPECT_LT(maxY, 0.05f) << "climbed it";
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_GT(dot(at - Vec3{x0, 0, 0}, dir), 1.5f)
        << "not past it: at (" << at.x << ", " << at.y << ", " << at.z << ")";
    world->destroy(o);
    walk({}, 1);
  }
}

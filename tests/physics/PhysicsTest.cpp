// Collision world: ray casts, triggers and the character controller, on a real
// headless world stepped through its frame driver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"

using namespace eng;

namespace {

Node* box(World& w, const char* name, Vec3 pos, Vec3 size, int layer = 0) {
  Node* n = w.createNode(name);
  n->localPosition = pos;
  n->setLayer(layer);
  n->addComponent<BoxCollider>()->size = size;
  return n;
}

// A floor whose top is at y = 0.
Node* floorBox(World& w, float half = 20) { return box(w, "Floor", {0, -0.5f, 0}, {half * 2, 1, half * 2}); }

struct TriggerLog : Behaviour, TriggerHandler {
  std::vector<std::string> events;
  void onTriggerEnter(Collider& other) override { events.push_back("enter:" + other.node()->name); }
  void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.node()->name); }
};

}  // namespace

class PhysicsRay : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Three unit boxes along +Z on layers 0, 3, 8 and a trigger in front of them.
    box(*world, "Near", {0, 0, 5}, Vec3::one(), 0);
    box(*world, "Mid", {0, 0, 10}, Vec3::one(), 3);
    box(*world, "Far", {0, 0, 15}, Vec3::one(), 8);
    Node* t = box(*world, "Zone", {0, 0, 2}, Vec3::one(), 0);
    t->getComponent<BoxCollider>()->isTrigger = true;
  }
};

TEST_F(PhysicsRay, ClosestHitHonoursMaskDistanceAndTriggers) {
  struct Case {
    const char* what;
    uint32_t mask;
    float maxDistance;
    QueryTriggers triggers;
    const char* expect;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"all layers", kAllLayers, 100, QueryTriggers::Ignore, "Near", 4.5f},
      {"layer 0 masked out", ~layerBit(0), 100, QueryTriggers::Ignore, "Mid", 9.5f},
      {"only layer 8", layerBit(8), 100, QueryTriggers::Ignore, "Far", 14.5f},
      {"too short", kAllLayers, 4.4f, QueryTriggers::Ignore, nullptr, 0},
      {"just long enough", kAllLayers, 4.6f, QueryTriggers::Ignore, "Near", 4.5f},
      {"triggers collide", kAllLayers, 100, QueryTriggers::Collide, "Zone", 1.5f},
      {"no layer", 0, 100, QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool got = Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, c.expect != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.node()->name, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    EXPECT_NEAR(hit.point.z, c.distance, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  }
}

TEST_F(PhysicsRay, AllHitsAreSortedNearestFirstOnePerCollider) {
  // Unnormalised direction and a ray from behind: order must come from distance.
  auto hits = Physics::raycastAll({0, 0, 20}, {0, 0, -3}, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_EQ(hits.size(), 4u);
  const char* order[] = {"Far", "Mid", "Near", "Zone"};
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_EQ(hits[i].node()->name, order[i]);
    if (i) {
      EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    }
    EXPECT_NEAR(hits[i].normal.z, 1, 1e-3f);
  }
  EXPECT_NEAR(hits[0].distance, 4.5f, 0.02f);
  EXPECT_TRUE(Physics::raycastAll({0, 0, 20}, {0, 0, -1}, 100, layerBit(5)).empty());
}

TEST_F(PhysicsRay, AClosedMeshGivesOneHitAtItsNearSide) {
  // A 2 x 2 x 2 box made of triangles behind the others: a ray enters and leaves it.
  Node* n = world->createNode("MeshBox");
  n->localPosition = {0, 0, 20};
  auto* r = n->addComponent<MeshRenderer>();
  r->size = {2, 2, 2};
  n->addComponent<MeshCollider>()->setFromRenderer(*r);
  auto hits = Physics::raycastAll({0, 0.3f, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits.back().node(), n);
  EXPECT_NEAR(hits.back().distance, 19, 0.01f);
  EXPECT_NEAR(hits.back().normal.z, -1, 1e-3f);
}

TEST_F(PhysicsRay, LayerAndPoseChangesAreSeen) {
  Node* nearBox = world->find("Near");
  nearBox->setLayer(4);  // read at query time
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~layerBit(4)));
  EXPECT_EQ(hit.node()->name, "Mid");

  // A move is seen after the next physics tick (or an explicit sync).
  nearBox->localPosition = {0, 0, 7};
  frames(2);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 0.02f);
  nearBox->localPosition = {0, 0, 3};
  Physics::syncTransforms();
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 0.02f);

  // Disabled and destroyed colliders are gone from queries.
  nearBox->getComponent<BoxCollider>()->setEnabled(false);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.node()->name, "Mid");
  world->destroy(world->find("Mid"));
  world->flushDestroys();
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.node()->name, "Far");
}

TEST_F(EngineTest, OnlyCollidersWhoseTransformOrFieldsChangedAreSynced) {
  // A still level: after the first pass nothing is synced again, yet a moved
  // parent carries its child's collider along, and a changed size is seen.
  floorBox(*world);
  for (int i = 0; i < 20; ++i) box(*world, "Crate", {float(i) - 10, 0.5f, 8}, Vec3::one());
  Node* cart = world->createNode("Cart");
  Node* load = cart->createChild("Load");
  load->localPosition = {0, 0.5f, 0};
  auto* loadBox = load->addComponent<BoxCollider>();
  loadBox->size = Vec3::one();
  frames(1);
  PhysicsWorld& pw = PhysicsWorld::of(*world);
  frames(2);
  EXPECT_EQ(pw.lastSynced(), 0) << "nothing moved";

  RaycastHit hit;
  cart->localPosition = {0, 0, -5};  // the parent moves; the child collider must follow
  frames(1);
  EXPECT_EQ(pw.lastSynced(), 1);
  ASSERT_TRUE(Physics::raycast({0, 0.5f, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, loadBox);
  EXPECT_NEAR(hit.point.z, -5.5f, 1e-3f);
  frames(1);
  EXPECT_EQ(pw.lastSynced(), 0);

  loadBox->size = {1, 1, 3};  // a field of the collider, no transform write
  frames(1);
  EXPECT_EQ(pw.lastSynced(), 1);
  ASSERT_TRUE(Physics::raycast({0, 0.5f, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.point.z, -6.5f, 1e-3f);

  load->setParent(nullptr);  // keeps the world pose: synced, same place
  frames(1);
  EXPECT_EQ(pw.lastSynced(), 1);
  cart->localPosition = {0, 0, 5};  // no longer its parent
  frames(1);
  EXPECT_EQ(pw.lastSynced(), 0);
  ASSERT_TRUE(Physics::raycast({0, 0.5f, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.point.z, -6.5f, 1e-3f);
}

// A still collider rests (syncs stop visiting it); every kind of change that
// moves or reshapes it must wake it, after many frames of standing still too.
TEST_F(EngineTest, RestingCollidersWakeOnEveryChangeOfPoseOrShape) {
  struct Case {
    const char* what;
    // Changes the scene; returns where a ray along +Z from z = -10 at x = 0,
    // y = 0.5 now meets the crate's near face (z).
    std::function<float(Node* base, Node* shelf, Node* crate, Node* elsewhere)> change;
    int synced = 1;  // recomputed by the next sync (0: re-added, synced at once)
  };
  const std::vector<Case> cases = {
      {"its own node moves", [](Node*, Node*, Node* crate, Node*) {
         crate->localPosition = {0, 0.5f, 3};
         return 2.5f;
       }},
      {"a compound write", [](Node*, Node*, Node* crate, Node*) {
         crate->localPosition += Vec3{0, 0, 1};
         return 0.5f;
       }},
      {"its parent moves", [](Node*, Node* shelf, Node*, Node*) {
         shelf->localPosition = {0, 0, -2};
         return -2.5f;
       }},
      {"its grandparent turns", [](Node* base, Node*, Node*, Node*) {
         base->localRotation = Quat::euler({0, 180, 0});  // the crate at z = 0 stays; x unchanged
         return -0.5f;
       }},
      {"its grandparent scales", [](Node* base, Node*, Node*, Node*) {
         base->localScale = {1, 1, 3};  // the unit crate is now 3 deep round z = 0
         return -1.5f;
       }},
      {"it moves under another parent", [](Node*, Node*, Node* crate, Node* elsewhere) {
         crate->setParent(elsewhere, false);  // keeps its local pose: 4 further along
         return 3.5f;
       }},
      {"its parent moves under another parent", [](Node*, Node* shelf, Node*, Node* elsewhere) {
         shelf->setParent(elsewhere, false);
         return 3.5f;
       }},
      {"its size changes", [](Node*, Node*, Node* crate, Node*) {
         crate->getComponent<BoxCollider>()->size = {1, 1, 5};
         return -2.5f;
       }},
      {"its centre changes", [](Node*, Node*, Node* crate, Node*) {
         crate->getComponent<BoxCollider>()->center = {0, 0, -1};
         return -1.5f;
       }},
      {"its parent is switched off and on after moving", [](Node*, Node* shelf, Node*, Node*) {
         shelf->setActive(false);
         shelf->localPosition = {0, 0, 1};
         shelf->setActive(true);
         return 0.5f;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.reset();  // the old world goes first: the new one becomes the active world
    world = std::make_unique<World>();
    Node* base = world->createNode("Base");
    Node* shelf = base->createChild("Shelf");
    Node* crate = shelf->createChild("Crate");
    crate->localPosition = {0, 0.5f, 0};
    auto* col = crate->addComponent<BoxCollider>();
    col->size = Vec3::one();
    Node* elsewhere = world->createNode("Elsewhere");
    elsewhere->localPosition = {0, 0, 4};
    PhysicsWorld& pw = PhysicsWorld::of(*world);
    frames(int(PhysicsWorld::kRestAfter) + 40);
    ASSERT_TRUE(col->resting());
    EXPECT_EQ(pw.awakeCount(), 0);
    EXPECT_EQ(base->restingBelow(), 1u);
    EXPECT_EQ(crate->restingHere(), 1u);

    const float nearZ = c.change(base, shelf, crate, elsewhere);
    frames(1);
    EXPECT_FALSE(col->resting());
    EXPECT_EQ(pw.lastSynced(), c.synced);
    EXPECT_EQ(base->restingBelow(), 0u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0.5f, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, col);
    EXPECT_NEAR(hit.point.z, nearZ, 1e-3f);

    frames(int(PhysicsWorld::kRestAfter) + 1);
    EXPECT_TRUE(col->resting()) << "still again: it rests again";
    EXPECT_EQ(crate->root()->restingBelow(), 1u);
  }
}

TEST_F(EngineTest, RestingCountsFollowTheTreeWhenCollidersGoAway) {
  // Resting colliders counted up the chain leave no count behind when their
  // component, their node or a parent goes, or when a world ends.
  Node* base = world->createNode("Base");
  std::vector<Node*> crates;
  for (int i = 0; i < 4; ++i) {
    Node* n = base->createChild("Crate" + std::to_string(i));
    n->localPosition = {float(i) * 2, 0.5f, 0};
    n->addComponent<SphereCollider>()->radius = 0.5f;
    crates.push_back(n);
  }
  Node* stack = crates[3]->createChild("OnTop");
  stack->localPosition = {0, 1, 0};
  stack->addComponent<BoxCollider>();
  frames(int(PhysicsWorld::kRestAfter) + 2);
  PhysicsWorld& pw = PhysicsWorld::of(*world);
  EXPECT_EQ(base->restingBelow(), 5u);
  EXPECT_EQ(pw.awakeCount(), 0);

  world->destroy(crates[0]->getComponent<SphereCollider>());
  world->destroy(crates[3]);  // and its child
  crates[1]->setActive(false);
  frames(1);
  EXPECT_EQ(base->restingBelow(), 1u);
  EXPECT_EQ(pw.colliders().size(), 1u);
  crates[1]->setActive(true);
  frames(1);
  EXPECT_EQ(pw.awakeCount(), 1) << "back in the world, awake";
  auto* radius = crates[2]->getComponent<SphereCollider>();
  radius->radius = 2;  // a float field: the resting sphere grows
  frames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({4, 0.5f, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.point.z, -2, 1e-3f);
  world.reset();  // the collision world ends before the nodes are gone
}

#ifndef NDEBUG
TEST_F(EngineTest, DebugBuildsCatchAOneCoordinateWriteToARestingCollider) {
  Node* n = box(*world, "Crate", {0, 0.5f, 0}, Vec3::one());
  frames(int(PhysicsWorld::kRestAfter) + 2);
  ASSERT_TRUE(n->getComponent<BoxCollider>()->resting());
  LogCapture captured;
  n->localPosition.z = 3;  // not a whole-value write: no version, no wake
  frames(1);
  EXPECT_TRUE(captured.contains("moved without waking"));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0.5f, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f) << "resynced all the same";
}
#endif

TEST_F(PhysicsRay, RayStartingInsideAShapeDoesNotHitIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.node()->name, "Mid");
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction hits nothing";
}

TEST_F(EngineTest, ShapesScaleRotateAndFitRenderers) {
  // A sphere scaled by 2 (radius 1), a capsule lying along X, a renderer-fitted box
  // and a renderer plane as a mesh.
  Node* s = world->createNode("Sphere");
  s->localPosition = {10, 0, 0};
  s->localScale = {2, 2, 2};
  s->addComponent<SphereCollider>()->radius = 0.5f;
  Node* c = world->createNode("Capsule");
  c->localPosition = {20, 0, 0};
  c->setEulerAngles({0, 0, 90});
  auto* cap = c->addComponent<CapsuleCollider>();
  cap->radius = 0.5f;
  cap->height = 4;
  Node* b = world->createNode("Crate");
  b->localPosition = {30, 0, 0};
  auto* r = b->addComponent<MeshRenderer>();
  r->size = {2, 4, 2};
  r->offset = {0, 2, 0};
  b->addComponent<BoxCollider>()->fitTo(*r);
  Node* p = world->createNode("Ground");
  p->localPosition = {40, 1, 0};
  auto* pr = p->addComponent<MeshRenderer>();
  pr->shape = MeshShape::Plane;
  pr->size = {6, 1, 6};
  p->addComponent<MeshCollider>()->setFromRenderer(*pr);
  Physics::syncTransforms();

  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({10, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1, 0.02f);
  ASSERT_TRUE(Physics::raycast({15, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, 18, 0.02f) << "capsule of height 4 lying along X ends at 18";
  ASSERT_TRUE(Physics::raycast({30, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 4, 0.02f) << "the fitted box spans the renderer's 0..4";
  ASSERT_TRUE(Physics::raycast({41, 5, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1, 0.02f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  EXPECT_FALSE(Physics::raycast({44, 5, 1}, {0, -1, 0}, hit)) << "outside the plane";

  auto found = Physics::overlapSphere({30, 1, 1.5f}, 0.6f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->node()->name, "Crate");
  EXPECT_TRUE(Physics::overlapSphere({30, 1, 2.7f}, 0.6f).empty());
}

TEST_F(EngineTest, TriggerReportsEnterAndExitToBothSides) {
  Node* zone = box(*world, "Zone", {0, 0, 0}, {2, 2, 2});
  zone->getComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->addComponent<TriggerLog>();
  Node* ball = world->createNode("Ball");
  ball->localPosition = {-5, 0, 0};
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  auto* ballLog = ball->addComponent<TriggerLog>();
  // Another trigger inside the zone: trigger-trigger pairs are not reported.
  Node* other = box(*world, "Inner", {0, 0, 0}, {1, 1, 1});
  other->getComponent<BoxCollider>()->isTrigger = true;

  // The ball rolls through at 5 wu/s: inside the zone for x in (-1.5, 1.5).
  for (int i = 0; i < 110; ++i) {
    ball->localPosition += Vec3{5.0f / 55, 0, 0};
    frames(1);
    if (ball->localPosition.x > -1.3f && ball->localPosition.x < 1.3f) {
      ASSERT_EQ(zoneLog->events.size(), 1u) << "at x = " << ball->localPosition.x;
    }
  }
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter:Zone", "enter:Inner", "exit:Inner", "exit:Zone"}));
  // Triggers never block queries by default.
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(EngineTest, ASolidColliderTurnedIntoATriggerAfterRestingReportsAndBackAgain) {
  // The trigger pass keeps a list of the triggers; a flag flipped long after
  // the collider came to rest must still reach it, both ways.
  Node* zone = box(*world, "Zone", {0, 0, 0}, {2, 2, 2});
  auto* zoneBox = zone->getComponent<BoxCollider>();
  auto* zoneLog = zone->addComponent<TriggerLog>();
  Node* ball = world->createNode("Ball");
  ball->localPosition = {0, 0, 0};
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  frames(int(PhysicsWorld::kRestAfter) + 20);
  ASSERT_TRUE(zoneBox->resting());
  EXPECT_TRUE(zoneLog->events.empty()) << "two solids report nothing";

  zoneBox->isTrigger = true;
  frames(1);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball"}));
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0.8f, 5, 0}, {0, -1, 0}, hit)) << "a trigger does not block the ray";

  zoneBox->isTrigger = false;  // solid again: the pair ends, and the ray hits it
  frames(2);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  ASSERT_TRUE(Physics::raycast({0.8f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, zoneBox);
}

TEST_F(EngineTest, AWalkingControllerEntersAndLeavesATrigger) {
  box(*world, "Floor", {0, -0.5f, 0}, {40, 1, 40});
  Node* zone = box(*world, "Exit", {5, 1, 0}, {2, 2, 2});
  zone->getComponent<BoxCollider>()->isTrigger = true;
  auto* log = zone->addComponent<TriggerLog>();
  Node* hero = world->createNode("Hero");
  auto* cc = hero->addComponent<CharacterController>();
  cc->center = {0, 1, 0};
  for (int i = 0; i < 55 * 3; ++i) {
    frames(1);
    cc->move({4.0f / 55, -0.01f, 0});
  }
  EXPECT_GT(hero->position().x, 9) << "a trigger does not block the controller";
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Hero", "exit:Hero"}));
}

// --- character controller ---------------------------------------------------------------

class Controller : public EngineTest {
 protected:
  CharacterController* cc = nullptr;
  Node* hero = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    floorBox(*world);
    hero = world->createNode("Hero");
    cc = hero->addComponent<CharacterController>();
    cc->radius = 0.5f;
    cc->height = 2;
    cc->center = {0, 1, 0};
    cc->stepOffset = 0.3f;
    cc->slopeLimit = 45;
  }
  // Moves like the game's movement does: horizontal velocity plus gravity that
  // is cleared while grounded, one move per frame.
  void walk(Vec3 velocity, int frames, float gravity = 20) {
    const float dt = 1.0f / 55;
    for (int i = 0; i < frames; ++i) {
      world->step(dt);
      fall = cc->isGrounded() ? 0 : fall - gravity * dt;
      Time::deltaTime = dt;
      cc->move(velocity * dt + Vec3{0, fall * dt, 0});
      maxX = std::max(maxX, hero->position().x);
      if (cc->collisionFlags() & CollidedSides) sawSides = true;
    }
  }
  float fall = 0;
  float maxX = -1e9f;
  bool sawSides = false;
};

TEST_F(Controller, FallsAndLandsGrounded) {
  hero->localPosition = {0, 2, 0};
  walk({}, 10);
  EXPECT_FALSE(cc->isGrounded()) << "still in the air after 0.18 s from 2 wu";
  walk({}, 60);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(hero->position().y, 0, 0.05f);
  EXPECT_NEAR(cc->groundNormal().y, 1, 1e-3f);
  // Standing still stays grounded without sinking or creeping.
  walk({}, 30);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(hero->position().y, 0, 0.05f);
  EXPECT_NEAR(hero->position().x, 0, 1e-3f);
}

TEST_F(Controller, SlidesAlongAWall) {
  // A wall whose face is the plane x = 2.
  box(*world, "Wall", {2.5f, 1.5f, 0}, {1, 3, 40});
  walk({}, 30);
  ASSERT_TRUE(cc->isGrounded());
  walk({4, 0, 4}, 110);  // 2 s diagonally into the wall
  EXPECT_LE(maxX, 1.5f + 0.03f) << "the capsule never enters the wall";
  EXPECT_GE(hero->position().x, 1.5f - 0.06f) << "it presses against the wall";
  EXPECT_GT(hero->position().z, 6.5f) << "the blocked part of the move slides along the wall";
  EXPECT_TRUE(sawSides);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(hero->position().y, 0, 0.05f);
}

TEST_F(Controller, ClimbsStepsUpToStepOffsetOnly) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  const Case cases[] = {{0.1f, true}, {0.25f, true}, {0.4f, false}, {0.8f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("step of " + std::to_string(c.stepHeight));
    Node* step = box(*world, "Step", {4, c.stepHeight / 2, 0}, {4, c.stepHeight, 10});  // from x = 2
    hero->localPosition = {0, 0.01f, 0};
    fall = 0;
    maxX = -1e9f;
    Physics::syncTransforms();
    walk({}, 5);
    walk({3, 0, 0}, 80);
    if (c.climbs) {
      EXPECT_GT(hero->position().x, 3.0f);
      EXPECT_NEAR(hero->position().y, c.stepHeight, 0.05f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LE(maxX, 1.5f + 0.03f);
      EXPECT_NEAR(hero->position().y, 0, 0.05f);
    }
    world->destroy(step);
    world->flushDestroys();
  }
}

TEST_F(Controller, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{25, true}, Case{60, false}}) {
    SCOPED_TRACE("slope of " + std::to_string(c.degrees));
    // A long board tilted about Z rising towards +X from x = 2.
    float len = 12;
    float a = c.degrees * kDeg2Rad;
    Node* ramp = box(*world, "Ramp", {2 + std::cos(a) * len / 2, std::sin(a) * len / 2 - 0.05f, 0}, {len, 0.1f, 6});
    ramp->setEulerAngles({0, 0, c.degrees});
    hero->localPosition = {0, 0.01f, 0};
    fall = 0;
    maxX = -1e9f;
    Physics::syncTransforms();
    walk({}, 5);
    walk({3, 0, 0}, 80);
    if (c.climbs) {
      EXPECT_GT(hero->position().y, 1.0f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(hero->position().y, 0.35f) << "at most a step's height up the steep board";
    }
    world->destroy(ramp);
    world->flushDestroys();
  }
}

TEST_F(Controller, HeadHitsCeilingAndLayersOutsideTheMaskDoNotBlock) {
  box(*world, "Ceiling", {0, 3, 0}, {4, 1, 4});  // underside at 2.5
  walk({}, 20);
  ASSERT_TRUE(cc->isGrounded());
  Time::deltaTime = 1.0f / 55;
  uint32_t f = cc->move({0, 1, 0});
  EXPECT_TRUE(f & CollidedAbove);
  EXPECT_NEAR(hero->position().y, 0.5f, 0.05f);

  box(*world, "Ghost", {2.5f, 1.5f, 0}, {1, 3, 4}, 9);
  cc->collisionMask = ~layerBit(9);
  hero->localPosition = {0, 0, 0};
  Physics::syncTransforms();
  walk({3, 0, 0}, 90);
  EXPECT_GT(hero->position().x, 4) << "layer 9 is not in the controller's mask";
}

TEST_F(EngineTest, CollidersComeFromTemplates) {
  Node* crate = world->instantiate("Prefabs/Physics/crate", {10, 0, 0}, Quat{});
  Physics::syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({10, 10, 0}, {0, -1, 0}, hit, 100, layerBit(6)));
  EXPECT_EQ(hit.node(), crate) << "the box without a size fits the renderer";
  EXPECT_NEAR(hit.point.y, 4, 0.02f);
  auto* cc = crate->find("Rider")->getComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_FLOAT_EQ(cc->radius, 0.4f);
  EXPECT_FLOAT_EQ(cc->stepOffset, 0.25f);
  EXPECT_FLOAT_EQ(cc->slopeLimit, 40);
  EXPECT_EQ(cc->collisionMask, layerBit(0) | layerBit(6));
  auto* zone = crate->find("Zone")->getComponent<SphereCollider>();
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_EQ(zone->navRole, NavRole::Ignore);
  // The rider stands on the crate's top.
  Time::deltaTime = 1.0f / 55;
  cc->move({0, -0.5f, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(crate->find("Rider")->position().y, 4, 0.05f);
}

TEST_F(EngineTest, BadColliderFieldsNameTheFieldAndTheFix) {
  struct Case {
    const char* path;
    const char* expect;
  };
  const Case cases[] = {
      {"Prefabs/Physics/badradius", "radius"},
      {"Prefabs/Physics/badnav", "unknown value 'floor' (auto, walkable, obstacle, ignore)"},
      {"Prefabs/Physics/badcapsule", "must be at least twice the radius"},
      {"Prefabs/Physics/badagent", "must be > 0"},
  };
  for (auto& c : cases) {
    try {
      world->instantiate(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << c.path << ": " << e.what();
    }
  }
}

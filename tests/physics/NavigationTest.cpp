// Navigation: mesh build from scene geometry, crowd agents and path queries,
// on a real headless world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"

using namespace eng;

namespace {

Node* solid(World& w, Node* parent, const char* name, Vec3 pos, Vec3 size) {
  Node* n = parent ? parent->createChild(name) : w.createNode(name);
  n->localPosition = pos;
  n->addComponent<BoxCollider>()->size = size;
  return n;
}

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// A 30 x 30 yard with a wall across the middle (x = -0.5..0.5, z = -5..5)
// and a raised island (top at y = 3) in a corner that nothing connects to.
class NavYard : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Node* ground = world->createNode("Ground");
    ground->addComponent<NavSurface>();
    solid(*world, ground, "Floor", {0, -0.5f, 0}, {30, 1, 30});
    solid(*world, ground, "Island", {11, 1.5f, 11}, {6, 3, 6});
    solid(*world, nullptr, "Wall", {0, 1.5f, 0}, {1, 3, 10});
    ASSERT_TRUE(NavMesh::build());
  }
  NavAgent* agent(const char* name, Vec3 pos, float radius = 0.4f) {
    Node* n = world->createNode(name);
    n->localPosition = pos;
    auto* a = n->addComponent<NavAgent>();
    a->speed = 4;
    a->acceleration = 20;
    a->angularSpeed = 720;
    a->radius = radius;
    return a;
  }
};

TEST_F(NavYard, BuildReportsWhatItMade) {
  auto& st = NavWorld::of(*world).lastBuild();
  EXPECT_GT(st.tiles, 0);
  EXPECT_GT(st.polygons, 0);
  EXPECT_EQ(st.triangles, 36);
  EXPECT_GE(st.milliseconds, 0);
}

TEST_F(NavYard, RebuildWithTheSameGeometryReusesTheTilesAndAnyChangeBuildsAgain) {
  NavWorld& nav = NavWorld::of(*world);
  const NavBuildStats first = nav.lastBuild();
  ASSERT_FALSE(first.reused);
  const NavPath round = NavMesh::calculatePath({-8, 0, 0}, {8, 0, 0});
  ASSERT_EQ(round.status, NavPathStatus::Complete);
  NavAgent* a = agent("Walker", {-8, 0, 0});
  world->step(1.0f / 55);

  // The scene "loaded again": same mesh, same answers, the agent back on it.
  ASSERT_TRUE(nav.build());
  EXPECT_TRUE(nav.lastBuild().reused);
  EXPECT_EQ(nav.lastBuild().tiles, first.tiles);
  EXPECT_EQ(nav.lastBuild().polygons, first.polygons);
  const NavPath again = NavMesh::calculatePath({-8, 0, 0}, {8, 0, 0});
  ASSERT_EQ(again.corners.size(), round.corners.size());
  for (size_t i = 0; i < again.corners.size(); ++i) EXPECT_LT(distance(again.corners[i], round.corners[i]), 1e-6f) << i;
  EXPECT_TRUE(a->setDestination({8, 0, 0}));

  // Each change of an input builds anew: a moved wall, then a wider agent clearance.
  Node* wall = world->find("Wall");
  wall->localPosition = {4, wall->localPosition.y, wall->localPosition.z};
  ASSERT_TRUE(nav.build());
  EXPECT_FALSE(nav.lastBuild().reused) << "the wall moved";
  NavHit hit;
  EXPECT_TRUE(NavMesh::samplePosition({0, 0, 0}, hit, 0.3f)) << "the old wall's footprint is ground now";
  nav.settings.agentRadius = 0.6f;
  ASSERT_TRUE(nav.build());
  EXPECT_FALSE(nav.lastBuild().reused) << "the settings changed";

  // Only the last few builds are kept.
  for (int k = 0; k < NavWorld::kKeptMeshes; ++k) {
    wall->localPosition = {wall->localPosition.x, wall->localPosition.y, float(k + 1)};
    ASSERT_TRUE(nav.build());
    EXPECT_FALSE(nav.lastBuild().reused) << k;
  }
  wall->localPosition = {4, 1.5f, 0};
  ASSERT_TRUE(nav.build());
  EXPECT_FALSE(nav.lastBuild().reused) << "pushed out by newer builds";
}

TEST_F(NavYard, QueriesSampleLinkAndHitWalls) {
  NavHit hit;
  ASSERT_TRUE(NavMesh::samplePosition({-5, 0.7f, 3}, hit));
  EXPECT_NEAR(hit.position.y, 0, 0.15f);
  EXPECT_FALSE(NavMesh::samplePosition({0, 0, 0}, hit, 0.3f)) << "inside the wall's footprint";
  EXPECT_FALSE(NavMesh::samplePosition({-5, 0, 40}, hit, 2)) << "off the yard";
  ASSERT_TRUE(NavMesh::samplePosition({-5, 0, 40}, hit, 30));
  EXPECT_NEAR(hit.position.z, 15 - 0.3f, 0.3f) << "nearest is the yard's edge less the agent radius";

  struct Case {
    const char* what;
    Vec3 from, to;
    bool linked;
  };
  const Case cases[] = {
      {"round the wall", {-8, 0, 0}, {8, 0, 0}, true},
      {"along one side", {-8, 0, -10}, {-8, 0, 10}, true},
      {"onto the island", {-8, 0, 0}, {11, 3, 11}, false},
      {"island to itself", {10, 3, 10}, {12, 3, 12}, true},
      {"from nowhere", {-8, 0, 50}, {8, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(NavMesh::pathExists(c.from, c.to), c.linked) << c.what;

  NavPath p = NavMesh::calculatePath({-8, 0, 0}, {8, 0, 0});
  ASSERT_EQ(p.status, NavPathStatus::Complete);
  EXPECT_GE(p.corners.size(), 3u) << "the straight line is blocked: it needs corners";
  EXPECT_GT(p.length(), 16.5f);
  EXPECT_EQ(NavMesh::calculatePath({-8, 0, 0}, {11, 3, 11}).status, NavPathStatus::Partial);

  EXPECT_TRUE(NavMesh::raycast({-8, 0, 0}, {8, 0, 0}, hit)) << "the wall cuts the line";
  EXPECT_NEAR(hit.position.x, -0.5f - 0.3f, 0.3f);
  EXPECT_FALSE(NavMesh::raycast({-8, 0, -10}, {8, 0, -10}, hit)) << "clear line below the wall";
}

TEST_F(NavYard, AgentWalksRoundTheWallAndStopsAtStoppingDistance) {
  NavAgent* a = agent("Walker", {-8, 0, 0});
  a->stoppingDistance = 1.5f;
  const Vec3 goal{8, 0, 0};
  ASSERT_TRUE(a->setDestination(goal));
  EXPECT_TRUE(a->pathPending());
  float widest = 0;
  bool crossedWall = false;
  for (int i = 0; i < 55 * 12; ++i) {
    frames(1);
    Vec3 p = a->node()->position();
    widest = std::max(widest, std::fabs(p.z));
    if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5) crossedWall = true;
  }
  Vec3 end = a->node()->position();
  EXPECT_FALSE(crossedWall);
  EXPECT_GT(widest, 5) << "went round the wall's end";
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  EXPECT_NEAR(flat(end, goal), 1.5f, 0.15f) << "stops at the stopping distance, not on the goal";
  EXPECT_LE(a->remainingDistance(), 1.5f + 1e-3f);
  EXPECT_LT(a->velocity().length(), 0.05f);
  EXPECT_EQ(a->nextPosition(), end);
  // Facing follows the motion: last leg heads towards +X.
  EXPECT_GT(a->node()->forward().x, 0.5f);
}

TEST_F(NavYard, OffMeshDestinationsGoToTheNearestReachablePoint) {
  struct Case {
    const char* what;
    Vec3 target;
    NavPathStatus status;
    Vec3 expect;  // where the agent ends (x, z)
  };
  const Case cases[] = {
      {"beyond the yard's edge", {-8, 0, 40}, NavPathStatus::Complete, {-8, 0, 14.7f}},
      {"inside the wall, nearer its west face", {-0.2f, 0, 2}, NavPathStatus::Complete, {-0.8f, 0, 2}},
      {"on the unlinked island", {11, 3, 11}, NavPathStatus::Partial, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavAgent* a = agent("Walker", {-8, 0, 2});
    ASSERT_TRUE(a->setDestination(c.target));
    run(12);
    EXPECT_EQ(a->pathStatus(), c.status);
    Vec3 p = a->node()->position();
    if (c.status == NavPathStatus::Partial) {
      // Any point along the island's foot is as near as the target allows.
      float ring = std::max(std::fabs(p.x - 11), std::fabs(p.z - 11));
      EXPECT_TRUE(ring > 3 && ring < 4.3f) << "ended at " << p.x << ", " << p.z;
      EXPECT_NEAR(p.y, 0, 0.15f);
    } else {
      EXPECT_LT(flat(p, c.expect), 1.2f) << "ended at " << p.x << ", " << p.z;
    }
    world->destroy(a->node());
    frames(1);
  }
  NavAgent* a = agent("Walker", {-8, 0, 2});
  EXPECT_FALSE(a->setDestination({500, 0, 500})) << "nothing within the snap distance";
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Invalid);
  EXPECT_FALSE(a->hasPath());
}

TEST_F(NavYard, TwoAgentsPassingHeadOnKeepApart) {
  NavAgent* a = agent("A", {-10, 0, -10});
  NavAgent* b = agent("B", {10, 0, -10});
  a->setDestination({10, 0, -10});
  b->setDestination({-10, 0, -10});
  float closest = 1e9f;
  for (int i = 0; i < 55 * 10; ++i) {
    frames(1);
    closest = std::min(closest, flat(a->node()->position(), b->node()->position()));
  }
  EXPECT_GT(closest, 0.8f * (a->radius + b->radius)) << "they steer round each other";
  EXPECT_LT(flat(a->node()->position(), {10, 0, -10}), 0.6f);
  EXPECT_LT(flat(b->node()->position(), {-10, 0, -10}), 0.6f);
}

TEST_F(NavYard, EachAvoidanceQualityArrivesAndOnlySamplingSidesteps) {
  // Two agents head-on in lanes 0.2 wu apart, at each quality. With sampling
  // they steer round each other early; without it they go straight until the
  // crowd's overlap pushes part them, so they pass closer. (Exactly head-on,
  // quality 0 agents push each other straight back and stall.)
  struct Case {
    int quality;
    bool sidesteps;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {-4, false}, {9, true}};
  std::vector<float> closestAt;
  for (const Case& c : cases) {
    for (const char* n : {"A", "B"})
      if (Node* old = world->find(n)) world->destroy(old);
    frames(1);  // destroys apply at the end of the frame
    NavAgent* a = agent("A", {-10, 0, -10});
    NavAgent* b = agent("B", {10, 0, -9.8f});
    a->avoidanceQuality = b->avoidanceQuality = c.quality;
    a->setDestination({10, 0, -10});
    b->setDestination({-10, 0, -9.8f});
    float closest = 1e9f;
    for (int i = 0; i < 55 * 10; ++i) {
      frames(1);
      closest = std::min(closest, flat(a->node()->position(), b->node()->position()));
    }
    SCOPED_TRACE(c.quality);
    EXPECT_LT(flat(a->node()->position(), {10, 0, -10}), 0.6f);
    EXPECT_LT(flat(b->node()->position(), {-10, 0, -9.8f}), 0.6f);
    if (c.sidesteps) {
      EXPECT_GT(closest, 0.8f * (a->radius + b->radius)) << "they steer round each other";
    }
    closestAt.push_back(closest);
  }
  EXPECT_LT(closestAt[0], closestAt[3]) << "quality 0 samples nothing";
  EXPECT_EQ(closestAt[4], closestAt[0]) << "below the range is none";
  EXPECT_EQ(closestAt[5], closestAt[3]) << "above the range is high";
}

TEST_F(NavYard, AgentsCoastSmoothlyBetweenCrowdUpdates) {
  // The same straight walk with the crowd steering every frame and every
  // second, third and fourth frame: the agent moves in every frame, in even
  // steps, and arrives at about the same time.
  NavWorld& nav = NavWorld::of(*world);
  std::vector<int> arrivals;
  for (int interval : {1, 2, 3, 4}) {
    SCOPED_TRACE(interval);
    if (Node* old = world->find("Walker")) world->destroy(old);
    frames(1);
    nav.steerInterval = interval;
    NavAgent* a = agent("Walker", {-10, 0, -10});
    ASSERT_TRUE(a->setDestination({10, 0, -10}));
    frames(20);  // placed, path planned, up to speed
    float shortest = 1e9f, longest = 0;
    int arrived = -1;
    Vec3 last = a->node()->position();
    for (int i = 0; i < 55 * 8 && arrived < 0; ++i) {
      frames(1);
      Vec3 p = a->node()->position();
      float step = flat(p, last);
      last = p;
      if (p.x < 8) {
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
      }
      if (flat(p, {10, 0, -10}) < 0.1f) arrived = i;
    }
    EXPECT_GT(shortest, 0.6f * 4 / 55) << "it moves in every frame";
    EXPECT_LT(longest, 1.4f * 4 / 55) << "no catch-up jumps";
    EXPECT_LT(std::fabs(a->node()->position().z + 10), 0.05f) << "on its line";
    ASSERT_GE(arrived, 0);
    arrivals.push_back(arrived);
  }
  for (size_t k = 1; k < arrivals.size(); ++k) EXPECT_NEAR(arrivals[k], arrivals[0], 6) << k;

  // Round the wall's end, tight to it, with others crossing: between updates
  // agents move the way they really went, so no frame finds one off the mesh.
  for (int interval : {2, 4}) {
    SCOPED_TRACE(interval);
    for (const char* name : {"Walker", "Other", "Third"})
      if (Node* old = world->find(name)) world->destroy(old);
    frames(1);
    nav.steerInterval = interval;
    // Two abreast along the wall's side, and one coming the other way
    // between them: the inner one is pushed against the wall and slides.
    NavAgent* a = agent("Walker", {-0.9f, 0, -10});
    NavAgent* b = agent("Other", {-1.8f, 0, -10});
    NavAgent* c = agent("Third", {-1.3f, 0, 10});
    a->setDestination({-0.9f, 0, 10});
    b->setDestination({-1.8f, 0, 10});
    c->setDestination({-1.3f, 0, -10});
    float worst = 0;
    for (int i = 0; i < 55 * 6; ++i) {
      frames(1);
      for (NavAgent* x : {a, b, c}) {
        NavHit hit;
        Vec3 p = x->node()->position();
        worst = std::max(worst, NavMesh::samplePosition(p, hit, 1) ? flat(hit.position, p) : 1.0f);
      }
    }
    EXPECT_LT(worst, 0.02f) << "off the mesh by " << worst;
    EXPECT_LT(flat(a->node()->position(), {-0.9f, 0, 10}), 0.6f);
  }
}

TEST_F(NavYard, AgentsNoCameraIsNearWalkAloneAndJoinTheCrowdAsOneComes) {
  // A camera well away from the yard looking away from it: nobody near.
  RenderSettings::current = {};  // no fog: the far clip bounds the view
  NavWorld& nav = NavWorld::of(*world);
  nav.crowdRange = 8;
  Node* eye = world->createNode("Eye");
  eye->addComponent<Camera>()->farClip = 100;
  eye->localPosition = {0, 5, -60};
  eye->lookAt({0, 5, -200});
  NavAgent* a = agent("Walker", {-8, 0, 0});
  a->stoppingDistance = 1;
  ASSERT_TRUE(a->setDestination({8, 0, 0}));
  frames(nav.steerInterval);
  EXPECT_TRUE(a->walksAlone());
  EXPECT_TRUE(a->isOnNavMesh());
  bool crossedWall = false;
  for (int i = 0; i < 55 * 8; ++i) {
    frames(1);
    Vec3 p = a->node()->position();
    if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5) crossedWall = true;
  }
  EXPECT_FALSE(crossedWall) << "alone it still follows its path round the wall";
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  EXPECT_NEAR(flat(a->node()->position(), {8, 0, 0}), 1, 0.05f) << "stops at the stopping distance";
  EXPECT_LE(a->remainingDistance(), 1 + 1e-3f);
  EXPECT_LT(a->velocity().length(), 1e-3f);

  // Walking back, the camera comes to the yard: the agent joins the crowd at its pace.
  ASSERT_TRUE(a->setDestination({-8, 0, -12}));
  frames(nav.steerInterval);
  ASSERT_TRUE(a->walksAlone());
  run(0.5);
  EXPECT_GT(a->velocity().length(), 0.9f * a->speed) << "alone it walks at top speed";
  eye->localPosition = {0, 5, 0};
  frames(nav.steerInterval);  // judged when the crowd steers
  EXPECT_FALSE(a->walksAlone());
  frames(nav.steerInterval);
  EXPECT_GT(a->velocity().length(), 0.5f * a->speed) << "no stop on joining";
  run(8);
  EXPECT_LT(flat(a->node()->position(), {-8, 0, -12}), 1.1f);

  // Seen from afar it stays in the crowd; beyond the view it leaves once past the slack.
  a->setDestination({-8, 0, 12});
  eye->localPosition = {0, 5, -60};
  eye->lookAt({0, 0, 0});
  frames(nav.steerInterval);
  EXPECT_FALSE(a->walksAlone()) << "in view";
  eye->getComponent<Camera>()->farClip = 30;
  frames(nav.steerInterval);
  EXPECT_TRUE(a->walksAlone()) << "beyond what the camera shows";
  nav.crowdRange = -1;
  frames(nav.steerInterval);
  EXPECT_FALSE(a->walksAlone()) << "a negative range keeps all in the crowd";
}

TEST_F(NavYard, AgentsBeyondAFullCrowdWalkTheMeshAloneAndTakeAFreedPlace) {
  // No camera: everyone would be in the crowd, but it has kMaxAgents places.
  NavWorld& nav = NavWorld::of(*world);
  constexpr int kExtra = 4;
  std::vector<NavAgent*> all;
  for (int i = 0; i < NavWorld::kMaxAgents + kExtra; ++i)
    all.push_back(agent("Crowd", {-13.5f + 0.95f * float(i % 13), 0, -13.5f + 1.4f * float(i / 13)}, 0.3f));
  frames(nav.steerInterval);
  auto alone = [&] { return std::count_if(all.begin(), all.end(), [](NavAgent* a) { return a->walksAlone(); }); };
  EXPECT_EQ(nav.crowdCount(), NavWorld::kMaxAgents);
  EXPECT_EQ(alone(), kExtra);
  for (NavAgent* a : all) ASSERT_TRUE(a->isOnNavMesh()) << "every agent is on the mesh";

  // One beyond the crowd still paths round the wall on the mesh.
  NavAgent* last = all.back();
  ASSERT_TRUE(last->walksAlone());
  last->stoppingDistance = 0.5f;
  ASSERT_TRUE(last->setDestination({8, 0, 0}));
  bool crossedWall = false;
  for (int i = 0; i < 55 * 9; ++i) {
    frames(1);
    Vec3 p = last->node()->position();
    if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5) crossedWall = true;
  }
  EXPECT_FALSE(crossedWall);
  EXPECT_EQ(last->pathStatus(), NavPathStatus::Complete);
  EXPECT_LT(flat(last->node()->position(), {8, 0, 0}), 0.6f);

  // A place frees: one of those walking alone takes it.
  all.front()->setEnabled(false);
  frames(nav.steerInterval);
  EXPECT_EQ(nav.crowdCount(), NavWorld::kMaxAgents);
  EXPECT_EQ(alone(), kExtra - 1);
}

TEST_F(NavYard, StoppedDisabledAndWarpedAgents) {
  NavAgent* a = agent("Walker", {-8, 0, -10});
  a->setDestination({8, 0, -10});
  run(1);
  Vec3 p1 = a->node()->position();
  EXPECT_GT(p1.x, -6);

  a->isStopped = true;
  run(1);
  Vec3 p2 = a->node()->position();
  run(1);
  EXPECT_LT(distance(p2, a->node()->position()), 0.01f) << "stopped in place";
  EXPECT_TRUE(a->hasPath());
  a->isStopped = false;
  run(0.5);
  EXPECT_GT(a->node()->position().x, p2.x + 0.5f) << "resumes its path";

  a->setEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath()) << "switching off ends the walk";
  Vec3 p3 = a->node()->position();
  run(1);
  EXPECT_EQ(a->node()->position(), p3) << "a disabled agent does not move";
  // Other code may move the node meanwhile (a floor marker moving the pet).
  a->node()->setPosition({-8, 0, 8});
  a->setDestination({-4, 0, 8});  // ordered while off: followed once on
  a->setEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(flat(a->node()->position(), {-8, 0, 8}), 0.01f);
  run(2);
  EXPECT_LT(flat(a->node()->position(), {-4, 0, 8}), 0.1f);

  ASSERT_TRUE(a->warp({5, 0, 8}));
  EXPECT_FALSE(a->hasPath()) << "a warp forgets the path";
  run(1);
  EXPECT_LT(flat(a->node()->position(), {5, 0, 8}), 0.01f);
  // Moving the node by hand while the agent is on works as a warp too.
  a->node()->setPosition({5, 0, -8});
  frames(1);
  EXPECT_LT(flat(a->nextPosition(), {5, 0, -8}), 0.01f);
}

TEST_F(EngineTest, SceneLoadBuildsTheMeshAndReadsAgents) {
  world->loadSceneNow("navyard");
  auto* nav = world->findService<NavWorld>();
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->hasMesh());
  auto* a = world->find("Walker")->getComponent<NavAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 4);
  EXPECT_FLOAT_EQ(a->angularSpeed, 720);
  EXPECT_FLOAT_EQ(a->acceleration, 20);
  EXPECT_FLOAT_EQ(a->stoppingDistance, 0.5f);
  EXPECT_TRUE(a->isOnNavMesh());
  a->setDestination({8, 0, 0});
  run(10);
  EXPECT_NEAR(flat(a->node()->position(), {8, 0, 0}), 0.5f, 0.3f);

  // A second load of a scene without ground leaves no mesh (and no crash).
  world->loadSceneNow("navnone");
  EXPECT_FALSE(nav->hasMesh());
  EXPECT_FALSE(NavMesh::pathExists({0, 0, 0}, {1, 0, 0}));
}

TEST_F(EngineTest, CrowdRunsRepeatAcrossWorlds) {
  auto runOnce = [this] {
    world.reset();  // the old world goes first: the new one becomes the active world
    world = std::make_unique<World>();
    Node* ground = world->createNode("Ground");
    ground->addComponent<NavSurface>();
    solid(*world, ground, "Floor", {0, -0.5f, 0}, {30, 1, 30});
    solid(*world, nullptr, "Pillar", {0, 1, 0}, {2, 2, 2});
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 8; ++i) {
      Node* n = world->createNode("A");
      float a = float(i) * kPi / 4;
      n->localPosition = {std::sin(a) * 8, 0, std::cos(a) * 8};
      auto* ag = n->addComponent<NavAgent>();
      ag->setDestination(-n->localPosition);  // all through the middle
      agents.push_back(ag);
    }
    run(6);
    std::vector<Vec3> out;
    for (auto* ag : agents) out.push_back(ag->node()->position());
    return out;
  };
  auto first = runOnce();
  auto second = runOnce();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "agent " << i;
}

TEST_F(EngineTest, RenderersUnderASurfaceAreGroundAndRolesOverride) {
  // Ground made of a renderer only (no collider), a crate marked as an obstacle
  // inside the surface, and a box outside any surface marked walkable.
  Node* ground = world->createNode("Ground");
  ground->addComponent<NavSurface>();
  Node* plane = ground->createChild("Plane");
  auto* r = plane->addComponent<MeshRenderer>();
  r->shape = MeshShape::Plane;
  r->size = {20, 1, 20};
  Node* crate = solid(*world, ground, "Crate", {0, 1, 0}, {4, 2, 4});
  crate->getComponent<BoxCollider>()->navRole = NavRole::Obstacle;
  Node* deck = solid(*world, nullptr, "Deck", {30, 0.5f, 0}, {6, 1, 6});
  deck->getComponent<BoxCollider>()->navRole = NavRole::Walkable;
  Node* ghost = solid(*world, ground, "Ghost", {6, 1, 6}, {2, 2, 2});
  ghost->getComponent<BoxCollider>()->navRole = NavRole::Ignore;
  ASSERT_TRUE(NavMesh::build());

  NavHit hit;
  EXPECT_TRUE(NavMesh::samplePosition({-8, 0, -8}, hit, 0.5f)) << "the renderer is ground";
  EXPECT_FALSE(NavMesh::samplePosition({0, 0, 0}, hit, 1)) << "the obstacle carves its footprint";
  EXPECT_FALSE(NavMesh::samplePosition({0, 2, 0}, hit, 0.5f)) << "and its top is not ground";
  EXPECT_TRUE(NavMesh::samplePosition({30, 1, 0}, hit, 0.5f)) << "the walkable deck";
  EXPECT_TRUE(NavMesh::samplePosition({6, 0, 6}, hit, 0.5f)) << "an ignored box carves nothing";
  EXPECT_TRUE(NavMesh::pathExists({-8, 0, -8}, {8, 0, 8}));
}

TEST_F(EngineTest, BakedMeshesAreTakenOnlyWhenTheyMatchTheScene) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(::testing::TempDir()) / "fc-nav-baked";
  fs::remove_all(built);
  const fs::path file = built / "navmesh" / "navyard.nav";
  world->loadSceneNow("navyard");
  NavWorld* nav = world->findService<NavWorld>();
  ASSERT_FALSE(nav->lastBuild().reused);
  const NavBuildStats made = nav->lastBuild();
  const NavPath path = NavMesh::calculatePath({-8, 0, 0}, {8, 0, 0});
  ASSERT_TRUE(nav->saveLastBuild(file));
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  Resources::setRoots(Resources::assetRoot(), built);
  // A new world (nothing kept in memory) with a stored file, then with the file
  // cut short, with garbage, and for a scene whose wall moved after the bake.
  struct Case {
    const char* what;
    void (*spoil)(const fs::path&);
    bool moveWall;
    bool reused;
  };
  const Case cases[] = {
      {"as baked", [](const fs::path&) {}, false, true},
      {"moved wall", [](const fs::path&) {}, true, false},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false, false},
      {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "not a mesh"; }, false, false},
  };
  const std::string good = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
    c.spoil(file);
    world.reset();
    world = std::make_unique<World>();
    if (c.moveWall) {
      // The same scene with the wall moved: other inputs, so it builds.
      world->loadSceneNow("navyard");
      Node* wall = world->find("Wall");
      wall->localPosition = {4, 1.5f, 0};
      ASSERT_TRUE(NavWorld::of(*world).build());
      EXPECT_FALSE(NavWorld::of(*world).lastBuild().reused);
      continue;
    }
    world->loadSceneNow("navyard");
    nav = world->findService<NavWorld>();
    ASSERT_TRUE(nav->hasMesh());
    EXPECT_EQ(nav->lastBuild().reused, c.reused);
    EXPECT_EQ(nav->lastBuild().tiles, made.tiles);
    EXPECT_EQ(nav->lastBuild().polygons, made.polygons);
    const NavPath again = NavMesh::calculatePath({-8, 0, 0}, {8, 0, 0});
    ASSERT_EQ(again.corners.size(), path.corners.size());
    for (size_t i = 0; i < path.corners.size(); ++i) EXPECT_LT(distance(again.corners[i], path.corners[i]), 1e-6f);
  }
  // While baking, stored files are not read.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
  NavWorld::useBaked = false;
  world.reset();
  world = std::make_unique<World>();
  world->loadSceneNow("navyard");
  EXPECT_FALSE(NavWorld::of(*world).lastBuild().reused);
  NavWorld::useBaked = true;
  fs::remove_all(built);
}

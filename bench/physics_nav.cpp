// Costs of the collision world and navigation on a dense city-like scene:
// 400 buildings on a 200 x 200 street grid.
//   - 10,000 ray casts (closest hit, and all hits)
//   - character controller moves
//   - navigation mesh build of the whole scene
//   - one crowd step with 50, 100, 200 and 400 agents walking the streets
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace {

using namespace eng;

constexpr int kGrid = 20;          // blocks per side
constexpr float kPitch = 10;       // block spacing [wu]
// 20 blocks of 10 give 100, so the city spans -100 to 100 on x and z around the origin.
constexpr float kHalf = kGrid * kPitch / 2;

// Deterministic random numbers without touching the game's shared source.
struct Lcg {
  uint32_t s;
  float next() {
    // Unsigned arithmetic wraps at 2^32, so overflow is well defined and one seed gives the same
    // sequence in each run.
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is (2^24
    // - 1) / 2^24, so rounding can't produce 1.
    return float(s >> 8) / float(1u << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

std::unique_ptr<World> makeCity() {
  setLogToStderr(false);
  Time::reset();
  auto w = std::make_unique<World>();
  Node* ground = w->createNode("Ground");
  ground->addComponent<NavSurface>();
  Node* floor = ground->createChild("Floor");
  floor->localPosition = {0, -0.5f, 0};
  // The box is 1 high and centred at -0.5, which puts its top face at y = 0. Its sides are 200 +
  // 10 = 210, so the floor reaches 5 past the grid on each side.
  floor->addComponent<BoxCollider>()->size = {kHalf * 2 + 10, 1, kHalf * 2 + 10};
  Lcg rng{7};
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      Node* b = w->createNode("Building");
      float h = rng.range(3, 14);
      // Centres run from -95 (index 0) to 95 (index 19), and h / 2 stands each box on the floor.
      b->localPosition = {-kHalf + kPitch * (float(i) + 0.5f), h / 2, -kHalf + kPitch * (float(j) + 0.5f)};
      b->setEulerAngles({0, rng.range(-20, 20), 0});
      // Even the largest footprint, 6.5 by 6.5 turned by 20 degrees, spans about 8.3 of the 10
      // between centres, so a street of about 1.7 stays open. Braces evaluate left to right, which
      // fixes the order of the random draws.
      b->addComponent<BoxCollider>()->size = {rng.range(4, 6.5f), h, rng.range(4, 6.5f)};
      // Every third row (0, 3, ... 18) goes on layer 8: 7 rows of 20, or 140 of the 400 buildings.
      b->setLayer(i % 3 == 0 ? 8 : 0);
    }
  Physics::syncTransforms();
  return w;
}

struct Ray {
  Vec3 origin, dir;
};

std::vector<Ray> makeRays(int n) {
  Lcg rng{11};
  std::vector<Ray> rays;
  rays.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    Vec3 o{rng.range(-kHalf, kHalf), rng.range(0.5f, 2), rng.range(-kHalf, kHalf)};
    float a = rng.range(0, 2 * kPi);
    // The direction is only close to unit length, at most about 1.005. A ray from height 2 with
    // the steepest fall of 0.1 meets the floor plane after 20 units, within the 60 both ray
    // benchmarks allow.
    rays.push_back({o, {std::sin(a), rng.range(-0.1f, 0.05f), std::cos(a)}});
  }
  return rays;
}

void BM_Raycast10kClosest(benchmark::State& state) {
  auto w = makeCity();
  auto rays = makeRays(10000);
  int hits = 0;
  for (auto _ : state) {
    // Restarted on each pass, so the counter reports the hits of one pass of 10,000 rays and
    // doesn't grow with the iteration count.
    hits = 0;
    RaycastHit hit;
    for (const Ray& r : rays) hits += Physics::raycast(r.origin, r.dir, hit, 60) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  // The rate divides the rays by the measured time and the inversion flips it to seconds per ray:
  // a pass of 20 ms gives 0.02 / 10000 = 2e-6.
  state.counters["us_per_ray"] = benchmark::Counter(10000.0 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Raycast10kClosest)->Unit(benchmark::kMillisecond);

void BM_Raycast10kAllHitsMasked(benchmark::State& state) {
  auto w = makeCity();
  auto rays = makeRays(10000);
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    // The mask takes in all layers but 8, so the 140 buildings on that layer are left out while
    // the floor and the other 260 stay in.
    for (const Ray& r : rays) hits += Physics::raycastAll(r.origin, r.dir, 60, ~layerBit(8)).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Raycast10kAllHitsMasked)->Unit(benchmark::kMillisecond);

void BM_ControllerMove1k(benchmark::State& state) {
  auto w = makeCity();
  Node* hero = w->createNode("Hero");
  // The origin is a street crossing: the nearest building centres are 5 away on both axes and
  // reach at most about 4.2 towards it.
  hero->localPosition = {0, 0, 0};
  auto* cc = hero->addComponent<CharacterController>();
  cc->center = {0, 1, 0};
  // No world step runs in this benchmark, so the frame time is set by hand.
  Time::deltaTime = 1.0f / 55;
  Lcg rng{3};
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      float a = rng.range(0, 2 * kPi);
      // 0.11 per move at 55 moves a second is about 6 units a second, with a small downward part
      // towards the floor. Position and random state carry over between iterations, so the walk
      // goes on and isn't repeated.
      cc->move({std::sin(a) * 0.11f, -0.01f, std::cos(a) * 0.11f});
    }
  }
  state.counters["grounded"] = cc->isGrounded() ? 1 : 0;
}
BENCHMARK(BM_ControllerMove1k)->Unit(benchmark::kMillisecond);

void BM_NavMeshBuildCity(benchmark::State& state) {
  auto w = makeCity();
  NavWorld& nav = NavWorld::of(*w);
  for (auto _ : state) benchmark::DoNotOptimize(nav.build());
  state.counters["tiles"] = nav.lastBuild().tiles;
  state.counters["polys"] = nav.lastBuild().polygons;
  state.counters["tris"] = nav.lastBuild().triangles;
}
// The fixed count stops the library from choosing its own number of repeats for a whole-city
// build.
BENCHMARK(BM_NavMeshBuildCity)->Unit(benchmark::kMillisecond)->Iterations(3);

// One crowd step; agents that arrive get a new random street destination.
void BM_CrowdStep(benchmark::State& state) {
  const int n = int(state.range(0));
  auto w = makeCity();
  NavWorld& nav = NavWorld::of(*w);
  nav.build();
  Lcg rng{5};
  auto streetPoint = [&] {
    NavHit hit;
    // Draws until a point lies close enough to the mesh. There is no other way out, so the mesh
    // has to be built before the first call.
    for (;;) {
      Vec3 p{rng.range(-kHalf, kHalf), 0, rng.range(-kHalf, kHalf)};
      if (nav.samplePosition(p, hit, 1)) return hit.position;
    }
  };
  std::vector<NavAgent*> agents;
  for (int i = 0; i < n; ++i) {
    Node* c = w->createNode("Creature");
    c->localPosition = streetPoint();
    auto* a = c->addComponent<NavAgent>();
    a->speed = rng.range(1, 4);
    a->acceleration = 20;
    a->angularSpeed = 720;
    a->stoppingDistance = 0.3f;
    a->radius = 0.4f;
    a->setDestination(streetPoint());
    agents.push_back(a);
  }
  for (int i = 0; i < 30; ++i) nav.step(1.0f / 55);  // paths planned, everyone walking
  for (auto _ : state) {
    nav.step(1.0f / 55);
    // Handing out new destinations is kept out of the timing. The pending test comes first, so an
    // agent still waiting for a path isn't sent elsewhere.
    state.PauseTiming();
    for (NavAgent* a : agents)
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) a->setDestination(streetPoint());
    state.ResumeTiming();
  }
  state.counters["agents"] = n;
  state.counters["us_per_agent"] =
      benchmark::Counter(double(n) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CrowdStep)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The mesh build of shipped city scenes (the build runs again on every load).
void BM_NavMeshBuildShippedCity(benchmark::State& state) {
  setLogToStderr(false);
  Time::reset();
  Resources::useDefaultRoots();
  World w;
  char name[16];
  // The number is padded to two digits: 1 gives "city01" and 44 gives "city44".
  std::snprintf(name, sizeof name, "city%02d", int(state.range(0)));
  try {
    w.loadSceneNow(name);
  } catch (const std::exception& e) {
    // A scene that fails to load is reported as an error of this run alone, and the return comes
    // before the timed loop.
    state.SkipWithError(e.what());
    return;
  }
  NavWorld& nav = NavWorld::of(w);
  for (auto _ : state) benchmark::DoNotOptimize(nav.build());
  state.counters["tiles"] = nav.lastBuild().tiles;
  state.counters["polys"] = nav.lastBuild().polygons;
  state.counters["tris"] = nav.lastBuild().triangles;
  // The area is the rectangle around the build's bounds, not the walkable surface inside it.
  Vec3 size = nav.lastBuild().boundsMax - nav.lastBuild().boundsMin;
  state.counters["area_wu2"] = double(size.x * size.z);
}
BENCHMARK(BM_NavMeshBuildShippedCity)->Arg(1)->Arg(15)->Arg(44)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

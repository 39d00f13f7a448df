// Cost of one combat frame: the densest shipped city with every enemy awake
// and chasing the hero, tracers and creature projectiles in flight, and the
// same fight with 50, 100, 200 and 400 enemies (the cost should grow about
// linearly; the fitted coefficient is the cost per enemy). On the mesh every
// enemy counts: beyond the crowd's 256 places they walk the mesh alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/Enemy.h"
#include "combat/MyAnimator.h"
#include "combat/Projectiles.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "ui/PopupManager.h"

namespace {

/// A hero that takes every blow without dying, so the fight never stops.
struct SteadyHero : GameActor {
  void underAttack(GameObj*, float, bool) override {}
};
// The pet needs the same treatment as the hero, since every fifth enemy in the arena is set on it.
struct SteadyPet : GamePet {
  void underAttack(GameObj*, float, bool) override {}
};

// One enemy to spawn. The fields are in a different order from the parameters of Enemy::init,
// which takes elite, boss, poison and then mode, so pass them by name.
struct Entry {
  int id, mode, poison;
  bool elite, boss;
};

// Empty pieces are dropped, so a trailing separator does no harm and an empty string gives an
// empty list. A gap inside an entry shifts the later fields: "5,,1" gives two pieces, which the
// size checks of the caller then reject.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) out.push_back(cur);
  return out;
}

/// The enemies a city row spawns (ordinary entries drawn as the level map does, at 7 birth points).
std::vector<Entry> cityEntries(const ModelCity& c) {
  std::vector<Entry> out;
  for (int p = 1; p <= 7; ++p) {
    auto list = split(c.pList(p), '#');
    // Skipping an empty point also keeps the modulo below from dividing by zero.
    if (list.empty()) continue;
    for (int d = 0; d < c.denEnemy; ++d) {
      // Each point spawns denEnemy enemies by going round its list: two entries and a denEnemy of
      // 5 give entries 0, 1, 0, 1, 0.
      auto v = split(list[size_t(d) % list.size()], ',');
      if (v.size() == 3 && std::stoi(v[0]) > 0) out.push_back({std::stoi(v[0]), std::stoi(v[1]), std::stoi(v[2]), false, false});
    }
  }
  for (auto& e : split(c.elite, '#')) {
    auto v = split(e, ',');
    // An elite's first field is not read; its id is always 3 here.
    if (v.size() == 3) out.push_back({3, std::stoi(v[1]), std::stoi(v[2]), true, false});
  }
  for (auto& b : split(c.boss, '#')) {
    auto v = split(b, ',');
    // A boss entry has one more field than the others, and its id is the second one; the first is
    // not read.
    if (v.size() == 4) out.push_back({std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3]), false, true});
  }
  return out;
}

// Loads the tables on the first call and remembers the winner, so later calls cost nothing. The
// result points into cityTable, so the tables must stay loaded while any benchmark uses it. On a
// tie the earlier row wins, and at least one row must spawn something, or there is no city to
// return.
const ModelCity& densestCity() {
  static const ModelCity* best = nullptr;
  if (best) return *best;
  eng::setLogToStderr(false);
  DataTableManager::setSourceDir(FC_SOURCE_DIR "/assets/data");
  DataTableManager::init();
  size_t most = 0;
  for (const ModelCity& c : DataTableManager::cityTable)
    if (size_t n = cityEntries(c).size(); n > most) {
      most = n;
      best = &c;
    }
  return *best;
}

// A self-contained fight: the constructor builds the world, spawns the enemies and runs it until
// it is busy, and step() then advances one frame. The hero holds a pointer to the gun member and
// the managers' statics refer to objects in this world, so only one Arena should live at a time
// and it must stay where it was built.
struct Arena {
  eng::World world;
  SceneManager* sm = nullptr;
  SceneMap* map = nullptr;
  SteadyHero* hero = nullptr;
  SteadyPet* pet = nullptr;
  ModelGun gun;
  int frame = 0;

  Arena(const ModelCity& city, size_t count, bool mesh = false) {
    eng::Time::reset();
    eng::Random::seed(4242);
    eng::Resources::setRoots(FC_SOURCE_DIR "/tests/fixtures/assets", FC_SOURCE_DIR "/tests/fixtures/assets/built");
    Root::resetStatics();
    SceneManager::resetStatics();
    SceneMap::resetStatics();
    Enemy::resetStatics();
    // Set after the resets above, so that they cannot undo it.
    SceneManager::curCity = &city;
    eng::Node* mgr = world.createNode("Managers");
    sm = mgr->addComponent<SceneManager>();
    mgr->addComponent<PopupManager>();
    sm->bulletPref = {"Prefabs/Combat/tracer"};
    sm->bulletHitPref = {"Prefabs/Combat/spark"};
    sm->bulletHitDealy = {0.2f};
    map = world.createNode("SceneMap")->addComponent<SceneMap>();
    sm->sceneMap = map;
    gun.id = 1;
    gun.bullet = 1;
    gun.reflect = 2;
    hero = world.createNode("Hero")->addComponent<SteadyHero>();
    hero->isActor = true;
    hero->gm = &gun;
    hero->m_hit_rate = -1000;  // every shot misses: tracers fly, nobody dies
    hero->m_shotRange = 20;
    hero->m_bulletSpeed = 30;
    Root::actor = hero;
    pet = world.createNode("Pet")->addComponent<SteadyPet>();
    pet->init();
    pet->m_hit = -1000;
    pet->node()->setPosition({1, 0, 1});
    Root::pet = pet;

    if (mesh) {
      eng::Node* ground = world.createNode("Ground");
      // Half the 0.2 thickness below zero puts the top of the slab at y = 0, where the enemies are
      // placed. It is built into a mesh before any agent exists, and its 40 units each way leave
      // ample room around the spawn ring.
      ground->setPosition({0, -0.1f, 0});
      ground->addComponent<eng::BoxCollider>()->size = {80, 0.2f, 80};
      ground->addComponent<eng::NavSurface>();
      eng::NavWorld::of(world).build();
    }
    std::vector<Entry> kinds = cityEntries(city);
    for (size_t i = 0; i < count; ++i) {
      // Goes round the city's entries, so a count equal to their number spawns each once and a
      // larger one repeats the same mix.
      const Entry& k = kinds[i % kinds.size()];
      // Turning by the golden angle (about 137.5 degrees) each time spreads the enemies evenly
      // around the hero. The radius cycles through 37 steps from 4 to about 17.6: enemy 40 stands
      // at 4 + 14 * 3 / 37, about 5.1.
      float ang = float(i) * 2.39996f;
      float r = 4 + 14 * float(i % 37) / 37;
      eng::Node* n = world.createNode("Enemy");
      n->tag = "enemy";
      n->setPosition({r * std::cos(ang), 0, r * std::sin(ang)});
      n->addComponent<MyAnimator>();
      if (mesh) n->addComponent<eng::NavAgent>();
      auto* e = n->addComponent<Enemy>();
      e->init(k.id, k.elite, k.boss, k.poison, k.mode);
      e->setBornPoint(n->position(), 2, 2);
      map->enemyMap[n->id()] = e;
      e->hadEnemy = true;
      // One enemy in five goes for the pet and the rest for the hero. The target is set by hand
      // before the state change, so the chase starts with someone to chase.
      e->myEnemy = (i % 5 == 0) ? static_cast<GameObj*>(pet) : hero;
      e->changeStateCatch();
    }
    for (int i = 0; i < 110; ++i) step();  // 2 s: everyone chasing, striking, shooting
  }
  // The body runs before the members are destroyed, so the statics let go of the hero, the pet and
  // the managers while the world still holds them.
  ~Arena() {
    Root::resetStatics();
    SceneManager::resetStatics();
    SceneMap::resetStatics();
    eng::Resources::useDefaultRoots();
  }
  // Plays the part of the game loop at 55 frames a second: a hero shot about every 0.25 s, a pet
  // shot about every 0.5 s, and targeting and the sweep of dead enemies about every 0.1 s each.
  // The last two use remainders 0 and 3, so they never share a frame. The frame count carries on
  // from the warm-up, so timing starts in the middle of this pattern.
  void step() {
    if (frame % 14 == 0) sm->shotEnemy(hero->myEnemy.get());
    if (frame % 28 == 0)
      if (Enemy* t = sm->getNearEnemy()) sm->bulletShot(pet, pet->getLoseBloodPos(), 1, t, 7, 6);
    if (frame % 6 == 0) sm->testTarget();
    if (frame % 6 == 3) sm->updateDeadEnemy();
    sm->update();
    if (PopupManager::inst) PopupManager::inst->update();
    world.step(1.0f / 55);
    ++frame;
  }
  size_t projectiles() const { return world.findObjectsOfType<Bullet>().size(); }
  /// Enemies walking the navigation mesh (in the crowd or alone beyond it).
  size_t onMesh() const {
    // An enemy that is gone reads as null through its handle and is not counted.
    size_t n = 0;
    for (auto& [id, e] : map->enemyMap)
      if (Enemy* en = e.get(); en && en->agent.onMesh()) ++n;
    return n;
  }
};

void BM_DensestCityFrame(benchmark::State& state) {
  // Must come before the Arena, because this call loads the tables the enemies are set up from.
  const ModelCity& city = densestCity();
  size_t n = cityEntries(city).size();
  Arena a(city, n);
  for (auto _ : state) a.step();
  state.counters["enemies"] = double(n);
  state.counters["city"] = city.id;
  // Counted once after the loop, so it is a snapshot of the last frame and not an average.
  state.counters["projectiles"] = double(a.projectiles());
}
BENCHMARK(BM_DensestCityFrame)->Unit(benchmark::kMicrosecond);

// The same with every enemy walking a navigation mesh in the crowd.
void BM_DensestCityFrameOnMesh(benchmark::State& state) {
  const ModelCity& city = densestCity();
  size_t n = cityEntries(city).size();
  Arena a(city, n, true);
  for (auto _ : state) a.step();
  state.counters["enemies"] = double(n);
  state.counters["on_mesh"] = double(a.onMesh());
  state.counters["in_crowd"] = eng::NavWorld::of(a.world).crowdCount();
  state.counters["projectiles"] = double(a.projectiles());
}
BENCHMARK(BM_DensestCityFrameOnMesh)->Unit(benchmark::kMicrosecond);

void BM_FrameByEnemyCountOnMesh(benchmark::State& state) {
  const ModelCity& city = densestCity();
  Arena a(city, size_t(state.range(0)), true);
  for (auto _ : state) a.step();
  state.SetComplexityN(state.range(0));
  // Every enemy is on the mesh: past the crowd's places they walk it alone.
  state.counters["on_mesh"] = double(a.onMesh());
  state.counters["in_crowd"] = eng::NavWorld::of(a.world).crowdCount();
  // Fails the run if even one enemy is missing or off the mesh, since the time would then stand
  // for fewer walkers than the count it is fitted against.
  if (a.onMesh() != size_t(state.range(0))) state.SkipWithError("enemies off the mesh");
}
BENCHMARK(BM_FrameByEnemyCountOnMesh)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_FrameByEnemyCount(benchmark::State& state) {
  const ModelCity& city = densestCity();
  Arena a(city, size_t(state.range(0)));
  for (auto _ : state) a.step();
  state.SetComplexityN(state.range(0));
  state.counters["projectiles"] = double(a.projectiles());
}
BENCHMARK(BM_FrameByEnemyCount)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

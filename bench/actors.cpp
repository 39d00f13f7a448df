// Cost of the hero's and the pet's frame: the shipped hero template running
// and firing on the real character controller, the camera following, the
// pet following it, and the 0.1 s lock pass and regeneration over 0, 40 and
// 160 enemies of the level map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ThirdPersonControl.h"
#include "actors/UIJoyStick.h"
#include "combat/Enemy.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

/// Runs the hero and the pet as Root does.
class Driver : public eng::Behaviour {
 public:
  void start() override {
    // At 55 steps a second, 0.1 s is 5.5 frames, so the lock pass and the regeneration fall on
    // roughly every fifth or sixth frame, and the reported time averages those heavier frames with
    // the lighter ones between.
    every(0.1, [] {
      if (GameActor* a = Root::actor.get()) {
        a->testTarget();
        a->recHp();
      }
    });
  }
  void update() override {
    // The hero moves before the pet, so the pet follows the position the hero reached in this
    // frame rather than the last one.
    if (GameActor* a = Root::actor.get()) a->update();
    if (GamePet* p = Root::pet.get()) p->update();
  }
};

void BM_HeroAndPetFrame(benchmark::State& state) {
  const auto assets = std::filesystem::path(FC_SOURCE_DIR) / "assets";
  eng::Resources::setRoots(assets, assets / "built");
  eng::Time::reset();
  eng::Random::seed(7);
  DataTableManager::reset();
  DataTableManager::init();
  StoreManager::reset();
  auto world = std::make_unique<eng::World>();
  eng::Node* ground = world->createNode("ground");
  ground->setPosition({0, -0.5f, 0});
  // With a collider one unit on a side, a height of 1 centred at y = -0.5 puts the walking surface
  // at y = 0, which is the height the enemies are placed at and just under the hero's start at
  // 0.05.
  ground->localScale = {400, 1, 400};
  ground->addComponent<eng::BoxCollider>();
  Root::mainCamera = world->createNode("camera")->addComponent<eng::Camera>();
  world->createNode("driver")->addComponent<Driver>();
  SceneManager* sm = world->createNode("level")->addComponent<SceneManager>();
  eng::Node* mapNode = world->createNode("map");
  // The map's node stays inactive; the benchmark fills its enemyMap by hand below.
  mapNode->setActive(false);
  SceneMap* map = mapNode->addComponent<SceneMap>();
  sm->sceneMap = map;
  for (int i = 0; i < int(state.range(0)); ++i) {
    eng::Node* n = world->createNode("enemy");
    n->tag = "enemy";
    // Rows of 20, 4 units apart, starting 15 units ahead of the hero: enemy 45 stands at x = 5 * 4
    // - 40 = -20, z = 2 * 4 + 15 = 23. The largest argument, 160, fills eight rows, up to z = 43.
    n->setPosition({float(i % 20) * 4 - 40, 0, float(i / 20) * 4 + 15});
    Enemy* e = n->addComponent<Enemy>();
    e->init(DataTableManager::enemyTable.rows().front().id, false, false, 0, 0);
    map->enemyMap[n->id()] = e;
  }
  GameActor* hero = world->instantiate("Prefabs/Hero/1", {0, 0.05f, 0}, eng::Quat::identity())->getComponent<GameActor>();
  Root::actor = hero;
  hero->initGun();
  hero->fs->resetCamera(world->createNode("born"), true);
  GamePet* pet = world->instantiate("Prefabs/Pet/1", {1, 0, 1}, eng::Quat::identity())->getComponent<GamePet>();
  // Covers a pet prefab that carries no GamePet component: a bare node gets one instead, so the
  // calls below have a pet to work on.
  if (!pet) pet = world->createNode("pet")->addComponent<GamePet>();
  pet->init();
  pet->loadProperty();
  Root::pet = pet;
  UIJoyStick* js = world->createNode("hud")->addComponent<UIJoyStick>();
  world->step(1.0f / 55);
  UIJoyStick::onMove = true;
  js->moveDis = {0.7f, 0.7f, 0};
  hero->shotBtnDown();
  int frame = 0;
  for (auto _ : state) {
    // A turn every 300 frames, about 5.5 s of game time, keeps the hero on the 400-unit ground
    // however many iterations the library picks.
    if (++frame % 300 == 0) js->moveDis = {-js->moveDis.x, -js->moveDis.y, 0};  // back and forth
    // Refilled before each step, so shots fired in one frame never leave the next one short of
    // energy.
    StoreManager::actorInfo.m_eng = 200;                                      // keep firing
    world->step(1.0f / 55);
  }
  state.SetItemsProcessed(state.iterations());
  // The statics are cleared while the world still exists, because Root and SceneManager refer to
  // objects that world.reset() destroys.
  UIJoyStick::resetStatics();
  Root::resetStatics();
  SceneManager::resetStatics();
  world.reset();
  DataTableManager::reset();
  eng::Resources::useDefaultRoots();
}
BENCHMARK(BM_HeroAndPetFrame)->Arg(0)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace

// Spelled out instead of BENCHMARK_MAIN() so that logging to stderr is off before the first
// benchmark runs.
int main(int argc, char** argv) {
  eng::setLogToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

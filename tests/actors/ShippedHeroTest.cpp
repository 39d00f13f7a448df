// The shipped hero template on flat ground with the shipped tables: the real
// character controller, animation set and clip events drive the rules.
#include <filesystem>

#include "ActorFixture.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace {
const std::filesystem::path kAssets = std::filesystem::path(FC_SOURCE_DIR) / "assets";

// SetUp puts tables, ground, camera and joystick in place before it instantiates the hero from its
// prefab, so they are there when the hero's components come to life.
class ShippedHero : public ActorTest {
 protected:
  GameActor* hero = nullptr;
  UIJoyStick* js = nullptr;
  eng::Camera* cam = nullptr;
  void SetUp() override {
    ActorTest::SetUp();
    // The roots are set before the tables are loaded, and reset drops the rows held so far, so
    // init reads the shipped ones.
    eng::Resources::setRoots(kAssets, kAssets / "built");
    DataTableManager::reset();
    DataTableManager::init();
    eng::Node* ground = world->createNode("ground");
    // A box 1 high centred at -0.5 has its top at y = 0; the hero starts 0.05 above it.
    ground->setPosition({0, -0.5f, 0});
    ground->localScale = {200, 1, 200};
    ground->addComponent<eng::BoxCollider>();
    eng::Node* cn = world->createNode("camera");
    cam = cn->addComponent<eng::Camera>();
    Root::mainCamera = cam;
    js = world->createNode("hud")->addComponent<UIJoyStick>();
    eng::Node* n = world->instantiate("Prefabs/Hero/1", {0, 0.05f, 0}, eng::Quat::identity());
    hero = n->getComponent<GameActor>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use `hero` without
    // checking it.
    ASSERT_NE(hero, nullptr);
    Root::actor = hero;
    hero->initGun();
    eng::Node* born = world->createNode("born");
    hero->fs->resetCamera(born, true);
    frames(5);  // settle on the ground
  }
  eng::Animator* animator() { return hero->node()->getComponentInChildren<eng::Animator>(true); }
};
}  // namespace

TEST_F(ShippedHero, RunsOnTheGroundWithTheCameraBehindAndFiresItsGun) {
  ASSERT_NE(hero->gm, nullptr);
  ASSERT_NE(hero->bulletRoot.get(), nullptr) << "the gun model carries its muzzle";
  EXPECT_TRUE(hero->getComponent<ThirdPersonControl>()->collisionFlags & eng::CollidedBelow);
  const eng::Vec3 start = hero->node()->position();
  holdStick({0, 1, 0}, js);
  run(1.0);
  const eng::Vec3 moved = hero->node()->position() - start;
  // After 1 s the distance equals the speed: at speed 6, anything from 4.8 to 7.2 passes.
  EXPECT_NEAR(moved.z, hero->m_walk_speed, 0.2f * hero->m_walk_speed);
  EXPECT_NEAR(moved.y, 0, 0.05f) << "stays on the ground";
  EXPECT_EQ(animator()->currentStateName(), "run");
  const eng::Vec3 behind = hero->node()->position() + ThirdPersonControl::cameraOff;
  EXPECT_LT(eng::distance(cam->node()->position(), behind), 2.0f) << "the camera follows";
  // The flag is class-wide and would keep the hero running, while the firing pose checked below is
  // the standing one.
  UIJoyStick::onMove = false;
  const double energy = profile().m_eng;
  hero->shotBtnDown();
  run(1.0);
  EXPECT_LT(profile().m_eng, energy);
  EXPECT_EQ(animator()->currentStateName(), "standFire");
  hero->shotBtnUp();
}

TEST_F(ShippedHero, RollAndThrowEndByTheirClipEvents) {
  // Nothing in the test ends the roll or the throw, so the return to idle has to come from the
  // clips.
  hero->addBuff(0);
  EXPECT_EQ(hero->state, GameActor::STATE_ROLL);
  run(1.0);  // the roll clip is 0.6 s
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);
  hero->addBuff(2);
  EXPECT_EQ(hero->state, GameActor::STATE_GRENADE);
  run(1.2);  // the grenade clip is 0.9 s
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);
}

TEST_F(ShippedHero, ShotsAtAnEnemyBehindAreNotStoppedByTheHerosOwnBody) {
  Enemy* e = makeEnemy({0, 0, -6});  // behind: the ray from the muzzle crosses the hero
  // A ray only hits colliders, so the enemy gets one of its own.
  e->node()->addComponent<eng::CapsuleCollider>();
  hero->testTarget();
  ASSERT_EQ(hero->myEnemy.get(), e);
  // Fetched before the shot, while the tracer that the shot will use is still free.
  ActorBullet* t = freeTracer();
  sm->shotEnemy(e);
  EXPECT_EQ(t->enemy.get(), e);
}

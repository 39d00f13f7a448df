// Joystick, movement relative to the camera heading, camera, and taps.
#include <cmath>

#include "ActorFixture.h"
#include "actors/MouseControl.h"
#include "platform/Render.h"

#if __has_include("platform/Physics.h")
#include "platform/Physics.h"
// Tests that pick nodes by their colliders are compiled only when the physics header exists; the
// others do not need it.
#define FC_TEST_PHYSICS 1
#endif

namespace {
// Checks how input becomes movement, camera placement and clicks. The lower layers are driven
// directly: stick callbacks on UIJoyStick, a held stick value for the hero, touch lists passed to
// MouseControl::track. The later fixtures reuse the Movement scene and send the same actions in
// through the engine's input queue or the UI toolkit's pointer events. UIJoyStick::onMove is the
// shared static that says the stick is held; tests clear it to release the stick, then run frames
// so the hero can react.
class Joystick : public ActorTest {
 protected:
  UIJoyStick* js = nullptr;
  /// A HUD with the knob at rest at (150, 180) and "border" `radius` to its right.
  void makeStick(float radius) {
    eng::Node* hud = world->createNode("hud");
    eng::Node* root = hud->createChild("stick");
    root->setPosition({150, 180, 0});
    eng::Node* knob = root->createChild("knob");
    eng::Node* ring = hud->createChild("ring");
    eng::Node* border = hud->createChild("border");
    // The stick takes its radius from the distance between its resting place and this node, so a
    // radius of 0 puts both on one spot.
    border->setPosition({150 + radius, 180, 0});
    js = hud->addComponent<UIJoyStick>();
    js->aim = knob;
    js->bg = ring;
    frames(1);  // start
  }
};
class Movement : public ActorTest {
 protected:
  UIJoyStick* js = nullptr;
  eng::Node* bp = nullptr;
  eng::Camera* cam = nullptr;
  GameActor* hero = nullptr;
  void SetUp() override {
    ActorTest::SetUp();
    // This stick has no knob or ring; the movement tests set its value through holdStick and never
    // press it.
    js = world->createNode("hud")->addComponent<UIJoyStick>();
    eng::Node* cn = world->createNode("camera");
    cam = cn->addComponent<eng::Camera>();
    Root::mainCamera = cam;
    hero = makeHero();
    frames(1);
  }
  // Turns one reused marker node and puts the camera behind it at once, so stick up then means the
  // marker's forward: +Z at yaw 0, +X at yaw 90.
  void heading(float yaw) {
    if (!bp) bp = world->createNode("born");
    bp->setEulerAngles({0, yaw, 0});
    hero->fs->resetCamera(bp, true);
  }
};
class Taps : public ActorTest {
 protected:
  MouseControl* mc = nullptr;
  void SetUp() override {
    ActorTest::SetUp();
    mc = world->createNode("input")->addComponent<MouseControl>();
    mc->setEnabled(false);  // the test feeds the touches itself
  }
  using P = MouseControl::Phase;
  void touch(P phase, eng::Vec2 at, int finger = 1) { mc->track({{finger, phase, at}}); }
};
}  // namespace

// --- joystick ------------------------------------------------------------------------

TEST_F(Joystick, KnobOffsetOverTheRadiusClampedToTheRim) {
  makeStick(100);
  EXPECT_FLOAT_EQ(js->r, 100);
  EXPECT_EQ(js->initPosition, (eng::Vec3{150, 180, 0}));
  struct Case {
    eng::Vec2 to;
    eng::Vec3 dis;
  } cases[] = {
      {{530, 340}, {0.3f, 0.4f, 0}},   // inside: proportional
      {{800, 300}, {1, 0, 0}},         // far right: length exactly 1
      {{200, 700}, {-0.6f, 0.8f, 0}},  // far up-left
      {{500, 300}, {0, 0, 0}},         // back at the centre
  };
  // Drags are measured from this press point, not from the knob's place on screen. {530, 340} is
  // 30 and 40 away, over the radius 100 gives {0.3, 0.4}; {200, 700} is {-300, 400}, length 500,
  // cut to {-0.6, 0.8}.
  js->OnPointDown({500, 300});
  EXPECT_TRUE(UIJoyStick::onMove);
  EXPECT_TRUE(js->bg->activeSelf());
  for (const Case& c : cases) {
    js->OnDragIng(c.to);
    EXPECT_NEAR(js->moveDis.x, c.dis.x, 1e-5);
    EXPECT_NEAR(js->moveDis.y, c.dis.y, 1e-5);
    // The small allowance covers rounding when an offset is normalised to the rim.
    EXPECT_LE(js->moveDis.length(), 1 + 1e-5);
  }
  js->OnDragIng({800, 300});
  js->OnDragEnd();
  EXPECT_FALSE(UIJoyStick::onMove);
  EXPECT_EQ(js->aim->position(), js->initPosition);
  EXPECT_FALSE(js->bg->activeSelf());
  // The last drag left full deflection to the right; without a reset on press the hero would set
  // off before the finger moved.
  js->OnPointDown({400, 200});
  EXPECT_EQ(js->moveDis, eng::Vec3::zero()) << "a new press starts from rest";
}

TEST_F(Joystick, ZeroRadiusLeavesTheStickInert) {
  makeStick(0);
  EXPECT_FALSE(js->ready());
  js->OnPointDown({500, 300});
  js->OnDragIng({600, 300});
  EXPECT_EQ(js->moveDis, eng::Vec3::zero());
  // An offset divided by a zero radius would be infinite or not a number, and that would spread
  // into the hero's position.
  EXPECT_TRUE(std::isfinite(js->moveDis.x));
}

// --- movement -------------------------------------------------------------------------

TEST_F(Movement, StickDirectionMapsThroughTheCameraHeading) {
  struct Case {
    float yaw;
    eng::Vec3 stick, expected;
  } cases[] = {
      {0, {0, 1, 0}, {0, 0, 1}},   {0, {1, 0, 0}, {1, 0, 0}},
      {90, {0, 1, 0}, {1, 0, 0}},  {90, {1, 0, 0}, {0, 0, -1}},
      {180, {0, 1, 0}, {0, 0, -1}}, {180, {-1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " stick " << c.stick.x << "," << c.stick.y);
    heading(c.yaw);
    holdStick(c.stick, js);
    frames(2);  // the first frame lands the controller
    // Measured after landing, so the drop to the ground does not count as distance run.
    const eng::Vec3 from = hero->node()->position();
    run(0.5);
    const eng::Vec3 d = hero->node()->position() - from;
    EXPECT_NEAR(d.normalized().x, c.expected.x, 1e-3);
    EXPECT_NEAR(d.normalized().z, c.expected.z, 1e-3);
    // The tolerance leaves room for half a second being stepped in whole frames.
    EXPECT_NEAR(d.length(), hero->fs->runSpeed * 0.5f, 0.15f);
    EXPECT_EQ(hero->state, GameActor::STATE_RUN);
    // Released and back at rest, the hero starts the next case without the old direction.
    UIJoyStick::onMove = false;
    frames(2);
  }
}

TEST_F(Movement, HeldStickKeepsRunningAtTheCentreReleaseStopsDeadZoneDoesNotStart) {
  heading(0);
  holdStick({0.02f, -0.02f, 0}, js);
  frames(10);
  EXPECT_FALSE(hero->fs->isMoving) << "0.02 does not start movement";
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);
  holdStick({1, 0, 0}, js);
  frames(3);
  // Zero deflection with the finger down differs from a release: the hero keeps the last
  // direction, here +X, and covers more than 0.5 in ten frames.
  holdStick({0, 0, 0}, js);  // finger stays down at the centre
  eng::Vec3 p = hero->node()->position();
  frames(10);
  EXPECT_GT(hero->node()->position().x, p.x + 0.5f);
  UIJoyStick::onMove = false;
  frames(2);
  p = hero->node()->position();
  frames(5);
  // Exact equality is meant: after the release there may be no sliding at all.
  EXPECT_EQ(hero->node()->position(), p);
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);
  EXPECT_FALSE(hero->shotStat);
}

TEST_F(Movement, FiringWhileRunningAwayPlaysBackFire) {
  heading(0);
  makeEnemy({0, 0, 8});
  // Called by hand so the enemy, at 8 and within the range of 11, is locked before firing starts.
  hero->testTarget();
  ASSERT_TRUE(hero->myEnemy.get());
  hero->shotBtnDown();
  // Under heading 0 stick down is -Z while the enemy stands at +Z, so the hero runs backwards as
  // he fires.
  holdStick({0, -1, 0}, js);  // away from the enemy
  frames(5);
  EXPECT_EQ(hero->state, GameActor::STATE_FIRE_RUN);
  EXPECT_EQ(ThirdPersonControl::lastAction, ThirdPersonControl::backFire);
  holdStick({0, 1, 0}, js);  // towards it
  frames(3);
  EXPECT_EQ(ThirdPersonControl::lastAction, ThirdPersonControl::runFire);
  UIJoyStick::onMove = false;
  frames(2);
  EXPECT_EQ(hero->state, GameActor::STATE_FIRE_STAND);
}

TEST_F(Movement, SwitchingBetweenFireStatesFiresNoShotInTheSwitchingFrame) {
  heading(0);
  hero->shotBtnDown();
  run(0.25);  // first shot at 0.2
  ASSERT_EQ(hero->shotNum, 1);
  hero->shotTime = 0;  // a shot is due every frame from now on
  holdStick({1, 0, 0}, js);
  // Exactly one frame: the change of state and the overdue shot meet in it, and the count must
  // stay at 1. A longer run would let the next shot out and hide the rule.
  frames(1);
  EXPECT_EQ(hero->state, GameActor::STATE_FIRE_RUN);
  EXPECT_EQ(hero->shotNum, 1);
  // Made due again, so the switch back to standing is tested under the same pressure.
  hero->shotTime = 0;
  UIJoyStick::onMove = false;
  frames(1);
  EXPECT_EQ(hero->state, GameActor::STATE_FIRE_STAND);
  EXPECT_EQ(hero->shotNum, 1);
}

TEST_F(Movement, SameFireAnimationDoesNotRestartOneShotClipsDo) {
  ThirdPersonControl* ctl = hero->getComponent<ThirdPersonControl>();
  ASSERT_EQ(ctl, hero->fs) << "the hero's body is its control";
  const int n = ctl->playCount;
  hero->fs->changeStateRunFire();
  hero->fs->changeStateRunFire();
  // Two equal calls count as one start, because restarting the looping fire clip would make it
  // stutter.
  EXPECT_EQ(ctl->playCount, n + 1);
  hero->fs->changeStateGranade();
  hero->fs->changeStateGranade();
  hero->fs->changeStateRoll();
  hero->fs->changeStateRoll();
  // One start for the run-fire clip, two for the grenade and two for the roll: 1 + 2 + 2 = 5.
  EXPECT_EQ(ctl->playCount, n + 5);
}

TEST_F(Movement, CameraSitsAtTheChosenHeightAtOnceOrEases) {
  struct Case {
    int mapH;
    // The height is 12 plus 1.25 for each step of mapH: 12 + 2 x 1.25 = 14.5.
    float up;
  } cases[] = {{0, 12}, {1, 13.25f}, {2, 14.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapH);
    profile().mapH = c.mapH;
    heading(90);
    // Distance back equals height, which is what gives the 45 degree pitch checked below.
    const eng::Vec3 want = bp->position() + eng::Vec3{-c.up, c.up, 0};  // behind a +X heading
    EXPECT_NEAR(eng::distance(cam->node()->position(), want), 0, 1e-3);
    EXPECT_NEAR(cam->node()->eulerAngles().x, 45, 1e-3);
    EXPECT_NEAR(cam->node()->eulerAngles().y, 90, 1e-3);
  }
  // The camera still stands at the height for mapH 2, so the change to 0 leaves it a way to ease.
  profile().mapH = 0;
  const eng::Vec3 from = cam->node()->position();
  hero->fs->resetCamera(bp, false);
  EXPECT_EQ(cam->node()->position(), from) << "not at once";
  frames(1);
  // The easing aims at the hero plus the camera offset, not at the marker node.
  const eng::Vec3 target = hero->node()->position() + ThirdPersonControl::cameraOff;
  // One frame closes a tenth of the gap.
  EXPECT_NEAR(eng::distance(cam->node()->position(), eng::lerp(from, target, 0.1f)), 0, 1e-3);
}

TEST_F(Movement, DeadHeroNeitherMovesNorFallsCameraStillFollows) {
  heading(0);
  hero->isDead = true;
  hero->ChangeStateDead();
  holdStick({1, 0, 0}, js);
  const eng::Vec3 p = hero->node()->position();
  // Placed far off so that any following shows as x dropping below 50.
  cam->node()->setPosition({50, 50, 50});
  frames(5);
  EXPECT_EQ(hero->node()->position(), p);
  EXPECT_LT(cam->node()->position().x, 50);
}

// --- taps ------------------------------------------------------------------------------

TEST_F(Taps, ShortPressIsATapLongHoldAndUiPressesAreNot) {
  touch(P::Began, {400, 300});
  run(0.1);
  touch(P::Ended, {400, 300});
  EXPECT_EQ(mc->tapCount, 1);
  touch(P::Began, {400, 300});
  // Just past the limit of 0.3 s; the press above, held 0.1 s, counted.
  run(0.31);
  touch(P::Ended, {400, 300});
  EXPECT_EQ(mc->tapCount, 1) << "held 0.3 s or longer";
  // The hook claims the whole screen for the UI, so the press is refused when it begins and its
  // end has nothing to finish.
  CombatEvents::pointerOverUI = [](eng::Vec2) { return true; };
  touch(P::Began, {400, 300});
  EXPECT_FALSE(mc->drag);
  touch(P::Ended, {400, 300});
  EXPECT_EQ(mc->tapCount, 1) << "began on a button";
}

TEST_F(Taps, OtherFingersAndLostTouchesDoNotEndTheTrackedOne) {
  touch(P::Began, {100, 100}, 1);
  touch(P::Began, {200, 200}, 2);
  EXPECT_EQ(mc->fingerId, 1);
  // Finger 1 is missing from this list, yet the drag goes on; a list holding other fingers does
  // not end it, while the empty list further down does.
  touch(P::Ended, {200, 200}, 2);
  EXPECT_TRUE(mc->drag);
  touch(P::Moved, {120, 110}, 1);
  EXPECT_EQ(mc->endPosition, (eng::Vec2{120, 110}));
  mc->track({});
  EXPECT_FALSE(mc->drag) << "no touches left";
  EXPECT_EQ(mc->tapCount, 0);
}

#ifdef FC_TEST_PHYSICS
TEST_F(Taps, TapOnAnNpcOpensItsConversationADragDoesNot) {
  eng::Node* cn = world->createNode("camera");
  eng::Camera* cam = cn->addComponent<eng::Camera>();
  cn->setPosition({0, 8, -8});
  // From {0, 8, -8} a pitch of 45 degrees looks straight at the origin, where the NPC stands.
  cn->setEulerAngles({45, 0, 0});
  Root::mainCamera = cam;
  eng::Node* npc = world->createNode("npc");
  npc->setPosition({0, 0, 0});
  npc->addComponent<eng::SphereCollider>()->radius = 1;
  eng::Node* crate = world->createNode("crate");
  // Two spheres of radius 1 with centres 4 apart leave a gap, so a point on one cannot hit the
  // other.
  crate->setPosition({4, 0, 0});
  crate->addComponent<eng::SphereCollider>()->radius = 1;
  std::vector<eng::Node*> clicked;
  CombatEvents::npcClick = [&](eng::Node* n) {
    // Other nodes may reach the hook too; counting just the NPC keeps the check on its
    // conversation.
    if (n == npc) clicked.push_back(n);
  };
  const eng::Vec3 s = cam->worldToScreenPoint(npc->position());
  const eng::Vec3 o = cam->worldToScreenPoint(crate->position());
  touch(P::Began, {s.x, s.y});
  run(0.1);
  // Two pixels of finger drift still land on the NPC and keep the tap a click.
  touch(P::Ended, {s.x + 2, s.y});
  EXPECT_EQ(clicked.size(), 1u);
  touch(P::Began, {s.x, s.y});
  run(0.1);
  // The whole press is short enough for a tap, so what rules the click out is that it ends on
  // another node.
  touch(P::Moved, {o.x, o.y});
  touch(P::Ended, {o.x, o.y});
  EXPECT_EQ(clicked.size(), 1u) << "started on the NPC, ended on the crate";
}
#endif

// --- keyboard, gamepad and mouse through the engine's input ---------------------------

#include "platform/Input.h"

namespace {
// Runs the Movement scene on real input events. The engine's input state is static and outlives a
// test, so it is reset before the scene is built and again after it is torn down; a held key or
// connected pad would otherwise steer the next test's hero. Attaching comes after the scene is set
// up.
class DeviceInput : public Movement {
 protected:
  void SetUp() override {
    eng::Input::reset();
    Movement::SetUp();
    eng::Input::attach(*world);
  }
  void TearDown() override {
    Movement::TearDown();
    eng::Input::reset();
  }
  static void push(eng::InputEvent::Type t, eng::Key k = eng::Key::Unknown) {
    eng::InputEvent e;
    e.type = t;
    e.key = k;
    eng::Input::push(e);
  }
};
}  // namespace

TEST_F(DeviceInput, KeyboardAndGamepadMoveTheHeroRelativeToTheHeading) {
  heading(90);  // "up" is +X
  const eng::Vec3 a = hero->node()->position();
  push(eng::InputEvent::Type::KeyDown, eng::Key::W);
  run(0.5);
  EXPECT_TRUE(hero->fs->onKeyMove);
  EXPECT_GT(hero->node()->position().x, a.x + 1);
  EXPECT_EQ(hero->state, GameActor::STATE_RUN);
  // The key has to come up before the pad part, or both devices would steer at once.
  push(eng::InputEvent::Type::KeyUp, eng::Key::W);
  frames(3);
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);

  eng::InputEvent pad;
  pad.type = eng::InputEvent::Type::PadConnect;
  pad.text = "test pad";
  eng::Input::push(pad);
  pad.type = eng::InputEvent::Type::PadAxis;
  pad.padAxis = 0;  // left stick x: right, which is -Z under this heading
  pad.value = 1;
  eng::Input::push(pad);
  const eng::Vec3 b = hero->node()->position();
  run(0.5);
  EXPECT_LT(hero->node()->position().z, b.z - 1);
  // With the other stick axis at rest there must be no drift along the heading.
  EXPECT_NEAR(hero->node()->position().x, b.x, 0.05f);
}

#ifdef FC_TEST_PHYSICS
TEST_F(DeviceInput, MouseClickOnAnNpcOpensItsConversation) {
  // Left enabled, unlike in the Taps fixture, so it reads the queued mouse events itself during
  // the frames.
  MouseControl* mc = world->createNode("input")->addComponent<MouseControl>();
  cam->node()->setPosition({0, 8, -8});
  cam->node()->setEulerAngles({45, 0, 0});
  eng::Node* npc = world->createNode("npc");
  npc->setPosition({0, 0, 0});
  npc->addComponent<eng::SphereCollider>()->radius = 1;
  int clicks = 0;
  CombatEvents::npcClick = [&](eng::Node* n) {
    if (n == npc) ++clicks;
  };
  const eng::Vec3 s = cam->worldToScreenPoint(npc->position());
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::MouseDown;
  e.position = {s.x, s.y};
  eng::Input::push(e);
  // Frames must run between press and release for the component to see both, but few enough to
  // stay under 0.3 s.
  frames(3);
  // The event keeps the position of the press, so the button comes up over the NPC.
  e.type = eng::InputEvent::Type::MouseUp;
  eng::Input::push(e);
  frames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(mc->tapCount, 1);
  // A press held past the tap time is no click.
  e.type = eng::InputEvent::Type::MouseDown;
  eng::Input::push(e);
  run(0.4);
  e.type = eng::InputEvent::Type::MouseUp;
  eng::Input::push(e);
  frames(2);
  EXPECT_EQ(clicks, 1);
}
#endif

// --- the joystick built into a HUD area, driven by the UI toolkit's pointer events ----

#include "platform/UISystem.h"
#include "ui/UIBuild.h"

namespace {
// Replaces Movement's bare stick with the one the HUD builds for itself. UISystem is static, so it
// is reset on both sides of the scene.
class HudJoystick : public Movement {
 protected:
  UIJoyStick* stick = nullptr;
  void SetUp() override {
    eng::UISystem::reset();
    Movement::SetUp();
    // Removed before the new stick is built, so that UIJoyStick::inst and the hero's input come
    // from one stick. From here on js must not be used.
    world->destroy(js->node());  // the bare one of Movement
    eng::Node* canvas = uib::canvas(*world, "HUD", 100);
    eng::Node* area = uib::rect(canvas, "joystick", {0, 0}, {520, 420}, {260, 210});
    uib::image(area, "", eng::Color{1, 1, 1, 0}, true);
    stick = UIJoyStick::build(area);
    frames(2);
  }
  void TearDown() override {
    Movement::TearDown();
    eng::UISystem::reset();
  }
};
}  // namespace

TEST_F(HudJoystick, PressAndDragInTheAreaSteerTheHero) {
  ASSERT_EQ(UIJoyStick::inst, stick);
  EXPECT_GT(stick->r, 0);
  heading(0);
  const eng::Vec3 from = hero->node()->position();
  eng::UISystem::pointerDown(0, {300, 250});
  EXPECT_TRUE(UIJoyStick::onMove);
  EXPECT_TRUE(stick->bg->activeSelf());
  eng::UISystem::pointerMove(0, {300, 280});
  // 350 above the press point is far more than the radius, so the deflection is cut to 1.
  eng::UISystem::pointerMove(0, {300, 600});  // far above: full deflection up
  EXPECT_NEAR(stick->moveDis.y, 1, 1e-4);
  EXPECT_NEAR(stick->moveDis.x, 0, 1e-4);
  run(0.5);
  EXPECT_GT(hero->node()->position().z, from.z + 1) << "up on the stick is the camera heading";
  eng::UISystem::pointerUp(0, {300, 600});
  EXPECT_FALSE(UIJoyStick::onMove);
  EXPECT_FALSE(stick->bg->activeSelf());
  frames(2);
  EXPECT_EQ(hero->state, GameActor::STATE_IDLE);
}

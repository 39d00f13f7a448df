// The hall's ambient scripts on small code-built scenes.
#include "support/EngineFixture.h"

#include <cmath>

#include "hall/HallScripts.h"

class HallTest : public EngineTest {};

TEST_F(HallTest, ARavenWithoutFlyTimeNeverTakesOff) {
  struct Case {
    float flyTime;
    bool flies;
  } cases[] = {{0, false}, {1.5f, true}};
  for (const auto& c : cases) {
    // The nodes are not removed, so the first case's raven is still in the world while the second
    // one runs.
    auto* n = world->createNode("raven");
    auto* r = n->addComponent<Raven>();
    r->flyTime = c.flyTime;
    run(3);
    // notFly is the inverse of flies: flyTime 0 must leave it true, 1.5 must have cleared it.
    EXPECT_EQ(!r->notFly, c.flies) << "flyTime " << c.flyTime;
  }
}

TEST_F(HallTest, AZombieWalksAtOnceAndGroansOnlyWhileWalking) {
  auto* n = world->createNode("zombie");
  n->setPosition({10, 0, 10});
  auto* z = n->addComponent<HallZombie>();
  frames(1);
  EXPECT_EQ(z->tstate, HallZombie::STATE_WALK) << "the first walk starts on the first frame";
  int idleFrames = 0, walkFrames = 0;
  int groansWhileIdle = 0;
  // 6600 frames, two minutes at 55 frames a second, to give the zombie time for both states.
  for (int i = 0; i < 55 * 120; ++i) {
    // Count and state are sampled before the frame, so a groan is charged to the state in which
    // the frame began. One made in the frame that ends a walk still counts as walking.
    const int before = z->groans;
    const bool walking = z->tstate == HallZombie::STATE_WALK;
    frames(1);
    (walking ? walkFrames : idleFrames)++;
    if (!walking && z->groans != before) ++groansWhileIdle;
    const eng::Vec3 p = n->position();
    // The band is centred on the start position (10, 10), with half a unit of slack beyond kRange.
    // ASSERT ends the test at the first stray frame instead of reporting every later one too.
    ASSERT_LE(std::fabs(p.x - 10), HallZombie::kRange + 0.5f);
    ASSERT_LE(std::fabs(p.z - 10), HallZombie::kRange + 0.5f);
  }
  // Both states must have occurred, otherwise the zero below could come from a zombie that never
  // stood still.
  EXPECT_GT(idleFrames, 0);
  EXPECT_GT(walkFrames, 0);
  EXPECT_EQ(groansWhileIdle, 0);
}

TEST_F(HallTest, BoatsBobWithinTheirRadius) {
  auto* n = world->createNode("boat");
  n->setPosition({0, 2, 0});
  auto* b = n->addComponent<FloatShip>();
  // The limits start crossed, lo above and hi below the expected heights around 2, so the first
  // frame replaces both.
  float lo = 10, hi = -10;
  for (int i = 0; i < 55 * 10; ++i) {
    frames(1);
    lo = std::min(lo, n->position().y);
    hi = std::max(hi, n->position().y);
  }
  // NEAR works in both directions: the boat must come within 0.005 of each extreme, not merely
  // stay between them.
  EXPECT_NEAR(lo, 2 - b->radius, 0.005f);
  EXPECT_NEAR(hi, 2 + b->radius, 0.005f);
}

TEST_F(HallTest, TheTitleLogoBreathesBetweenOneAndOnePointZeroThree) {
  auto* cam = world->createNode("menu")->addComponent<MenuCamera>();
  auto* logo = world->createNode("logo");
  cam->logo = logo;
  float lo = 2, hi = 0;
  for (int i = 0; i < 1000; ++i) {
    frames(1);
    lo = std::min(lo, logo->localScale.x);
    hi = std::max(hi, logo->localScale.x);
  }
  EXPECT_GE(lo, 0.9999f);
  EXPECT_LE(hi, 1.0302f);
  // The two bounds above would also accept a logo stuck at scale 1; this one demands that the
  // swing gets close to its peak of 1.03.
  EXPECT_GT(hi, 1.029f);
}

// --- loading screen ----------------------------------------------------------------------

#include "hall/LoadingCamera.h"
#include "platform/UI.h"
#include "ui/UIBuild.h"

TEST_F(HallTest, LoadingFogColoursFollowTheDrawBands) {
  // Channels are given as 0 to 255 and scaled to 0 to 1, so 245 becomes about 0.961. One step is
  // about 0.004, far above the 1e-6 tolerance, so a channel that is off by one fails.
  auto rgb = [](int r, int g, int b) { return eng::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); };
  struct Case {
    int draw;
    eng::Color fog;
  } cases[] = {{0, rgb(0, 0, 0)},          {9, rgb(0, 0, 0)},          {10, rgb(245, 245, 245)},
               {29, rgb(170, 170, 170)},   {30, rgb(80, 80, 80)},      {45, rgb(191, 99, 0)},
               {50, rgb(221, 180, 135)},   {69, rgb(157, 203, 143)},   {70, rgb(255, 239, 107)},
               {80, rgb(152, 251, 255)},   {99, rgb(152, 251, 255)},   {100, rgb(191, 0, 0)},
               {109, rgb(191, 0, 0)}};
  // The pairs 9/10, 29/30, 69/70 and 99/100 sit on either side of a colour change, so a band edge
  // moved by one draw is caught.
  for (const auto& c : cases) {
    const eng::Color f = LoadingCamera::fogFor(c.draw);
    EXPECT_NEAR(f.r, c.fog.r, 1e-6) << "draw " << c.draw;
    EXPECT_NEAR(f.g, c.fog.g, 1e-6) << "draw " << c.draw;
    EXPECT_NEAR(f.b, c.fog.b, 1e-6) << "draw " << c.draw;
  }
}

TEST_F(HallTest, LoadingScreenShowsAHintTurnsThenDarkensForSixtyFrames) {
  eng::Node* ui = uib::canvas(*world, "ui", 1);
  // The image starts fully transparent, so the 0.885 expected at the end cannot have been there
  // from the beginning.
  eng::Image* bg = uib::image(uib::fill(ui, "bg"), "", eng::Color{0, 0, 0, 0});
  eng::Label* hint = uib::label(uib::fill(ui, "hint"), "", 20);
  eng::Node* screen = world->createNode("screen");
  eng::Node* cam = world->createNode("cam");
  cam->setPosition({0, 2, -5});
  auto* lc = screen->addComponent<LoadingCamera>();
  lc->bgimg = bg;
  lc->txtHint = hint;
  lc->camera = cam;
  frames(1);
  EXPECT_GE(lc->hintId, LoadingCamera::kFirstHint);
  EXPECT_LE(lc->hintId, LoadingCamera::kLastHint);
  // Taken after the first frame, so any placing of the camera in that frame does not count as
  // turning.
  const eng::Vec3 camStart = cam->position();
  while (eng::Time::time + 1.0 / 55 - lc->loadingStartTime <= LoadingCamera::kHoldSeconds) frames(1);
  EXPECT_GT(eng::distance(cam->position(), camStart), 0.5f) << "the camera turns round the screen's object";
  EXPECT_GT(screen->position().z, 0) << "and drifts forward";
  EXPECT_FLOAT_EQ(lc->bgAlpha, 0) << "no darkening in the first 2.5 s";
  // The hold loop looked one frame (1/55 s) ahead and stopped before the frame that would pass
  // kHoldSeconds. The first frame counted here is therefore the first one that may darken;
  // stopping elsewhere would shift the count of 60.
  int darkFrames = 0;
  // The cap turns a screen that never ends into a failed check below instead of an endless loop.
  while (lc->onload && darkFrames < 1000) {
    frames(1);
    ++darkFrames;
  }
  EXPECT_FALSE(lc->onload);
  // 59 steps of 0.015 reach 0.885; on the 60th frame the next step would reach 0.9 and the screen ends.
  EXPECT_EQ(darkFrames, 60);
  // Reads the image rather than bgAlpha, so it also proves that the value reaches the widget.
  EXPECT_NEAR(bg->color.a, 0.885f, 1e-4);
}

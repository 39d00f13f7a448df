// The animation driver on both kinds of player: the six actions by name, the
// queued return after an attack, per-clip speeds, pausing, and the accessory
// shown with even odds.
#include <memory>

#include "CombatFixture.h"
#include "platform/Animation.h"

namespace {

// Builds one set of clips and states that serves both kinds of player, then drives MyAnimator over
// each. The first test puts an AnimationPlayer on the creature's own node, the second an Animator
// on a child, and the third gives it no player at all. Each calls init() before the first action,
// after the players and fields it relies on are in place.
std::shared_ptr<eng::AnimationSet> creatureSet() {
  auto set = std::make_shared<eng::AnimationSet>();
  const char* names[] = {"idle", "walk", "run", "attack1", "attack2", "dead", "fightIdle"};
  for (const char* n : names) {
    eng::AnimationClip c;
    c.name = n;
    c.length = std::string(n).rfind("attack", 0) == 0 ? 0.5f : 1.0f;
    // Attacks and death play once. A looping attack would never end, and the idle queued behind it
    // would never get its turn.
    c.loop = std::string(n) != "dead" && std::string(n).rfind("attack", 0) != 0;
    set->clips.push_back(c);
  }
  for (int i = 0; i < int(set->clips.size()); ++i) set->states.push_back({set->clips[size_t(i)].name, i, 1});
  set->defaultState = "idle";
  return set;
}

class AnimationDriver : public EngineTest {};

TEST_F(AnimationDriver, ClipPlayerPlaysActionsAndReturnsFromAttacks) {
  eng::Node* n = world->createNode("Creature");
  auto* clips = n->addComponent<eng::AnimationPlayer>();
  clips->setAnimationSet(creatureSet());
  auto* a = n->addComponent<MyAnimator>();
  a->spd_walk = 0.6f;
  a->init();
  EXPECT_EQ(a->animation.get(), clips);
  EXPECT_EQ(clips->currentClipName(), "idle");
  a->playWalk();
  EXPECT_EQ(clips->currentClipName(), "walk");
  EXPECT_FLOAT_EQ(clips->clipSpeed("walk"), 0.6f);
  a->playAtk1();
  EXPECT_EQ(clips->currentClipName(), "attack1");
  EXPECT_EQ(clips->queuedCount(), 1u);
  // 60 steps of 1/55 s are about 1.09 s, well past the 0.5 s of an attack clip.
  for (int i = 0; i < 60; ++i) world->step(1.0f / 55);
  EXPECT_EQ(clips->currentClipName(), "idle") << "back to idle after the attack clip";
  a->spd_fight_idle = 1;
  a->name_fight_idle = "fightIdle";
  a->playAtk2();
  for (int i = 0; i < 60; ++i) world->step(1.0f / 55);
  EXPECT_EQ(clips->currentClipName(), "fightIdle");
  a->pause();
  EXPECT_FALSE(clips->isPlaying());
}

TEST_F(AnimationDriver, StatePlayerCrossFadesAndPausesBySpeed) {
  eng::Node* n = world->createNode("Creature");
  eng::Node* model = n->createChild("Model");
  auto* states = model->addComponent<eng::Animator>();
  states->setAnimationSet(creatureSet());
  auto* a = n->addComponent<MyAnimator>();
  // The Animator sits on the child, so the driver has to be told where to look before init().
  a->aniFather = model;
  a->init();
  EXPECT_EQ(a->animator.get(), states);
  a->playRun();
  EXPECT_EQ(states->currentStateName(), "run");
  a->playDead();
  EXPECT_EQ(states->currentStateName(), "dead");
  a->pause();
  EXPECT_FLOAT_EQ(states->speed, 0);
  // Playing any action has to undo the pause, or the speed would stay 0 and the creature frozen.
  a->playIdle();
  EXPECT_FLOAT_EQ(states->speed, 1);
}

TEST_F(AnimationDriver, WithoutPlayersNothingHappensAndTheAccessoryShowsHalfTheTime) {
  int shown = 0;
  for (int i = 0; i < 400; ++i) {
    eng::Node* n = world->createNode("Creature");
    eng::Node* item = n->createChild("Hat");
    auto* a = n->addComponent<MyAnimator>();
    a->randomItem = item;
    a->init();
    a->playAtk1();
    a->pause();
    shown += item->activeSelf() ? 1 : 0;
    world->destroy(n);
  }
  // With 400 even draws the share has a standard deviation of 0.025, so 0.08 allows a little over
  // three of them: 168 to 232 hats.
  EXPECT_NEAR(shown / 400.0, 0.5, 0.08);
}

}  // namespace

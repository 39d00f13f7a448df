// A dialog on screen pauses the fight: firing, hits on hero and pet, poison
// ticks on the hero, pet attacks and regeneration; closing it resumes
// each of them. Runs the real hero, pet and enemy on the shared actor fixture.
#include "actors/ActorFixture.h"
#include "combat/CombatEvents.h"
#include "story/StoryUIManager.h"

namespace {

class DialogPause : public ActorTest {
 public:
  using ActorTest::sm;
  using EngineTest::run;
  void SetUp() override {
    ActorTest::SetUp();
    StoryUIManager::resetStatics();
    player = world->createNode("story")->addComponent<StoryUIManager>();
    hero = makeHero();
    pet = makePet({1, 0, 0});
    enemy = makeEnemy({3, 0, 0});
    frames(1);
  }
  void TearDown() override {
    StoryUIManager::resetStatics();
    ActorTest::TearDown();
  }
  void openDialog() { player->setStoryList({Talk(1, "wait"), Talk(1, "still waiting")}); }
  void closeDialog() {
    while (StoryUIManager::talkMode) player->clickDialog();
  }
  StoryUIManager* player = nullptr;
  GameActor* hero = nullptr;
  GamePet* pet = nullptr;
  Enemy* enemy = nullptr;
};

/// One paused rule: how to prepare it, how to try it over time, and what it changed.
struct PausedRule {
  const char* name;
  std::function<void(DialogPause&)> prepare;
  std::function<void(DialogPause&)> attempt;
  std::function<double()> measure;
};

}  // namespace

TEST_F(DialogPause, EveryFightRuleWaitsForTheDialogAndResumesAfterIt) {
  const PausedRule rules[] = {
      {"firing", [](DialogPause&) { profile().m_eng = 50; },
       [](DialogPause& t) {
         t.hero->shotBtnDown();
         t.run(0.9);  // under a second: no energy tick in between
         t.hero->shotBtnUp();
       },
       [] { return profile().m_eng; }},
      {"hit on the hero", [](DialogPause&) { profile().m_hp = 80; },
       [](DialogPause& t) { t.hero->underAttack(nullptr, 30, false); }, [] { return profile().m_hp; }},
      {"hit on the pet", [](DialogPause&) { profile().m_pet_hp = 150; },
       [](DialogPause& t) { t.pet->underAttack(nullptr, 30, false); }, [] { return profile().m_pet_hp; }},
      {"pet attack", [](DialogPause& t) { t.enemy->hp = t.enemy->maxHp; },
       [](DialogPause& t) {
         for (int i = 0; i < 20; ++i) t.sm->enemyUnderPetAttack(t.enemy, t.pet);
       },
       [this] { return double(enemy->hp); }},
      {"regeneration",
       [](DialogPause&) {
         DEF::ON_FIGHT = false;
         profile().m_hp = 40;
       },
       [](DialogPause& t) { t.run(2.3); }, [] { return profile().m_hp; }},
  };
  for (const PausedRule& r : rules) {
    SCOPED_TRACE(r.name);
    r.prepare(*this);
    openDialog();
    ASSERT_TRUE(StoryUIManager::talkMode);
    EXPECT_TRUE(combat::talkMode()) << "the combat world, the hero and the pet read the dialog flag";
    const double before = r.measure();
    r.attempt(*this);
    EXPECT_DOUBLE_EQ(r.measure(), before) << "paused while the dialog is up";
    closeDialog();
    EXPECT_FALSE(combat::talkMode());
    r.attempt(*this);
    EXPECT_NE(r.measure(), before) << "resumes once the dialog closed";
  }
}

TEST_F(DialogPause, PoisonOnTheHeroTicksOnlyOutsideTheDialog) {
  for (int i = 0; i < 10000 && hero->posion != 2; ++i) hero->setPosion(2, 0);  // the damaging kind, 5 s
  ASSERT_EQ(hero->posion, 2);
  profile().m_hp = 90;
  DEF::ON_FIGHT = true;  // no regeneration to blur the count
  openDialog();
  run(2);  // the poison's own clock keeps running meanwhile
  EXPECT_DOUBLE_EQ(profile().m_hp, 90);
  closeDialog();
  run(2);
  EXPECT_LT(profile().m_hp, 90);
}

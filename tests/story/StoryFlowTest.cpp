// The opening cinematic and the hall, through the real game app on the
// shipped scenes, headless: a new profile's cinematic, the skip rule, the hall
// cutscene, and taps on every hall character.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "actors/MouseControl.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/Root.h"
#include "hall/HallScripts.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UISystem.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "story/Npc.h"
#include "story/NpcDialogPanel.h"
#include "story/Story.h"
#include "story/StoryUIManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

namespace {

// Each start() in a test boots on the same data directory, so a second one reads the profile that
// the first one left on disk, as a relaunch would.
class StoryFlow : public GameTest {
 protected:
  /// (Re)starts a game on the shared data directory.
  void start() { GameTest::start(options(7)); }
  // Looks the component up anew on each call and gives null when the current scene has no such
  // node, so a caller that runs across a scene change has to check the result.
  Story* story() {
    eng::Node* n = app->world().find("Story");
    return n ? n->getComponent<Story>() : nullptr;
  }
  /// A game already past its first start, arrived in the hall with `events` seen.
  void enterHall(std::vector<int> events) {
    // Boots a new profile into the cinematic, then leaves it early through changeLevel(). The list
    // of seen events is replaced before that call, because the hall decides on arrival whether its
    // cutscene starts: {} lets it start, {1} keeps it off.
    start();
    ASSERT_TRUE(runUntilScene("story", 5));
    StoreManager::actorInfo.storyList = std::move(events);
    Root::inst->changeLevel();
    ASSERT_TRUE(runUntilScene("base", 10));
    frames(3);
    ASSERT_NE(Root::actor.get(), nullptr);
  }
};

}  // namespace

TEST_F(StoryFlow, NewProfileSeesTheWholeCinematicThenTheHallThroughLoading) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
  EXPECT_EQ(scenes, (std::vector<std::string>{"story"})) << "straight to the story";
  // Drops the "story" entry, so the comparison after the cinematic covers just the scenes that
  // follow it.
  scenes.clear();
  Story* s = story();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->maskAlpha, 1) << "it opens on black";
  std::vector<int> captions;
  std::set<int> shots;
  bool skipSeenEarly = false;
  // The lambda runs after each frame and samples the cinematic as it plays. It ends the wait when
  // the scene changes, and 120 seconds of game time is the limit.
  ASSERT_TRUE(runUntil(
      [&] {
        // On the frame that leaves the scene there may be no Story left to read, hence the check.
        if (Story* c = story()) {
          // A caption stays up for many frames, so it is stored only when it differs from the last
          // one stored. A caption that came back later would be stored again and fail the
          // comparison.
          if (captions.empty() || captions.back() != c->caption) captions.push_back(c->caption);
          shots.insert(c->step);
          // Early means any time in shot 0, or shot 1 up to and including half of step1Time; past
          // that point a visible button is allowed.
          const bool early = c->step == 0 || (c->step == 1 && c->stepTime <= c->step1Time * 0.5f);
          if (early && c->skipShown()) skipSeenEarly = true;
        }
        return app->world().sceneName() != "story";
      },
      120));
  // Ids 4001 to 4010 make ten captions; with the five distinct shots checked below, that is two
  // for each shot.
  std::vector<int> expected;
  for (int id = 4001; id <= 4010; ++id) expected.push_back(id);
  EXPECT_EQ(captions, expected) << "two captions per shot, in order";
  EXPECT_EQ(shots.size(), 5u);
  EXPECT_FALSE(skipSeenEarly) << "no skip button in shot 0 or the first half of shot 1";

  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "base"}));
  EXPECT_FALSE(StoreManager::actorInfo.isNew);
  // The first arrival in the hall starts the hall cutscene.
  frames(3);
  EXPECT_TRUE(StoryUIManager::storyMode);
  // The relaunch below clears the profile held in memory, so what it finds must have been written
  // to disk before then.
  app->saveOnExit();

  // The stored profile is no longer new: the next start goes through loading to the hall.
  start();
  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "base"}));
}

TEST_F(StoryFlow, SkipIsIgnoredUntilHalfOfTheSecondShotThenHandsOverOnce) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
  scenes.clear();
  Story* s = story();
  ASSERT_NE(s, nullptr);
  // The moments must stay in playing order: one cinematic runs through the whole loop and is never
  // rewound, so each wait goes on from where the last one stopped.
  struct Moment {
    int step;
    float shareOfShot;  // of the shot's length
    bool accepted;
  } moments[] = {{0, 0.1f, false}, {0, 0.9f, false}, {1, 0.2f, false}, {1, 0.45f, false}, {1, 0.6f, true}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(testing::Message() << "shot " << m.step << " at " << m.shareOfShot);
    // For {1, 0.6f} this waits until stepTime reaches 60% of shotLength(1). A later step also ends
    // the wait, so a shot that has already passed cannot hold it up.
    ASSERT_TRUE(runUntil(
        [&] { return s->step > m.step || (s->step == m.step && s->stepTime >= s->shotLength(m.step) * m.shareOfShot); },
        60));
    // A refused skip must leave no trace: storyEnd stays false, handOvers stays 0, and the
    // cinematic plays on to the next moment.
    s->skip();
    if (!m.accepted) {
      EXPECT_FALSE(s->storyEnd);
      EXPECT_EQ(s->handOvers, 0);
      continue;
    }
    EXPECT_TRUE(s->storyEnd);
    EXPECT_EQ(s->handOvers, 1);
    EXPECT_EQ(Root::inst->nextScene, "base") << "handed over at once";
    // No frame runs between these calls and the accepted one, so the story scene is still loaded
    // and the counter alone shows whether a repeat hands over again.
    s->skip();
    s->skip();
    EXPECT_EQ(s->handOvers, 1) << "a repeated skip is ignored";
  }
  ASSERT_TRUE(runUntilScene("loading", 1));
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading"}));
}

TEST_F(StoryFlow, HallCutscenePlaysItsDialogsAndPutsTheHallBack) {
  enterHall({});
  StoryUIManager* p = StoryUIManager::inst;
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(StoryUIManager::storyMode) << "event 1 unseen: the cutscene starts on arrival";
  HallManager* hall = HallManager::inst;
  ASSERT_NE(hall, nullptr);
  // Kept as a copy, to compare with the doctor's place again once the cutscene is over.
  const eng::Vec3 drHome = hall->oldDrPos;
  ASSERT_LT(eng::distance(drHome, eng::Vec3{-54, 1.787f, -36}), 0.1f) << "the hall manager saved the doctor's place";
  EXPECT_GT(eng::distance(hall->npcDr->position(), drHome), 1) << "the doctor joined the scene";
  std::vector<int> dialogsAt;
  bool creatureSeen = false;
  // Plays the cutscene like a player who clicks each line away. The limit is 40 seconds above
  // kWalkTimeout, so even a walk that times out leaves time for the dialogs, and walkTimedOut
  // below tells which of the two happened.
  ASSERT_TRUE(runUntil(
      [&] {
        // The creature exists only for part of the cutscene and is gone at its end, so it has to
        // be looked for on each frame.
        if (p->viper.get()) creatureSeen = true;
        if (StoryUIManager::talkMode && p->talkShown) {
          // Index 0 is the first line of a dialog, so each dialog is noted once, with the step it
          // plays at, however many clicks it takes.
          if (p->idx == 0) dialogsAt.push_back(p->storyEventID);
          p->clickDialog();
        }
        return !StoryUIManager::storyMode;
      },
      StoryUIManager::kWalkTimeout + 40));
  EXPECT_EQ(dialogsAt, (std::vector<int>{2, 3, 6})) << "three dialogs, at their steps";
  EXPECT_TRUE(creatureSeen);
  EXPECT_EQ(p->storyEventID, StoryUIManager::STORY_IDLE);
  EXPECT_TRUE(UIManager::inst->fightMode);
  frames(1);
  EXPECT_EQ(p->viper.get(), nullptr) << "the creature is gone";
  EXPECT_LT(eng::distance(hall->npcDr->position(), drHome), 0.1f) << "the doctor is back home";
  const auto& seen = StoreManager::actorInfo.storyList;
  // Counting instead of searching also catches an event that was stored twice.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1) << "event 1 is stored once";
  EXPECT_FALSE(p->walkTimedOut) << "the hero walked to the meeting point on the hall's ground";
  // Once seen, it does not start again, not even after another cinematic.
  StoryUIManager::introPending = true;
  frames(30);
  EXPECT_FALSE(StoryUIManager::storyMode);
}

TEST_F(StoryFlow, HallCutscenePlacesTheHeroWhenTheWalkCannotEnd) {
  // With event 1 already seen the cutscene does not start by itself, which leaves time to move the
  // meeting point before doStory(1) starts it by hand.
  enterHall({1});
  StoryUIManager* p = StoryUIManager::inst;
  ASSERT_FALSE(StoryUIManager::storyMode);
  p->dest = {400, 1.787f, 400};  // far off the hall's ground: no path leads there
  p->doStory(1);
  ASSERT_EQ(p->storyEventID, 0);
  // The two waits fence in the timeout: the story must still be short of step 2 one second before
  // kWalkTimeout, and must reach it within the next two seconds.
  ASSERT_FALSE(runUntil([&] { return p->storyEventID >= 2; }, StoryUIManager::kWalkTimeout - 1));
  ASSERT_TRUE(runUntil([&] { return p->storyEventID >= 2; }, 2));
  EXPECT_TRUE(p->walkTimedOut);
  EXPECT_LT(eng::distance(Root::actor->position(), p->dest), 0.5f) << "placed at the meeting point";
  EXPECT_TRUE(StoryUIManager::talkMode) << "the first dialog plays";
}

TEST_F(StoryFlow, TappingEachHallCharacterOpensWhatItShould) {
  enterHall({1});
  std::vector<std::string> opened;
  // These hooks note a word instead of opening a panel. They are set after enterHall(), so nothing
  // installed during the boot can replace them.
  UIManager::panels.showCity = [&] { opened.push_back("city"); };
  UIManager::panels.showMission = [&] { opened.push_back("mission"); };
  UIManager::panels.showEvolute = [&](int m) { opened.push_back("evolve" + std::to_string(m)); };
  MouseControl* mc = MouseControl::inst;
  ASSERT_NE(mc, nullptr);
  eng::Camera* cam = Root::mainCamera.get();
  ASSERT_NE(cam, nullptr);
  // Taps through the real camera and physics: the camera stands 6 wu in front of the character.
  auto tap = [&](eng::Node* who) {
    // Aims at the body rather than at the feet. For a character at (0, 0, 0) the chest is (0, 1.2,
    // 0) and the eye (0, 2.7, -6).
    const eng::Vec3 chest = who->position() + eng::Vec3{0, 1.2f, 0};
    const eng::Vec3 eye = chest + eng::Vec3{0, 1.5f, -6};
    cam->node()->setPosition(eye);
    // The vector from eye to chest is the view direction, which puts the chest in the middle of
    // the picture.
    cam->node()->setRotation(eng::Quat::lookRotation(chest - eye));
    const eng::Vec3 sp = cam->worldToScreenPoint(chest);
    // Start and end are the same point, so the gesture has no drag in it. No frame runs between
    // placing the camera and the tap, so no per-frame code can move the view away first.
    mc->startPosition = mc->endPosition = {sp.x, sp.y};
    mc->onTap();
  };
  // The digit after "evolve" is the argument that showEvolute received, which tells apart the
  // three characters sharing that panel.
  struct Service {
    const char* node;
    int npcID;
    const char* opens;
  } services[] = {{"NPCs/npc4", Npc::NPC_POILOT, "city"},
                  {"NPCs/npc6", Npc::NPC_EMPLOEER, "evolve0"},
                  {"NPCs/npc3", Npc::NPC_PET, "evolve1"},
                  {"NPCs/npc2", Npc::NPC_WEAPON, "evolve2"},
                  {"NPCs/npc1", Npc::NPC_OFFICER, "mission"}};
  eng::Node* labels = UIManager::inst->tempUIRoot.get();
  for (const Service& s : services) {
    SCOPED_TRACE(s.node);
    eng::Node* n = app->world().find(s.node);
    ASSERT_NE(n, nullptr);
    Npc* npc = n->getComponent<Npc>();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->npcID, s.npcID);
    ASSERT_NE(npc->nn.get(), nullptr) << "its name label exists";
    EXPECT_EQ(npc->npcName->parent(), labels) << "under the HUD's temporary UI root";
    EXPECT_EQ(npc->nn->name(), DEF::getLLStr(Npc::kNameText + s.npcID));
    // Emptied for each character, so the comparison with a single entry fails on a missing panel
    // as well as on a second one.
    opened.clear();
    tap(n);
    EXPECT_EQ(opened, (std::vector<std::string>{s.opens}));
  }

  // Story characters: a pending scripted dialog first, otherwise the talk panel.
  NpcDialogPanel* panel = NpcDialogPanel::inst;
  ASSERT_NE(panel, nullptr);
  HallManager* hall = HallManager::inst;
  tap(hall->npcDr.get());
  EXPECT_TRUE(StoryUIManager::talkMode) << "the doctor's dialog 2 waits";
  EXPECT_EQ(StoryUIManager::inst->t.size(), 16u);
  while (StoryUIManager::talkMode) StoryUIManager::inst->clickDialog();
  tap(hall->npcDeathGuide.get());
  EXPECT_TRUE(panel->shown);
  EXPECT_EQ(panel->npcID, NpcDialogPanel::NPC_GHOST);
  EXPECT_TRUE(panel->buttonShown(0));
  panel->clickF1();
  // The loop above ended the doctor's dialog and with it talkMode, so a true value here can only
  // come from the ghost's own dialog.
  EXPECT_TRUE(StoryUIManager::talkMode);
  while (StoryUIManager::talkMode) StoryUIManager::inst->clickDialog();
  EXPECT_TRUE(PopupManager::inst->confirmShown) << "the ghost asks about the daily cave";
}

TEST_F(StoryFlow, OfficerWithAMissionRewardShowsTheArrowAndNoGreeting) {
  enterHall({1});
  Npc* officer = app->world().find("NPCs/npc1")->getComponent<Npc>();
  Npc* pilot = app->world().find("NPCs/npc4")->getComponent<Npc>();
  // The flag is set by hand in place of a finished mission; checkNpcMission() then has to be
  // called for the officer and its label to take it over, and again after the flag is cleared.
  StoreManager::actorInfo.cmf = true;
  SceneMap::inst->checkNpcMission();
  EXPECT_TRUE(officer->missionFinish);
  EXPECT_TRUE(officer->nn->arrowShown());
  officer->showTalk(true);
  EXPECT_FALSE(officer->nn->bubbleShown());
  // The pilot is the control: the same call opens a bubble on a character without a reward, so the
  // officer's missing bubble comes from the reward.
  pilot->showTalk(true);
  EXPECT_TRUE(pilot->nn->bubbleShown());
  // The greeting may be either of two texts, so both are accepted.
  EXPECT_TRUE(pilot->greeting == DEF::getLLStr(4105) || pilot->greeting == DEF::getLLStr(4106));
  pilot->showTalk(false);
  EXPECT_FALSE(pilot->nn->bubbleShown());
  StoreManager::actorInfo.cmf = false;
  SceneMap::inst->checkNpcMission();
  EXPECT_FALSE(officer->nn->arrowShown());
}

TEST_F(StoryFlow, NameLabelsFollowTheirNpcAndSurviveEveryReturnToTheHall) {
  enterHall({1});
  eng::Node* labels = UIManager::inst->tempUIRoot.get();
  // Counts only children that carry NpcName, so other widgets under the same root do not disturb
  // the number.
  auto npcLabels = [&] {
    size_t n = 0;
    for (size_t i = 0; i < labels->childCount(); ++i)
      if (labels->child(i)->getComponent<NpcName>()) ++n;
    return n;
  };
  EXPECT_EQ(npcLabels(), 5u) << "one label per service NPC";
  Npc* pilot = app->world().find("NPCs/npc4")->getComponent<Npc>();
  frames(2);
  ASSERT_TRUE(pilot->npcName->activeSelf()) << "the pilot stands in front of the camera";
  const eng::Vec3 sp = Root::mainCamera->worldToScreenPoint(pilot->namePos);
  const eng::Vec2 at = pilot->npcName->getComponent<eng::RectTransform>()->screenPosition();
  // At its head, or (when that would put it on the HUD or past the screen's
  // edge) moved to a place where it lies on no HUD widget.
  eng::UIRect lr = pilot->npcName->getComponent<eng::RectTransform>()->screenRect();
  // Widens the label's rectangle to take in its visible children, which may reach past it. A label
  // from x 100 to 200 with a child from 180 to 260 counts as 100 to 260.
  for (size_t i = 0; i < pilot->npcName->childCount(); ++i)
    if (auto* c = pilot->npcName->child(i); c->activeSelf()) {
      const eng::UIRect cr = c->getComponent<eng::RectTransform>()->screenRect();
      lr = {std::min(lr.xMin, cr.xMin), std::min(lr.yMin, cr.yMin), std::max(lr.xMax, cr.xMax), std::max(lr.yMax, cr.yMax)};
    }
  EXPECT_TRUE(lr.xMin >= 0 && lr.yMin >= 0 && lr.xMax <= float(eng::Screen::width) && lr.yMax <= float(eng::Screen::height))
      << "wholly on screen";
  // Up to 1.5 pixels on either axis still counts as standing at the head; only a label that was
  // moved further is tested against the HUD.
  if (std::abs(at.x - sp.x) > 1.5f || std::abs(at.y - sp.y) > 1.5f)
    for (const eng::UIElement& e : eng::UISystem::captureTree().elements) {
      if (e.path.find("/fightUI/") == std::string::npos || e.alpha < 0.05f) continue;
      // Touching is allowed: the overlap must exceed one pixel on both axes. Spans of 100 to 200
      // and 199.5 to 300 share half a pixel and do not meet.
      const bool meets = std::min(lr.xMax, e.rect.xMax) - std::max(lr.xMin, e.rect.xMin) > 1 &&
                         std::min(lr.yMax, e.rect.yMax) - std::max(lr.yMin, e.rect.yMin) > 1;
      EXPECT_FALSE(meets) << "moved off the HUD, yet on " << e.path;
    }
  // A language change renames them.
  const std::string before = pilot->nn->name();
  const int lan = StoreManager::actorInfo.lan;
  // Picks a language that is sure to differ from the current one: 1 becomes 2, anything else
  // becomes 1.
  StoreManager::actorInfo.lan = lan == 1 ? 2 : 1;
  DEF::resetLocal();
  EXPECT_NE(pilot->nn->name(), before);
  EXPECT_EQ(pilot->nn->name(), DEF::getLLStr(Npc::kNameText + Npc::NPC_POILOT));
  StoreManager::actorInfo.lan = lan;
  DEF::resetLocal();
  // Away through the loading screen and back: the temporary UI is emptied
  // while loading, and the hall's NPCs make their labels again, none swept.
  for (int trip = 0; trip < 2; ++trip) {
    SCOPED_TRACE(trip);
    Root::inst->changeLevel();
    ASSERT_TRUE(runUntilScene("loading", 1));
    frames(2);
    EXPECT_EQ(labels->childCount(), 0u) << "emptied while loading";
    ASSERT_TRUE(runUntilScene("base", 10));
    frames(2);
    // Five again, on both trips: labels left over from the last visit would raise the number, and
    // swept ones would lower it.
    EXPECT_EQ(npcLabels(), 5u);
    for (const char* path : {"NPCs/npc1", "NPCs/npc2", "NPCs/npc3", "NPCs/npc4", "NPCs/npc6"}) {
      Npc* n = app->world().find(path)->getComponent<Npc>();
      ASSERT_NE(n->nn.get(), nullptr) << path;
      EXPECT_FALSE(n->nn->name().empty()) << path;
    }
  }
}

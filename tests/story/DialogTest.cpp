// The dialog player and the characters' talk in a headless world with the
// HUD and the popups present, as in a level.
#include "support/EngineFixture.h"

#include "profile/StoreManager.h"
#include "story/NpcDialogPanel.h"
#include "story/StoryUIManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

// Checks how dialogs are played, how characters choose what to say, and which story comes next.
// StoryUIManager steps through a list of lines by taps and switches the HUD between talk and fight
// mode, while NpcDialogPanel picks the lines for a character and hands them over. Both depend on
// the event numbers in the player's storyList, which many tests set directly to stand for
// progress. The talk mode flag is static, so it is reset before and after each test.
class DialogTest : public EngineTest {
 protected:
  // The statics are cleared before the components are created, so none of them starts with a
  // dialog left open by an earlier test. One frame then runs before the test body.
  void SetUp() override {
    EngineTest::SetUp();
    StoreManager::reset();
    StoryUIManager::resetStatics();
    auto* m = world->createNode("managers");
    popups = m->addComponent<PopupManager>();
    hud = m->addComponent<UIManager>();
    player = m->addComponent<StoryUIManager>();
    panel = m->addComponent<NpcDialogPanel>();
    frames(1);
  }
  void TearDown() override {
    StoryUIManager::resetStatics();
    StoreManager::reset();
    EngineTest::TearDown();
  }
  std::vector<Talk> lines(int n, int speaker = NpcDialogPanel::NPC_DR) {
    std::vector<Talk> v;
    for (int i = 0; i < n; ++i) v.emplace_back(speaker, "line " + std::to_string(i));
    return v;
  }
  PopupManager* popups = nullptr;
  UIManager* hud = nullptr;
  StoryUIManager* player = nullptr;
  NpcDialogPanel* panel = nullptr;
};

TEST_F(DialogTest, LinesAdvanceByTapAndTheLastTapReturnsToFightMode) {
  player->setStoryList(lines(3));
  // Talk mode and fight mode are opposites: opening a dialog turns one on and the other off, and
  // closing it swaps them back.
  EXPECT_TRUE(StoryUIManager::talkMode);
  EXPECT_FALSE(hud->fightMode);
  EXPECT_EQ(player->shownText, "line 0");
  EXPECT_EQ(player->shownHead, "image/icon/head/1");
  player->clickDialog();
  player->clickDialog();
  EXPECT_EQ(player->shownText, "line 2");
  EXPECT_TRUE(player->talkShown);
  player->clickDialog();
  EXPECT_FALSE(StoryUIManager::talkMode);
  EXPECT_FALSE(player->talkShown);
  EXPECT_TRUE(hud->fightMode);
  // The index reached 3, the size of the list, with the closing tap. It must stay there, or a late
  // tap would move on through a finished dialog.
  player->clickDialog();  // a tap after the close
  EXPECT_EQ(player->idx, 3) << "taps after the close do nothing";
}

TEST_F(DialogTest, AnEmptyListChangesNothing) {
  player->setStoryList({});
  EXPECT_FALSE(StoryUIManager::talkMode);
  EXPECT_TRUE(hud->fightMode);
  EXPECT_FALSE(player->talkShown);
}

TEST_F(DialogTest, EventsAreRecordedEachTimeTheirLineShows) {
  auto& seen = StoreManager::actorInfo.storyList;
  // Event 2 is already present, so showing a line that carries it must append a second 2 rather
  // than skip it.
  seen = {2};
  std::vector<Talk> l = {Talk(1, "a", {}, 2), Talk(1, "b")};
  // No tap follows: the event is recorded as soon as its line appears, not when the player moves
  // on.
  player->setStoryList(l);
  EXPECT_EQ(seen, (std::vector<int>{2, 2})) << "the list may hold duplicates";
  EXPECT_TRUE(StoreManager::saveFlag);
}

TEST_F(DialogTest, ControlLinesEndOrReturnAsTheySay) {
  // 2 (and 3) close the dialog normally.
  player->setStoryList({Talk(1, "a"), Talk::control(2), Talk(1, "never")});
  // The tap lands on the control line, which acts at once and is not shown as text, so the third
  // line is never reached.
  player->clickDialog();
  EXPECT_FALSE(StoryUIManager::talkMode);
  EXPECT_NE(player->shownText, "never");
  EXPECT_TRUE(hud->fightMode);
  // 1 goes back to fight mode at once.
  player->setStoryList({Talk(1, "a"), Talk::control(1)});
  player->clickDialog();
  EXPECT_FALSE(StoryUIManager::talkMode);
  EXPECT_TRUE(hud->fightMode);
}

TEST_F(DialogTest, AGhostDialogEndsWithTheDailyCaveQuestion) {
  player->setStoryList(lines(1, NpcDialogPanel::NPC_GHOST));
  // The single line is finished by this tap, and the question opens as part of the closing.
  player->clickDialog();
  EXPECT_TRUE(popups->confirmShown);
  EXPECT_EQ(popups->confirmMode, PopupManager::CONFIRM_MODE_INC_DAILY_CAVE);
}

TEST_F(DialogTest, TraderTalkFollowsEventFour) {
  panel->show(NpcDialogPanel::NPC_TRADER);
  EXPECT_EQ(panel->trader_normal.size(), 5u);
  StoreManager::actorInfo.storyList = {4};
  // The lines are chosen when the panel opens, so it has to be shown again after the event list
  // changes: five lines before event 4, two after it.
  panel->show(NpcDialogPanel::NPC_TRADER);
  EXPECT_EQ(panel->trader_normal.size(), 2u);
  panel->clickFunc(NpcDialogPanel::FUNC_TALK);
  // Choosing to talk closes the panel and passes its lines to the dialog player.
  EXPECT_FALSE(panel->shown);
  EXPECT_TRUE(StoryUIManager::talkMode);
  EXPECT_EQ(player->t.size(), 2u);
}

TEST_F(DialogTest, DoctorTalkFollowsEventsTwoAndThree) {
  struct Case {
    std::vector<int> events;
    size_t lines;
  } cases[] = {{{}, 5}, {{2}, 5}, {{2, 3}, 1}, {{3}, 5}};
  // The short text needs both events: {2} alone and {3} alone still give the five lines, and only
  // {2, 3} gives one.
  for (const auto& c : cases) {
    StoreManager::actorInfo.storyList = c.events;
    panel->reset();
    EXPECT_EQ(panel->dr_normal.size(), c.lines);
  }
}

TEST_F(DialogTest, CharactersWithoutTalkAndUnknownStoriesDoNothing) {
  panel->show(NpcDialogPanel::NPC_HUNTER);
  panel->clickFunc(NpcDialogPanel::FUNC_TALK);
  EXPECT_FALSE(StoryUIManager::talkMode);
  EXPECT_TRUE(hud->fightMode);
  // An unknown story number is ignored without entering talk mode, while 1002 below exists and
  // opens two lines.
  panel->gotoStory(7);
  EXPECT_FALSE(StoryUIManager::talkMode);
  panel->gotoStory(1002);
  EXPECT_TRUE(StoryUIManager::talkMode);
  EXPECT_EQ(player->t.size(), 2u);
}

TEST_F(DialogTest, FunctionButtonsShowOnlyWhenBound) {
  panel->bindText1("Talk", NpcDialogPanel::FUNC_TALK);
  // An empty text with function 0 leaves the second button unbound and so hidden.
  panel->bindText2("", 0);
  EXPECT_TRUE(panel->buttonShown(0));
  EXPECT_EQ(panel->buttonText(0), "Talk");
  EXPECT_FALSE(panel->buttonShown(1));
}

TEST_F(DialogTest, StoryBeatsWaitForTheEventsBeforeThem) {
  using P = NpcDialogPanel;
  // A story of 0 means nothing is waiting. The beats form a chain between two speakers: the doctor
  // starts with 2, the trader's 4 waits for it, and the doctor's 3 waits for 4. A beat already in
  // the list is not offered again.
  struct Case {
    std::vector<int> seen;
    int speaker;
    int story;
  } cases[] = {{{}, P::NPC_DR, 2},         {{1, 2}, P::NPC_DR, 0},       {{1, 2, 4}, P::NPC_DR, 3},
               {{1, 2, 4, 3}, P::NPC_DR, 0}, {{1}, P::NPC_TRADER, 0},      {{1, 2}, P::NPC_TRADER, 4},
               {{2, 4}, P::NPC_TRADER, 0},   {{}, P::NPC_THIEF, 6},        {{6}, P::NPC_THIEF, 0},
               {{}, P::NPC_GUARD, 0},        {{}, P::NPC_GHOST, 0}};
  for (const auto& c : cases) {
    StoreManager::actorInfo.storyList = c.seen;
    EXPECT_EQ(P::pendingStory(c.speaker), c.story) << "speaker " << c.speaker << ", " << c.seen.size() << " events";
  }
  // Without a boss, story 5 is offered until it has been seen. A boss story carries the boss's own
  // number and goes before story 5, as {} with boss 106 gives 106; boss 101 has none, and 110 is
  // not repeated once seen.
  struct CityCase {
    std::vector<int> seen;
    int boss;
    int story;
  } cities[] = {{{}, 0, 5}, {{5}, 0, 0}, {{5}, 101, 0}, {{5}, 102, 102}, {{}, 106, 106}, {{5, 110}, 110, 0}};
  for (const auto& c : cities) {
    StoreManager::actorInfo.storyList = c.seen;
    EXPECT_EQ(StoryUIManager::cityStory(c.boss), c.story) << "boss " << c.boss;
  }
}

TEST_F(DialogTest, TappingACharacterDuringADialogDoesNothing) {
  player->setStoryList(lines(2));
  // Talk mode is still on, so the request is refused and the running two-line dialog is kept.
  panel->talkTo(NpcDialogPanel::NPC_THIEF);
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(player->t.size(), 2u) << "the dialog on screen goes on";
  while (StoryUIManager::talkMode) player->clickDialog();
  // With the first dialog tapped to its end, the same call now opens the panel, and the guard
  // offers a single button.
  panel->talkTo(NpcDialogPanel::NPC_GUARD);
  EXPECT_TRUE(panel->shown);
  EXPECT_TRUE(panel->buttonShown(0));
  EXPECT_FALSE(panel->buttonShown(1));
}

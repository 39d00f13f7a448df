// Every named analytics event at its point of play, through the real game run
// headless: each row is one play action and the event it must append to the
// analytics sink (JSON lines in the data directory), read back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/Enemy.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/Root.h"
#include "platform/Services.h"
#include "profile/StoreManager.h"
#include "story/Story.h"
#include "story/StoryUIManager.h"
#include "tables/DataTableManager.h"
#include "ui/EvolutePanelView.h"
#include "ui/PopupManager.h"
#include "ui/TalentPanelView.h"
#include "ui/UIManager.h"

namespace {

// Plays one headless game session and checks that each action writes its analytics event to the
// file on disk. A table pairs every action with the event name it must produce; each action runs
// between two readings of the file, and the lines added in between are its events. All rows share
// one running game, so each starts from the scene, balance and progress the earlier ones left, and
// their order matters.
class AnalyticsEvents : public GameTest {
 protected:
  /// Event names in the sink, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::ifstream f(dir.path() / "analytics.jsonl");
    for (std::string line; std::getline(f, line);) {
      // One object a line: {"event":"name","t":seconds}.
      const std::string key = "\"event\":\"";
      const size_t at = line.find(key);
      // Lines without an event name are skipped here, not reported; the counter check in eventsOf
      // is what notices them.
      if (at == std::string::npos) continue;
      const size_t from = at + key.size();
      // The name runs up to the next quote, so this simple reading relies on event names that
      // contain no escaped quotes.
      out.push_back(line.substr(from, line.find('"', from) - from));
    }
    return out;
  }
  /// Runs `action` and returns the events it appended.
  std::vector<std::string> eventsOf(const std::function<void()>& action) {
    // The file is only ever read from the start, so the number of events before the action marks
    // where the new ones begin.
    const size_t before = events().size();
    const int written = eng::Services::eventsWritten;
    action();
    auto all = events();
    // The std::min keeps the start iterator inside the vector should the file have become shorter
    // during the action.
    std::vector<std::string> added(all.begin() + long(std::min(before, all.size())), all.end());
    // Compares two independent records: the service's own count and the lines really found in the
    // file. An event counted but not written, or written without a readable name, fails here.
    EXPECT_EQ(size_t(eng::Services::eventsWritten - written), added.size()) << "the counter and the file disagree";
    return added;
  }
  static bool has(const std::vector<std::string>& v, const std::string& e) {
    return std::find(v.begin(), v.end(), e) != v.end();
  }
  static std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : ", ") + e;
    return "[" + s + "]";
  }
};

TEST_F(AnalyticsEvents, EveryPlayActionSendsItsEvent) {
  start(options(11));
  ASSERT_TRUE(runUntilScene("story", 10));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->frame());  // the story starts on the next frame
  {
    auto e = events();
    // Asserted rather than expected, because front() below needs a non-empty list.
    ASSERT_GE(e.size(), 2u) << join(e);
    EXPECT_EQ(e.front(), "login") << "the standard login event comes first, at start";
    EXPECT_TRUE(has(e, "story")) << join(e);
  }
  const ModelCity& city1 = *DataTableManager::cityTable.begin();
  auto& a = StoreManager::actorInfo;
  // Built up front because the expected names in the table are put together before any action
  // runs.
  const std::string cid = std::to_string(city1.id);
  // Waiting for the scene name is not enough: later rows use the hero and the map, so this also
  // waits until both exist. A failed ASSERT inside one of these lambdas leaves only that lambda,
  // and the row that called it carries on.
  auto enterCity = [&] {
    SceneManager::inst->gotoCity(&city1);
    ASSERT_TRUE(runUntilScene(city1.scene, 30));
    ASSERT_TRUE(runUntil([] { return Root::actor.get() && SceneMap::inst; }, 5));
  };
  auto killEnemies = [&] {
    // Marking enemies before the map has set them up would miss those added afterwards, so the
    // pass check could find living ones.
    ASSERT_TRUE(runUntil([] { return SceneMap::inst && SceneMap::inst->initEnemy; }, 10));
    for (auto& [k, r] : SceneMap::inst->enemyMap)
      if (Enemy* en = r.get()) en->isDead = true;
    // Setting the dead flag directly bypasses damage and its consequences, so the pass check is
    // called by hand.
    SceneMap::inst->checkLevelPass();
  };
  // A city's opening dialog keeps the hero and pet out of harm; the player taps it away.
  auto closeDialog = [&] {
    // At most 100 taps, one per frame, so a dialog that never closes ends in the failed assertion
    // below instead of an endless loop.
    for (int i = 0; i < 100 && StoryUIManager::talkMode && StoryUIManager::inst; ++i) {
      StoryUIManager::inst->clickDialog();
      ASSERT_TRUE(app->frame());
    }
    ASSERT_FALSE(StoryUIManager::talkMode);
  };
  // Puts the game out of fight with hero and pet at 1 health, no energy and plenty of coins, so
  // the heals and the energy purchase have something to restore and can be paid for.
  auto hurtHero = [&] {
    DEF::ON_FIGHT = false;
    a.coin = 100000;
    a.m_hp = 1;
    a.m_pet_hp = 1;
    a.m_eng = 0;
  };

  struct Row {
    const char* action;
    std::function<void()> run;
    // Evaluated when the table is built, so the gun row expects one more than the gun id held at
    // that moment, before any row has run.
    std::string event;
  };
  // The order carries meaning: the story must be skipped before a city can be entered, the heal
  // and death rows need the hero in that city, and the replay row gets "pass_" instead of
  // "firstPass_" only because an earlier row already passed the city.
  const std::vector<Row> rows = {
      {"skip the story", [&] {
         Story* s = app->world().findObjectOfType<Story>();
         ASSERT_NE(s, nullptr);
         // Skipping is not allowed straight away, so the row waits until the story permits it.
         ASSERT_TRUE(runUntil([&] { return s->canSkip(); }, 20));
         s->skip();
       }, "skipStory"},
      {"first level start after launch", [&] { ASSERT_TRUE(runUntil([] { return UIManager::inst && UIManager::inst->lunched; }, 20)); },
       "online"},
      {"leave for a city", [&] { enterCity(); }, "city_" + cid},
      {"quick heal of the hero", [&] { hurtHero(); UIManager::inst->clickBtnCure(); }, "cure"},
      {"quick heal of the pet", [&] { hurtHero(); UIManager::inst->clickBtnCurePet(); }, "curePet"},
      {"energy bought", [&] { hurtHero(); UIManager::inst->tradeEngry(); }, "cureArmo"},
      {"rating accepted", [&] { PopupManager::inst->showConfirmRating(); PopupManager::inst->confirmBuy(); }, "rating"},
      {"talent raised", [&] {
         a.coin = 1000000;
         // Opening the panel is what makes its `inst` available to the lines below.
         UIManager::inst->clickTalent0();
         ASSERT_NE(TalentPanelView::inst, nullptr);
         TalentPanelView::inst->showUpgrade(0, 1);  // the first talent's cell tapped
         TalentUpgradeView* t = TalentPanelView::inst->upgradePanel.get();
         ASSERT_NE(t, nullptr);
         t->clickUpgrade();
       }, "upgradeHero_1"},
      {"gun evolved", [&] {
         a.coin = 10000000;
         a.stn = 1000;
         a.gun.s1 = a.gun.s2 = a.gun.s3 = a.gun.s4 = a.gun.s5 = 20;
         UIManager::inst->showEvolutePanel(2);
         ASSERT_NE(EvolutePanelView::inst, nullptr);
         EvolutePanelView::inst->clickEvolute();
       }, "evoluteGun_" + std::to_string(a.gun.id + 1)},
      {"pet dies", [&] {
         // The dialog has to go first, since a hit during it would do no harm and no death would
         // be reported.
         closeDialog();
         ASSERT_NE(Root::pet.get(), nullptr);
         // The damage is far beyond any health the pet could have regained from the earlier heal
         // row, so one hit is enough.
         Root::pet.get()->underAttack(nullptr, 1e9f, false); }, "petDead_" + cid},
      {"hero dies", [&] { closeDialog(); Root::actor.get()->underAttack(nullptr, 1e9f, false); }, "dead_" + cid},
      {"first pass of a city", [&] { killEnemies(); }, "firstPass_1"},
      {"leave for the hall", [&] {
         // The hall is reported through the same kind of event as a city, with 0 in place of the
         // id.
         SceneManager::inst->gotoHall();
         ASSERT_TRUE(runUntilScene("base", 30));
       }, "city_0"},
      {"replay of a passed city", [&] { enterCity(); killEnemies(); }, "pass_" + cid},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.action);
    auto got = eventsOf(r.run);
    // Checks that the event is among those sent, not that it is the only one, because one action
    // may rightly send several.
    EXPECT_TRUE(has(got, r.event)) << r.action << " sent " << join(got) << ", expected " << r.event;
  }
}

}  // namespace

// Player journeys on the shipped game: one table, one row per journey. Each
// row boots the real game (fresh or on a prepared profile), plays it only
// through input and checks what the player sees and hears. A row whose fault
// is not mended yet carries the reason it is left out (skipped, never lost).
#include "Journey.h"

#include <cmath>

#include "core/DEF.h"
#include "core/Root.h"
#include "core/TextIds.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "story/Npc.h"
#include "ui/EvolutePanelView.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kError = "sound/error";

/// The number a label shows ("1,234$" and "215" read as 1234 and 215; -1 when none).
long number(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? -1 : std::stol(digits);
}

// Where the HUD shows things (path suffixes in the UI tree).
const std::string kCoins = "fightUI/coins/value/text";
const std::string kEnergy = "heroPanel/energy/value";
const std::string kEnergyBar = "heroPanel/energy/fill";
const std::string kStaminaBar = "heroPanel/stamina/fill";
const std::string kPotions = "btnStn/countBadge/count";
const std::string kHeroRankTitle = "heroRank/title/text";
const std::string kHeroRank = "heroRank/value/text";

// --- the journeys -------------------------------------------------------------------------

long coins(Journey& j) { return number(j.text(kCoins)); }

/// How many visible labels show exactly `text` (two tips for one refusal are a fault).
int timesShown(Journey& j, const std::string& text) {
  const eng::UITree t = j.ui();
  int n = 0;
  for (const eng::UIElement& e : t.elements) n += e.text == text;
  return n;
}

/// A new player's start: the story, its skip button, the hall's HUD.
void skipStoryToHall(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("btnSkip"); }, "the story's skip button", 30));
  EXPECT_EQ(j.scene(), "story");
  ASSERT_NO_FATAL_FAILURE(j.tap("btnSkip"));
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown(kCoins); }, "the hall's HUD", 30));
  EXPECT_EQ(coins(j), 300) << "a new profile starts with 300 coins";
}

// 1a. A new player who walks into the first city with the 300 coins unspent:
// the guide's spotlight leads through its steps.
void newPlayerGuide(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(skipStoryToHall(j));
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return !j.shown("storyUI/talkFrame") && j.shown("btnMenu"); }, "the hall", 60));
  ASSERT_NO_FATAL_FAILURE(j.walkTowards(Npc::NPC_POILOT, 6));
  ASSERT_NO_FATAL_FAILURE(j.tapNpc(Npc::NPC_POILOT));  // the pilot opens the city map
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("city1/node"); }, "the city map", 5));
  ASSERT_NO_FATAL_FAILURE(j.tap("city1/node"));
  const std::string city = DataTableManager::cityTable.find(1)->scene;
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == city && Root::actor; }, "city 1", 30));
  // The guided tour: a frame over one element at a time; tapping it moves on.
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("GuideMask/frame"); }, "the guide's spotlight", 30));
  std::vector<eng::UIRect> spots;
  for (int step = 0; step < 12 && j.shown("GuideMask/frame"); ++step) {
    const eng::UITree t = j.ui();
    const eng::UIRect spot = t.find("GuideMask/frame")->rect;
    if (spots.empty() || !(spots.back() == spot)) spots.push_back(spot);
    ASSERT_NO_FATAL_FAILURE(j.tapAt(spot.center()));
    j.frames(30);
  }
  EXPECT_GE(spots.size(), 2u) << "the spotlight leads through its steps";
  EXPECT_FALSE(j.shown("GuideMask/frame")) << "the tour ends";
}

// 1b. A new player: story, skip, hall, the first city; firing drains the
// energy number and bar, a skill the stamina bar, and kills that drop potions
// raise the potion count.
void newPlayer(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(skipStoryToHall(j));
  ASSERT_NO_FATAL_FAILURE(j.travelToFirstCity());
  // The city's opening lines first: the fight waits while a dialog is on screen.
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("fireArea/shotBtn") && !j.shown("storyUI/talkFrame"); },
                                    "the fight HUD", 60));
  // Fire (Space) for a second: the number and the bar go down together.
  const long eng0 = number(j.text(kEnergy));
  const float bar0 = j.fill(kEnergyBar);
  // (Resting outside a fight refills energy too, so watch it while the trigger is held.)
  long engLow = eng0;
  float barLow = bar0;
  j.keyDown(eng::Key::Space);
  j.runUntil([&] {
    engLow = std::min(engLow, number(j.text(kEnergy)));
    barLow = std::min(barLow, j.fill(kEnergyBar));
    EXPECT_EQ(number(j.text(kEnergy)), long(std::ceil(StoreManager::actorInfo.m_eng))) << "the label follows the profile";
    return false;
  }, 1.5);
  j.keyUp(eng::Key::Space);
  EXPECT_LT(engLow, eng0) << "firing spends energy the HUD shows";
  EXPECT_LT(barLow, bar0) << "and its bar";

  // A skill (key 1) costs stamina: the bar drops.
  const float str0 = j.fill(kStaminaBar);
  j.press(eng::Key::Num1, 0.1);
  j.frames(20);
  EXPECT_LT(j.fill(kStaminaBar), str0) << "a skill lowers the stamina bar";

  // Potions dropped by kills: the count on the potion button rises. (The
  // automatic player also drinks spare ones, so watch for a rise on screen.)
  long seen = number(j.text(kPotions));
  bool rose = false;
  ASSERT_NO_FATAL_FAILURE(j.autoplayUntil([&] {
    const long now = number(j.text(kPotions));
    if (now < 0) {
      // The button hides when the last potion is drunk (and with the whole HUD in a dialog).
      if (j.shown("fightUI/btnMenu")) seen = 0;
      return false;
    }
    rose = seen >= 0 && now > seen;
    if (rose) {
      EXPECT_EQ(now, StoreManager::actorInfo.stn) << "the potion count follows pick-ups";
    }
    seen = now;
    return rose;
  }, "a potion pick-up on screen"));
  EXPECT_TRUE(rose);
}

// 2. Refused spending: with no coins, diamonds or potions each paid button
// (quick heal, energy refill, pet heal, talent, evolution) answers with its
// tip and the error sound, each once, and nothing is paid. The pet revive is
// its own journey (it needs a pet killed in a city); the diamond trades have
// no button in the shipped HUD.
void refusedSpending(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) {
    a.coin = 0;
    a.diamond = 0;
    a.stn = 0;
    a.m_hp = 20;
    a.m_eng = 20;
    a.m_pet_hp = 20;
  }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown("btnCure"); }, "the hall's heal button", 40));
  const std::string noCoin = DEF::getLLStr(StoreManager::TIP_NO_COIN);
  struct Refusal {
    const char* what;
    std::vector<std::string> taps;  ///< opened first, the paid button last
  };
  const Refusal refusals[] = {
      {"quick heal", {"btnCure"}},
      {"energy refill", {"btnGunEng"}},
      {"pet heal", {"btnCurePet"}},
      {"talent", {"talentHero", "talent1", "btnUpgrade"}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    j.frames(4 * 55 + 10);  // the previous tip fades
    const int errors = j.sounds.count(kError);
    for (const std::string& t : r.taps) {
      ASSERT_NO_FATAL_FAILURE(j.tap(t));
      j.frames(10);
    }
    EXPECT_EQ(timesShown(j, noCoin), 1) << "the store's tip, once";
    EXPECT_EQ(j.sounds.count(kError), errors + 1) << "the error sound, once";
    EXPECT_EQ(StoreManager::actorInfo.coin, 0);
    while (j.shown("btnClose")) ASSERT_NO_FATAL_FAILURE(j.tap("btnClose"));
  }
  // An evolution, at the character who does it: its conditions are not met.
  j.frames(4 * 55 + 10);
  const int errors = j.sounds.count(kError);
  ASSERT_NO_FATAL_FAILURE(j.walkTowards(Npc::NPC_EMPLOEER, 3));
  // Near a character the talk button offers its service.
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("talkBtn"); }, "the talk button", 5));
  ASSERT_NO_FATAL_FAILURE(j.tap("talkBtn"));
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("btnEvolute"); }, "the evolution panel", 5));
  ASSERT_NO_FATAL_FAILURE(j.tap("btnEvolute"));
  j.frames(10);
  EXPECT_EQ(timesShown(j, DEF::getLLStr(EvolutePanelView::TIP_CONDITIONS)), 1) << "evolution: the conditions tip, once";
  EXPECT_EQ(j.sounds.count(kError), errors + 1) << "evolution: the error sound, once";
  EXPECT_EQ(StoreManager::actorInfo.hero.id, 1);
}

// 2b. A pet killed in a city, and a revive the player cannot pay: the revive
// costs a stamina potion (coins do not buy it), so with neither the store's
// no-potion tip shows once, the error sound starts once, and nothing is paid.
void petReviveRefused(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) {
    a.coin = 0;
    a.stn = 0;
    a.m_pet_hp = 1;  // the first bite fells it
    // A strong hero and gun beside a first-stage pet, in a city whose enemies
    // fell that pet while the hero lives to see the fight end.
    a.city = 25;
    a.hero.id = 3;
    a.gun.id = 7;
  }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  // The revive button comes up when the fight around the fallen pet is over.
  ASSERT_NO_FATAL_FAILURE(j.autoplayUntil([&] { return j.shown("btnRevivePet"); }, "the pet revive button"));
  ASSERT_NE(j.scene(), "base") << "the pet fell in a city";
  // Potions picked up on the way are drunk first, through their button.
  for (int sip = 0; sip < 10 && StoreManager::actorInfo.stn > 0 && j.shown(kPotions); ++sip) {
    ASSERT_NO_FATAL_FAILURE(j.tap("btnStn"));
  }
  ASSERT_EQ(StoreManager::actorInfo.stn, 0) << "no potion left to pay a revive with";
  j.frames(4 * 55 + 10);  // earlier tips fade, and a cleared city's banner comes up
  // That banner lies over the HUD until its reward is taken.
  if (j.shown("stageClearPanel/reward")) {
    ASSERT_NO_FATAL_FAILURE(j.tap("stageClearPanel/reward"));
    j.frames(3 * 55);  // its coins fly to the counter
  }
  // After a boss city the game offers the way home; the player stays.
  if (j.shown("confirmBox/panel/no")) {
    ASSERT_NO_FATAL_FAILURE(j.tap("confirmBox/panel/no"));
  }
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] {
    const eng::UITree t = j.ui();
    const eng::UIElement* e = t.find("btnRevivePet");
    return e && e->takesTaps;
  }, "a revive button that takes taps", 10));
  const long coin0 = StoreManager::actorInfo.coin;
  const int errors = j.sounds.count(kError);
  ASSERT_NO_FATAL_FAILURE(j.tap("btnRevivePet"));
  j.frames(10);
  EXPECT_EQ(timesShown(j, DEF::getLLStr(StoreManager::TIP_NO_STN)), 1) << "the store's no-potion tip, once";
  EXPECT_EQ(j.sounds.count(kError), errors + 1) << "the error sound, once";
  EXPECT_TRUE(j.shown("btnRevivePet")) << "the pet stays down";
  EXPECT_EQ(StoreManager::actorInfo.stn, 0);
  EXPECT_EQ(StoreManager::actorInfo.coin, coin0) << "coins do not pay a revive";
}

// 3. Death: the death screen (the fight HUD gone), back to base, and the
// coins earned before dying kept.
void death(Journey& j) {
  // A first-stage hero at a far frontier falls quickly (city 15's packs no longer fell one every time).
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) {
    a.city = 25;
    a.coin = 0;
    a.stn = 0;
  }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.autoplayUntil([&] { return j.shown("goHall"); }, "the death screen"));
  const eng::UITree t = j.ui();
  EXPECT_TRUE(t.showsText(DEF::getLLStr(TextIds::LABEL_YOU_DIED)));
  EXPECT_EQ(t.find("fightUI/btnMenu"), nullptr) << "the fight HUD is hidden behind the death screen";
  const int kept = StoreManager::actorInfo.coin;
  ASSERT_NO_FATAL_FAILURE(j.tap("goHall"));
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown(kCoins); }, "the hall"));
  EXPECT_FALSE(j.shown("goHall"));
  EXPECT_EQ(coins(j), kept) << "coins are kept through a death";
  EXPECT_EQ(StoreManager::actorInfo.coin, kept);
}

// 4. Stage clear: the banner with its reward, paid once, and the coin counter up by it.
void stageClear(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) { a.coin = 0; }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.autoplayUntil([&] { return j.shown("stageClearPanel/reward"); }, "the stage-clear panel"));
  const ModelCity* city = DataTableManager::cityTable.find(1);
  ASSERT_NE(city, nullptr);
  const long reward = long(city->coin) * UIManager::kStageClearFirst;
  EXPECT_EQ(number(j.text("stageClearPanel/banner/money/value/text")), reward);
  EXPECT_TRUE(j.shown("stageFlag0")) << "a first clear";
  const long shown = coins(j);
  EXPECT_GE(shown, reward) << "the counter rose by the reward when the banner showed";
  ASSERT_NO_FATAL_FAILURE(j.tap("stageClearPanel/reward"));
  EXPECT_FALSE(j.shown("stageClearPanel/reward"));
  // While the coins fly (and until the exit takes the hero on) the counter stays put.
  long last = shown;
  j.runUntil([&] {
    if (const long c = coins(j); c >= 0) last = c;
    EXPECT_EQ(last, shown) << "the reward is paid once: the counter already held it";
    return false;
  }, 2.5);
  EXPECT_EQ(StoreManager::actorInfo.coin, shown);
  EXPECT_EQ(StoreManager::actorInfo.city, 2) << "the frontier moves on";
}

// 5. A free advert with the local provider: the overlay and its countdown,
// coins and a potion paid for a finished and for a skipped video, and the
// cooldown after the third.
void freeAdvert(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) { a.coin = 0; }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  for (int video = 0; video < 3; ++video) {
    SCOPED_TRACE("video " + std::to_string(video + 1));
    ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown("btnADS"); }, "the free-advert button", 60));
    const long coin0 = coins(j);
    const int stn0 = StoreManager::actorInfo.stn;
    ASSERT_NO_FATAL_FAILURE(j.tap("btnADS"));
    ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("AdOverlay/countdown"); }, "the advert's countdown", 30));
    const long left0 = number(j.text("AdOverlay/countdown"));
    j.frames(2 * 55);
    EXPECT_LT(number(j.text("AdOverlay/countdown")), left0) << "the countdown runs";
    if (video == 1) {
      ASSERT_NO_FATAL_FAILURE(j.tap("AdOverlay/close"));  // the second one is skipped
    } else {
      j.waitFor([&] { return !j.shown("AdOverlay/countdown") || number(j.text("AdOverlay/countdown")) <= 0; },
                "the end of the video", 30);
      if (j.shown("AdOverlay/close")) {
        ASSERT_NO_FATAL_FAILURE(j.tap("AdOverlay/close"));
      }
    }
    j.frames(3 * 55);
    EXPECT_FALSE(j.shown("AdOverlay/countdown"));
    EXPECT_EQ(coins(j), coin0 + 60 + video) << "base reward plus one per video watched before";
    EXPECT_EQ(StoreManager::actorInfo.stn, stn0 + 1);
  }
  j.frames(55);
  EXPECT_FALSE(j.shown("btnADS")) << "after the third video the button waits out its cooldown";
}

// 6. The language switch in the menu relabels the HUD, the open panel and the NPCs' names.
void languageSwitch(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo&) {}));
  ASSERT_NO_FATAL_FAILURE(j.launch("en"));
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown(kHeroRankTitle); }, "the hall's HUD", 40));
  j.frames(30);
  const std::string hudBefore = j.text(kHeroRankTitle);
  const std::vector<std::string> namesBefore = j.textsUnder("tempUIRoot");
  ASSERT_FALSE(namesBefore.empty()) << "NPC names over the hall";
  ASSERT_NO_FATAL_FAILURE(j.tap("btnMenu"));
  const std::string menuBefore = j.text("MenuPanel/body/titleStrip/title");
  ASSERT_NO_FATAL_FAILURE(j.tap("language/btn"));
  ASSERT_NO_FATAL_FAILURE(j.tap("lanRoot/lan8"));  // Nederlands
  j.frames(10);
  EXPECT_NE(j.text(kHeroRankTitle), hudBefore) << "the HUD is relabelled";
  EXPECT_NE(j.text("MenuPanel/body/titleStrip/title"), menuBefore) << "the open panel is relabelled";
  EXPECT_NE(j.textsUnder("tempUIRoot"), namesBefore) << "the NPCs' names are relabelled";
}

// 7. A returning player whose stored profile cannot be read is told once.
void unreadableProfile(Journey& j) {
  {
    eng::Prefs& st = eng::Prefs::shared();
    ASSERT_EQ(st.open((j.dir.path() / "prefs.db").string()), eng::PrefsStatus::Ok);
    st.set(StoreManager::STORE_KEY_ACTOR, "not a profile at all");
    ASSERT_EQ(st.flush(), eng::PrefsStatus::Ok);
    st.close();
  }
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.shown("msgBox/panel/ok"); }, "the unreadable-profile notice", 40));
  ASSERT_NO_FATAL_FAILURE(j.tap("msgBox/panel/ok"));
  j.frames(55);
  EXPECT_FALSE(j.shown("msgBox/panel/ok"));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  j.runUntil([] { return false; }, 30);
  EXPECT_FALSE(j.shown("msgBox/panel/ok")) << "told once, not at every start";
}

// 8. Quit from the menu and start again: coins, frontier and ranks as they were.
void quitAndRestart(Journey& j) {
  ASSERT_NO_FATAL_FAILURE(j.prepareProfile([](ActorInfo& a) {
    a.city = 3;
    a.coin = 5000;
  }));
  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown("talentHero"); }, "the hall's HUD", 40));
  // Spend in this session, so only a save at quitting keeps it.
  ASSERT_NO_FATAL_FAILURE(j.tap("talentHero"));
  ASSERT_NO_FATAL_FAILURE(j.tap("talent1"));
  ASSERT_NO_FATAL_FAILURE(j.tap("btnUpgrade"));
  j.frames(10);
  while (j.shown("btnClose")) ASSERT_NO_FATAL_FAILURE(j.tap("btnClose"));
  j.frames(10);
  const long coinsShown = coins(j);
  const std::string rank = j.text(kHeroRank);
  ASSERT_LT(coinsShown, 5000) << "the talent was bought";
  EXPECT_EQ(rank, "1") << "and the hero's rank shows it";
  ASSERT_NO_FATAL_FAILURE(j.tap("btnMenu"));
  ASSERT_NO_FATAL_FAILURE(j.tap("btnQuit"));
  ASSERT_NO_FATAL_FAILURE(j.tap("confirmBox/panel/yes"));
  EXPECT_FALSE(j.runUntil([] { return false; }, 2)) << "the game ends";

  ASSERT_NO_FATAL_FAILURE(j.launch());
  ASSERT_NO_FATAL_FAILURE(j.waitFor([&] { return j.scene() == "base" && j.shown(kCoins); }, "the hall again", 40));
  j.frames(10);
  EXPECT_EQ(coins(j), coinsShown);
  EXPECT_EQ(j.text(kHeroRank), rank);
  EXPECT_EQ(StoreManager::actorInfo.city, 3);
}

struct JourneyCase {
  const char* name;
  void (*play)(Journey&);
  /// Why the row is left out for now ("" = it runs).
  const char* leftOut = "";
};

const JourneyCase kJourneys[] = {
    {"NewPlayer_GuideSpotlightLeadsThroughItsSteps", newPlayerGuide},
    {"NewPlayer_StorySkipHallFirstCityEnergyStaminaPotions", newPlayer},
    {"RefusedSpending_TipAndErrorSoundForEveryKind", refusedSpending},
    {"PetReviveRefused_NoPotionTipAndErrorSoundOnceNothingPaid", petReviveRefused},
    {"Death_DeathScreenBackToBaseCoinsKept", death},
    {"StageClear_BannerRewardCollectedOnceCounterRises", stageClear},
    {"FreeAdvert_OverlayCountdownPaidFinishedAndSkippedCooldownAfterThird", freeAdvert},
    {"LanguageSwitch_RelabelsHudPanelsAndNpcNames", languageSwitch},
    {"UnreadableProfile_NoticeShownOnce", unreadableProfile},
    {"QuitAndRestart_CoinsCityRanksKept", quitAndRestart},
};

class Journeys : public Journey, public ::testing::WithParamInterface<JourneyCase> {};

TEST_P(Journeys, Play) {
  const JourneyCase& c = GetParam();
  if (*c.leftOut) GTEST_SKIP() << c.leftOut;
  c.play(*this);
}

INSTANTIATE_TEST_SUITE_P(Table, Journeys, ::testing::ValuesIn(kJourneys),
                         [](const ::testing::TestParamInfo<JourneyCase>& i) { return std::string(i.param.name); });

}  // namespace


// Evolution and talents: what an evolution needs, what it takes, what it
// changes on screen and in the stored profile; talents within their caps; the
// stat sheet texts.
#include "PanelFixture.h"
#include "core/TextIds.h"

#include "core/Localization.h"
#include "ui/EvolutePanelView.h"
#include "ui/PanelKit.h"
#include "ui/TalentPanelView.h"

namespace {

/// A profile that meets every condition to evolve stage `id` of a kind.
void meetAll(int mode, int id) {
  // The profile is one static object, and record returns a reference into it, so the ranks set
  // through r and the purse set through a both land in what the panel will read.
  ActorInfo& a = StoreManager::actorInfo;
  Hero& r = TalentPanelView::record(mode);
  r.id = id;
  int level = 0, coins = 0, potions = 0;
  // A failed ASSERT leaves only this helper, not the calling test: the stage would be set by then,
  // but the ranks, coins and potions would not.
  ASSERT_TRUE(EvolutePanelView::priceOf(mode, id, level, coins, potions));
  // Spread the rank needed over the talents.
  r.s1 = r.s2 = r.s3 = r.s4 = r.s5 = 0;
  // Deals the ranks out in turn, so the five fields add up to exactly level and differ by at most
  // one. A level of 7 gives 2, 2, 1, 1, 1. Taking one rank from any single field therefore brings
  // the sum one below what the stage asks.
  for (int i = 0; i < level; ++i) {
    int* s[] = {&r.s1, &r.s2, &r.s3, &r.s4, &r.s5};
    ++*s[i % 5];
  }
  // The surplus of 37 coins and 2 potions is what must be left after a payment. With the exact
  // price, a purse emptied to zero would look the same as a purse charged correctly.
  a.coin = coins + 37;
  a.stn = potions + 2;
}

// The success flag is dropped here. The outputs start at 0, so a stage for which priceOf writes
// nothing comes back as costing 0.
int priceCoins(int mode, int id) {
  int l = 0, c = 0, p = 0;
  EvolutePanelView::priceOf(mode, id, l, c, p);
  return c;
}
int pricePotions(int mode, int id) {
  int l = 0, c = 0, p = 0;
  EvolutePanelView::priceOf(mode, id, l, c, p);
  return p;
}

}  // namespace

// Each round starts from a profile that meets every condition and then breaks a single one, so the
// refusal can be traced to that condition alone.
TEST_F(PanelTest, EvolutionRefusedForEachUnmetConditionChangesNothing) {
  struct Case {
    const char* what;
    int mode, stage;
    // A plain function pointer is enough because the lambdas capture nothing: they reach the
    // profile through its static object and get mode and stage as arguments.
    void (*breakIt)(int mode, int stage);
  } cases[] = {
      {"rank one short", 0, 1, [](int m, int) { TalentPanelView::record(m).s1 -= 1; }},
      {"coins one short", 0, 1, [](int m, int s) { StoreManager::actorInfo.coin = priceCoins(m, s) - 1; }},
      {"potions one short", 0, 1, [](int m, int s) { StoreManager::actorInfo.stn = pricePotions(m, s) - 1; }},
      {"pet coins short", 1, 4, [](int m, int s) { StoreManager::actorInfo.coin = priceCoins(m, s) - 1; }},
      {"pet rank short", 1, 4, [](int m, int) { TalentPanelView::record(m).s5 -= 1; }},
      {"gun potions short", 2, 9, [](int m, int s) { StoreManager::actorInfo.stn = pricePotions(m, s) - 1; }},
  };
  auto* evo = panels->evolute.get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The profile is static and outlives a round, so it is rebuilt here. Otherwise the shortage
    // made by one case would still be there in the next.
    StoreManager::reset();
    StoreManager::useStore(&prefs);
    // Must stay false in this test: when it is set the potions are waived, and the two potion
    // cases would evolve instead of being refused.
    StoreManager::actorInfo.sh = false;
    meetAll(c.mode, c.stage);
    // Guards the potion cases. With a price of 0, "one short" would store -1 potions and no longer
    // describe a real shortage.
    ASSERT_GT(pricePotions(c.mode, c.stage), 0) << "the shipped ladder asks for potions there";
    // The condition is broken before the panel opens, so the three flags checked below already
    // show it. The next test breaks it after opening instead.
    c.breakIt(c.mode, c.stage);
    hud->showEvolutePanel(c.mode);
    EXPECT_FALSE(evo->t1ok && evo->t2ok && evo->t3ok);
    // A full copy, so the comparison after the tap covers the stage, the ranks and both currencies
    // at once.
    const ActorInfo before = StoreManager::actorInfo;
    // Opening the panel may leave sounds running. Stopping them means an error clip heard below
    // was started by the tap.
    quiet();
    evo->clickEvolute();
    EXPECT_EQ(StoreManager::actorInfo, before) << "a refused evolution changes nothing";
    EXPECT_NE(popups->tipsTop.msgTxt.find(DEF::getLLStr(EvolutePanelView::TIP_CONDITIONS)), std::string::npos);
    EXPECT_TRUE(playing(SoundIds::SOUND_ERROR));
    EXPECT_TRUE(active(evo->panelRoot)) << "the panel stays open";
  }
}

// The flags computed on opening go stale when the purse changes under an open panel, so the tap
// has to look at the profile again. Both halves matter: each currency is missing once while the
// other is sufficient, which would expose a payment that takes the first and then fails on the
// second.
TEST_F(PanelTest, EvolutionChecksAgainOnTheTapAndTakesBothOrNeither) {
  auto* evo = panels->evolute.get();
  meetAll(0, 1);
  hud->showEvolutePanel(0);
  ASSERT_TRUE(evo->t1ok && evo->t2ok && evo->t3ok);
  // The potions went elsewhere while the panel was open: coins must stay.
  StoreManager::actorInfo.stn = 0;
  // Taken after the potions are removed, so this change made by the test itself is not counted as
  // a difference.
  const ActorInfo before = StoreManager::actorInfo;
  evo->clickEvolute();
  EXPECT_EQ(StoreManager::actorInfo, before);
  // The coins went instead.
  StoreManager::actorInfo.stn = pricePotions(0, 1);
  // The potions are now exactly at the price, which is enough, so the missing coins are the only
  // reason left to refuse.
  StoreManager::actorInfo.coin = 0;
  const ActorInfo before2 = StoreManager::actorInfo;
  evo->clickEvolute();
  EXPECT_EQ(StoreManager::actorInfo, before2);
}

// Runs the whole path for hero, pet and gun: pay, move to stage 2, hand over to the talent panel,
// reopen with the next prices, then save and load.
TEST_F(PanelTest, EvolutionAcceptedChangesStagePricesTemplateAndStoredProfile) {
  struct Case {
    int mode;
    // Builds the template path expected for a stage. Hero and pet paths use the stage number
    // itself, while gun paths use the modelID of the stage's table row, so the gun stage cannot be
    // used directly as a file number.
    std::string (*templ)(int stage);
  } cases[] = {
      {0, [](int s) { return "Prefabs/Hero/" + std::to_string(s); }},
      {1, [](int s) { return "Prefabs/Pet/" + std::to_string(s); }},
      {2, [](int s) { return "Prefabs/Gun/" + std::to_string(DataTableManager::gunTable.at(s).modelID); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    StoreManager::reset();
    StoreManager::useStore(&prefs);
    StoreManager::loadState = StoreManager::LoadState::Read;  // the profile written by the previous round
    StoreManager::actorInfo.sh = false;
    meetAll(c.mode, 1);
    const ActorInfo before = StoreManager::actorInfo;
    // A copy rather than a reference, because the evolution changes this same record and the old
    // ranks are needed for the comparison.
    const Hero ranks = TalentPanelView::record(c.mode);
    hud->showEvolutePanel(c.mode);
    panels->evolute->clickEvolute();
    frames(1);

    const Hero& r = TalentPanelView::record(c.mode);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.rank(), ranks.rank()) << "talent ranks are kept";
    // With the surplus from meetAll this comes to 37 coins, and the line below to 2 potions.
    EXPECT_EQ(StoreManager::actorInfo.coin, before.coin - priceCoins(c.mode, 1));
    EXPECT_EQ(StoreManager::actorInfo.stn, before.stn - pricePotions(c.mode, 1));
    EXPECT_FALSE(active(panels->evolute->panelRoot));
    // The talent panel of that kind opens over it, showing the new stage.
    ASSERT_TRUE(active(panels->talent->panelRoot));
    EXPECT_EQ(panels->talent->mode, c.mode);
    // The expected name is read from a freshly built template instead of being cut from the path,
    // since the root node's name is whatever the template says. The comparison is with a whole
    // list, so a leftover preview of stage 1 would fail it too.
    EXPECT_EQ(previews(panels->talent->stageRoot.get()), std::vector<std::string>{templateName(c.templ(2))});
    // The evolution panel now asks the prices of stage 2.
    panels->talent->hide();
    hud->showEvolutePanel(c.mode);
    int level = 0, coins = 0, potions = 0;
    // The prices are read for stage 2, the stage just reached, because a row holds the cost of
    // leaving its stage.
    ASSERT_TRUE(EvolutePanelView::priceOf(c.mode, 2, level, coins, potions));
    EXPECT_NE(text(panels->evolute->txtRankNeedNum).find("R" + std::to_string(level)), std::string::npos);
    EXPECT_NE(text(panels->evolute->txtCostNeedNum).find(std::to_string(coins)), std::string::npos);
    EXPECT_EQ(previews(panels->evolute->stageRootNow.get()), std::vector<std::string>{templateName(c.templ(2))});
    // Having arrived at 2, the panel must offer 3. If only the current side were refreshed, this
    // holder would still show stage 2.
    EXPECT_EQ(previews(panels->evolute->stageRootNext.get()), std::vector<std::string>{templateName(c.templ(3))});
    panels->evolute->hide();
    // And the stage survives a restart.
    restart();
    EXPECT_EQ(TalentPanelView::record(c.mode).id, 2);
  }
}

TEST_F(PanelTest, WaivedPotionsAndAFreeStageEvolveWithoutAPayment) {
  // With `sh` the potions are waived; a stage priced at 0 coins is no payment.
  auto& row = const_cast<ModelHero&>(DataTableManager::heroTable.at(1));
  // The tables are loaded once for the suite, not for each test, so this price must be put back or
  // later tests would find stage 1 free.
  const int oldPrice = row.price;
  row.price = 0;
  meetAll(0, 1);
  StoreManager::actorInfo.sh = true;
  StoreManager::actorInfo.stn = 0;
  // Five coins are below any surplus meetAll leaves, and they must still be there at the end: free
  // means nothing is taken, not that a small sum is.
  StoreManager::actorInfo.coin = 5;
  hud->showEvolutePanel(0);
  EXPECT_FALSE(active(panels->evolute->hideItem)) << "the potion row is hidden";
  panels->evolute->clickEvolute();
  // Restored right after the tap and ahead of the checks, as nothing below needs the changed row.
  row.price = oldPrice;
  EXPECT_EQ(StoreManager::actorInfo.hero.id, 2);
  EXPECT_EQ(StoreManager::actorInfo.coin, 5);
  EXPECT_EQ(StoreManager::actorInfo.stn, 0);
}

TEST_F(PanelTest, LastStageShowsOnlyTheCurrentOneAndRefuses) {
  StoreManager::actorInfo.gun.id = 10;
  // Plenty of coins, so the refusal cannot be put down to an empty purse.
  StoreManager::actorInfo.coin = 99999999;
  hud->showEvolutePanel(2);
  frames(1);
  EXPECT_FALSE(active(panels->evolute->nextItemRoot));
  // Hiding the item is not enough: no model of a stage 11 may be built either.
  EXPECT_EQ(previews(panels->evolute->stageRootNext.get()).size(), 0u);
  const ActorInfo before = StoreManager::actorInfo;
  panels->evolute->clickEvolute();
  EXPECT_EQ(StoreManager::actorInfo, before);
  EXPECT_NE(popups->tipsTop.msgTxt.find(DEF::getLLStr(EvolutePanelView::TIP_CONDITIONS)), std::string::npos);
}

TEST_F(PanelTest, HeroPreviewIsAPictureWithItsGun) {
  // Hero and gun get different stages, so a preview that used one number for both would show the
  // wrong template.
  StoreManager::actorInfo.hero.id = 3;
  StoreManager::actorInfo.gun.id = 4;
  hud->clickTalent0();
  frames(1);
  eng::Node* holder = panels->talent->stageRoot.get();
  ASSERT_EQ(holder->childCount(), 1u);
  eng::Node* h = holder->child(0);
  EXPECT_EQ(h->name, templateName("Prefabs/Hero/3"));
  EXPECT_EQ(h->getComponentInChildren<GameActor>(true), nullptr) << "no hero behaviour in a preview";
  EXPECT_EQ(h->layer(), DEF::LAYER_UI);
  // The gun hangs on a node inside the hero's own hierarchy rather than beside the hero, which is
  // why the holder has a single child.
  eng::Node* mount = h->findDeep("gunRoot");
  ASSERT_NE(mount, nullptr);
  ASSERT_EQ(mount->childCount(), 1u);
  EXPECT_EQ(mount->child(0)->name, templateName("Prefabs/Gun/" + std::to_string(DataTableManager::gunTable.at(4).modelID)));
  panels->talent->hide();
  frames(1);
  EXPECT_EQ(previews(holder).size(), 0u) << "previews live only while the panel is shown";
}

// --- talents ---------------------------------------------------------------------------------

TEST_F(PanelTest, TalentRefusedAtItsCapsAndRaisedOtherwise) {
  struct Case {
    const char* what;
    // talent counts from 1, and rank is the value before the tap. A stage's cap can be lifted by
    // evolving: 5 is refused at hero stage 1 and becomes 6 at stage 2. Rank 20 is the end whatever
    // the stage, and has its own text.
    int mode, stage, talent, rank;
    bool raised;
    int tip;  ///< red tip of a refusal
  } cases[] = {
      {"hero stage 1 at 5", 0, 1, 2, 5, false, TalentPanelView::TIP_CAPPED},
      {"hero stage 2 at 5", 0, 2, 2, 5, true, 0},
      {"pet stage 7 at 20 (rank limit)", 1, 7, 3, 20, false, TalentPanelView::TEXT_MAX},
      {"gun stage 10 at 20", 2, 10, 1, 20, false, TalentPanelView::TEXT_MAX},
      {"gun stage 3 at 8", 2, 3, 4, 8, true, 0},
      {"gun stage 3 at 9", 2, 3, 4, 9, false, TalentPanelView::TIP_CAPPED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreManager::reset();
    StoreManager::useStore(&prefs);
    Hero& r = TalentPanelView::record(c.mode);
    r.id = c.stage;
    // Pointers into the live record, so the same array sets the starting rank and reads the result
    // after the tap.
    int* s[] = {&r.s1, &r.s2, &r.s3, &r.s4, &r.s5};
    *s[c.talent - 1] = c.rank;
    // Enough coins for the raises in the table, so a refusal comes from the rank and not from the
    // price.
    StoreManager::actorInfo.coin = 9999999;
    panels->talent->showItem(c.mode);
    panels->talent->showUpgrade(c.mode, c.talent);
    auto* up = panels->talent->upgradePanel.get();
    // Emptied so that a tip left by an earlier case cannot satisfy the search below.
    popups->tips.msgTxt.clear();
    const ActorInfo before = StoreManager::actorInfo;
    up->clickUpgrade();
    if (c.raised) {
      EXPECT_EQ(*s[c.talent - 1], c.rank + 1);
      EXPECT_LT(StoreManager::actorInfo.coin, before.coin);
      EXPECT_NE(text(up->talentName).find("R" + std::to_string(c.rank + 1)), std::string::npos) << "view refilled";
    } else {
      EXPECT_EQ(StoreManager::actorInfo, before);
      EXPECT_NE(popups->tips.msgTxt.find(DEF::getLLStr(c.tip)), std::string::npos) << popups->tips.msgTxt;
    }
    panels->talent->hide();
  }
}

TEST_F(PanelTest, TalentCellsShowLockMaxAndPrices) {
  auto& a = StoreManager::actorInfo;
  a.hero.id = 1;
  a.hero.s2 = 5;
  a.coin = 0;
  hud->clickTalent0();
  // Talents are numbered from 1 and the cells are stored from 0.
  auto cell = [&](int n) { return panels->talent->talents[size_t(n - 1)].get(); };
  EXPECT_NE(text(cell(2)->skillPrice).find("Lock"), std::string::npos);
  EXPECT_EQ(text(cell(2)->skillLevel), "R5");
  const auto* row = TalentCellView::getCurModelTalentHero(1, a.hero, 0);
  ASSERT_NE(row, nullptr);
  // The purse is empty, so this uncapped talent shows its price in red, while talent 2 at its cap
  // shows the lock instead of a price.
  EXPECT_EQ(text(cell(1)->skillPrice), DEF::getRedText(std::to_string(row->price) + "$")) << "red while short";
  panels->talent->showUpgrade(0, 2);
  auto* up = panels->talent->upgradePanel.get();
  EXPECT_EQ(text(up->txtUpgradePrice), DEF::getRedText(DEF::getLLStr(TalentPanelView::TEXT_EVOLVE_TO_UNLOCK)));
  EXPECT_EQ(up->btnUpgrade.get()->color, DEF::COLOR_DEEP_GREY);
  // Rank 0: no current effect line, only the next rank's.
  panels->talent->showUpgrade(0, 3);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test: the
  // text for the next rank comes first, with no current effect before it.
  EXPECT_EQ(text(up->desc).rfind(DEF::getYellowText(DEF::getLLStr(TalentPanelView::TEXT_NEXT)), 0), 0u);
  // At 20 the button goes and the label reads the max text in gold.
  a.pet.id = 7;
  a.pet.s1 = 20;
  panels->talent->showItem(1);
  EXPECT_NE(text(cell(1)->skillPrice).find("Max"), std::string::npos);
  panels->talent->showUpgrade(1, 1);
  EXPECT_FALSE(active(eng::Ref<eng::Node>(up->btnUpgrade.get()->node())));
  EXPECT_EQ(text(up->txtUpgradePrice), DEF::getGoldText(DEF::getLLStr(TalentPanelView::TEXT_MAX)));
}

TEST_F(PanelTest, PetTalentRaisesTheHudPetMaximumAtOnce) {
  auto& a = StoreManager::actorInfo;
  a.pet.id = 2;
  a.coin = 9999999;
  // Called after the pet's stage is set, so the baseline belongs to stage 2 and not to the profile
  // the fixture began with.
  hud->resetMaxPetHp();
  const float before = hud->maxPetHp;
  panels->talent->showItem(1);
  panels->talent->showUpgrade(1, 2);
  // The test does not call resetMaxPetHp again after this tap, so the new maximum has to come from
  // the upgrade itself.
  panels->talent->upgradePanel->clickUpgrade();
  EXPECT_EQ(a.pet.s2, 1);
  EXPECT_FLOAT_EQ(hud->maxPetHp, before + TalentCellView::getCurModelTalentPet(2, a.pet, 0)->inc);
}

// Values are cut to one decimal, not rounded: 2.57 gives 2.5 and 12.99 gives 12.9. A whole number
// loses its decimal, and anything below 0.1, negatives included, reads 0.1 so that no effect is
// shown as nothing.
TEST(TalentTexts, NumberFormatting) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {{0, "0.1"}, {-3, "0.1"}, {0.05f, "0.1"}, {2.57f, "2.5"}, {3.0f, "3"}, {12.99f, "12.9"}, {40, "40"}};
  for (const auto& c : cases) EXPECT_EQ(TalentUpgradeView::f2s(c.in), c.out) << c.in;
}

TEST_F(PanelTest, StatSheetReadsTheStageRowAndTheTalents) {
  // Gun rows: the interval line is 1000 / shots per second, as an integer, in the text table's milliseconds.
  for (const ModelGun& g : DataTableManager::gunTable) {
    const std::string sheet = TalentPanelView::getHeroInfo(2, g.id);
    // The interval is cut, not rounded: 3 shots per second read as 333. The newline is part of the
    // search, so a longer number or a different unit would not match.
    const std::string want = DEF::getLLStr(1040) + ": " + std::to_string(int(1 / g.shotSpd * 1000)) +
                             DEF::getLLStr(TextIds::UNIT_MILLISECONDS) + "\n";
    EXPECT_NE(sheet.find(want), std::string::npos) << sheet;
  }
  auto& a = StoreManager::actorInfo;
  // A rank above 0 makes the talent add to the sheet, so leaving it out would change the first
  // line.
  a.hero.s2 = 3;
  const ModelHero& b = DataTableManager::heroTable.at(2);
  const float t2 = TalentCellView::getCurModelTalentHero(2, a.hero, 0)->inc;
  const std::string sheet = TalentPanelView::getHeroInfo(0, 2);
  // The bonus is added before the cut to an integer; cutting both parts first could lose a point
  // when their fractions add up to one.
  EXPECT_EQ(sheet.rfind(DEF::getLLStr(1031) + ": " + std::to_string(int(b.hp + t2)) + "\n", 0), 0u) << sheet;
  EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), 4);
  // 5 is no known kind, and it gives an empty sheet rather than a failure.
  EXPECT_EQ(TalentPanelView::getHeroInfo(5, 1), "");
}

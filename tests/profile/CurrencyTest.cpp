/*
 * Runs each currency and quantity operation of StoreManager from a known profile and checks both
 * the new amount and the side effects around it. Two tests are tables: a row sets one starting
 * state, runs one operation and compares the outcome with what the row expects. The operations
 * work on the class-wide StoreManager::actorInfo, so each row rebuilds that profile and clears the
 * counters first. Tips, error sounds and user-info events arrive through the hooks the fixture
 * installs, and the remaining tests cover refusals and maxima when such hooks are absent.
 */
#include <functional>

#include "ProfileFixture.h"

namespace {
// Stands for the parameter in the expected (text, param) pair of a tip that is shown without one,
// as in the coin and stn refusals.
constexpr int N = StoreHooks::kNoParam;
}

TEST_F(ProfileTest, CurrencyRules) {
  // One row of the table. A row describes the whole visible effect of an operation, so an extra
  // tip, sound, event or save request fails it just as a wrong amount does.
  struct Case {
    const char* name;
    std::function<void(ActorInfo&)> before;
    // Wrapping void operations to return true lets one comparison serve them and the cost
    // functions, whose false means that nothing was taken.
    std::function<bool()> op;  // returns the operation's result (true for void ones)
    bool result;
    std::function<bool(const ActorInfo&)> after;
    // Compared as a whole list, so an empty list asserts that no tip was shown, and a refusal must
    // show its tip exactly once.
    std::vector<std::pair<int, int>> tips;
    int sounds;
    bool saveRequested;
    // Successful coin and diamond changes expect one event. Changes to stn and m_eng expect none,
    // and so do refused or ignored operations.
    int events;
  };
  using S = StoreManager;
  // The rows sit on the edges of each rule. For example, 199999990 + 100 would be 200000090 and is
  // held at 199999999, while diamonds pass that figure (199999999 + 5 = 200000004) and stop only
  // at the int maximum. Costs are tried at exactly the held amount and at one more: with 10 coins,
  // 10 succeeds and 11 is refused with the 10 left in place.
  const Case cases[] = {
      {"addCoin adds and requests a save", [](ActorInfo& a) { a.coin = 10; }, [] { S::addCoin(5); return true; },
       true, [](const ActorInfo& a) { return a.coin == 15; }, {}, 0, true, 1},
      {"addCoin caps at 199,999,999", [](ActorInfo& a) { a.coin = 199999990; },
       [] { S::addCoin(100); return true; }, true, [](const ActorInfo& a) { return a.coin == 199999999; }, {}, 0,
       true, 1},
      {"addCoin of int max does not wrap", [](ActorInfo& a) { a.coin = 199999999; },
       [] { S::addCoin(2147483647); return true; }, true, [](const ActorInfo& a) { return a.coin == 199999999; },
       {}, 0, true, 1},
      {"addCoin(0) does nothing", [](ActorInfo& a) { a.coin = 10; }, [] { S::addCoin(0); return true; }, true,
       [](const ActorInfo& a) { return a.coin == 10; }, {}, 0, false, 0},
      {"addCoin(-5) does nothing", [](ActorInfo& a) { a.coin = 10; }, [] { S::addCoin(-5); return true; }, true,
       [](const ActorInfo& a) { return a.coin == 10; }, {}, 0, false, 0},
      {"costCoin(0) is false and silent", [](ActorInfo& a) { a.coin = 10; }, [] { return S::costCoin(0); }, false,
       [](const ActorInfo& a) { return a.coin == 10; }, {}, 0, false, 0},
      {"costCoin(-3) is false and silent", [](ActorInfo& a) { a.coin = 10; }, [] { return S::costCoin(-3); },
       false, [](const ActorInfo& a) { return a.coin == 10; }, {}, 0, false, 0},
      {"costCoin of exactly the held amount leaves 0", [](ActorInfo& a) { a.coin = 10; },
       [] { return S::costCoin(10); }, true, [](const ActorInfo& a) { return a.coin == 0; }, {}, 0, true, 1},
      {"costCoin of more than held: tip 14, error sound", [](ActorInfo& a) { a.coin = 10; },
       [] { return S::costCoin(11); }, false, [](const ActorInfo& a) { return a.coin == 10; }, {{14, N}}, 1,
       false, 0},
      {"addDiamond adds, no cap", [](ActorInfo& a) { a.diamond = 199999999; },
       [] { S::addDiamond(5); return true; }, true, [](const ActorInfo& a) { return a.diamond == 200000004; }, {},
       0, true, 1},
      {"addDiamond saturates at int max", [](ActorInfo& a) { a.diamond = 2147483600; },
       [] { S::addDiamond(1000); return true; }, true,
       [](const ActorInfo& a) { return a.diamond == 2147483647; }, {}, 0, true, 1},
      {"addDiamond(0) does nothing", [](ActorInfo&) {}, [] { S::addDiamond(0); return true; }, true,
       [](const ActorInfo& a) { return a.diamond == 0; }, {}, 0, false, 0},
      {"addDiamond(-1) does nothing", [](ActorInfo&) {}, [] { S::addDiamond(-1); return true; }, true,
       [](const ActorInfo& a) { return a.diamond == 0; }, {}, 0, false, 0},
      {"costDiamond(0) is false", [](ActorInfo& a) { a.diamond = 3; }, [] { return S::costDiamond(0); }, false,
       [](const ActorInfo& a) { return a.diamond == 3; }, {}, 0, false, 0},
      {"costDiamond spends", [](ActorInfo& a) { a.diamond = 3; }, [] { return S::costDiamond(3); }, true,
       [](const ActorInfo& a) { return a.diamond == 0; }, {}, 0, true, 1},
      {"costDiamond short: tip 1127 with text 5001, no sound", [](ActorInfo& a) { a.diamond = 3; },
       [] { return S::costDiamond(4); }, false, [](const ActorInfo& a) { return a.diamond == 3; }, {{1127, 5001}},
       0, false, 0},
      {"addStn takes a negative amount", [](ActorInfo& a) { a.stn = 2; }, [] { S::addStn(-5); return true; }, true,
       [](const ActorInfo& a) { return a.stn == -3; }, {}, 0, true, 0},
      {"addStn adds", [](ActorInfo& a) { a.stn = 2; }, [] { S::addStn(3); return true; }, true,
       [](const ActorInfo& a) { return a.stn == 5; }, {}, 0, true, 0},
      {"costStn(0) is false", [](ActorInfo& a) { a.stn = 2; }, [] { return S::costStn(0); }, false,
       [](const ActorInfo& a) { return a.stn == 2; }, {}, 0, false, 0},
      {"costStn spends", [](ActorInfo& a) { a.stn = 2; }, [] { return S::costStn(2); }, true,
       [](const ActorInfo& a) { return a.stn == 0; }, {}, 0, true, 0},
      {"costStn short: tip 24, error sound", [](ActorInfo& a) { a.stn = 2; }, [] { return S::costStn(3); }, false,
       [](const ActorInfo& a) { return a.stn == 2; }, {{24, N}}, 1, false, 0},
      // A reward's money mode picks its currency; an unknown mode credits nothing.
      {"grant coins", [](ActorInfo& a) { a.coin = 10; }, [] { S::grant(S::GRANT_COIN, 5); return true; }, true,
       [](const ActorInfo& a) { return a.coin == 15 && a.diamond == ActorInfo{}.diamond; }, {}, 0, true, 1},
      {"grant diamonds", [](ActorInfo& a) { a.diamond = 1; }, [] { S::grant(S::GRANT_DIAMOND, 2); return true; },
       true, [](const ActorInfo& a) { return a.diamond == 3 && a.coin == ActorInfo{}.coin; }, {}, 0, true, 1},
      {"grant gun energy (no save request)", [](ActorInfo& a) { a.m_eng = 10; },
       [] { S::grant(S::GRANT_ENERGY, 5); return true; }, true, [](const ActorInfo& a) { return a.m_eng == 15; }, {},
       0, false, 0},
      {"grant stamina potions", [](ActorInfo& a) { a.stn = 2; }, [] { S::grant(S::GRANT_POTION, 3); return true; },
       true, [](const ActorInfo& a) { return a.stn == 5; }, {}, 0, true, 0},
      {"grant in an unknown mode credits nothing", [](ActorInfo& a) { a.coin = 10; },
       [] { S::grant(4, 7); S::grant(-1, 7); return true; }, true,
       [](const ActorInfo& a) {
         // A default profile supplies the expected values of the other currencies, so the row
         // still holds if the starting amounts change.
         const ActorInfo d;
         return a.coin == 10 && a.diamond == d.diamond && a.stn == d.stn && a.m_eng == d.m_eng;
       },
       {}, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture sets up once per test, not per row, so without this reset a row would start from
    // the amounts and the save request left by the row before.
    StoreManager::actorInfo = ActorInfo{};
    StoreManager::saveFlag = false;
    tips.clear();
    errorSounds = userInfoEvents = 0;
    // Runs after the reset and before the operation, since it changes only the field the row cares
    // about and leaves the rest at default.
    c.before(StoreManager::actorInfo);
    // The operation runs here, exactly once. The checks below read the state it left, so they have
    // to follow it.
    EXPECT_EQ(c.op(), c.result);
    EXPECT_TRUE(c.after(StoreManager::actorInfo));
    EXPECT_EQ(tips, c.tips);
    EXPECT_EQ(errorSounds, c.sounds);
    EXPECT_EQ(StoreManager::saveFlag, c.saveRequested);
    EXPECT_EQ(userInfoEvents, c.events);
  }
}

TEST_F(ProfileTest, RefusalsWorkWithoutHooks) {
  // Drops the tip and sound hooks that SetUp installed. Each refusal below would normally use at
  // least one of them, and must still return false when there is nothing to call.
  StoreHooks::reset();
  StoreManager::actorInfo.coin = 0;
  EXPECT_FALSE(StoreManager::costCoin(1));
  // A default profile starts with 5 stn and 0 diamonds, so 100 and 1 are both out of reach without
  // setting those fields.
  EXPECT_FALSE(StoreManager::costStn(100));
  EXPECT_FALSE(StoreManager::costDiamond(1));
}

TEST_F(ProfileTest, BoundedQuantityRules) {
  // A row for a quantity with a ceiling or a floor. These operations return nothing that is
  // checked, so the row compares the field and the number of display refreshes.
  struct Case {
    const char* name;
    // A pointer to member lets one loop set and read m_hp, m_pet_hp, m_eng or m_str without a
    // branch for each.
    double ActorInfo::*field;
    double start;
    std::function<void()> op;
    double want;
    // Zero for rows where the value does not move: an operation already at its limit must not
    // refresh the display.
    int refreshes;
  };
  using S = StoreManager;
  // The limit applies to the result of a change, not to a value already beyond it: 140 + 30
  // becomes 150, but 170 + 1 stays 170 and is not cut to 150. Stamina costs are all or nothing, so
  // 39.5 against a cost of 40 stays 39.5, whereas reduceEngry takes 2 from 0.5 and stops at 0.
  const Case cases[] = {
      {"addHp caps at the hero's maxHp", &ActorInfo::m_hp, 140, [] { S::addHp(30); }, 150, 1},
      {"addHp at maxHp does nothing", &ActorInfo::m_hp, 150, [] { S::addHp(30); }, 150, 0},
      {"addHp above maxHp does not lower it", &ActorInfo::m_hp, 170, [] { S::addHp(1); }, 170, 0},
      {"addHp takes a negative amount", &ActorInfo::m_hp, 50, [] { S::addHp(-20); }, 30, 1},
      {"remHp floors at 0", &ActorInfo::m_hp, 10, [] { S::remHp(25); }, 0, 1},
      {"remHp at 0 does nothing", &ActorInfo::m_hp, 0, [] { S::remHp(5); }, 0, 0},
      {"addPetHp caps at the pet's maxHp", &ActorInfo::m_pet_hp, 290, [] { S::addPetHp(50); }, 300, 1},
      {"remPetHp floors at 0", &ActorInfo::m_pet_hp, 3, [] { S::remPetHp(9); }, 0, 1},
      {"remPetHp at 0 does nothing", &ActorInfo::m_pet_hp, 0, [] { S::remPetHp(9); }, 0, 0},
      {"addEngry caps at m_max_engry", &ActorInfo::m_eng, 240, [] { S::addEngry(30); }, 250, 1},
      {"addEngry at the maximum does nothing", &ActorInfo::m_eng, 250, [] { S::addEngry(30); }, 250, 0},
      {"reduceEngry floors at 0", &ActorInfo::m_eng, 0.5, [] { S::reduceEngry(2); }, 0, 1},
      {"addStrmina(30) at 90 leaves 100", &ActorInfo::m_str, 90, [] { S::addStrmina(30); }, 100, 1},
      {"addStrmina at 100 does nothing", &ActorInfo::m_str, 100, [] { S::addStrmina(30); }, 100, 0},
      {"costStrmina takes the cost", &ActorInfo::m_str, 40, [] { S::costStrmina(40); }, 0, 1},
      {"costStrmina short is not taken", &ActorInfo::m_str, 39.5, [] { S::costStrmina(40); }, 39.5, 0},
  };
  int refreshes = 0;
  // The three maxima differ from the fallback values 100, 200 and 200 used without a hook, so a
  // result of 150, 300 or 250 shows that the hook was asked.
  StoreHooks::heroMaxHp = [] { return std::optional<double>(150); };
  StoreHooks::petMaxHp = [] { return std::optional<double>(300); };
  StoreHooks::heroMaxEngry = [] { return std::optional<double>(250); };
  // One counter serves the four refresh hooks. A row therefore proves how many refreshes happened,
  // not which hook was called.
  StoreHooks::updateHp = StoreHooks::updatePetHp = StoreHooks::updateGunEngry = StoreHooks::updateStrmina =
      [&] { ++refreshes; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreManager::actorInfo = ActorInfo{};
    StoreManager::saveFlag = false;
    refreshes = 0;
    StoreManager::actorInfo.*c.field = c.start;
    c.op();
    EXPECT_DOUBLE_EQ(StoreManager::actorInfo.*c.field, c.want);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_FALSE(StoreManager::saveFlag) << "the periodic save covers bounded quantities";
  }
}

TEST_F(ProfileTest, MaximaFallBackToStartValuesWithoutALiveHero) {
  StoreManager::actorInfo.m_hp = 99;
  // SetUp leaves heroMaxHp uninstalled, so the ceiling is the starting 100: 99 + 50 would be 149
  // and stops there.
  StoreManager::addHp(50);
  EXPECT_EQ(StoreManager::actorInfo.m_hp, 100);
  StoreHooks::heroMaxHp = [] { return std::optional<double>(); };  // hook installed, no hero now
  StoreManager::actorInfo.m_eng = 0;
  StoreManager::addEngry(500);
  // 0 + 500 stops at 200, the energy a new profile starts with.
  EXPECT_EQ(StoreManager::actorInfo.m_eng, 200);
  StoreManager::actorInfo.m_pet_hp = 350;  // a strong pet's hit points are kept
  StoreManager::addPetHp(5);
  // 350 is already above the fallback maximum of 200, so the 5 is not added and the value is not
  // pulled down either.
  EXPECT_EQ(StoreManager::actorInfo.m_pet_hp, 350);
}

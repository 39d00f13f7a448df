#pragma once
// A save store on a fresh preferences file, with hooks that record tips,
// error sounds and user-info events. Every class-wide instance is reset.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "platform/Prefs.h"
#include "platform/Time.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "support/TempDir.h"

class ProfileTest : public ::testing::Test {
 protected:
  TempDir dir;
  eng::Prefs prefs;
  std::vector<std::pair<int, int>> tips;  // (text, param)
  int errorSounds = 0;
  int userInfoEvents = 0;

  std::string path() const { return dir.file("prefs.db"); }

  void SetUp() override {
    resetAll();
    ASSERT_EQ(prefs.open(path()), eng::PrefsStatus::Ok);
    StoreManager::useStore(&prefs);
    installHooks();
  }
  void TearDown() override { resetAll(); }

  void resetAll() {
    StoreManager::reset();
    StoreHooks::reset();
    EventManager::resetForTests();
    eng::Time::reset();
  }
  void installHooks() {
    StoreHooks::showRedTipsTop = [this](int t, int p) { tips.emplace_back(t, p); };
    StoreHooks::playError = [this] { ++errorSounds; };
    EventManager::getInstance()->addEventListener(
        EventManager::EVENT_REF_USER_INFO, {this, [this](const std::any&) { ++userInfoEvents; }});
  }
  /// A new run of the game on the same file: memory state gone, store reopened.
  void restart() {
    resetAll();
    prefs.close();
    ASSERT_EQ(prefs.open(path()), eng::PrefsStatus::Ok);
    StoreManager::useStore(&prefs);
    installHooks();
  }
};

/// A profile with every field away from its default.
inline ActorInfo fullProfile() {
  ActorInfo a;
  a.lan = 7;
  a.mapH = 2;
  a.coin = 123456;
  a.diamond = 42;
  a.p = false;
  a.sh = false;
  a.rt = true;
  a.stn = 17;
  a.logDays = 3;
  a.adtime = 9;
  a.addelay = 12.6;
  a.city = 23;
  a.m_hp = 87.25;
  a.m_pet_hp = 0.1;
  a.m_eng = 150.5;
  a.m_str = 33.3;
  a.soundOn = false;
  a.musicOn = false;
  a.g1 = true;
  a.qh = 0;
  a.day = 11;
  a.dgt = 4;
  a.dgt1 = 5;
  a.lrt = 1.5e9;
  a.lrt_99 = -2.75;
  a.dgt_99 = 6;
  a.isNew = false;
  a.storyList = {5, 1, 3, 3, 12};
  a.crList = {2, 1};
  a.cm = 8;
  a.cmf = true;
  a.isGoogle = true;
  a.loadCloudTime1 = 99.5;
  a.tg1 = 2;
  a.hero = {4, 1, 2, 3, 4, 5};
  a.gun = {9, 10, 0, 20, 7, 1};
  a.pet = {3, 0, 9, 0, 9, 0};
  return a;
}

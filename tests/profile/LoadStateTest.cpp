// The rule under every write: the profile is written only over a stored value
// that was read successfully, or over an empty store; and what load accepts.
#include <cmath>
#include <filesystem>

#include "ProfileFixture.h"
#include "core/DEF.h"
#include "platform/Log.h"

namespace {
// Returns the raw stored text, so a test can show that the value was not touched without decoding
// it.
std::string stored(eng::Prefs& p) { return p.get(StoreManager::STORE_KEY_ACTOR, ""); }
}  // namespace

// Each call that could write is tried while the stored profile is still unread. The default
// profile in memory must not replace the returning player's one.
TEST_F(ProfileTest, NothingIsWrittenBeforeTheStoredProfileWasRead) {
  const std::string returning = StoreManager::getMd5Json(fullProfile());
  prefs.set(StoreManager::STORE_KEY_ACTOR, returning);
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  // Clears the class-wide state and reopens the file, so StoreManager knows nothing yet of the
  // value in it.
  restart();
  // Every exit and tick path during the logo period, before load().
  StoreManager::save();
  StoreManager::tick();
  EXPECT_FALSE(StoreManager::flushNow());
  EXPECT_FALSE(StoreManager::saveByRoot());
  EXPECT_EQ(StoreManager::writeCount, 0);
  EXPECT_FALSE(StoreManager::writePending) << "no retry is scheduled for a write that may not happen";
  EXPECT_EQ(stored(prefs), returning);
  // The prefix ends at the dot, so it covers both the unreadable and the replaced backups. Neither
  // kind may appear, as nothing was replaced.
  EXPECT_TRUE(prefs.keys(StoreManager::STORE_KEY_ACTOR + ".").empty());

  StoreManager::load();
  EXPECT_EQ(StoreManager::loadState, StoreManager::LoadState::Read);
  EXPECT_EQ(StoreManager::actorInfo, fullProfile());
  // A changed amount tells the new write from the old value: the last run must read 123461, not
  // 123456.
  StoreManager::actorInfo.coin += 5;
  EXPECT_TRUE(StoreManager::flushNow()) << "once read, every exit path writes";
  restart();
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.coin, fullProfile().coin + 5);
}

TEST_F(ProfileTest, CountersCityAndListsAreBoundedOnLoad) {
  ActorInfo a = fullProfile();
  a.city = -5;
  a.coin = -20;
  a.diamond = -1;
  a.stn = -3;
  a.cm = 0;
  a.m_str = 250;
  a.m_hp = -4;
  // Added to the 5 entries of fullProfile() this makes 3005. They hold 1500 distinct values, so
  // dropping repeats is not enough and the list must also be cut to 1024.
  for (int i = 0; i < 3000; ++i) a.storyList.push_back(i % 1500);
  a.crList.assign(200, 1);
  // The 2 stands behind 200 repeats of 1. If the list were cut by length before its repeats were
  // dropped, this claim could be lost.
  a.crList.push_back(2);
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::getMd5Json(a));
  eng::LogCapture logs;
  StoreManager::load();
  const ActorInfo& got = StoreManager::actorInfo;
  EXPECT_EQ(got.city, 1);
  EXPECT_EQ(got.coin, 0);
  EXPECT_EQ(got.diamond, 0);
  EXPECT_EQ(got.stn, 0);
  EXPECT_EQ(got.cm, 1);
  EXPECT_EQ(got.m_str, StoreManager::MAX_STRMINA);
  EXPECT_EQ(got.m_hp, 0);
  EXPECT_EQ(got.storyList.size(), StoreManager::MAX_STORY_ENTRIES);
  // The profile begins 5, 1, 3, 3, 12: the second 3 is dropped, and 0 is the first value the loop
  // above adds.
  EXPECT_EQ(std::vector<int>(got.storyList.begin(), got.storyList.begin() + 5), (std::vector<int>{5, 1, 3, 12, 0}))
      << "the order seen is kept";
  EXPECT_EQ(got.crList, (std::vector<int>{1, 2})) << "repeats dropped first: every chapter claimed stays claimed";
  EXPECT_TRUE(logs.contains("stored city -5 is outside 1..45; using 1"));
  EXPECT_TRUE(logs.contains("stored storyList has 3005 entries, more than 1024"));
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty()) << "bounding is not a read failure";

  // The second round tests the upper limits, where the first one tested mostly the lower ones.
  a = fullProfile();
  a.city = 999;
  a.coin = StoreManager::MAX_COIN + 10;
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::getMd5Json(a));
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  restart();
  StoreManager::load();
  // This is 45, the upper end of the range named in the log line checked above.
  EXPECT_EQ(StoreManager::actorInfo.city, DEF::MAX_CITY + 1);
  EXPECT_EQ(StoreManager::actorInfo.coin, StoreManager::MAX_COIN);
}

TEST_F(ProfileTest, ValueAboveTheSizeLimitIsKeptAsideUnread) {
  // One byte over the limit. Q is a valid Base64 character, so it is the length and not the
  // alphabet that turns the value away.
  const std::string huge(size_t(StoreManager::MAX_STORED_BYTES) + 1, 'Q');
  prefs.set(StoreManager::STORE_KEY_ACTOR, huge);
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  restart();
  eng::LogCapture logs;
  StoreManager::load();
  EXPECT_TRUE(logs.contains("not decoded, kept it under"));
  EXPECT_EQ(StoreManager::actorInfo.coin, 300) << "a new profile";
  // Copied because the restart below resets StoreManager and the notice with it, while the key is
  // still needed to find the backup.
  const std::string key = StoreManager::pendingUnreadableNotice;
  ASSERT_FALSE(key.empty());
  StoreManager::tick();  // the new profile is written over the value kept aside
  restart();
  EXPECT_EQ(prefs.get(key, ""), huge);
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.coin, 300);
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty());
}

TEST_F(ProfileTest, BackupsAreListedAndRestoredWithTheCurrentProfileKept) {
  ActorInfo old = fullProfile();
  old.city = 21;
  old.coin = 54321;
  const std::string kept = StoreManager::STORE_KEY_ACTOR + ".unreadable.20261224T101500Z";
  prefs.set(kept, StoreManager::getMd5Json(old));
  // This backup holds no profile. It must still be listed, marked as not decoding, and must be
  // refused when a restore is asked for.
  prefs.set(StoreManager::STORE_KEY_ACTOR + ".unreadable.20261224T101600Z", "not a profile");
  StoreManager::actorInfo = ActorInfo{};
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::getMd5Json(StoreManager::actorInfo));
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  // The backup functions take the data directory rather than this open store, so the store is
  // closed before they work on the file.
  prefs.close();

  const std::string data = dir.path().string();
  auto list = StoreManager::listBackups(data);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, kept);
  EXPECT_TRUE(list[0].decodes);
  EXPECT_EQ(list[0].city, 21);
  EXPECT_EQ(list[0].coin, 54321);
  // Equals the time spelled out in the suffix of the backup key.
  EXPECT_EQ(list[0].time, 1798107300);  // 2026-12-24 10:15:00 UTC
  EXPECT_FALSE(list[1].decodes);

  std::string error;
  EXPECT_FALSE(StoreManager::restoreBackup(data, list[1].name, error));
  EXPECT_NE(error.find("does not decode"), std::string::npos);
  // A name that is not a backup key is refused as well, so a restore cannot be pointed at
  // something else.
  EXPECT_FALSE(StoreManager::restoreBackup(data, "../elsewhere", error));
  ASSERT_TRUE(StoreManager::restoreBackup(data, kept, error)) << error;

  restart();
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.city, 21);
  EXPECT_EQ(StoreManager::actorInfo.coin, 54321);
  auto replaced = prefs.keys(StoreManager::STORE_KEY_ACTOR + ".replaced.");
  ASSERT_EQ(replaced.size(), 1u) << "the profile it replaced is a backup itself";
  // The profile that was current before the restore was a default one, recognisable by its 300
  // coins.
  EXPECT_EQ(StoreManager::decodeStored(prefs.get(replaced[0], ""), error)->coin, 300);
}

TEST_F(ProfileTest, UndecodableValueGivesWayToTheCopyKeptAtTheLastGoodRead) {
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::getMd5Json(fullProfile()));
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  restart();
  StoreManager::load();  // a clean read keeps the copy beside the store
  ASSERT_TRUE(std::filesystem::exists(dir.file(StoreManager::LAST_GOOD_FILE)));

  prefs.set(StoreManager::STORE_KEY_ACTOR, "damaged inside its page");
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  restart();
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo, fullProfile()) << "the copy, not a new profile";
  // The notice names the copy that was used instead of a backup key. The damaged text is still set
  // aside under its own key, as the next lines show.
  EXPECT_EQ(StoreManager::pendingUnreadableNotice, StoreManager::LAST_GOOD_FILE);
  auto kept = prefs.keys(StoreManager::STORE_KEY_ACTOR + ".unreadable.");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(prefs.get(kept[0], ""), "damaged inside its page");

  // The store is empty after a loss: the copy plays too.
  prefs.remove(StoreManager::STORE_KEY_ACTOR);
  ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);
  restart();
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo, fullProfile());
  // loadState describes the store and not the profile in memory: nothing was stored, so a write
  // may create the value even though a full profile was recovered.
  EXPECT_EQ(StoreManager::loadState, StoreManager::LoadState::Empty);
}

/*
 * Checks how a profile is encoded, stored and written back. The first tests cover the JSON layout,
 * the defaults for absent members and the cipher, which is compared with the openssl program where
 * that is available. The later ones follow a save from request to disk: save() or a change sets a
 * flag, tick() turns it into one write, and a failed write is retried with growing waits. Nothing
 * is written before load() has settled loadState, so most saving tests call it first. Time
 * advances only when a test sets eng::Time::time, which makes the retry moments exact.
 */
#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include "ProfileFixture.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/Log.h"

using eng::Json;

namespace {
// The member order toJson() must produce. A field added to the record has to be added here at the
// same position, or the comparison of keys fails.
const std::vector<std::string> kFieldOrder = {
    "lan", "mapH", "coin", "diamond", "p", "sh", "rt", "stn", "logDays", "adtime", "addelay", "city",
    "m_hp", "m_pet_hp", "m_eng", "m_str", "soundOn", "musicOn", "g1", "qh", "day", "dgt", "dgt1",
    "lrt", "lrt_99", "dgt_99", "isNew", "storyList", "crList", "cm", "cmf", "isGoogle",
    "loadCloudTime1", "tg1", "hero", "gun", "pet"};

// The parse check does not stop the helper: after a failure it still returns j, and the calling
// test goes on and is reported as failed.
Json parsed(const std::string& text) {
  Json j;
  EXPECT_TRUE(Json::parse(text, j).ok) << text;
  return j;
}

/// The JSON of `a` without the members named in `drop`.
std::string jsonWithout(const ActorInfo& a, const std::vector<std::string>& drop) {
  Json full = parsed(StoreManager::toJson(a));
  Json out = Json::object();
  // Walks the keys in their stored order, so the result differs from a real profile in the dropped
  // members alone.
  for (const auto& k : full.keys())
    if (std::find(drop.begin(), drop.end(), k) == drop.end()) out.set(k, *full.get(k));
  return out.dump();
}
}  // namespace

// --- records and the stored form ----------------------------------------------

TEST_F(ProfileTest, NewPlayerGetsTheStartProfileAndASaveRequest) {
  // The preferences file is new and holds no profile, so load takes the path of a first start.
  StoreManager::load();
  const ActorInfo& a = StoreManager::actorInfo;
  EXPECT_EQ(a.coin, 300);
  EXPECT_EQ(a.diamond, 0);
  EXPECT_EQ(a.stn, 5);
  EXPECT_EQ(a.m_hp, 100);
  EXPECT_EQ(a.m_pet_hp, 200);
  EXPECT_EQ(a.m_eng, 200);
  EXPECT_EQ(a.m_str, 100);
  EXPECT_EQ(a.city, 1);
  EXPECT_EQ(a.qh, 2);
  EXPECT_EQ(a.mapH, 1);
  EXPECT_TRUE(a.soundOn && a.musicOn && a.isNew);
  EXPECT_FALSE(a.sh);
  EXPECT_EQ(a.hero, Hero{});
  EXPECT_EQ(a.gun.id, 1);
  EXPECT_EQ(a.pet.id, 1);
  EXPECT_TRUE(StoreManager::saveFlag);
  EXPECT_FALSE(prefs.has(StoreManager::STORE_KEY_ACTOR)) << "written by the 0.1 s routine, not by load";
  // load only sets the request. This tick consumes it and performs the one write that the counter
  // shows.
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1);
  EXPECT_TRUE(prefs.has(StoreManager::STORE_KEY_ACTOR));
}

TEST_F(ProfileTest, StoreKeyAndKeySettings) {
  EXPECT_EQ(StoreManager::STORE_KEY_ACTOR, "ACTORP_1_0_1");
  // DES takes a key of eight bytes, and a shorter one is refused, as the cipher test further down
  // shows.
  ASSERT_EQ(StoreManager::MD5_KEY.size(), 8u);
  for (char c : StoreManager::MD5_KEY) EXPECT_TRUE(c >= 0x20 && c <= 0x7e);
}

TEST_F(ProfileTest, JsonMembersFollowTheFieldOrder) {
  Json j = parsed(StoreManager::toJson(fullProfile()));
  EXPECT_EQ(j.keys(), kFieldOrder);
  EXPECT_EQ(j.get("hero")->keys(), (std::vector<std::string>{"id", "s1", "s2", "s3", "s4", "s5"}));
  // The repeated 3 is kept in the stored form. Repeats are not removed when a profile is written.
  EXPECT_EQ(j.get("storyList")->dump(), "[5,1,3,3,12]");
  EXPECT_EQ(j.get("p")->dump(), "false");
}

TEST_F(ProfileTest, EveryFieldSurvivesAWriteAndANewRun) {
  StoreManager::load();  // an empty store: writes may create the profile
  const ActorInfo want = fullProfile();
  StoreManager::actorInfo = want;
  ASSERT_TRUE(StoreManager::saveByRoot());
  restart();
  StoreManager::load();
  // The stored storyList still has its repeated 3 after loading, so a list within its size limit
  // comes back as it was.
  EXPECT_EQ(StoreManager::actorInfo, want);
  EXPECT_FALSE(StoreManager::saveFlag) << "an intact profile needs no rewrite";
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty());
}

TEST_F(ProfileTest, AbsentMembersTakeConstructionValues) {
  ActorInfo a = fullProfile();
  prefs.set(StoreManager::STORE_KEY_ACTOR,
            StoreManager::EncryptDES(jsonWithout(a, {"sh", "cm", "storyList", "m_hp"}), StoreManager::MD5_KEY));
  StoreManager::load();
  const ActorInfo& got = StoreManager::actorInfo;
  // True is the construction value, while the start profile of a new player has false here. So
  // this also shows that load kept the stored profile instead of starting a new one.
  EXPECT_TRUE(got.sh);
  EXPECT_EQ(got.cm, 1);
  EXPECT_TRUE(got.storyList.empty());
  EXPECT_EQ(got.m_hp, 100);
  EXPECT_EQ(got.coin, a.coin);
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty()) << "absent plain members are not a fault";
}

TEST_F(ProfileTest, UnknownMembersAreIgnored) {
  Json j = parsed(StoreManager::toJson(fullProfile()));
  // A member the record does not know must neither disturb the others nor count as a read failure.
  j.set("futureField", "x");
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::EncryptDES(j.dump(), StoreManager::MD5_KEY));
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo, fullProfile());
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty());
}

TEST_F(ProfileTest, EncryptAndDecryptDeriveTheSameEightKeyBytes) {
  // The text is 14 bytes long, since its last character takes three in UTF-8. It fills no whole
  // number of 8-byte blocks, so padding is exercised too.
  const std::string text = "{\"coin\":1} \xe4\xb8\xad";
  const std::string longKey = StoreManager::MD5_KEY + "-and-more";
  const std::string c = StoreManager::EncryptDES(text, longKey);
  // Equal output shows that just the first eight key bytes count, and that the same text and key
  // give the same stored value each time.
  EXPECT_EQ(c, StoreManager::EncryptDES(text, StoreManager::MD5_KEY));
  EXPECT_EQ(StoreManager::DecryptDES(c, longKey), text);
  EXPECT_EQ(StoreManager::DecryptDES(c, StoreManager::MD5_KEY), text);
  eng::LogCapture logs;
  // Five bytes are too few for a key. The result is empty and the reason goes to the log.
  EXPECT_EQ(StoreManager::EncryptDES(text, "short"), "");
  EXPECT_TRUE(logs.contains("DES key has 5 bytes"));
}

TEST_F(ProfileTest, StoredValueIsStandardDesCbcReadableByOpenssl) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl is not installed; the stored form is checked against it where it is";
  // Marks the store as read and empty. Without it saveByRoot() would refuse to write.
  StoreManager::load();
  StoreManager::actorInfo = fullProfile();
  ASSERT_TRUE(StoreManager::saveByRoot());
  const std::string stored = prefs.get(StoreManager::STORE_KEY_ACTOR, "");
  // The openssl options -K and -iv expect hexadecimal digits. The loop variable is unsigned
  // because a negative char would be widened to an int and print as ffffff.. instead of its own
  // two digits.
  auto hex = [](const std::string& bytes) {
    std::string h;
    char b[3];
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x", c), h += b;
    return h;
  };
  const std::string in = dir.file("stored.b64");
  FILE* f = std::fopen(in.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(stored.c_str(), f);
  std::fclose(f);
  // -A makes openssl read the Base64 as one line. OpenSSL 3 keeps single DES in its legacy
  // provider, and naming a provider turns off the automatic loading of the default one, so both
  // are named.
  const std::string cmd = "openssl enc -d -des-cbc -provider legacy -provider default -base64 -A -K " +
                          hex(StoreManager::MD5_KEY) + " -iv " +
                          hex(std::string(StoreManager::Keys.begin(), StoreManager::Keys.end())) + " -in " + in +
                          " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // A failing exit with no output is taken as an openssl without DES and skips the test. A failure
  // that did print something goes on to the checks below.
  if (rc != 0 && out.empty())
    GTEST_SKIP() << "openssl cannot load its legacy provider (DES); command was: " << cmd;
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, StoreManager::toJson(fullProfile()));
}

// --- saving ------------------------------------------------------------------

TEST_F(ProfileTest, ManySaveRequestsInOneTickWriteOnce) {
  // The store is empty, so load already requests a save. With the three requests below that makes
  // four, which one tick must fold into a single write.
  StoreManager::load();
  StoreManager::save();
  StoreManager::save();
  StoreManager::save();
  EXPECT_EQ(StoreManager::writeCount, 0);
  eng::Time::time = 4.2;
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1);
  EXPECT_FALSE(StoreManager::saveFlag);
  EXPECT_FLOAT_EQ(StoreManager::saveTime, 4.2f);
  // The successful write cleared the request, so this tick has nothing to do.
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1) << "nothing requested, nothing written";
}

TEST_F(ProfileTest, FlushNowWritesWithoutARequest) {
  StoreManager::load();
  // Uses up the save that load requested, so flushNow() below has to write without any request
  // outstanding.
  StoreManager::tick();
  StoreManager::actorInfo.coin = 777;
  EXPECT_TRUE(StoreManager::flushNow());
  restart();
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.coin, 777);
}

// --- writes on the writer thread (the game's mode where there are threads) ------

namespace {
/// The stored profile as another connection to the file reads it.
std::optional<ActorInfo> readBack(const std::string& path) {
  // A connection of its own does not see changes still staged or in flight in the fixture's prefs.
  // The result is empty if the file does not open, the key is absent or the value does not decode.
  eng::Prefs other;
  if (other.open(path) != eng::PrefsStatus::Ok) return std::nullopt;
  std::string why;
  auto v = other.get(StoreManager::STORE_KEY_ACTOR);
  return v ? StoreManager::decodeStored(*v, why) : std::nullopt;
}
}  // namespace

// In this mode a write has two moments: tick() hands it to the writer thread, and a later tick
// records the outcome. writesStarted counts the first and writeCount the second.
TEST_F(ProfileTest, BackgroundWriteIsBookedOnALaterTickAndExitWaitsForTheLast) {
  StoreManager::load();
  StoreManager::writeInBackground = true;
  StoreManager::actorInfo.coin = 4321;
  eng::Time::time = 3;
  StoreManager::tick();  // hands the write over and returns
  EXPECT_EQ(StoreManager::writesStarted, 1);
  EXPECT_EQ(StoreManager::writeCount, 0) << "booked by a later tick, whatever the disk's speed";
  EXPECT_FALSE(StoreManager::saveFlag);
  // saveTime is taken when the write is handed over, not when it is booked.
  EXPECT_FLOAT_EQ(StoreManager::saveTime, 3.0f);
  EXPECT_TRUE(prefs.has(StoreManager::STORE_KEY_ACTOR)) << "reads see a value being written";
  // Waiting makes the outcome certain before the next tick, so the test does not depend on the
  // speed of the disk.
  prefs.waitForWrites();
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1);
  EXPECT_FALSE(StoreManager::writePending);
  ASSERT_TRUE(readBack(path()));
  EXPECT_EQ(readBack(path())->coin, 4321);

  // Quitting waits for the write in flight, books it, and writes the latest state.
  StoreManager::actorInfo.coin = 5;
  StoreManager::save();
  // Hands over a write with 5 coins. The amount changes to 777 straight after, so that write alone
  // would leave an outdated profile.
  StoreManager::tick();
  StoreManager::actorInfo.coin = 777;
  EXPECT_TRUE(StoreManager::flushNow());
  EXPECT_FALSE(prefs.writing());
  // One write from the first part, one for the 5 coins that flushNow() books, and one for the 777
  // it writes itself.
  EXPECT_EQ(StoreManager::writeCount, 3);
  ASSERT_TRUE(readBack(path()));
  EXPECT_EQ(readBack(path())->coin, 777);
}

TEST_F(ProfileTest, BackgroundWriteThatFailsIsReportedOnTheMainThreadAsASynchronousOne) {
  StoreManager::load();
  // Completes the save requested by load before the lock is taken, so the count starts at 1 and
  // later changes belong to this test.
  StoreManager::tick();
  ASSERT_EQ(StoreManager::writeCount, 1);
  StoreManager::writeInBackground = true;

  // Another program holds the write lock: the writer thread's transaction fails.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first statement that
  // writes. It is held until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  eng::LogCapture logs;
  StoreManager::actorInfo.coin = 1234;
  StoreManager::save();
  eng::Time::time = 10;
  StoreManager::tick();
  EXPECT_FALSE(StoreManager::writePending) << "not known yet: the frame did not wait";
  EXPECT_EQ(logs.count(eng::LogLevel::Error), 0u);
  prefs.waitForWrites();
  eng::Time::time = 10.1;
  StoreManager::tick();  // books the failure, as a failed synchronous write is booked
  EXPECT_TRUE(StoreManager::writePending);
  EXPECT_EQ(StoreManager::writeCount, 1);
  // The wait runs from the tick that books the failure, not from the one that started the write:
  // 10.1 + 0.5 = 10.6.
  EXPECT_DOUBLE_EQ(StoreManager::retryAt, 10.1 + StoreManager::RETRY_FIRST);
  EXPECT_EQ(prefs.status(), eng::PrefsStatus::Busy);
  EXPECT_EQ(prefs.pending(), 1u) << "the failed change is staged again";
  EXPECT_TRUE(logs.contains("cannot save the profile (locked by another process"));
  // Retries back off and fail the same way, logged once per streak.
  for (int i = 0; i < 3; ++i) {
    // Jumps to the exact moment the next retry is due. The first tick starts it, and the second
    // books its failure and sets the next retryAt.
    eng::Time::time = StoreManager::retryAt;
    StoreManager::tick();
    prefs.waitForWrites();
    StoreManager::tick();
  }
  // The first failure sets a wait of 0.5 s and each of the three failed retries doubles it: 0.5,
  // 1, 2, 4.
  EXPECT_DOUBLE_EQ(StoreManager::retryDelay, StoreManager::RETRY_FIRST * 8);
  size_t profileErrors = 0, prefsErrors = 0;
  for (const auto& l : logs.lines()) {
    // The comparison counts as 0 or 1, so this adds up the matching lines without a branch.
    profileErrors += l.subsystem == "PROFILE" && l.level == eng::LogLevel::Error;
    prefsErrors += l.subsystem == "PREFS" && l.level == eng::LogLevel::Error;
  }
  EXPECT_EQ(profileErrors, 1u);
  EXPECT_EQ(prefsErrors, 1u);

  // The lock goes: the next retry gets through, without a new request.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The wait still applies after the lock is gone. The retry comes when it is due, not as soon as
  // the file is free.
  eng::Time::time = StoreManager::retryAt;
  StoreManager::tick();
  prefs.waitForWrites();
  StoreManager::tick();
  EXPECT_FALSE(StoreManager::writePending);
  EXPECT_EQ(StoreManager::writeCount, 2);
  // The four are the first write and the three retries of the loop.
  EXPECT_TRUE(logs.contains("profile saved again after 4 failed attempt(s)"));
  ASSERT_TRUE(readBack(path()));
  EXPECT_EQ(readBack(path())->coin, 1234);
}

TEST_F(ProfileTest, FailedWriteIsRetriedWithBackOffUntilItSucceeds) {
  StoreManager::load();
  StoreManager::tick();
  ASSERT_EQ(StoreManager::writeCount, 1);

  // Make writes fail: point the store at a file in a directory that is gone.
  eng::Prefs broken;
  const std::string brokenDir = dir.file("gone");
  // The result is not checked because the open is expected to fail. The object keeps its path and
  // can succeed once the directory exists.
  broken.open(brokenDir + "/prefs.db");
  StoreManager::useStore(&broken);
  StoreManager::loadState = StoreManager::LoadState::Empty;  // the (future) file holds nothing of ours to keep

  eng::LogCapture logs;
  StoreManager::actorInfo.coin = 1234;
  StoreManager::save();
  eng::Time::time = 10;
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1);
  // The request has become a pending retry: saveFlag is cleared, and from here retryAt decides
  // when to write.
  EXPECT_TRUE(StoreManager::writePending);
  EXPECT_FALSE(StoreManager::saveFlag);
  EXPECT_DOUBLE_EQ(StoreManager::retryAt, 10 + StoreManager::RETRY_FIRST);

  // Before the back-off has passed nothing is tried, even on new requests.
  StoreManager::save();
  // 10.3 lies before the 10.5 at which the retry is due, so neither a write nor a new wait may
  // result from the request.
  eng::Time::time = 10.3;
  StoreManager::tick();
  EXPECT_DOUBLE_EQ(StoreManager::retryAt, 10.5);
  // Each failed retry doubles the wait, up to the limit.
  eng::Time::time = 10.5;
  StoreManager::tick();
  // This was the second failure, so the wait has gone from 0.5 to 1 second.
  EXPECT_DOUBLE_EQ(StoreManager::retryDelay, 1.0);
  // Far more doublings than needed: without a limit the wait would exceed a million seconds. It
  // must settle at RETRY_MAX instead.
  for (int i = 0; i < 20; ++i) {
    eng::Time::time = StoreManager::retryAt;
    StoreManager::tick();
  }
  EXPECT_DOUBLE_EQ(StoreManager::retryDelay, StoreManager::RETRY_MAX);
  size_t profileErrors = 0;
  for (const auto& l : logs.lines())
    if (l.subsystem == "PROFILE" && l.level == eng::LogLevel::Error) ++profileErrors;
  EXPECT_EQ(profileErrors, 1u) << "logged once per failure streak";
  EXPECT_EQ(StoreManager::writeCount, 1) << "no success was reported";

  // The disk comes back: the next retry gets through without a new request.
  std::filesystem::create_directories(brokenDir);
  // The directory alone is enough. The retry opens the file itself, without a call from the test.
  eng::Time::time = StoreManager::retryAt;
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 2);
  EXPECT_FALSE(StoreManager::writePending);
  EXPECT_TRUE(logs.contains("profile saved again"));
  eng::Prefs check;
  ASSERT_EQ(check.open(brokenDir + "/prefs.db"), eng::PrefsStatus::Ok);
  StoreManager::useStore(&check);
  // Empties the profile in memory, so the 1234 checked below can only have come from the file.
  StoreManager::actorInfo = ActorInfo{};
  StoreManager::loadActor();
  EXPECT_EQ(StoreManager::actorInfo.coin, 1234);
}

TEST_F(ProfileTest, StoreUnreadableAtBootPlaysInMemoryAndKeepsTheOldValue) {
  // A profile exists in a file that cannot be opened at boot (its directory is
  // missing at that moment). The game plays a new profile in memory; when the
  // store comes back, the value that was never read is kept under a backup key.
  const std::string sub = dir.file("late");
  const std::string file = sub + "/prefs.db";
  eng::Prefs late;
  EXPECT_NE(late.open(file), eng::PrefsStatus::Ok);
  StoreManager::useStore(&late);
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.coin, 300);
  // Unreadable is kept apart from Empty: the store gave no answer, so a profile may exist in it,
  // and a later write has to look before it replaces anything.
  EXPECT_EQ(StoreManager::loadState, StoreManager::LoadState::Unreadable);
  // Tries the save that load requested. The directory is not there, so the write fails and a retry
  // is scheduled.
  StoreManager::tick();
  EXPECT_TRUE(StoreManager::writePending);

  std::filesystem::create_directories(sub);
  const std::string old = StoreManager::EncryptDES(StoreManager::toJson(fullProfile()), StoreManager::MD5_KEY);
  {
    // The inner scope closes this connection before the retry, so the old profile appears in the
    // file without the tested store having seen it.
    eng::Prefs writer;
    ASSERT_EQ(writer.open(file), eng::PrefsStatus::Ok);
    writer.set(StoreManager::STORE_KEY_ACTOR, old);
    ASSERT_EQ(writer.flush(), eng::PrefsStatus::Ok);
  }
  // Differs from both the 300 coins of a new profile and the 123456 of the old one.
  StoreManager::actorInfo.coin = 55;
  eng::Time::time = StoreManager::retryAt;
  StoreManager::tick();
  EXPECT_EQ(StoreManager::writeCount, 1);
  eng::Prefs check;
  ASSERT_EQ(check.open(file), eng::PrefsStatus::Ok);
  // The new profile takes the main key, and the old text moves unchanged to a backup key. The two
  // are not merged.
  EXPECT_NE(check.get(StoreManager::STORE_KEY_ACTOR, ""), old);
  auto backups = check.keys(StoreManager::STORE_KEY_ACTOR + ".unreadable.");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(check.get(backups[0], ""), old);
}

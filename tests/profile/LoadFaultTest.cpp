/*
 * Puts damaged or out-of-range profiles into the store and checks what StoreManager::load() makes
 * of them. The helpers build values that are sound up to a chosen stage of decoding, so each row
 * fails at one known step: Base64, cipher, UTF-8, JSON or a single member. After a read failure
 * the original text must survive under a backup key, the player must be told once, and the next
 * run must load without complaint. Values that decode but lie out of range are clamped and logged
 * instead, with no backup notice.
 */
#include <filesystem>

#include "ProfileFixture.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/Log.h"

using eng::Json;

namespace {
// Enciphers the bytes as they are, with no check of their content, so invalid UTF-8 or JSON can
// sit inside a correctly enciphered value. The key needs at least 8 characters, because eight are
// copied from it without a length test.
std::string encipherRaw(const std::string& bytes, const std::string& key = StoreManager::MD5_KEY) {
  eng::DesBlock k{};
  std::copy_n(key.begin(), 8, k.begin());
  std::string c;
  eng::desCbcEncrypt(bytes, k, StoreManager::Keys, c);
  return eng::base64Encode(c);
}
// Edits the parsed JSON rather than the record, which makes it possible to store a type the
// record's field could not hold, such as text for coin.
std::string jsonOf(const ActorInfo& a, const std::function<void(Json&)>& edit) {
  Json j;
  Json::parse(StoreManager::toJson(a), j);
  edit(j);
  return j.dump();
}
// Rebuilds the object key by key, so the other members keep their order and values and just the
// named one is absent.
std::string without(const ActorInfo& a, const std::string& member) {
  Json full;
  Json::parse(StoreManager::toJson(a), full);
  Json out = Json::object();
  for (const auto& k : full.keys())
    if (k != member) out.set(k, *full.get(k));
  return out.dump();
}
}  // namespace

// A stored value that does not decode is never lost: it is kept under a backup
// key, the player is told once, and the game starts fresh or repairs the gap.
TEST_F(ProfileTest, UndecodableValuesAreKeptAndTheGameGoesOn) {
  const ActorInfo good = fullProfile();
  std::string padded;
  ASSERT_TRUE(eng::base64Decode(encipherRaw(StoreManager::toJson(good)), padded));
  // The changed byte belongs to the ciphertext. In CBC mode the whole last block then deciphers
  // differently, and its end no longer forms valid padding.
  padded.back() ^= 0x11;  // damages the padding of the last block
  struct Case {
    const char* name;
    std::string stored;
    bool repaired;  // true: the readable rest is kept; false: a new profile
    // A fragment of the expected log line. It ties the row to the stage that failed, since several
    // rows end in the same new profile.
    const char* logged;
    // Called for repaired rows only, which is why the others can pass nullptr.
    std::function<bool(const ActorInfo&)> check;
  };
  // Rows run from the outermost layer inwards. The column in the bad JSON row follows from its
  // text: the fragment has 11 characters, so the parser runs out of input at column 12. In the
  // repaired rows the faulty member falls back to its default (coin becomes 300, not 123456) while
  // its neighbours keep their stored values.
  const Case cases[] = {
      {"bad Base64", "not base64!!", false, "not valid Base64", nullptr},
      {"wrong key", encipherRaw(StoreManager::toJson(good), "otherKey"), false, "bad PKCS #7 padding", nullptr},
      {"bad padding", eng::base64Encode(padded), false, "bad PKCS #7 padding", nullptr},
      {"not a whole block", eng::base64Encode("12345"), false, "whole number of 8-byte blocks", nullptr},
      {"bad UTF-8", encipherRaw("{\"coin\":\xff}"), false, "not UTF-8", nullptr},
      {"bad JSON", encipherRaw("{\"coin\":12,"), false, "not JSON: line 1, column 12", nullptr},
      {"JSON not an object", encipherRaw("[1,2]"), false, "JSON is not an object", nullptr},
      {"member of the wrong type", encipherRaw(jsonOf(good, [](Json& j) { j.set("coin", "lots"); })), true,
       "member coin has the wrong type",
       [](const ActorInfo& a) { return a.coin == 300 && a.diamond == 42 && a.city == 23; }},
      {"Hero member missing", encipherRaw(without(good, "gun")), true, "member gun is missing",
       [&](const ActorInfo& a) { return a.gun == Hero{} && a.hero == good.hero && a.coin == good.coin; }},
      {"Hero member not an object", encipherRaw(jsonOf(good, [](Json& j) { j.set("pet", 3); })), true,
       "member pet is not an object", [](const ActorInfo& a) { return a.pet == Hero{} && a.coin == 123456; }},
      {"rank of the wrong type", encipherRaw(jsonOf(good, [](Json& j) {
         // The nested object is changed as a copy and put back, so s2 alone is wrong and s3 can
         // still be checked as 3.
         Json h = *j.get("hero");
         h.set("s2", true);
         j.set("hero", h);
       })),
       true, "member hero.s2 has the wrong type",
       [](const ActorInfo& a) { return a.hero.s2 == 0 && a.hero.s3 == 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Backups from the previous row must go, because exactly one backup key is expected further
    // down.
    for (const auto& k : prefs.keys()) prefs.remove(k);
    std::filesystem::remove(dir.file(StoreManager::LAST_GOOD_FILE));  // only this value: no copy to fall back on
    prefs.set(StoreManager::STORE_KEY_ACTOR, c.stored);
    ASSERT_EQ(prefs.flush(), eng::PrefsStatus::Ok);

    eng::LogCapture logs;
    StoreManager::load();
    EXPECT_TRUE(logs.contains(c.logged));
    if (c.repaired) {
      EXPECT_TRUE(c.check(StoreManager::actorInfo));
    } else {
      EXPECT_EQ(StoreManager::actorInfo.coin, 300);
      EXPECT_FALSE(StoreManager::actorInfo.sh) << "a new player's profile";
      EXPECT_TRUE(StoreManager::actorInfo.isNew);
    }
    EXPECT_TRUE(StoreManager::saveFlag) << "the mended profile is written soon";

    // The backup is on disk before any write replaces the value.
    eng::Prefs other;
    // A second connection shows what has reached the file, whereas prefs also answers with changes
    // that are not yet written.
    ASSERT_EQ(other.open(path()), eng::PrefsStatus::Ok);
    auto backups = other.keys(StoreManager::STORE_KEY_ACTOR + ".unreadable.");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(other.get(backups[0], ""), c.stored);
    EXPECT_EQ(StoreManager::pendingUnreadableNotice, backups[0]);

    // The player is told once, when the HUD has installed its hook.
    std::vector<std::string> told;
    // No hook is installed yet, so this tick must leave the notice pending. The two ticks after
    // the installation must then deliver it once, not twice.
    StoreManager::tick();
    StoreHooks::onProfileUnreadable = [&](const std::string& k) { told.push_back(k); };
    StoreManager::tick();
    StoreManager::tick();
    EXPECT_EQ(told, std::vector<std::string>{backups[0]});

    // The next run reads the mended profile cleanly.
    const ActorInfo mended = StoreManager::actorInfo;
    // The ticks above carried out the save that load requested, so this run finds the mended
    // profile in the store.
    restart();
    StoreManager::load();
    EXPECT_EQ(StoreManager::actorInfo, mended);
    EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty());
  }
}

TEST_F(ProfileTest, OutOfRangeStagesRanksAndCameraStepAreClamped) {
  ActorInfo a = fullProfile();
  a.mapH = 5;
  // Covers both sides of the limits and the limits themselves: stage 9 drops to 5, ranks 25 and 21
  // drop to 20, -3 rises to 0, and the ranks 20 and 0 pass unchanged.
  a.hero = {9, 25, -3, 20, 0, 21};
  // Stage 0 lies below the lowest stage and rises to 1. The pet below tests the other end, where
  // 11 drops to 10.
  a.gun = {0, 1, 1, 1, 1, 1};
  a.pet = {11, 0, 0, 0, 0, 0};
  a.lan = 99;  // its reader defines what an odd language does
  a.qh = 7;    // likewise the quality
  // Stored through the normal encoder, so the text decodes without error and only the ranges are
  // at fault.
  prefs.set(StoreManager::STORE_KEY_ACTOR, StoreManager::getMd5Json(a));
  eng::LogCapture logs;
  StoreManager::load();
  const ActorInfo& got = StoreManager::actorInfo;
  EXPECT_EQ(got.mapH, 2);
  EXPECT_EQ(got.hero, (Hero{5, 20, 0, 20, 0, 20}));
  EXPECT_EQ(got.gun.id, 1);
  EXPECT_EQ(got.pet.id, 10);
  EXPECT_EQ(got.lan, 99);
  EXPECT_EQ(got.qh, 7);
  EXPECT_TRUE(logs.contains("stored hero stage 9 is outside 1..5; using 5"));
  EXPECT_TRUE(logs.contains("stored mapH 5 is outside 0..2; using 2"));
  EXPECT_TRUE(StoreManager::pendingUnreadableNotice.empty()) << "clamping is not a read failure";
}

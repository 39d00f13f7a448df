/*
 * Keeps the player's profile in memory and moves it to and from the key-value store as enciphered,
 * Base64-encoded JSON. load comes first: while loadState is NotRead, tick and saveByRoot write
 * nothing. Gameplay methods change actorInfo; tick later stages it and writes it, on the store's
 * writer thread or directly, and retries failures with back-off. A stored value that cannot be
 * used is put under a backup key before a new one replaces it, and a copy beside the store file
 * serves as fallback. The last part lists and restores those backups for the command line.
 */
#include "profile/StoreManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/DEF.h"
#include "core/EventManager.h"
#include "platform/App.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Time.h"
#include "profile/ProfileConfig.h"  // generated from assets/config/profile.json
#include "profile/StoreHooks.h"
#include "tables/DataTableManager.h"

// The length is passed explicitly because these are raw bytes: without it a zero byte would end
// the string early and keyBlock would refuse the short key.
const std::string StoreManager::MD5_KEY(reinterpret_cast<const char*>(profile_config::kDesKey), 8);
// Filled by a lambda so the array can stay const. The copy takes as many bytes as kDesIv has, so
// that table must not hold more than the array's 8.
const std::array<uint8_t, 8> StoreManager::Keys = [] {
  std::array<uint8_t, 8> a{};
  std::copy(std::begin(profile_config::kDesIv), std::end(profile_config::kDesIv), a.begin());
  return a;
}();

// The limit is declared in two classes. The build stops when they differ, because clampHero would
// then cut ranks at another bound than the one DEF gives.
static_assert(StoreManager::MAX_TALENT_RANK == DEF::MAX_TALENT_RANK);

namespace {

constexpr const char* kLog = "PROFILE";
eng::Prefs* gStore = nullptr;  // nullptr = eng::Prefs::shared()
bool gFailureLogged = false;   // one log line per streak of failed writes
// Failed writes since the last good one. wrote reports the number when saving works again and then
// clears it.
int gFailedAttempts = 0;
bool gSaveUnavailableTold = false;  // the player hears once per run that saving cannot work

// Fallback maxima while no live hero or pet answers (construction values).
constexpr double kFallbackMaxHp = 100;
constexpr double kFallbackMaxPetHp = 200;
constexpr double kFallbackMaxEngry = 200;

// Two cases lead to the fallback: no hook is installed, or the hook answers with an empty optional
// because no hero or pet is live. The hook is asked on each call, so a changed maximum counts at
// once.
double maxOr(const std::function<std::optional<double>()>& hook, double fallback) {
  if (!hook) return fallback;
  auto v = hook();
  return v ? *v : fallback;
}
void call(const std::function<void()>& f) {
  if (f) f();
}
void redTip(int text, int param = StoreHooks::kNoParam) {
  if (StoreHooks::showRedTipsTop) StoreHooks::showRedTipsTop(text, param);
}
void errorSound() { call(StoreHooks::playError); }
void userInfoChanged() { EventManager::getInstance()->dispatchEvent(EventManager::EVENT_REF_USER_INFO); }

// The stamp has a fixed width of 16 characters and is part of the backup keys. stampTime reads the
// same layout back, so a change of format here must be made there too.
std::string utcStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Returns false and leaves `out` untouched when the key is too short.
bool keyBlock(const std::string& key, eng::DesBlock& out) {
  // Both directions take the first 8 bytes of the key, so a longer key string
  // still reads back what it wrote.
  if (key.size() < out.size()) {
    eng::logError(kLog, "DES key has ", key.size(), " bytes; it needs 8");
    return false;
  }
  std::copy_n(key.begin(), out.size(), out.begin());
  return true;
}

// --- JSON form ----------------------------------------------------------------

double finiteOr0(double v, const char* name) {
  // JSON has no form for NaN or infinity. Writing 0 keeps the rest of the document readable on the
  // next load.
  if (std::isfinite(v)) return v;
  eng::logWarn(kLog, "field ", name, " is not a finite number; stored as 0");
  return 0;
}

eng::Json heroJson(const Hero& h) {
  eng::Json o = eng::Json::object();
  o.set("id", h.id).set("s1", h.s1).set("s2", h.s2).set("s3", h.s3).set("s4", h.s4).set("s5", h.s5);
  return o;
}

// Each name here must match the one in readActor. A field added to only one of the two is either
// never stored or never read back.
eng::Json actorJson(const ActorInfo& a) {
  eng::Json o = eng::Json::object();
  o.set("lan", a.lan)
      .set("mapH", a.mapH)
      .set("coin", a.coin)
      .set("diamond", a.diamond)
      .set("p", a.p)
      .set("sh", a.sh)
      .set("rt", a.rt)
      .set("stn", a.stn)
      .set("logDays", a.logDays)
      .set("adtime", a.adtime)
      .set("addelay", finiteOr0(a.addelay, "addelay"))
      .set("city", a.city)
      .set("m_hp", finiteOr0(a.m_hp, "m_hp"))
      .set("m_pet_hp", finiteOr0(a.m_pet_hp, "m_pet_hp"))
      .set("m_eng", finiteOr0(a.m_eng, "m_eng"))
      .set("m_str", finiteOr0(a.m_str, "m_str"))
      .set("soundOn", a.soundOn)
      .set("musicOn", a.musicOn)
      .set("g1", a.g1)
      .set("qh", a.qh)
      .set("day", a.day)
      .set("dgt", a.dgt)
      .set("dgt1", a.dgt1)
      .set("lrt", finiteOr0(a.lrt, "lrt"))
      .set("lrt_99", finiteOr0(a.lrt_99, "lrt_99"))
      .set("dgt_99", a.dgt_99)
      .set("isNew", a.isNew)
      .set("storyList", eng::Json(a.storyList))
      .set("crList", eng::Json(a.crList))
      .set("cm", a.cm)
      .set("cmf", a.cmf)
      .set("isGoogle", a.isGoogle)
      .set("loadCloudTime1", finiteOr0(a.loadCloudTime1, "loadCloudTime1"))
      .set("tg1", a.tg1)
      .set("hero", heroJson(a.hero))
      .set("gun", heroJson(a.gun))
      .set("pet", heroJson(a.pet));
  return o;
}

/// Reads members into `out`; absent members keep their construction value,
/// members of the wrong type keep it too and are listed in `problems`.
struct Reader {
  // Holds references to the document and the problem list, so a Reader must not outlive either;
  // both users keep it within one function.
  const eng::Json& j;
  std::vector<std::string>& problems;
  std::string prefix;
  template <class T>
  void operator()(const char* name, T& field) {
    // Only a wrong type is a problem. An absent member passes silently, so a profile stored before
    // a field existed still decodes as Ok, with that field at its default.
    if (j.read(name, field) == eng::JsonRead::WrongType)
      problems.push_back("member " + prefix + name + " has the wrong type");
  }
};

// Unlike the plain members, a missing or malformed record is reported as a problem. The decode
// then ends as Repaired, which makes loadActor keep a backup of the stored text.
void readHero(const eng::Json& parent, const char* name, Hero& out, std::vector<std::string>& problems) {
  auto v = parent.get(name);
  if (!v) {
    problems.push_back(std::string("member ") + name + " is missing; a default one was made");
    out = Hero{};
    return;
  }
  if (!v->isObject()) {
    problems.push_back(std::string("member ") + name + " is not an object; a default one was made");
    out = Hero{};
    return;
  }
  // Starts from defaults, so a talent absent from the record becomes 0 and nothing that was in
  // `out` before survives.
  Hero h;
  Reader r{*v, problems, std::string(name) + "."};
  r("id", h.id), r("s1", h.s1), r("s2", h.s2), r("s3", h.s3), r("s4", h.s4), r("s5", h.s5);
  out = h;
}

void readActor(const eng::Json& j, ActorInfo& a, std::vector<std::string>& problems) {
  Reader r{j, problems, ""};
  r("lan", a.lan), r("mapH", a.mapH), r("coin", a.coin), r("diamond", a.diamond), r("p", a.p);
  r("sh", a.sh), r("rt", a.rt), r("stn", a.stn), r("logDays", a.logDays), r("adtime", a.adtime);
  r("addelay", a.addelay), r("city", a.city), r("m_hp", a.m_hp), r("m_pet_hp", a.m_pet_hp);
  r("m_eng", a.m_eng), r("m_str", a.m_str), r("soundOn", a.soundOn), r("musicOn", a.musicOn);
  r("g1", a.g1), r("qh", a.qh), r("day", a.day), r("dgt", a.dgt), r("dgt1", a.dgt1), r("lrt", a.lrt);
  r("lrt_99", a.lrt_99), r("dgt_99", a.dgt_99), r("isNew", a.isNew), r("storyList", a.storyList);
  r("crList", a.crList), r("cm", a.cm), r("cmf", a.cmf), r("isGoogle", a.isGoogle);
  r("loadCloudTime1", a.loadCloudTime1), r("tg1", a.tg1);
  readHero(j, "hero", a.hero, problems);
  readHero(j, "gun", a.gun, problems);
  readHero(j, "pet", a.pet, problems);
}

// Both bounds are allowed values. With 0..2 for mapH, a stored 2 stays without a log line, while 7
// becomes 2 and is logged.
void clampField(int& v, int lo, int hi, const std::string& name) {
  if (v >= lo && v <= hi) return;
  int c = std::clamp(v, lo, hi);
  eng::logWarn(kLog, "stored ", name, " ", v, " is outside ", lo, "..", hi, "; using ", c);
  v = c;
}

void clampHero(Hero& h, int maxStage, const std::string& name) {
  clampField(h.id, 1, maxStage, name + " stage");
  // Pointers let the five separate members share one loop. The log counts talents from 1, as
  // Hero::s does, hence i + 1.
  int* ranks[] = {&h.s1, &h.s2, &h.s3, &h.s4, &h.s5};
  for (int i = 0; i < 5; ++i)
    clampField(*ranks[i], 0, StoreManager::MAX_TALENT_RANK, name + " talent " + std::to_string(i + 1) + " rank");
}

void clampDouble(double& v, double lo, double hi, const char* name) {
  if (std::isfinite(v) && v >= lo && v <= hi) return;
  // std::clamp cannot bring NaN into a range, since every comparison with it is false. A value
  // that is not finite therefore goes to the lower bound: an infinite m_hp becomes 0, not 1e9.
  double c = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
  eng::logWarn(kLog, "stored ", name, " ", v, " is outside ", lo, "..", hi, "; using ", c);
  v = c;
}

void cutList(std::vector<int>& list, size_t max, const char* name) {
  // A list within the limit is kept as it is, repeats included; the work below is only for one
  // that is too long.
  if (list.size() <= max) return;
  const size_t was = list.size();
  // Only membership is read: dropping repeats first keeps every entry's meaning.
  std::vector<int> seen;
  for (int v : list)
    if (std::find(seen.begin(), seen.end(), v) == seen.end()) {
      // Keeps first occurrences in their order. With a limit of 2, the list 4, 4, 7, 9 becomes 4,
      // 7. `seen` never grows past the limit, which bounds the search however long the stored list
      // is.
      seen.push_back(v);
      if (seen.size() == max) break;
    }
  list = std::move(seen);
  eng::logWarn(kLog, "stored ", name, " has ", was, " entries, more than ", max, "; kept the first ", list.size(),
               " different ones");
}

size_t chapterCount() {
  std::vector<int> chapters;
  for (const auto& c : DataTableManager::cityTable)
    if (std::find(chapters.begin(), chapters.end(), c.chapter) == chapters.end()) chapters.push_back(c.chapter);
  // Without city rows the count would be 0 and cutList would throw away every claimed chapter, so
  // a fixed number stands in for it.
  return chapters.empty() ? StoreManager::FALLBACK_CHAPTERS : chapters.size();
}

// Lookups elsewhere (tables by stage, talent rows by rank, the camera step,
// the city list) fail or strand the player on values outside their ranges, so
// those and the counters are brought inside on load. lan and qh stay as
// stored: their readers define what an odd value does.
void clampLoaded(ActorInfo& a) {
  constexpr int kIntMax = std::numeric_limits<int>::max();
  clampField(a.mapH, 0, 2, "mapH");
  // One past the last city is valid: city is the first one not yet passed, so this is the value
  // once all are passed.
  clampField(a.city, 1, DEF::MAX_CITY + 1, "city");
  clampField(a.coin, 0, StoreManager::MAX_COIN, "coin");
  clampField(a.diamond, 0, kIntMax, "diamond");
  clampField(a.stn, 0, kIntMax, "stn");
  clampField(a.adtime, 0, kIntMax, "adtime");
  // With an empty kill table the upper bound stays open. A bound of 0 rows would push every stored
  // target back to 1.
  const int kills = DataTableManager::killTable.empty() ? kIntMax : int(DataTableManager::killTable.size());
  clampField(a.cm, 1, std::max(1, kills), "cm");
  clampDouble(a.addelay, 0, 1e9, "addelay");
  // Hit points and energy get only a wide ceiling here. Their real maxima come from the hooks on
  // the live hero and pet, not from the profile, so a value above the current maximum survives
  // loading.
  clampDouble(a.m_hp, 0, 1e9, "m_hp");
  clampDouble(a.m_pet_hp, 0, 1e9, "m_pet_hp");
  clampDouble(a.m_eng, 0, 1e9, "m_eng");
  clampDouble(a.m_str, 0, StoreManager::MAX_STRMINA, "m_str");
  cutList(a.storyList, StoreManager::MAX_STORY_ENTRIES, "storyList");
  cutList(a.crList, chapterCount(), "crList");
  clampHero(a.hero, StoreManager::MAX_HERO_STAGE, "hero");
  clampHero(a.gun, StoreManager::MAX_GUN_STAGE, "gun");
  clampHero(a.pet, StoreManager::MAX_PET_STAGE, "pet");
}

// Ok and Repaired both fill the output; Repaired means that some members hold defaults instead of
// what was stored. Failed leaves the output untouched.
enum class Decode { Ok, Repaired, Failed };

/// Stored text -> profile. `why` says what was wrong when the result is not Ok.
Decode decodeProfile(const std::string& stored, ActorInfo& out, std::string& why) {
  // The steps undo getMd5Json in reverse order: Base64, decipher, then JSON. Each has its own
  // failure text, which ends up in the log or in the backup list.
  std::string cipher;
  if (!eng::base64Decode(stored, cipher)) {
    why = "not valid Base64";
    return Decode::Failed;
  }
  eng::DesBlock key{};
  // The result needs no check: MD5_KEY is built with exactly 8 bytes, the length keyBlock asks
  // for.
  keyBlock(StoreManager::MD5_KEY, key);
  std::string plain;
  eng::CipherStatus cs = eng::desCbcDecrypt(cipher, key, StoreManager::Keys, plain);
  if (cs != eng::CipherStatus::Ok) {
    why = eng::toString(cs);
    return Decode::Failed;
  }
  // Deciphering can succeed and still yield arbitrary bytes, so the text is checked before the
  // JSON parser sees it.
  if (!eng::isValidUtf8(plain)) {
    why = "deciphered bytes are not UTF-8";
    return Decode::Failed;
  }
  eng::Json j;
  auto pr = eng::Json::parse(plain, j);
  if (!pr.ok) {
    why = "not JSON: " + pr.error;
    return Decode::Failed;
  }
  if (!j.isObject()) {
    why = "JSON is not an object";
    return Decode::Failed;
  }
  ActorInfo a;  // construction values for absent members
  std::vector<std::string> problems;
  readActor(j, a, problems);
  out = a;
  if (problems.empty()) return Decode::Ok;
  why.clear();
  for (const auto& p : problems) why += (why.empty() ? "" : "; ") + p;
  return Decode::Repaired;
}

std::string newBackupKey(const char* kind) {
  eng::Prefs& st = StoreManager::store();
  std::string key = StoreManager::STORE_KEY_ACTOR + "." + kind + "." + utcStamp();
  // Two backups of one kind can fall within the same second. The first keeps the plain key and the
  // next ones get -2, -3 and so on, so an earlier backup is not overwritten.
  for (int n = 2; st.has(key); ++n)
    key = StoreManager::STORE_KEY_ACTOR + "." + kind + "." + utcStamp() + "-" + std::to_string(n);
  return key;
}

/// Keeps `value` under a new backup key (staged and flushed with the next write).
std::string keepBackup(const std::string& value, const std::string& why) {
  // For a value already in memory. A value that is too large or was never read is duplicated with
  // copyStored instead.
  std::string key = newBackupKey("unreadable");
  StoreManager::store().set(key, value);
  eng::logError(kLog, "stored profile ", why, "; kept it under '", key, "'");
  return key;
}

std::filesystem::path lastGoodPath() {
  return std::filesystem::path(StoreManager::store().path()).parent_path() / StoreManager::LAST_GOOD_FILE;
}

void writeLastGood(const std::string& value) {
  // A store without a path has no folder to put the copy in, and a read-only one must not gain
  // files. In both cases the copy is skipped without a message.
  if (StoreManager::store().path().empty() || StoreManager::store().readOnly()) return;
  std::string err;
  if (!eng::writeFileDurably(lastGoodPath().string(), value, err)) eng::logWarn(kLog, "no copy of the profile: ", err);
}

std::optional<std::string> readFile(const std::filesystem::path& p, int64_t limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(p, ec);
  // The size is checked before any byte is read, so an oversized file costs no memory. A missing
  // file ends here too, through the error code.
  if (ec || int64_t(size) > limit) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof()) return std::nullopt;
  return bytes;
}

enum class Read { Present, Absent, TooLarge, Failed };

/// One attempt to read the stored profile (reopening a store that is not open).
Read readOnce(eng::Prefs& st, std::string& value, int64_t& size) {
  // A store that was opened before is opened again in the mode it had, so a read-only store does
  // not become writable through a retry.
  if (!st.isOpen() && !st.path().empty())
    st.open(st.path(), st.readOnly() ? eng::Prefs::Mode::ReadOnly : eng::Prefs::Mode::ReadWrite);
  if (!st.isOpen()) return Read::Failed;
  auto n = st.storedSize(StoreManager::STORE_KEY_ACTOR);
  // An empty size can mean "no such row" or "the query failed", and only the status tells them
  // apart. Without this check a failing store would look like that of a new player, and a fresh
  // profile would be saved over the real one.
  if (st.status() != eng::PrefsStatus::Ok) return Read::Failed;
  if (!n) return Read::Absent;
  size = *n;
  // The size is asked for before the value, so an oversized profile is reported without being
  // loaded.
  if (*n > StoreManager::MAX_STORED_BYTES) return Read::TooLarge;
  auto v = st.get(StoreManager::STORE_KEY_ACTOR);
  if (st.status() != eng::PrefsStatus::Ok) return Read::Failed;
  if (!v) return Read::Absent;
  value = std::move(*v);
  return Read::Present;
}

}  // namespace

const char* StoreManager::toString(LoadState s) {
  switch (s) {
    case LoadState::NotRead: return "not read yet";
    case LoadState::Read: return "read";
    case LoadState::Empty: return "empty";
    case LoadState::Unreadable: return "unreadable";
  }
  return "?";
}

std::optional<ActorInfo> StoreManager::decodeStored(const std::string& stored, std::string& why) {
  // The size limit is checked here as well because the text may come from a backup file and not
  // through readOnce.
  if (int64_t(stored.size()) > MAX_STORED_BYTES) {
    why = "larger than " + std::to_string(MAX_STORED_BYTES) + " bytes";
    return std::nullopt;
  }
  ActorInfo a;
  // Stricter than loadActor: a profile that would need repairs counts as not decoding. Backups and
  // the last-good copy are therefore accepted only when no member had to be replaced.
  if (decodeProfile(stored, a, why) != Decode::Ok) return std::nullopt;
  clampLoaded(a);
  return a;
}

namespace {
/// The copy kept beside the store, decoded; empty when it is missing, too large or damaged.
std::optional<ActorInfo> readLastGood() {
  std::string why;
  auto copy = readFile(lastGoodPath(), StoreManager::MAX_STORED_BYTES);
  return copy ? StoreManager::decodeStored(*copy, why) : std::nullopt;
}
}  // namespace

// --- store selection ------------------------------------------------------------

void StoreManager::useStore(eng::Prefs* s) { gStore = s; }
// The pointer set by useStore is borrowed and not deleted here, so that store must live until
// reset or another useStore call replaces it.
eng::Prefs& StoreManager::store() { return gStore ? *gStore : eng::Prefs::shared(); }

// --- persistence --------------------------------------------------------------

void StoreManager::initUserInfo() {
  // Replaces the whole profile, settings such as language, sound and graphics quality included,
  // not just the progress.
  actorInfo = ActorInfo{};
  // A constructed ActorInfo has sh on, which would let a new player evolve without potions.
  actorInfo.sh = false;
  actorInfo.hero = Hero{};
  actorInfo.gun = Hero{};
  actorInfo.pet = Hero{};
}

void StoreManager::load() {
  eng::Prefs& st = store();
  std::string value;
  int64_t size = 0;
  Read r = readOnce(st, value, size);
  // A store that fails for a moment is waited for, never written over.
  double waited = 0;
  int tries = 1;
  // The delay doubles each time, and the loop ends when the next sleep would pass the total. With
  // a first delay of 0.1 s and a total of 1 s it would sleep 0.1, 0.2 and 0.4 s, then stop,
  // because 0.7 + 0.8 is more than 1.
  for (double delay = BOOT_RETRY_FIRST; r == Read::Failed && waited + delay <= BOOT_RETRY_TOTAL; delay *= 2) {
    // Checked before each sleep, so a player who closes the game does not wait for the remaining
    // tries.
    if (eng::quitRequested()) break;
    if (tries == 1)
      eng::logWarn(kLog, "the store does not answer (", eng::toString(st.status()), "); reading it again for up to ",
                   BOOT_RETRY_TOTAL, " s");
    eng::sleepSeconds(delay);
    waited += delay;
    ++tries;
    r = readOnce(st, value, size);
  }
  if (r != Read::Failed && tries > 1) eng::log(kLog, "the store answered after ", tries, " tries over ", waited, " s");

  if (r == Read::Failed && eng::quitRequested()) {
    // Leaving anyway: nothing was read, so nothing will be written.
    eng::logWarn(kLog, "quit while the store did not answer; the stored profile was not read and stays as it is");
    // loadState is still NotRead here, which is what makes tick and saveByRoot refuse to write.
    return;
  }
  if (r == Read::Failed) {
    eng::logError(kLog, "cannot read the stored profile (", eng::toString(st.status()), ": ", st.lastError(),
                  ") after ", tries, " tries over ", waited,
                  " s; playing a new profile in memory; whatever the store holds is kept aside before the first save");
    initUserInfo();
    // Unreadable tells stageProfile that the store may hold a profile nobody has seen. The first
    // write that gets through copies it aside before replacing it.
    loadState = LoadState::Unreadable;
    // A returning player who sees city 1 must know the progress is not lost.
    pendingUnreadableNotice = NOT_READ_NOTICE;
    save();
    return;
  }
  if (r == Read::Absent) {
    // No profile in the store, but the copy kept beside it reads: the store
    // lost it (damaged, truncated, replaced), not a new player.
    auto a = readLastGood();
    // readLastGood gives a value only for a copy that decodes fully. A missing or damaged copy
    // falls through to the new profile below.
    if (a) {
      eng::logError(kLog, "the store holds no profile; playing the copy kept in ", lastGoodPath().string(),
                    " (city ", a->city, ", ", a->coin, " coins)");
      actorInfo = *a;
      // Empty, not Unreadable: the store answered that it has no row, so there is nothing to keep
      // aside before the first write.
      loadState = LoadState::Empty;
      pendingUnreadableNotice = LAST_GOOD_FILE;
      save();
      return;
    }
    initUserInfo();
    loadState = LoadState::Empty;
    save();
    return;
  }
  // Present and TooLarge both end up here. loadActor reads the store again itself, so `value`
  // above served only to find out whether the store answers.
  loadActor();
}

void StoreManager::loadActor() {
  eng::Prefs& st = store();
  std::string stored;
  int64_t size = 0;
  // A single attempt; the waiting is done in load. If this one fails, the profile stays in memory
  // and no save is asked for here.
  const Read r = readOnce(st, stored, size);
  if (r == Read::Failed) {
    eng::logError(kLog, "cannot read the stored profile (", eng::toString(st.status()),
                  "); playing a new profile in memory");
    initUserInfo();
    loadState = LoadState::Unreadable;
    return;
  }
  if (r == Read::Absent) {
    initUserInfo();
    loadState = LoadState::Empty;
    saveActor();
    return;
  }
  // Set before the cases below so that they can overrule it: a value that cannot be kept aside
  // turns the state back to Unreadable.
  loadState = LoadState::Read;
  if (r == Read::TooLarge) {
    // Not read into memory at all: copied aside inside the file.
    std::string key = newBackupKey("unreadable");
    if (st.copyStored(STORE_KEY_ACTOR, key) != eng::PrefsStatus::Ok) {
      eng::logError(kLog, "stored profile of ", size, " bytes is too large to read and cannot be kept aside (",
                    st.lastError(), "); playing a new profile in memory");
      initUserInfo();
      // The oversized value is still the only copy. Unreadable makes stageProfile try the copying
      // again and hold back every write until it succeeds.
      loadState = LoadState::Unreadable;
      save();
      return;
    }
    eng::logError(kLog, "stored profile has ", size, " bytes, more than ", MAX_STORED_BYTES,
                  "; not decoded, kept it under '", key, "'; starting a new profile");
    pendingUnreadableNotice = key;
    initUserInfo();
    save();
    return;
  }
  ActorInfo a;
  std::string why;
  switch (decodeProfile(stored, a, why)) {
    case Decode::Ok:
      actorInfo = a;
      eng::log(kLog, "stored profile read: city ", a.city, ", ", a.coin, " coins");
      // Only a profile that decoded as Ok refreshes the copy, so a damaged one never replaces the
      // last good one. The text is written exactly as stored, before any clamping.
      writeLastGood(stored);
      break;
    case Decode::Repaired:
      // The stored text is kept before save can replace it, since the members listed in `why` are
      // already lost in `a`.
      pendingUnreadableNotice = keepBackup(stored, "was partly unreadable (" + why + ")");
      actorInfo = a;
      save();
      break;
    case Decode::Failed: {
      // The copy kept beside the store is the player's last good profile: it
      // beats a new one (the damaged value stays under its backup key).
      auto last = readLastGood();
      const std::string key =
          keepBackup(stored, "does not decode (" + why + "); " +
                                 (last ? "playing the copy kept in " + lastGoodPath().string() : "starting a new profile"));
      // The notice names what the player is now playing from: the file when its copy was used,
      // otherwise the key that holds the damaged value.
      pendingUnreadableNotice = last ? LAST_GOOD_FILE : key;
      if (last) actorInfo = *last;
      else initUserInfo();
      save();
      break;
    }
  }
  // Runs for each result of the switch. A new profile and the last-good copy are inside the ranges
  // already and pass unchanged.
  clampLoaded(actorInfo);
  // The backup reaches the disk now, before any later write replaces the value.
  if (!pendingUnreadableNotice.empty()) st.flush();
}

std::string StoreManager::toJson(const ActorInfo& obj) { return actorJson(obj).dump(); }

// No hash is taken, whatever the name says: this is the JSON enciphered with MD5_KEY and
// Base64-encoded, or an empty string on failure.
std::string StoreManager::getMd5Json(const ActorInfo& obj) { return EncryptDES(toJson(obj), MD5_KEY); }

// Each failure returns an empty string and leaves the reason in the log. saveActor relies on this
// to tell that there is nothing to store.
std::string StoreManager::EncryptDES(const std::string& text, const std::string& key) {
  eng::DesBlock k{};
  if (!keyBlock(key, k)) return {};
  std::string cipher;
  eng::CipherStatus cs = eng::desCbcEncrypt(text, k, Keys, cipher);
  if (cs != eng::CipherStatus::Ok) {
    eng::logError(kLog, "cannot encipher: ", eng::toString(cs));
    return {};
  }
  return eng::base64Encode(cipher);
}

// The counterpart of EncryptDES. It must be given a key with the same first 8 bytes, since
// keyBlock ignores the rest.
std::string StoreManager::DecryptDES(const std::string& text, const std::string& key) {
  eng::DesBlock k{};
  if (!keyBlock(key, k)) return {};
  std::string cipher, plain;
  if (!eng::base64Decode(text, cipher)) {
    eng::logError(kLog, "cannot decipher: not valid Base64");
    return {};
  }
  eng::CipherStatus cs = eng::desCbcDecrypt(cipher, k, Keys, plain);
  if (cs != eng::CipherStatus::Ok) {
    eng::logError(kLog, "cannot decipher: ", eng::toString(cs));
    return {};
  }
  if (!eng::isValidUtf8(plain)) {
    eng::logError(kLog, "cannot decipher: result is not UTF-8");
    return {};
  }
  return plain;
}

bool StoreManager::saveActor() {
  std::string value = getMd5Json(actorInfo);
  // When enciphering fails the stored value is left alone, so the last saved profile is not
  // replaced by an empty one.
  if (value.empty()) return false;
  // This only stages the value; it reaches the disk with a later flush.
  store().set(STORE_KEY_ACTOR, value);
  return true;
}

namespace {
/// Stages the profile for a write, first keeping aside a value that was never
/// read (Unreadable). False when the store cannot take it now.
bool stageProfile() {
  eng::Prefs& st = StoreManager::store();
  if (!st.isOpen()) {
    st.flush();  // reopens the file when it can
    if (!st.isOpen()) return false;
  }
  if (StoreManager::loadState == StoreManager::LoadState::Unreadable) {
    // The store works again; what it holds was never read: kept aside first,
    // in the file itself, before this write may replace it.
    auto size = st.storedSize(StoreManager::STORE_KEY_ACTOR);
    // An error here must not be taken for "no row", or the unread profile would be overwritten.
    // The state stays Unreadable and the next retry starts again from this check.
    if (st.status() != eng::PrefsStatus::Ok) return false;
    if (size) {
      std::string key = newBackupKey("unreadable");
      if (st.copyStored(StoreManager::STORE_KEY_ACTOR, key) != eng::PrefsStatus::Ok) return false;
      eng::logError(kLog, "the stored profile could not be read at boot and was not loaded; kept it under '", key,
                    "'");
      // Takes the place of a notice still waiting from load, because the key that holds the old
      // profile is known only now.
      StoreManager::pendingUnreadableNotice = key;
    }
    // Leaving Unreadable ends the copying, so later writes do not make a further backup each.
    StoreManager::loadState = size ? StoreManager::LoadState::Read : StoreManager::LoadState::Empty;
  }
  return StoreManager::saveActor();
}

/// The bookkeeping of a write that ended (here or on the writer thread): counted,
/// or logged once per streak and retried with back-off.
bool wrote(bool ok) {
  using SM = StoreManager;
  if (ok) {
    ++SM::writeCount;
    // writePending still tells how the previous attempt ended, so it has to be looked at before
    // the lines below clear it.
    if (SM::writePending)
      eng::log(kLog, "profile saved again after ", gFailedAttempts, " failed attempt(s)");
    SM::writePending = false;
    SM::retryDelay = 0;
    gFailedAttempts = 0;
    gFailureLogged = false;
    return true;
  }
  ++gFailedAttempts;
  SM::writePending = true;
  // The first failure waits RETRY_FIRST, each further one twice as long, up to RETRY_MAX. With 1 s
  // and 8 s the waits would be 1, 2, 4, 8, 8. A success sets the delay back to 0 and the series
  // starts anew.
  SM::retryDelay = SM::retryDelay <= 0 ? SM::RETRY_FIRST : std::min(SM::retryDelay * 2, SM::RETRY_MAX);
  SM::retryAt = eng::Time::time + SM::retryDelay;
  if (!gFailureLogged) {
    eng::logError(kLog, "cannot save the profile (", eng::toString(SM::store().status()), ": ",
                  SM::store().lastError(), "); it is kept in memory and saving is retried");
    gFailureLogged = true;
  }
  // Only a read-only store is worth telling the player about, as retrying will not help there. The
  // flag keeps later failures from raising the notice again after tick has delivered it.
  if (SM::store().readOnly() && SM::pendingSaveUnavailableNotice.empty() && !gSaveUnavailableTold) {
    SM::pendingSaveUnavailableNotice = "read-only data directory";
    gSaveUnavailableTold = true;
  }
  return false;
}

/// A background write that has finished since the last look: its outcome booked.
void collectWrite() {
  if (auto done = StoreManager::store().takeWritten()) wrote(*done == eng::PrefsStatus::Ok);
}

/// Starts a write on the store's writer thread; a refusal that needs no disk is booked at once.
void startWrite() {
  // Counts attempts, while writeCount counts the writes that succeeded.
  ++StoreManager::writesStarted;
  StoreManager::saveTime = static_cast<float>(eng::Time::time);
  // Cleared before the write starts, so a request raised while the writer thread is busy stays set
  // and gets a write of its own.
  StoreManager::saveFlag = false;
  // Ok from flushInBackground means only that the write was accepted. Its outcome is booked later
  // by collectWrite.
  if (!stageProfile() || StoreManager::store().flushInBackground() != eng::PrefsStatus::Ok) wrote(false);
}
}  // namespace

bool StoreManager::saveByRoot() {
  if (loadState == LoadState::NotRead) return false;  // nothing read yet: nothing may be written
  // A background write in flight is waited for and booked first; a failed one's
  // changes are staged again and go with this write.
  store().waitForWrites();
  // The earlier result is booked before this write begins; otherwise two outcomes would mix in the
  // retry state.
  collectWrite();
  ++writesStarted;
  saveTime = static_cast<float>(eng::Time::time);
  saveFlag = false;
  // The flush is skipped when staging fails. Either failure counts as one failed attempt and sets
  // the next retry.
  return wrote(stageProfile() && store().flush() == eng::PrefsStatus::Ok);
}

void StoreManager::tick() {
  if (loadState == LoadState::NotRead) return;
  // Comes first because a finished background write can change writePending and retryAt, which the
  // next lines read.
  collectWrite();
  const bool want = saveFlag || writePending;
  // After a failure new requests wait for retryAt as well, so frequent saves do not get around the
  // back-off.
  const bool due = !writePending || eng::Time::time >= retryAt;
  // While a background write runs nothing is started; the request stays set and is looked at again
  // on the next tick.
  if (want && due && !store().writing()) {
    if (writeInBackground) startWrite();
    else saveByRoot();
  }
  if (!pendingUnreadableNotice.empty() && StoreHooks::onProfileUnreadable) {
    std::string key = std::move(pendingUnreadableNotice);
    // A string that was moved from has no guaranteed content, so it is emptied explicitly. Doing
    // so before the hook runs keeps the notice from being delivered twice.
    pendingUnreadableNotice.clear();
    StoreHooks::onProfileUnreadable(key);
  }
  if (!pendingSaveUnavailableNotice.empty() && StoreHooks::onSaveUnavailable) {
    std::string why = std::move(pendingSaveUnavailableNotice);
    pendingSaveUnavailableNotice.clear();
    StoreHooks::onSaveUnavailable(why);
  }
}

bool StoreManager::flushNow() {
  if (!saveByRoot()) return false;  // refuses while the profile was not read
  // The copy is refreshed only after the store has taken the same profile, so the file does not
  // run ahead of the store.
  writeLastGood(getMd5Json(actorInfo));
  return true;
}

void StoreManager::reset() {
  // The store is not touched (it may be gone): a Prefs waits for its own writes when closed.
  writeInBackground = false;
  actorInfo = ActorInfo{};
  saveFlag = false;
  saveTime = 0;
  writeCount = 0;
  writesStarted = 0;
  writePending = false;
  retryAt = 0;
  retryDelay = 0;
  pendingUnreadableNotice.clear();
  pendingSaveUnavailableNotice.clear();
  // Back to NotRead, so nothing can be written until a profile is loaded again.
  loadState = LoadState::NotRead;
  gSaveUnavailableTold = false;
  gStore = nullptr;
  gFailureLogged = false;
  gFailedAttempts = 0;
}

// --- currencies ----------------------------------------------------------------

void StoreManager::addCoin(int c) {
  if (c <= 0) return;
  // The sum is formed in 64 bits, so a large grant stops at MAX_COIN instead of wrapping to a
  // negative number.
  actorInfo.coin = static_cast<int>(std::min<int64_t>(int64_t{actorInfo.coin} + c, MAX_COIN));
  userInfoChanged();
  save();  // a grant must reach the disk even when the caller forgets to ask
}

bool StoreManager::costCoin(int d) {
  // A price of 0 or less counts as not paid, without tip or sound, so callers must handle free
  // items themselves.
  if (d <= 0) return false;
  // Having exactly the price is enough: with 50 coins a price of 50 leaves 0. Nothing is taken
  // when the coins fall short.
  if (actorInfo.coin < d) {
    redTip(TIP_NO_COIN);
    errorSound();
    return false;
  }
  actorInfo.coin -= d;
  userInfoChanged();
  save();
  return true;
}

void StoreManager::addDiamond(int c) {
  if (c <= 0) return;
  // There is no game limit for diamonds, only that of int: 2,000,000,000 plus 500,000,000 gives
  // 2,147,483,647.
  actorInfo.diamond = static_cast<int>(
      std::min<int64_t>(int64_t{actorInfo.diamond} + c, std::numeric_limits<int>::max()));
  userInfoChanged();
  save();
}

bool StoreManager::costDiamond(int d) {
  if (d <= 0) return false;
  if (actorInfo.diamond < d) {
    // The tip text has a placeholder that is filled with the localized text TEXT_DIAMOND.
    redTip(TIP_NO_DIAMOND, TEXT_DIAMOND);
    return false;
  }
  actorInfo.diamond -= d;
  userInfoChanged();
  save();
  return true;
}

void StoreManager::addStn(int num) {
  // Unlike the two grants above, a negative `num` is accepted and lowers the count. The 64-bit sum
  // is held within int so that it cannot wrap.
  actorInfo.stn = static_cast<int>(std::clamp<int64_t>(int64_t{actorInfo.stn} + num,
                                                       std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
  save();
  call(StoreHooks::updateStn);
}

// An unknown mode is ignored. Energy is the one grant here that asks for no save, since addEngry
// changes only memory and the display.
void StoreManager::grant(int mode, int n) {
  switch (mode) {
    case GRANT_COIN: addCoin(n); return;
    case GRANT_DIAMOND: addDiamond(n); return;
    case GRANT_ENERGY: addEngry(float(n)); return;
    case GRANT_POTION: addStn(n); return;
    default: return;
  }
}

bool StoreManager::costStn(int d) {
  if (d <= 0) return false;
  if (actorInfo.stn < d) {
    redTip(TIP_NO_STN);
    errorSound();
    return false;
  }
  actorInfo.stn -= d;
  // Saved before the display is refreshed, in the same order as addStn.
  save();
  call(StoreHooks::updateStn);
  return true;
}

// --- bounded quantities ------------------------------------------------------------

void StoreManager::addHp(float hp) {
  const double maxHp = maxOr(StoreHooks::heroMaxHp, kFallbackMaxHp);
  // A value already above the maximum is left there: with 150 points and a maximum of 100, healing
  // does nothing and does not cut it to 100. None of these bounded quantities asks for a save;
  // they go to disk with the next write.
  if (actorInfo.m_hp >= maxHp) return;
  // Healing stops at the maximum: 95 plus 10 with a maximum of 100 gives 100.
  actorInfo.m_hp = std::min(actorInfo.m_hp + hp, maxHp);
  call(StoreHooks::updateHp);
}

void StoreManager::remHp(float hp) {
  if (actorInfo.m_hp <= 0) return;
  // Damage beyond what is left ends at 0, and further calls return early without refreshing the
  // display.
  actorInfo.m_hp = std::max(actorInfo.m_hp - hp, 0.0);
  call(StoreHooks::updateHp);
}

void StoreManager::addPetHp(float hp) {
  const double maxHp = maxOr(StoreHooks::petMaxHp, kFallbackMaxPetHp);
  if (actorInfo.m_pet_hp >= maxHp) return;
  actorInfo.m_pet_hp = std::min(actorInfo.m_pet_hp + hp, maxHp);
  call(StoreHooks::updatePetHp);
}

void StoreManager::remPetHp(float hp) {
  if (actorInfo.m_pet_hp <= 0) return;
  actorInfo.m_pet_hp = std::max(actorInfo.m_pet_hp - hp, 0.0);
  call(StoreHooks::updatePetHp);
}

void StoreManager::addEngry(float hp) {
  const double maxEngry = maxOr(StoreHooks::heroMaxEngry, kFallbackMaxEngry);
  if (actorInfo.m_eng >= maxEngry) return;
  actorInfo.m_eng = std::min(actorInfo.m_eng + hp, maxEngry);
  call(StoreHooks::updateGunEngry);
}

void StoreManager::reduceEngry(float hp) {
  // There is no early return here, so the display is refreshed even when the energy was already 0.
  actorInfo.m_eng = std::max(actorInfo.m_eng - hp, 0.0);
  call(StoreHooks::updateGunEngry);
}

void StoreManager::addStrmina(float hp) {
  if (actorInfo.m_str >= MAX_STRMINA) return;
  actorInfo.m_str = std::min(actorInfo.m_str + hp, MAX_STRMINA);
  call(StoreHooks::updateStrmina);
}

void StoreManager::costStrmina(float hp) {
  // All or nothing, unlike the hit points: with 5 left, a cost of 8 takes nothing. The caller gets
  // no result, so it has to check the stamina itself if that matters.
  if (actorInfo.m_str < hp) return;
  actorInfo.m_str -= hp;
  call(StoreHooks::updateStrmina);
}

// --- backups ---------------------------------------------------------------------

namespace {

constexpr const char* kCorruptInfix = ".corrupt.";

/// Seconds since 1970 of a "YYYYMMDDTHHMMSSZ" stamp inside `name`; 0 when none.
int64_t stampTime(const std::string& name) {
  // Tries each position with 16 characters left, because the stamp sits in the middle or at the
  // end of a key and may be followed by a suffix such as -2. The T and Z are checked by hand, as
  // %c accepts any character.
  for (size_t at = 0; at + 16 <= name.size(); ++at) {
    int y, mo, d, h, mi, s;
    char t, z;
    if (std::sscanf(name.c_str() + at, "%4d%2d%2d%c%2d%2d%2d%c", &y, &mo, &d, &t, &h, &mi, &s, &z) != 8 ||
        t != 'T' || z != 'Z')
      continue;
    // Days from the civil date (proleptic Gregorian).
    y -= mo <= 2;
    // Years start in March here, which puts the leap day last. An era is 400 years, and the
    // adjustment for negative years makes the division round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March as 0, and the formula gives the days before each: 1 March yields 0
    // and 1 April (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // The constant shifts day 0 to the start of 1970. For 1 January 1970 the year is 1969, so era
    // 4, yoe 369 and doy 306: 584388 + 134685 + 92 - 3 + 306 - 719468 = 0.
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
  }
  return 0;
}

/// The latest profile row of a kept damaged store file, read page by page.
std::optional<std::string> profileInDamagedFile(const std::string& file) {
  std::optional<eng::SalvagedRow> best;
  // A damaged file can yield several rows for the profile key. The one updated last wins, and of
  // equal times the one found later.
  for (auto& r : eng::salvageRows(file))
    if (r.key == StoreManager::STORE_KEY_ACTOR && (!best || r.updated >= best->updated)) best = std::move(r);
  if (!best) return std::nullopt;
  return best->value;
}

bool isDamagedCopy(const std::string& name) {
  const std::string prefix = "prefs.db" + std::string(kCorruptInfix);
  // The prefix must stand at the very start of the name. The -wal and -shm files next to an SQLite
  // database are left out below, as they are not stores themselves.
  if (name.rfind(prefix, 0) != 0) return false;
  for (const char* sfx : {"-wal", "-shm"})
    if (name.size() > 4 && name.compare(name.size() - 4, 4, sfx) == 0) return false;
  return true;
}

void describe(StoreManager::Backup& b, const std::optional<std::string>& value) {
  if (!value) {
    b.why = "no profile found in it";
    return;
  }
  // On failure decodeStored fills b.why and `decodes` keeps its default, so the entry is still
  // listed, with the reason.
  auto a = StoreManager::decodeStored(*value, b.why);
  if (!a) return;
  b.decodes = true;
  b.city = a->city;
  b.coin = a->coin;
}

}  // namespace

std::vector<StoreManager::Backup> StoreManager::listBackups(const std::string& dataDir) {
  namespace fs = std::filesystem;
  std::vector<Backup> out;
  eng::Prefs st;
  // Opened read-only, as listing must not change anything. If the store does not open, its keys
  // are skipped and the files below are still listed, which is when they matter most.
  if (st.open((fs::path(dataDir) / "prefs.db").string(), eng::Prefs::Mode::ReadOnly) == eng::PrefsStatus::Ok) {
    // The trailing dot leaves out the current profile, whose key is the same text without it.
    for (const auto& key : st.keys(STORE_KEY_ACTOR + ".")) {
      Backup b;
      b.name = key;
      b.time = stampTime(key);
      auto size = st.storedSize(key);
      // An oversized value is reported by its size alone and not loaded.
      if (size && *size > MAX_STORED_BYTES) {
        b.why = "larger than " + std::to_string(MAX_STORED_BYTES) + " bytes (" + std::to_string(*size) + ")";
      } else {
        describe(b, st.get(key));
      }
      out.push_back(std::move(b));
    }
  }
  std::error_code ec;
  // With the error code a directory that cannot be read gives an empty loop instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(dataDir, ec)) {
    const std::string name = e.path().filename().string();
    const bool damaged = isDamagedCopy(name);
    if (!damaged && name != LAST_GOOD_FILE) continue;
    Backup b;
    b.name = name;
    b.isFile = true;
    auto mtime = fs::last_write_time(e.path(), ec);
    if (!ec)
      b.time = eng::fileTimeToUnixSeconds(mtime);
    describe(b, damaged ? profileInDamagedFile(e.path().string()) : readFile(e.path(), MAX_STORED_BYTES));
    out.push_back(std::move(b));
  }
  // Oldest first, so entries with time 0 come at the top. The stable sort keeps store keys ahead
  // of files when their times are equal.
  std::stable_sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) { return a.time < b.time; });
  return out;
}

bool StoreManager::restoreBackup(const std::string& dataDir, const std::string& name, std::string& error) {
  namespace fs = std::filesystem;
  eng::Prefs st;
  const std::string file = (fs::path(dataDir) / "prefs.db").string();
  if (st.open(file) != eng::PrefsStatus::Ok) {
    error = "the save store " + file + " does not open (" + st.lastError() + ")";
    return false;
  }
  std::optional<std::string> value;
  // The form of the name decides the source: keys with the profile prefix come from the store,
  // while file names must have no slash and be one of the two kinds that listBackups shows.
  if (name.rfind(STORE_KEY_ACTOR + ".", 0) == 0) {
    value = st.get(name);
  } else if (name.find('/') == std::string::npos && (name == LAST_GOOD_FILE || isDamagedCopy(name))) {
    const fs::path p = fs::path(dataDir) / name;
    value = name == LAST_GOOD_FILE ? readFile(p, MAX_STORED_BYTES) : profileInDamagedFile(p.string());
  } else {
    error = "'" + name + "' is not a backup (see --list-backups)";
    return false;
  }
  if (!value) {
    error = "backup '" + name + "' not found or holds no profile";
    return false;
  }
  std::string why;
  // Decoded only as a test, before anything is changed. What gets written later is the stored text
  // itself, not a new encoding of it.
  if (!decodeStored(*value, why)) {
    error = "backup '" + name + "' does not decode (" + why + ")";
    return false;
  }
  // The profile it replaces becomes a backup itself, in the same write.
  eng::Prefs* before = gStore;
  // newBackupKey and writeLastGood work on store(), so it is pointed at this local store for the
  // time being. Every way out below must put the old pointer back, or it would dangle once `st` is
  // gone.
  gStore = &st;
  if (st.storedSize(STORE_KEY_ACTOR)) {
    const std::string key = newBackupKey("replaced");
    if (st.copyStored(STORE_KEY_ACTOR, key) != eng::PrefsStatus::Ok) {
      // Without a copy of the current profile the restore stops here, before the new value is
      // staged.
      gStore = before;
      error = "cannot keep the current profile aside (" + st.lastError() + ")";
      return false;
    }
    eng::log(kLog, "kept the current profile under '", key, "'");
  }
  st.set(STORE_KEY_ACTOR, *value);
  const bool ok = st.flush() == eng::PrefsStatus::Ok;
  // Updated only when the store took the value, so that a later fallback to the copy brings back
  // the restored profile and not the one it replaced.
  if (ok) writeLastGood(*value);
  gStore = before;
  if (!ok) error = "cannot write the store (" + st.lastError() + ")";
  return ok;
}

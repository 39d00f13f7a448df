#include "profile/StoreManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "core/DEF.h"
#include "core/EventManager.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Time.h"
#include "profile/ProfileConfig.h"  // generated from assets/config/profile.json
#include "profile/StoreHooks.h"

const std::string StoreManager::MD5_KEY(reinterpret_cast<const char*>(profile_config::kDesKey), 8);
const std::array<uint8_t, 8> StoreManager::Keys = [] {
  std::array<uint8_t, 8> a{};
  std::copy(std::begin(profile_config::kDesIv), std::end(profile_config::kDesIv), a.begin());
  return a;
}();

static_assert(StoreManager::MAX_TALENT_RANK == DEF::MAX_TALENT_RANK);

namespace {

constexpr const char* kLog = "PROFILE";
eng::Prefs* gStore = nullptr;  // nullptr = eng::Prefs::shared()
bool gFailureLogged = false;   // one log line per streak of failed writes
int gFailedAttempts = 0;

// Fallback maxima while no live hero or pet answers (construction values).
constexpr double kFallbackMaxHp = 100;
constexpr double kFallbackMaxPetHp = 200;
constexpr double kFallbackMaxEngry = 200;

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

std::string utcStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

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
  if (std::isfinite(v)) return v;
  eng::logWarn(kLog, "field ", name, " is not a finite number; stored as 0");
  return 0;
}

eng::Json heroJson(const Hero& h) {
  eng::Json o = eng::Json::object();
  o.set("id", h.id).set("s1", h.s1).set("s2", h.s2).set("s3", h.s3).set("s4", h.s4).set("s5", h.s5);
  return o;
}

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
  const eng::Json& j;
  std::vector<std::string>& problems;
  std::string prefix;
  template <class T>
  void operator()(const char* name, T& field) {
    if (j.read(name, field) == eng::JsonRead::WrongType)
      problems.push_back("member " + prefix + name + " has the wrong type");
  }
};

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

void clampField(int& v, int lo, int hi, const std::string& name) {
  if (v >= lo && v <= hi) return;
  int c = std::clamp(v, lo, hi);
  eng::logWarn(kLog, "stored ", name, " ", v, " is outside ", lo, "..", hi, "; using ", c);
  v = c;
}

void clampHero(Hero& h, int maxStage, const std::string& name) {
  clampField(h.id, 1, maxStage, name + " stage");
  int* ranks[] = {&h.s1, &h.s2, &h.s3, &h.s4, &h.s5};
  for (int i = 0; i < 5; ++i)
    clampField(*ranks[i], 0, StoreManager::MAX_TALENT_RANK, name + " talent " + std::to_string(i + 1) + " rank");
}

// Lookups elsewhere (tables by stage, talent rows by rank, the camera step)
// fail on values outside their ranges, so those are brought inside on load.
// lan and qh stay as stored: their readers define what an odd value does.
void clampLoaded(ActorInfo& a) {
  clampField(a.mapH, 0, 2, "mapH");
  clampHero(a.hero, StoreManager::MAX_HERO_STAGE, "hero");
  clampHero(a.gun, StoreManager::MAX_GUN_STAGE, "gun");
  clampHero(a.pet, StoreManager::MAX_PET_STAGE, "pet");
}

enum class Decode { Ok, Repaired, Failed };

/// Stored text -> profile. `why` says what was wrong when the result is not Ok.
Decode decodeProfile(const std::string& stored, ActorInfo& out, std::string& why) {
  std::string cipher;
  if (!eng::base64Decode(stored, cipher)) {
    why = "not valid Base64";
    return Decode::Failed;
  }
  eng::DesBlock key{};
  keyBlock(StoreManager::MD5_KEY, key);
  std::string plain;
  eng::CipherStatus cs = eng::desCbcDecrypt(cipher, key, StoreManager::Keys, plain);
  if (cs != eng::CipherStatus::Ok) {
    why = eng::toString(cs);
    return Decode::Failed;
  }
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

/// Keeps `value` under a new backup key (staged and flushed with the next write).
std::string keepBackup(const std::string& value, const std::string& why) {
  eng::Prefs& st = StoreManager::store();
  std::string key = StoreManager::STORE_KEY_ACTOR + ".unreadable." + utcStamp();
  for (int n = 2; st.has(key); ++n)
    key = StoreManager::STORE_KEY_ACTOR + ".unreadable." + utcStamp() + "-" + std::to_string(n);
  st.set(key, value);
  eng::logError(kLog, "stored profile ", why, "; kept it under '", key, "'");
  return key;
}

}  // namespace

// --- store selection ------------------------------------------------------------

void StoreManager::useStore(eng::Prefs* s) { gStore = s; }
eng::Prefs& StoreManager::store() { return gStore ? *gStore : eng::Prefs::shared(); }

// --- persistence --------------------------------------------------------------

void StoreManager::initUserInfo() {
  actorInfo = ActorInfo{};
  actorInfo.sh = false;
  actorInfo.hero = Hero{};
  actorInfo.gun = Hero{};
  actorInfo.pet = Hero{};
}

void StoreManager::load() {
  eng::Prefs& st = store();
  const bool present = st.has(STORE_KEY_ACTOR);
  if (!st.isOpen() || st.status() != eng::PrefsStatus::Ok) {
    // Whatever the file holds stays untouched: the first write that gets
    // through keeps it under a backup key (see saveByRoot).
    eng::logError(kLog, "cannot read the stored profile (", eng::toString(st.status()),
                  "); playing a new profile in memory");
    initUserInfo();
    storeValueKnown = false;
    save();
    return;
  }
  if (!present) {
    initUserInfo();
    storeValueKnown = true;
    save();
    return;
  }
  loadActor();
}

void StoreManager::loadActor() {
  eng::Prefs& st = store();
  std::optional<std::string> stored = st.get(STORE_KEY_ACTOR);
  if (st.status() != eng::PrefsStatus::Ok) {
    eng::logError(kLog, "cannot read the stored profile (", eng::toString(st.status()),
                  "); playing a new profile in memory");
    initUserInfo();
    storeValueKnown = false;
    return;
  }
  storeValueKnown = true;
  if (!stored) {
    initUserInfo();
    saveActor();
    return;
  }
  ActorInfo a;
  std::string why;
  switch (decodeProfile(*stored, a, why)) {
    case Decode::Ok:
      actorInfo = a;
      break;
    case Decode::Repaired:
      pendingUnreadableNotice = keepBackup(*stored, "was partly unreadable (" + why + ")");
      actorInfo = a;
      save();
      break;
    case Decode::Failed:
      pendingUnreadableNotice = keepBackup(*stored, "does not decode (" + why + "); starting a new profile");
      initUserInfo();
      save();
      break;
  }
  clampLoaded(actorInfo);
  // The backup reaches the disk now, before any later write replaces the value.
  if (!pendingUnreadableNotice.empty()) st.flush();
}

std::string StoreManager::toJson(const ActorInfo& obj) { return actorJson(obj).dump(); }

std::string StoreManager::getMd5Json(const ActorInfo& obj) { return EncryptDES(toJson(obj), MD5_KEY); }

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
  if (value.empty()) return false;
  store().set(STORE_KEY_ACTOR, value);
  return true;
}

namespace {
bool writeProfile() {
  eng::Prefs& st = StoreManager::store();
  if (!st.isOpen()) {
    st.flush();  // reopens the file when it can
    if (!st.isOpen()) return false;
  }
  if (!StoreManager::storeValueKnown) {
    std::optional<std::string> old = st.get(StoreManager::STORE_KEY_ACTOR);
    if (st.status() != eng::PrefsStatus::Ok) return false;
    if (old) keepBackup(*old, "could not be read at boot and was not loaded");
    StoreManager::storeValueKnown = true;
  }
  if (!StoreManager::saveActor()) return false;
  return st.flush() == eng::PrefsStatus::Ok;
}
}  // namespace

bool StoreManager::saveByRoot() {
  saveTime = static_cast<float>(eng::Time::time);
  saveFlag = false;
  if (writeProfile()) {
    ++writeCount;
    if (writePending)
      eng::log(kLog, "profile saved again after ", gFailedAttempts, " failed attempt(s)");
    writePending = false;
    retryDelay = 0;
    gFailedAttempts = 0;
    gFailureLogged = false;
    return true;
  }
  ++gFailedAttempts;
  writePending = true;
  retryDelay = retryDelay <= 0 ? RETRY_FIRST : std::min(retryDelay * 2, RETRY_MAX);
  retryAt = eng::Time::time + retryDelay;
  if (!gFailureLogged) {
    eng::logError(kLog, "cannot save the profile (", eng::toString(store().status()), ": ",
                  store().lastError(), "); it is kept in memory and saving is retried");
    gFailureLogged = true;
  }
  return false;
}

void StoreManager::tick() {
  const bool want = saveFlag || writePending;
  if (want && (!writePending || eng::Time::time >= retryAt)) saveByRoot();
  if (!pendingUnreadableNotice.empty() && StoreHooks::onProfileUnreadable) {
    std::string key = std::move(pendingUnreadableNotice);
    pendingUnreadableNotice.clear();
    StoreHooks::onProfileUnreadable(key);
  }
}

bool StoreManager::flushNow() { return saveByRoot(); }

void StoreManager::reset() {
  actorInfo = ActorInfo{};
  saveFlag = false;
  saveTime = 0;
  writeCount = 0;
  writePending = false;
  retryAt = 0;
  retryDelay = 0;
  pendingUnreadableNotice.clear();
  storeValueKnown = false;
  gStore = nullptr;
  gFailureLogged = false;
  gFailedAttempts = 0;
}

// --- currencies ----------------------------------------------------------------

void StoreManager::addCoin(int c) {
  if (c <= 0) return;
  actorInfo.coin = static_cast<int>(std::min<int64_t>(int64_t{actorInfo.coin} + c, MAX_COIN));
  userInfoChanged();
  save();  // a grant must reach the disk even when the caller forgets to ask
}

bool StoreManager::costCoin(int d) {
  if (d <= 0) return false;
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
  actorInfo.diamond = static_cast<int>(
      std::min<int64_t>(int64_t{actorInfo.diamond} + c, std::numeric_limits<int>::max()));
  userInfoChanged();
  save();
}

bool StoreManager::costDiamond(int d) {
  if (d <= 0) return false;
  if (actorInfo.diamond < d) {
    redTip(TIP_NO_DIAMOND, TEXT_DIAMOND);
    return false;
  }
  actorInfo.diamond -= d;
  userInfoChanged();
  save();
  return true;
}

void StoreManager::addStn(int num) {
  actorInfo.stn = static_cast<int>(std::clamp<int64_t>(int64_t{actorInfo.stn} + num,
                                                       std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
  save();
  call(StoreHooks::updateStn);
}

bool StoreManager::costStn(int d) {
  if (d <= 0) return false;
  if (actorInfo.stn < d) {
    redTip(TIP_NO_STN);
    errorSound();
    return false;
  }
  actorInfo.stn -= d;
  save();
  call(StoreHooks::updateStn);
  return true;
}

// --- bounded quantities ------------------------------------------------------------

void StoreManager::addHp(float hp) {
  const double maxHp = maxOr(StoreHooks::heroMaxHp, kFallbackMaxHp);
  if (actorInfo.m_hp >= maxHp) return;
  actorInfo.m_hp = std::min(actorInfo.m_hp + hp, maxHp);
  call(StoreHooks::updateHp);
}

void StoreManager::remHp(float hp) {
  if (actorInfo.m_hp <= 0) return;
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
  actorInfo.m_eng = std::max(actorInfo.m_eng - hp, 0.0);
  call(StoreHooks::updateGunEngry);
}

void StoreManager::addStrmina(float hp) {
  if (actorInfo.m_str >= MAX_STRMINA) return;
  actorInfo.m_str = std::min(actorInfo.m_str + hp, MAX_STRMINA);
  call(StoreHooks::updateStrmina);
}

void StoreManager::costStrmina(float hp) {
  if (actorInfo.m_str < hp) return;
  actorInfo.m_str -= hp;
  call(StoreHooks::updateStrmina);
}

#pragma once
// The save store: owns the profile in memory, reads it at boot, writes it
// enciphered to the stored preferences, and is the only way to change the
// currencies and the bounded quantities. Main thread only.
//
// Stored form under STORE_KEY_ACTOR: Base64(DES-CBC-PKCS#7(UTF-8(JSON))) with
// the 8-byte key MD5_KEY and the 8-byte vector Keys (settings of the build,
// assets/config/profile.json). JSON members follow ActorInfo's field order.
#include <array>
#include <cstdint>
#include <string>

#include "profile/ActorInfo.h"

namespace eng {
class Prefs;
}

class StoreManager {
 public:
  // --- class-wide state ---------------------------------------------------
  static inline ActorInfo actorInfo;
  /// "ACTOR" followed by the store id, no separator.
  static inline const std::string STORE_KEY_ACTOR = "ACTORP_1_0_1";
  /// DES key: exactly 8 ASCII characters (checked when the build configures).
  static const std::string MD5_KEY;
  /// DES initialisation vector (8 bytes).
  static const std::array<uint8_t, 8> Keys;
  static inline bool saveFlag = false;  ///< a save was requested and not yet written
  static inline float saveTime = 0;     ///< game time [s] of the last write start

  // --- tunables -------------------------------------------------------------
  static constexpr int MAX_COIN = 199999999;
  static constexpr double MAX_STRMINA = 100;
  /// Valid stages; a stored stage outside 1..max is clamped on load.
  static constexpr int MAX_HERO_STAGE = 5;
  static constexpr int MAX_GUN_STAGE = 10;
  static constexpr int MAX_PET_STAGE = 10;
  /// Highest talent rank (DEF::MAX_TALENT_RANK); stored ranks are clamped to 0..this.
  static constexpr int MAX_TALENT_RANK = 20;
  static constexpr int TIP_NO_COIN = 14;
  static constexpr int TIP_NO_DIAMOND = 1127;  ///< "S%" replaced by TEXT_DIAMOND
  static constexpr int TEXT_DIAMOND = 5001;
  static constexpr int TIP_NO_STN = 24;
  /// Back-off of retries after a failed write [s of game time]: doubles from
  /// the first value up to the last.
  static constexpr double RETRY_FIRST = 0.5;
  static constexpr double RETRY_MAX = 30;

  // --- persistence ----------------------------------------------------------
  /// At boot: read the profile, or create and request a save of a new one.
  static void load();
  /// actorInfo = a new player's profile (defaults, sh false, three Hero records).
  static void initUserInfo();
  /// Does nothing (called once by the HUD at the first level start).
  static void actorOnline() {}
  /// Requests a save; the 0.1 s routine writes it. Cheap.
  static void save() { saveFlag = true; }
  /// Stores getMd5Json(actorInfo) under STORE_KEY_ACTOR (not flushed).
  /// False when enciphering failed or the store refused the value.
  static bool saveActor();
  /// JSON of `obj` (members in field order), enciphered and Base64-encoded.
  static std::string getMd5Json(const ActorInfo& obj);
  /// JSON text of `obj`, members in field order, no spaces.
  static std::string toJson(const ActorInfo& obj);
  /// UTF-8 bytes of `text` enciphered with the first 8 bytes of `key` and Keys,
  /// Base64-encoded. Empty when `key` is shorter than 8 bytes (logged).
  static std::string EncryptDES(const std::string& text, const std::string& key);
  /// The reverse of EncryptDES with the same 8 key bytes. Empty when the text
  /// does not decode (bad Base64, padding, UTF-8 or key; logged).
  static std::string DecryptDES(const std::string& text, const std::string& key);
  /// actorInfo = the stored profile. A value that does not decode is kept under
  /// a backup key and a fresh profile is used (or only a missing Hero record is
  /// repaired); out-of-range stages, ranks and mapH are clamped. With no stored
  /// value: initUserInfo() and saveActor().
  static void loadActor();
  /// Writes now: saveTime = now, saveFlag = false, store, flush. A failure is
  /// logged (once per failure streak) and retried by tick() with back-off.
  /// Returns true when the profile reached permanent storage.
  static bool saveByRoot();

  /// The save step of the 0.1 s routine: writes when a save was requested or a
  /// failed write is due for a retry; delivers a pending unreadable-profile notice.
  static void tick();
  /// Writes the profile now whatever the flag (quit, window close, SIGTERM,
  /// SIGINT, focus loss). Returns true when it reached permanent storage.
  static bool flushNow();
  /// The preferences store used (default: eng::Prefs::shared()). Tests and the
  /// app may point it elsewhere; nullptr restores the default.
  static void useStore(eng::Prefs* store);
  static eng::Prefs& store();

  // --- diagnostics (read by tests and the HUD) ------------------------------
  static inline int writeCount = 0;        ///< writes that reached permanent storage
  static inline bool writePending = false; ///< last write failed; a retry is scheduled
  static inline double retryAt = 0;        ///< game time [s] of the next retry
  static inline double retryDelay = 0;     ///< current back-off [s]
  /// Backup key of an unreadable stored profile, until the player was told.
  static inline std::string pendingUnreadableNotice;
  /// True once the store's current value is known to be ours (read at load or
  /// written since); false when load could not read the store, so the first
  /// write keeps the unread value under a backup key instead of replacing it.
  static inline bool storeValueKnown = false;

  /// Restores the start state: default profile, flags cleared, default store (tests).
  static void reset();

  // --- currencies (whole numbers) -------------------------------------------
  /// c <= 0: nothing. Else coin += c, capped at MAX_COIN; user-info event; save
  /// request (so a grant is never lost when the caller does not ask for one).
  static void addCoin(int c);
  /// d <= 0: false. coin < d: tip TIP_NO_COIN, error sound, false.
  /// Else coin -= d, user-info event, save request, true.
  static bool costCoin(int d);
  /// c <= 0: nothing. Else diamond += c (capped at the int range); event; save request.
  static void addDiamond(int c);
  /// d <= 0: false. diamond < d: tip TIP_NO_DIAMOND (no sound), false.
  /// Else diamond -= d, event, save request, true.
  static bool costDiamond(int d);
  /// stn += num (any sign); save request; HUD potion button refresh.
  static void addStn(int num);
  /// d <= 0: false. stn < d: tip TIP_NO_STN, error sound, false.
  /// Else stn -= d, save request, HUD potion button refresh, true.
  static bool costStn(int d);

  // --- bounded quantities (no save request; the periodic save covers them) --
  static void addHp(float hp);        ///< up to the hero's maxHp; no-op when at/above it
  static void remHp(float hp);        ///< floored at 0; no-op when m_hp <= 0
  static void addPetHp(float hp);     ///< up to the pet's maxHp
  static void remPetHp(float hp);     ///< floored at 0; no-op when m_pet_hp <= 0
  static void addEngry(float hp);     ///< up to the hero's m_max_engry
  static void reduceEngry(float hp);  ///< floored at 0
  static void addStrmina(float hp);   ///< up to MAX_STRMINA
  static void costStrmina(float hp);  ///< not taken when m_str < hp
};

#pragma once
// The save store: owns the profile in memory, reads it at boot, writes it
// enciphered to the stored preferences, and is the only way to change the
// currencies and the bounded quantities. Main thread only.
//
// Stored form under STORE_KEY_ACTOR: Base64(DES-CBC-PKCS#7(UTF-8(JSON))) with
// the 8-byte key MD5_KEY and the 8-byte vector Keys (settings of the build,
// assets/config/profile.json). JSON members follow ActorInfo's field order.
//
// The one rule under every write: the profile is written only over a stored
// value that was read successfully, or over an empty store. Until load() has
// read the store (loadState NotRead) nothing is written, whatever asks; a
// store that stays unreadable at boot is played in memory, and the first write
// that gets through first keeps the unread value under a backup key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  /// Boot reading of a store that fails for a moment (a lock held by another
  /// program, a full disk being cleared): waits from the first value [s],
  /// doubling, while the waits add up to at most the total [s]; a quit request ends it.
  static constexpr double BOOT_RETRY_FIRST = 0.05;
  static constexpr double BOOT_RETRY_TOTAL = 1.6;
  /// Largest stored value decoded [bytes]; a larger one is kept under a
  /// backup key, not read. A profile at every limit below is under 20 KiB.
  static constexpr int64_t MAX_STORED_BYTES = 256 * 1024;
  /// Longest storyList kept on load (it records story events seen; only
  /// membership is read, so duplicates are dropped first).
  static constexpr size_t MAX_STORY_ENTRIES = 1024;
  /// Fallback number of chapters (the longest crList) while no city table is loaded.
  static constexpr size_t FALLBACK_CHAPTERS = 16;
  /// Name of the copy of the last profile read or written at exit, beside the store file.
  static inline const std::string LAST_GOOD_FILE = "profile.last-good";
  /// Notice key for a store that could not be read at boot (nothing is kept aside yet).
  static inline const std::string NOT_READ_NOTICE = "(not read)";

  // --- load state -------------------------------------------------------------
  enum class LoadState {
    NotRead,     ///< boot has not read the store yet: nothing may be written
    Read,        ///< the stored value was read (or kept aside): writes go over it
    Empty,       ///< the store holds no profile: writes create it
    Unreadable,  ///< the store could not be read: the first write keeps its value aside
  };
  static inline LoadState loadState = LoadState::NotRead;
  static const char* toString(LoadState s);
  /// True when writing is allowed by the rule above (Read or Empty).
  static bool mayWrite() { return loadState == LoadState::Read || loadState == LoadState::Empty; }

  // --- persistence ----------------------------------------------------------
  /// At boot: read the profile, or create and request a save of a new one.
  /// A store that fails is tried again (BOOT_RETRY_*); one that still fails
  /// leaves loadState Unreadable and a new profile in memory. A store without
  /// a profile but with a readable LAST_GOOD_FILE plays that one (the player is told).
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
  /// actorInfo = the stored profile. A value that does not decode, or is larger
  /// than MAX_STORED_BYTES, is kept under a backup key and a fresh profile is
  /// used (or only a missing Hero record is repaired); out-of-range counters,
  /// stages, ranks, city and mapH are clamped and over-long lists cut (logged).
  /// With no stored value: initUserInfo() and saveActor().
  static void loadActor();
  /// Writes now and waits for the disk: a background write in flight is
  /// finished and booked first; then saveTime = now, saveFlag = false, store,
  /// flush. A failure is logged (once per failure streak) and retried by tick()
  /// with back-off. Returns true when the profile reached permanent storage.
  static bool saveByRoot();

  /// The save step of the 0.1 s routine: books a finished background write
  /// (counted, or its failure handled as saveByRoot's), then starts a write when
  /// a save was requested or a failed write is due for a retry and none is in
  /// flight; delivers a pending unreadable-profile notice.
  static void tick();
  /// When true, tick()'s writes go to the store's writer thread and the frame
  /// does not wait for the disk (the game sets it where there are threads);
  /// the exit paths (flushNow, saveByRoot) always wait. reset() clears it.
  static inline bool writeInBackground = false;
  /// Writes the profile now whatever the flag (quit, window close, SIGTERM,
  /// SIGINT, focus loss), and refreshes LAST_GOOD_FILE. Returns true when it
  /// reached permanent storage; false, writing nothing, while loadState is NotRead.
  static bool flushNow();
  /// The preferences store used (default: eng::Prefs::shared()). Tests and the
  /// app may point it elsewhere; nullptr restores the default.
  static void useStore(eng::Prefs* store);
  static eng::Prefs& store();

  // --- diagnostics (read by tests and the HUD) ------------------------------
  static inline int writesStarted = 0;     ///< writes begun (background or not), whatever their outcome
  static inline int writeCount = 0;        ///< writes that reached permanent storage (a background one once booked)
  static inline bool writePending = false; ///< last write failed; a retry is scheduled
  static inline double retryAt = 0;        ///< game time [s] of the next retry
  static inline double retryDelay = 0;     ///< current back-off [s]
  /// Backup key of an unreadable stored profile, until the player was told.
  static inline std::string pendingUnreadableNotice;
  /// Reason the profile cannot be saved (a read-only data directory), until the player was told.
  static inline std::string pendingSaveUnavailableNotice;

  // --- backups ----------------------------------------------------------------
  /// One kept profile: a backup key in the store, a kept damaged store file or
  /// LAST_GOOD_FILE. `decodes` with city/coin when its value reads cleanly.
  struct Backup {
    std::string name;  ///< key, or file name in the data directory
    bool isFile = false;
    int64_t time = 0;  ///< seconds since 1970 it was kept (0 unknown)
    bool decodes = false;
    int city = 0, coin = 0;
    std::string why;  ///< why it does not decode
  };
  /// Every kept backup, oldest first. `dataDir` holds the store file.
  static std::vector<Backup> listBackups(const std::string& dataDir);
  /// Puts backup `name` back as the current profile, keeping the current one
  /// as a backup first. False with `error` when the backup is missing or does
  /// not decode, or the store cannot be written.
  static bool restoreBackup(const std::string& dataDir, const std::string& name, std::string& error);
  /// Decodes a stored value; nullopt with `why` when it does not decode cleanly.
  static std::optional<ActorInfo> decodeStored(const std::string& stored, std::string& why);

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

  /// What a reward pays in (combat::Money and PopupManager::MONEY_* name the same numbers).
  static constexpr int GRANT_COIN = 0, GRANT_DIAMOND = 1, GRANT_ENERGY = 2, GRANT_POTION = 3;
  /// Credits n of money mode `mode`: coins (addCoin), diamonds (addDiamond), gun energy
  /// (addEngry) or stamina potions (addStn); any other mode credits nothing.
  static void grant(int mode, int n);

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

#pragma once
// The few places where the save store reaches into the HUD, the popups, the
// sound manager and the live hero/pet. Those subsystems install the hooks when
// they start; until then every hook is empty and the store uses the fallbacks
// documented below, so the profile rules work (and are testable) on their own.
#include <functional>
#include <optional>
#include <string>

struct StoreHooks {
  /// Shows the red top tip with localized text `textId`; when `paramTextId` is
  /// not kNoParam, the placeholder "S%" of that text is replaced by text `paramTextId`.
  static constexpr int kNoParam = -1;
  static inline std::function<void(int textId, int paramTextId)> showRedTipsTop;
  /// Plays the error sound (SOUND_ERROR).
  static inline std::function<void()> playError;
  /// Tells the player, once, that the stored profile could not be read and was
  /// kept under `backupKey`. Called from StoreManager::tick once it is installed.
  static inline std::function<void(const std::string& backupKey)> onProfileUnreadable;
  /// Tells the player, once, that progress cannot be saved (`why`: e.g. a
  /// read-only data directory). Called from StoreManager::tick once installed.
  static inline std::function<void(const std::string& why)> onSaveUnavailable;

  /// Maxima of the live hero and pet; empty optional (or no hook) when none exists.
  /// Fallbacks then are the construction values of the profile (100, 200, 200),
  /// and a held value above the fallback is never lowered.
  static inline std::function<std::optional<double>()> heroMaxHp;
  static inline std::function<std::optional<double>()> heroMaxEngry;
  static inline std::function<std::optional<double>()> petMaxHp;

  /// Display refreshes after a change: GameActor.updateHp/updatePetHp,
  /// UIManager.updateGunEngry/updateStrmina/updateStn.
  static inline std::function<void()> updateHp;
  static inline std::function<void()> updatePetHp;
  static inline std::function<void()> updateGunEngry;
  static inline std::function<void()> updateStrmina;
  static inline std::function<void()> updateStn;

  /// Clears every hook (tests, and subsystems that go away).
  static void reset() {
    showRedTipsTop = nullptr;
    playError = nullptr;
    onProfileUnreadable = nullptr;
    onSaveUnavailable = nullptr;
    heroMaxHp = heroMaxEngry = petMaxHp = nullptr;
    updateHp = updatePetHp = updateGunEngry = updateStrmina = updateStn = nullptr;
  }
};

#pragma once
// The few places where the save store reaches into the HUD, the popups, the
// sound manager and the live hero/pet. The composition root (core/Wiring.cpp)
// installs every hook at boot; an empty hook (a test without the root) makes
// the store use the fallbacks documented below, so the profile rules work (and
// are testable) on their own.
#include <functional>
#include <optional>
#include <string>

#include "core/Slots.h"

// The slots, in one list (see core/Slots.h).
#define FC_STORE_HOOKS(X)                                                                   \
  /* Shows the red top tip with localized text `textId`, without a sound; when               \
     `paramTextId` is not kNoParam, the placeholder "S%" of that text is replaced by         \
     text `paramTextId`. */                                                                  \
  X(showRedTipsTop, void(int textId, int paramTextId))                                      \
  /* Plays the error sound (SOUND_ERROR). */                                                 \
  X(playError, void())                                                                       \
  /* Tells the player, once, that the stored profile could not be read and was kept          \
     under `backupKey`. Called from StoreManager::tick once it is installed. */              \
  X(onProfileUnreadable, void(const std::string& backupKey))                                \
  /* Tells the player, once, that progress cannot be saved (`why`: e.g. a read-only          \
     data directory). Called from StoreManager::tick once it is installed. */                \
  X(onSaveUnavailable, void(const std::string& why))                                        \
  /* Maxima of the live hero and pet; empty optional (or no hook) when none exists.          \
     Fallbacks then are the construction values of the profile (100, 200, 200), and a       \
     held value above the fallback is never lowered. */                                      \
  X(heroMaxHp, std::optional<double>())                                                      \
  X(heroMaxEngry, std::optional<double>())                                                   \
  X(petMaxHp, std::optional<double>())                                                       \
  /* Display refreshes after a change: GameActor.updateHp/updatePetHp,                       \
     UIManager.updateGunEngry/updateStrmina/updateStn. */                                    \
  X(updateHp, void())                                                                        \
  X(updatePetHp, void())                                                                     \
  X(updateGunEngry, void())                                                                  \
  X(updateStrmina, void())                                                                   \
  X(updateStn, void())

struct StoreHooks {
  static constexpr int kNoParam = -1;
  FC_STORE_HOOKS(FC_SLOT_DECLARE)

  /// Clears every hook (tests, and subsystems that go away).
  static void reset() { FC_STORE_HOOKS(FC_SLOT_CLEAR) }
  /// Calls f(name, installed) for every slot.
  template <class F>
  static void forEachSlot(F&& f) {
    FC_STORE_HOOKS(FC_SLOT_VISIT)
  }
};

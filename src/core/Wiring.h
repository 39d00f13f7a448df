#pragma once
// The composition root: the one place that installs every seam of the game
// (StoreHooks, CombatEvents, the HUD's panels and screen parts, the
// skill bar's cast and the menu's language choice), each slot
// answered by the subsystem named beside it in Wiring.cpp. GameApp::boot calls
// install() once, before the first scene loads; no other game file assigns a
// seam. Tests that build a world without the boot call install() themselves
// and then replace the slots they record.
#include <functional>
#include <string_view>

struct Wiring {
  /// Installs every slot. Calling it again installs the same answers.
  static void install();
  /// Calls f(seam, slot, installed) for every slot of every seam, in
  /// declaration order (the wiring test and the boot log read it).
  static void forEachSlot(const std::function<void(std::string_view seam, std::string_view slot, bool installed)>& f);
  /// Number of slots not installed now (0 after install()).
  static int missingSlots();
};

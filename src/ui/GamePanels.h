#pragma once
// Builds the progression panels and the skill bar once, with the game UI, and
// installs the HUD's doors to them (UIManager::panels). Sits next to the HUD
// on the managers node of the first scene; needs the HUD to have awoken.
//
// It also answers the desktop's keys for the screens: "Cancel" (Escape, the
// pad's Back or Start) presses the close or "no" button of the topmost popup
// or panel, and with none open presses the HUD's menu button; "Map" (M, the
// pad's left shoulder) opens the city map in the hall, or closes it.
#include "platform/Node.h"

class CityPanelView;
class EvolutePanelView;
class TalentPanelView;
class MenuPanelView;
class MissionPanelView;
class WantedPanelView;
class SkillPanelView;

class GamePanels : public eng::Behaviour {
 public:
  static inline GamePanels* inst = nullptr;
  eng::Ref<eng::Node> canvas;
  eng::Ref<CityPanelView> city;
  eng::Ref<EvolutePanelView> evolute;
  eng::Ref<TalentPanelView> talent;
  eng::Ref<MenuPanelView> menu;
  eng::Ref<MissionPanelView> mission;
  eng::Ref<WantedPanelView> wanted;
  eng::Ref<SkillPanelView> skills;

  void awake() override;
#ifndef NDEBUG
  void start() override;
#endif
  void onDestroy() override;
  void update() override;
  /// Builds everything (once); called by awake, or later when the HUD comes after.
  void build();
  /// Clears every class-wide instance of the panels (tests).
  static void resetStatics();

 private:
  /// Escape: closes the topmost popup or panel, else opens the menu. False when nothing could be done.
  bool cancelKey();
  /// M: the city map in the hall (toggles); false elsewhere.
  bool mapKey();
  bool built_ = false;
  bool opened_ = false;
};

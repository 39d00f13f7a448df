#pragma once
// Builds the progression panels and the skill bar once, with the game UI, and
// installs the HUD's doors to them (UIManager::panels). Sits next to the HUD
// on the managers node of the first scene; needs the HUD to have awoken.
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
  /// Builds everything (once); called by awake, or later when the HUD comes after.
  void build();
  /// Clears every class-wide instance of the panels (tests).
  static void resetStatics();

 private:
  bool built_ = false;
  bool opened_ = false;
};

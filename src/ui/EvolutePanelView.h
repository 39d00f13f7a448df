#pragma once
// The evolution panel: the current stage of the hero, pet or gun beside the
// next one as turning previews with their stat sheets, the three conditions
// (rank, coins, stamina potions) with a tick or a cross, and the evolution.
//
// Evolving checks all three conditions again on the tap, against the profile
// as it is then, and takes the coins and the potions together or not at all.
// A price of 0 is no payment (nothing to take), not a refusal.
#include <array>

#include "platform/Node.h"
#include "profile/ActorInfo.h"

namespace eng {
class Label;
class Image;
}  // namespace eng
class PreviewStage;

class EvolutePanelView : public eng::Behaviour {
 public:
  static inline EvolutePanelView* inst = nullptr;
  static constexpr int TIP_CONDITIONS = 19;
  static constexpr int MAX_HERO_STAGE = 5, MAX_PET_STAGE = 10, MAX_GUN_STAGE = 10;

  int mode = 0;  ///< 0 hero, 1 pet, 2 gun
  bool t1ok = false, t2ok = false, t3ok = false;

  eng::Ref<eng::Node> panelRoot, nextItemRoot, hideItem, headHero, headPet, headGun;
  eng::Ref<PreviewStage> stageNow, stageNext;
  eng::Ref<eng::Node> stageRootNow, stageRootNext;
  eng::Ref<eng::Label> txtBagName, txtNameNow, txtNameNext, txtDescNow, txtDescNext, txtRankNeedNum,
      txtCostNeedNum, txtFoodNeedNum;
  eng::Ref<eng::Node> ok1, no1, ok2, no2, ok3, no3;
  eng::Ref<eng::Image> arrow, btnEvolute;
  std::array<eng::Ref<eng::Node>, 4> skillList;

  static EvolutePanelView* build(eng::Node* canvas);

  /// Last stage of a kind (hero 5, pet and gun 10).
  static int lastStage(int mode);
  static int getHeroLevel(const Hero& h) { return h.rank(); }
  /// Price of going from stage `id` of a kind to the next: rank, coins, potions (false: no row).
  static bool priceOf(int mode, int id, int& level, int& coins, int& potions);

  void showItem(int m);
  void checkCondition(int mode, int heroLevel, int c1, int c2, int c3);
  void clickEvolute();
  void hide();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void showPreview(PreviewStage* st, int id, const eng::Ref<eng::Label>& name);
};

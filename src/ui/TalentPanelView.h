#pragma once
// The talent panels of the hero, the pet and the gun: a turning preview with
// the stat sheet, five talent cells, and the upgrade view that raises a talent
// by coins within the caps of the record's stage and of MAX_TALENT_RANK.
// Also the talent-row lookup and the stat-sheet texts other panels use.
//
// A talent of rank L can rise when L < MAX_TALENT_RANK (20) and L < stage x the
// kind's per-stage cap (hero 5, pet and gun 3).
#include <array>
#include <string>

#include "platform/Node.h"
#include "profile/ActorInfo.h"

namespace eng {
class Label;
class Image;
class Button;
}  // namespace eng
class ModelTalentHero;
class ModelTalentPet;
class ModelTalentGun;
class PreviewStage;

/// One talent cell of the panel.
class TalentCellView : public eng::Component {
 public:
  int mode = 0;      ///< 0 hero, 1 pet, 2 gun
  int talentId = 1;  ///< 1..5
  eng::Ref<eng::Label> skillName, skillLevel, skillPrice;
  eng::Ref<eng::Image> icon;

  /// The first row (table order) with `tid` = id and `level` = rank of talent id in h + addi; null when none.
  static const ModelTalentHero* getCurModelTalentHero(int id, const Hero& h, int addi);
  static const ModelTalentPet* getCurModelTalentPet(int id, const Hero& h, int addi);
  static const ModelTalentGun* getCurModelTalentGun(int id, const Hero& h, int addi);

  void setModel(int m, int t);
  void onClick();
  void reload(int) {}
};

/// The upgrade view of one talent.
class TalentUpgradeView : public eng::Component {
 public:
  int mode = 0;
  int talentId = 1;
  const ModelTalentHero* mth = nullptr;
  const ModelTalentPet* mtp = nullptr;
  const ModelTalentGun* mtg = nullptr;
  eng::Ref<eng::Label> talentName, txtUpgradePrice, desc;
  eng::Ref<eng::Image> btnUpgrade;

  void init(int m, int t);
  /// Raises the talent one rank: refused at the stage cap (tip 1018), at the
  /// rank limit (tip 1019), or when the coins are short (tip 14).
  void clickUpgrade();
  static std::string td(int mode, int id, float inc);
  static std::string f2s(float f);
  /// Level and price of the stored row (0 when none).
  int rowLevel() const;
  int rowPrice() const;
};

class TalentPanelView : public eng::Behaviour {
 public:
  static inline TalentPanelView* inst = nullptr;
  static constexpr int TEXT_TITLE = 1001;       ///< + mode
  static constexpr int TEXT_HERO_STAGE = 2100;  ///< + stage
  static constexpr int TEXT_PET_STAGE = 2110;   ///< + stage
  static constexpr int TEXT_TALENT_NAME = 2000; ///< + 10 x mode + talent
  static constexpr int TIP_CAPPED = 1018, TEXT_MAX = 1019, TEXT_EVOLVE_TO_UNLOCK = 1020, TEXT_NEXT = 1017;
  static constexpr int TIP_NO_COIN = 14;  ///< the store's costCoin shows it on a refused upgrade

  int mode = 0;
  eng::Ref<eng::Node> panelRoot;  ///< shown while the panel is open
  eng::Ref<eng::Node> stageRoot;  ///< the preview turntable
  eng::Ref<PreviewStage> stage;
  eng::Ref<eng::Label> txtName, txtLevel, txtInfo;
  std::array<eng::Ref<TalentCellView>, 5> talents;
  eng::Ref<TalentUpgradeView> upgradePanel;
  eng::Ref<eng::Node> upgradeRoot;
  /// Dims and blocks the cells around the upgrade view while it is open (the preview window stays clear).
  eng::Ref<eng::Node> upgradeShade;
  eng::Ref<eng::Node> btnFetFight, petFightFlag;

  /// Builds the panel (hidden) on `canvas`.
  static TalentPanelView* build(eng::Node* canvas);

  static int getHeroLevel(const Hero& h) { return h.rank(); }
  /// Stat sheet of stage `id` of kind `mode` with the current record's talents; "" for another mode.
  static std::string getHeroInfo(int mode, int id);
  static std::string f2s(float f) { return TalentUpgradeView::f2s(f); }
  /// The record of a kind (0 hero, 1 pet, 2 gun).
  static Hero& record(int mode);
  /// Ranks a talent of the record may reach at its stage: min(stage x cap, 20).
  static int stageCap(int mode, const Hero& h);
  /// Name of the stage `id` of a kind (hero 2100 + id, pet 2110 + id, gun row name).
  static std::string stageName(int mode, int id);
  /// Recomputes the live hero and pet and refreshes the HUD bars and buttons.
  static void refreshStats();

  void showItem(int m);
  void showCurentItem();
  void showTalentCell();
  void showUpgrade(int mode, int tid);
  void hideUpgrade();
  void hide();
  void clickPetFightBtn() {}

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

#pragma once
// The officer's two reward lists. Missions: every chapter whose completion
// bonus is still to be collected, payable once its boss city is cleared (the
// collected list is the city map's too). Wanted: one boss of the kill table at
// a time, with its model, name, chapter and bounty; killing it anywhere marks
// it done, collecting moves on to the next row.
#include "platform/Node.h"

namespace eng {
class Label;
class Image;
}  // namespace eng
class ModelCity;
class PreviewStage;

class MissionCell : public eng::Component {
 public:
  static constexpr int TEXT_CHAPTER = 3100;
  const ModelCity* mc = nullptr;  ///< the chapter's boss city
  int curentChaperId = -1;
  eng::Ref<eng::Label> txtNo, txtDesc, txtBonus, txtBtnReward;
  eng::Ref<eng::Image> imgBtnReward;
  eng::Ref<eng::Node> imgComp;
  void init(const ModelCity* m);
  void clickBtnReward();
};

class MissionPanelView : public eng::Behaviour {
 public:
  static inline MissionPanelView* inst = nullptr;
  eng::Ref<eng::Node> panelRoot, itemRoot;
  static MissionPanelView* build(eng::Node* canvas);
  void show();
  void hide();
  void reset();
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

class WantedPanelView : public eng::Behaviour {
 public:
  static inline WantedPanelView* inst = nullptr;
  static constexpr int TEXT_CHAPTER = 3100;
  eng::Ref<eng::Node> panelRoot, stageRoot, btnBonus, comp, info;
  eng::Ref<PreviewStage> stage;
  eng::Ref<eng::Label> txtName, txtPos, txtBonus;
  eng::Ref<eng::Image> btnBonusImg;
  static WantedPanelView* build(eng::Node* canvas);
  /// Template of a wanted boss: the boss model of its enemy row ("" when the row is missing).
  static std::string bossTemplate(int enemyId);
  void show();
  void hide();
  void reset();
  void getReward();
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

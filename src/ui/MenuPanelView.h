#pragma once
// The settings panel: sound and music on or off, graphics quality 1..4,
// camera height, the language chooser and quitting. Every choice is saved and
// applied at once. One instance (`inst`, set when shown).
#include <vector>

#include "platform/Node.h"

namespace eng {
class Label;
class Image;
}  // namespace eng
class LanGridView;

class MenuPanelView : public eng::Behaviour {
 public:
  static inline MenuPanelView* inst = nullptr;
  static constexpr int TEXT_SOUND = 1005, TEXT_MUSIC = 1006, TEXT_ON = 1007, TEXT_OFF = 1008, TEXT_QUALITY = 1012;
  static constexpr int kMaxQuality = 3;
  static constexpr float kDimmed = 0.3f;  ///< alpha of a quality button at its end

  eng::Ref<eng::Node> panelRoot;
  eng::Ref<eng::Label> soundsText, musicText, qhText, lanText, cloudText, mapHText;
  eng::Ref<eng::Image> btnAdd, btnDec;
  eng::Ref<eng::Node> lanList, lanRoot;
  std::vector<eng::Ref<LanGridView>> cells;

  static MenuPanelView* build(eng::Node* canvas);

  void show();
  void hide();
  void setFlag();
  void clickSoundButton();
  void clickMusicButton();
  void clickQhAdd();
  void clickQhDec();
  void clickQh1();
  void clickQh();
  void clickBtnLan();
  void hideLan();
  void selectLan(int lanId);
  void quitGame();
  void clickCloud() {}
  void confirmSaveCloud() {}

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

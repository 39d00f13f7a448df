#pragma once
// The city map: a row of chapter cells and, for the selected chapter, its map
// picture with one node per city. The profile's `city` is the frontier: lower
// ids are cleared, that id is the current goal, higher ids are locked. Tapping
// an enterable node starts that city (once: later taps wait for the scene
// change). Each chapter pays a one-time bonus once its boss city is cleared;
// the collected chapters (`crList`) are shared with the mission panel.
#include <array>
#include <vector>

#include "platform/Node.h"

namespace eng {
class Label;
class Image;
}  // namespace eng
class ModelCity;
class FlashImage;

/// One chapter cell.
class CityGridView : public eng::Component {
 public:
  const ModelCity* mc = nullptr;  ///< the chapter's boss city
  bool canPoint = false;
  eng::Ref<eng::Label> name;
  eng::Ref<eng::Image> selected, img;
  eng::Ref<eng::Node> locked, unlocked;
  eng::Ref<FlashImage> flash;
  void setLevel(const ModelCity* m, bool s);
  void onClick();
  void reload(bool b) { setLevel(mc, b); }
};

/// One city node of a chapter map.
class CityEntry : public eng::Component {
 public:
  static constexpr eng::Color kRed{1, 0.25f, 0.2f, 1};
  static constexpr eng::Color kCyan{0.2f, 0.95f, 1, 1};
  const ModelCity* mc = nullptr;
  bool canPoint = false;
  eng::Ref<eng::Label> name;
  eng::Ref<eng::Image> img;
  eng::Ref<eng::Node> zoomImg;
  std::vector<eng::Ref<eng::Image>> links;
  void setModel(const ModelCity* m);
  void onClick();
};

class CityPanelView : public eng::Behaviour {
 public:
  static inline CityPanelView* inst = nullptr;
  static constexpr int TIP_CHAPTER_LOCKED = 11, TIP_CITY_LOCKED = 12;
  static constexpr int TEXT_CHAPTER = 3100, TEXT_CITY = 1046;
  static constexpr int kNodesPerLayout = 6;
  /// True from a city tap until the panel is shown again: the scene change is on its way.
  static inline bool transitionStarted = false;

  int selectedCity = 1;      ///< selected chapter
  int curentChaperId = -1;   ///< chapter whose map is shown
  eng::Ref<eng::Node> panelRoot, itemRoot, subCityListRoot, cityDetailRoot, btnBonus;
  eng::Ref<eng::Node> m2, m3, m4, m51, m52, m53;
  eng::Ref<eng::Image> cityBg, btnBonusImg;
  eng::Ref<eng::Label> txtBonus, txtChapter;

  static CityPanelView* build(eng::Node* canvas);
  /// The first boss city (table order) of chapter `cid`; null when none.
  static const ModelCity* getBossCity(int cid);
  /// The layout a chapter uses (chapter 1 m2, 2 m3, 3 m4, then by chapter mod 3: 1 m52, 2 m53, 0 m51).
  eng::Node* layoutOf(int chapter) const;

  void show();
  void hide();
  void reset();
  void initLevel();
  void selectCity(CityGridView* g);
  void showSubCityList(int id);
  void checkRewardState();
  void clickBonus();
  void showCityDetail(const ModelCity*);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

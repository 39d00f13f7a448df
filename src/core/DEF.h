#pragma once
// Tuning constants, palette, global flags and small helpers of the game.
// The localization helpers (getLLStr, getLL, regLocal, resetLocal, setLanguage)
// are defined in core/Localization.cpp.
#include <map>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace eng {
class Node;
class Label;
}  // namespace eng
class LocalText;

class DEF {
 public:
  // --- tuning constants -------------------------------------------------
  static constexpr int MAX_CITY = 44;
  static constexpr int MAX_TALENT_RANK = 20;
  static constexpr int UP_HERO_LIMIT = 5;
  static constexpr int UP_PET_LIMIT = 3;
  static constexpr int UP_GUN_LIMIT = 3;
  static constexpr float ANGER_PCT = 0.013f;
  static constexpr float DIFFCULT = 0.75f;
  static constexpr float PRICE_CURE = 0.2f;
  static constexpr float PRICE_CURE_PET = 0.2f;
  static constexpr float PRICE_AMMO = 0.3f;
  static constexpr float CURE_PCT = 0.25f;
  static constexpr const char* FIRST_SCENE = "main";  ///< the scene boot loads (Root and the managers)
  static constexpr int LAYER_UI = 5;
  static constexpr int LAYER_SEE_THROUGH = 9;  ///< walls the camera looks through
  static constexpr int LAYER_ENEMY = 10;       ///< enemies' models (the templates' layer)
  static constexpr int LAYER_HERO = 11;        ///< the hero's model
  static constexpr int LAYER_PET = 12;         ///< the pet's model
  static inline const std::string STR_EMPTY = "";

  // --- mutable global flags ---------------------------------------------
  static inline bool ON_TREASURE_INTRO = false;
  static inline bool ON_FORGOT_TEMPLE_INTRO = false;
  static inline bool ON_FIGHT = false;
  static void clearFlag() { ON_TREASURE_INTRO = false; ON_FORGOT_TEMPLE_INTRO = false; }

  // --- palette ------------------------------------------------------------
  static constexpr eng::Color COLOR_GREEN{0.28627452f, 0.95686275f, 0.3372549f, 1};
  /// Text on the yellow (orange) buttons: dark brown, readable where green is not.
  static constexpr eng::Color COLOR_ON_YELLOW{0.35f, 0.16f, 0.02f, 1};
  static constexpr eng::Color COLOR_GOLD{0.9490196f, 0.8627451f, 0.6431373f, 1};
  static constexpr eng::Color COLOR_PURPLE{0.7882353f, 0.35686275f, 0.88235295f, 1};
  static constexpr eng::Color COLOR_ORANGE{0.9490196f, 0.5529412f, 0.19607843f, 1};
  static constexpr eng::Color COLOR_DEEP_GREY{0.49019608f, 0.49019608f, 0.49019608f, 1};
  static constexpr eng::Color COLOR_BROWN_SELECT{0.4862745f, 0.21176471f, 0, 0.5882353f};
  static constexpr eng::Color COLOR_GREEN_SELECT{0, 1, 0, 0.5882353f};
  static constexpr eng::Color COLOR_ELITE_BLUE{0.32941177f, 0.44313726f, 1, 1};
  static constexpr eng::Color COLOR_ELITE_GREEN{0.3882353f, 1, 0.61960787f, 1};

  // --- random (the engine's shared source) --------------------------------
  /// min when min == max; else floor of a uniform real in [min, max).
  static int randomInt(float min, float max);
  /// max when min >= max; else a uniform real in [min, max].
  static float random(float min, float max);

  // --- scene helpers ------------------------------------------------------
  /// Sets the layer of `trans` and of every descendant to `la` [0..31].
  static void ChangeLayer(eng::Node* trans, int la);
  /// True when a UI element that takes pointer rays lies under screen point p (pixels).
  static bool IsPointerOverUI(eng::Vec2 p);
  static bool IsPointerOverUI(eng::Vec3 p) { return IsPointerOverUI(eng::Vec2{p.x, p.y}); }

  // --- rich-text colour tags ----------------------------------------------
  static std::string getQualityString(const std::string& name, int q);
  static std::string getGreenText(const std::string& t) { return getQualityString(t, 1); }
  static std::string getGoldText(const std::string& t) { return getQualityString(t, 4); }
  static std::string getRedText(const std::string& t) { return "<color=#FF5858>" + t + "</color>"; }
  static std::string getYellowText(const std::string& t) { return "<color=#FFE300>" + t + "</color>"; }

  // --- localization (core/Localization.cpp) -------------------------------
  static inline std::map<int, std::string> localSuportDic;
  /// Every LocalText that has started, by its node's identity; a destroyed one
  /// reads empty and is skipped.
  static inline std::map<long long, eng::Ref<LocalText>> localDic;
  static void setLanguage();
  static std::string getLLStr(int id);
  template <class T>
  static std::string getLLStr(int id, const T& p0);
  static void getLL(eng::Label* t, int id);
  static void regLocal(long long key, LocalText* t);
  static void resetLocal();
};

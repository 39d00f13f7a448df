#pragma once
// The fight HUD shown over cities and the hall: coins and ranks, the hero's,
// pet's, energy and stamina bars, the paid quick heals and refills, the potion
// button, the pet buttons, the stage-clear panel, the death screen and the hit
// flash; fight and story modes; night and fog of a level; the doors to the
// progression panels. One instance (`inst`). Root's routines drive it:
// minorUpdate every 0.3 s and fixedUpdate every 0.1 s.
//
// The widgets are built in code under the game UI node (see ui/UIBuild.h); the
// rules never depend on a widget being drawn, so headless play is the same.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/Slots.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace eng {
class Label;
class Image;
class Button;
class RectTransform;
}  // namespace eng

class MiniMap;

// The HUD's seams, in lists (see core/Slots.h).
#define FC_HUD_PANEL_HOOKS(X) \
  X(showCity, void())         \
  X(hideCity, void())         \
  X(showMission, void())      \
  X(showMenu, void())         \
  X(showEvolute, void(int mode)) \
  X(showTalent, void(int mode))
#define FC_HUD_LINKS(X)                                                   \
  X(joystickReleased, void()) /* the stick lets go (story mode) */        \
  X(strminaChanged, void())   /* skill bar: stamina changed */            \
  X(skillBarLock, void(bool locked)) /* skill bar: lock (true) or unlock */ \
  X(skillBarReset, void())    /* skill bar: availability by the hero's stage */
#define FC_PANEL_VISIT(name, sig) f("panels." #name, static_cast<bool>(panels.name));

class UIManager : public eng::Component {
 public:
  static inline UIManager* inst = nullptr;
  static inline int relifeTime = 0;

  // --- tunables ---------------------------------------------------------------
  static constexpr float kCureShowBelow = 0.9f;   ///< heal buttons show below this share of the maximum
  static constexpr float kFlashStep = 0.05f;      ///< hit flash alpha per 0.1 s step
  static constexpr float kFlashPeak = 0.4f;
  static constexpr float kRevivePct = 0.3f;       ///< a revived pet starts with this share of its maximum
  static constexpr float kPotionStamina = 50;     ///< stamina of one potion
  static constexpr int kStageClearFirst = 20;     ///< city coin x this on a first clear
  static constexpr int kStageClearReplay = 10;    ///< city coin x this on a replay
  static constexpr int kMaxMapH = 2;              ///< camera height steps 0..2
  static constexpr int kLogLines = 6;
  static constexpr int kHealNumber = 99;          ///< damage-number kind of a heal
  static constexpr int kSortOrder = 100;
  static constexpr int TIP_PET_FOLLOW = 28, TIP_PET_FIGHT = 29;
  /// Night look: a blue moonlight floor near the camera that falls into the
  /// dark with distance (the fight stays readable, the night keeps its mood),
  /// and a dark blue fog where the city has fog.
  static constexpr eng::Color kMoonlight{0.9f, 1.05f, 1.65f, 1};
  static constexpr float kMoonlightReach = 45;  ///< [wu] from the camera where the moonlight has halved
  static constexpr eng::Color kNightFog{0.10f, 0.13f, 0.22f, 1};

  // --- state ----------------------------------------------------------------------
  bool petDead = false;
  float maxPetHp = 200;
  bool lunched = false;
  bool isNight = false;
  int stageClearCoin = 0;
  float alpha = 0;
  bool flashUp = false;
  bool showMask = false;
  std::array<std::string, kLogLines> tempTextGot;
  bool fightMode = true;   ///< fight UI shown (false: story UI)
  bool deadShown = false;  ///< the death screen is up

  // --- widgets (built by the HUD itself) -------------------------------------------
  eng::Ref<eng::Node> hudRoot, fightUI, storyUI, deadMask, stageClearPanel, stageFlag0, stageFlag1, tempUIRoot;
  eng::Ref<eng::Node> btnCure, btnCurePet, btnRevivePet, btnGunEng, btnStn, btnExit, petFightFlag, petCmdBtn,
      imgPetIcon, imgPetDeadIcon, talkBtn, btnADS, petHead, petPanel;
  eng::Ref<eng::Label> txtCoin, txtHeroRank, txtPetRank, txtGunRank, txtHp, txtPetHp, txtEng, btnCureCost,
      btnCurePetCost, btnGunEngCost, txtStnNum, stageClearMoney, txtGotItem;
  eng::Ref<eng::Image> hpBar, petHpBar, engBar, strBar, aidaMask, petHeadImg;
  /// Joystick area (bottom left): the movement controls attach to it.
  eng::Ref<eng::Node> joystickArea;
  /// Where the fire button and the skill bar sit (bottom right).
  eng::Ref<eng::Node> fireArea;
  eng::Ref<MiniMap> map;

  void awake() override;
  void onDestroy() override;

  // --- called by other parts ------------------------------------------------------
  void sceneChange(const std::string& name, int dan);
  void gobackHall();
  void updateActorBlood(float hp, float max);
  void updatePetBlood(float hp, float max);
  void updateGunEngry();
  void updateStrmina();
  void updateStn();
  void updateHero();
  void chckCureBtn(bool reset);
  void chckCurePetBtn(bool reset);
  void checkTempBtn(bool reset);
  void resetMaxPetHp();
  void petAlive();
  void onPetDead();
  void onHit();
  void onDead();
  void showStageClearPanel(int mode);
  void showTalk();
  void hideTalk();
  /// Turns the mini map to the born point's heading [deg].
  void resetMap(float rot);
  /// Places a world-space label (under tempUIRoot) with its pivot at screen point
  /// `px` [px], then moves it wholly onto the screen, kWorldLabelMargin inside
  /// its edges, and to the nearest place (just beside a widget it would meet)
  /// where it lies on no visible HUD widget; where no place is clear it stays
  /// on screen at the point.
  void placeWorldLabel(eng::RectTransform& label, eng::Vec2 px);
  static constexpr float kWorldLabelMargin = 6;  ///< [canvas units]
  void gotoStoryMode();
  void gotoFightMode();
  void showCityPanel();
  void hideCityPanel();
  void showEvolutePanel(int mode);
  void showMissionPanel();
  void clickTalent0();
  void clickTalent1();
  void clickTalent2();
  void checkRedPoint() {}
  void showBullet() {}
  void clickJinzhiBtn() {}
  void clickDeadRilfe() {}
  eng::Vec2 getRectWidth() const;
  void refUserInfo();

  // --- buttons ---------------------------------------------------------------------------
  void clickBtnCure();
  void clickBtnCurePet();
  void tradeEngry();
  void tradeArmo(int d, int g);
  void tradeCoin5() { tradeCoin(50, 100); }
  void tradeCoin50() { tradeCoin(500, 1100); }
  void tradeCoin500() { tradeCoin(5000, 11500); }
  void tradeCoin(int d, int g);
  void costStrimina();
  void clickPetFightBtn();
  void clickPetAttackBtn();
  void clickTalk();
  void shotBtnDown();
  void shotBtnUp();
  void clickBtnStageClearRearwd();
  void clickBackToHallButton();
  void clickDeadGoHall();
  void clickMenuButton(bool showHand);
  void clickFreeAdvert();
  void incMapH();
  void decMapH();
  void showPetUI();
  void showMoneyChange(bool ad, int num);
#ifndef NDEBUG
  // Developer operations: they rewrite stages and ranks, so release builds have none.
  void changeLevel();
  void changeGun();
#endif

  // --- Root's routines ----------------------------------------------------------------
  void minorUpdate();
  /// The HUD's 0.1 s update (mini map, hit flash), called by Root.
  void fixedUpdate();

  /// Night and fog of the level.
  void setEnv(bool night, bool fog);
  /// Shows the unrewarded "video" placement.
  void showAD();

  /// The progression panels the HUD opens (answered by GamePanels; installed by core/Wiring.cpp).
  struct PanelHooks {
    FC_HUD_PANEL_HOOKS(FC_FIELD_DECLARE)
  };
  static inline PanelHooks panels;
  /// Other parts of the screen the HUD drives (installed by core/Wiring.cpp).
  FC_HUD_LINKS(FC_SLOT_DECLARE)
  /// Calls f(name, installed) for every slot of `panels` and the links above.
  template <class F>
  static void forEachSlot(F&& f) {
    FC_HUD_PANEL_HOOKS(FC_PANEL_VISIT)
    FC_HUD_LINKS(FC_SLOT_VISIT)
  }
  /// Clears `panels` and the links (tests).
  static void resetLinks() {
    panels = {};
    FC_HUD_LINKS(FC_SLOT_CLEAR)
  }

 private:
  void build();
  void setShown(const eng::Ref<eng::Node>& n, bool on);
  bool shown(const eng::Ref<eng::Node>& n) const;
  bool inCity() const;
  /// Screen rects [px] of the HUD's shown widgets that world labels keep off,
  /// worked out on the first call of a frame (Time::frameCount) and screen size.
  const std::vector<eng::UIRect>& hudBlocks();
  uint64_t eventToken_ = 0;
  std::vector<eng::UIRect> blocks_;
  int64_t blocksFrame_ = -1;
  eng::Vec2 blocksScreen_{-1, -1};
};

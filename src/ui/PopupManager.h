#pragma once
// Every transient overlay of a level: tips that fade after four seconds, the
// shared yes/no box, the message box, flying reward labels, the rank-up
// banner, the reward slide-in queue, the timed progress bar and the info
// boxes. One instance (`inst`); Root calls update() every frame.
//
// The widgets are built in code on a canvas of their own when the manager
// awakes (see ui/UIBuild.h); the rules below never depend on a widget being
// drawn, so tests and the headless game behave exactly as the desktop.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "combat/CombatRules.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "profile/ActorInfo.h"

namespace eng {
class Label;
class Image;
class Button;
class RectTransform;
}  // namespace eng

/// Owner of a timed progress bar: told when the bar has run out.
class LoseBlood;

class PrograssItem {
 public:
  virtual ~PrograssItem() = default;
  virtual void OnGrassOver() = 0;
};

class PopupManager : public eng::Component {
 public:
  static inline PopupManager* inst = nullptr;

  static constexpr double kTipSeconds = 4;       ///< a tip hides after this [s of game time]
  static constexpr double kRankUpSeconds = 3;    ///< `RankUpView.endTime` [s]
  static constexpr double kGoldFlySeconds = 2;   ///< a flying label lives this long [s]
  static constexpr float kGoldRise = 0.05f;      ///< world units a flying label rises per frame
  static constexpr int kGoldPool = 12;           ///< flying labels in the pool
  static constexpr int kPopHoldFrames = 90;      ///< frames a slide-in holds in the middle
  static constexpr float kPopLerp = 0.15f;       ///< slide-in approach per frame (fraction)
  static constexpr int kSortOrder = 500;         ///< above the HUD, below the advert overlay
  /// Reward modes of addMoney.
  static constexpr int MONEY_COIN = combat::Money::Coin, MONEY_DIAMOND = combat::Money::Diamond,
                       MONEY_ENERGY = combat::Money::Energy, MONEY_POTION = combat::Money::Potion;

  // Confirmation modes (which question the yes/no box asks).
  static constexpr int CONFIRM_MODE_SELL_GUN = 0;
  static constexpr int CONFIRM_MODE_RESET_GUN_EXTINFO = 1;
  static constexpr int CONFIRM_MODE_RELIFE = 2;
  static constexpr int CONFIRM_MODE_RESET_GUN_RANK = 3;
  static constexpr int CONFIRM_MODE_RESET_PET_RANK = 4;
  static constexpr int CONFIRM_MODE_RELEASE_PET = 5;
  static constexpr int CONFIRM_MODE_GOOD_EVALUATION = 6;
  static constexpr int CONFIRM_MODE_CLEAR_TALENT = 7;
  static constexpr int CONFIRM_MODE_RELIFE_PET = 8;
  static constexpr int CONFIRM_MODE_GOTO_HALL = 9;
  static constexpr int CONFIRM_FIND_TREASURE = 10;
  static constexpr int CONFIRM_DISCARD_TREASURE = 11;
  static constexpr int CONFIRM_SAVE_CLOUD = 12;
  static constexpr int CONFIRM_QUIT_GAME = 13;
  static constexpr int CONFIRM_MODE_SELL_TREASURE = 14;
  static constexpr int CONFIRM_MODE_SELL_ARTI = 15;
  static constexpr int CONFIRM_MODE_INC_DAILY_CAVE = 16;
  static constexpr int CONFIRM_MODE_RESET_ARTI_SHOP = 17;
  static constexpr int CONFIRM_MODE_RESET_PET_SKILL = 18;
  static constexpr int CONFIRM_MODE_SELL_RUNE = 19;
  /// The diamond question of showCostDimond has a mode of its own, so its
  /// "yes" can never run the action of an earlier question.
  static constexpr int CONFIRM_MODE_COST_DIAMOND = 20;

  /// One tip line (`tips` lower, `tipsTop` upper).
  struct Tips {
    std::string msgTxt;
    double startTime = 0;  ///< seconds shown so far
    bool shown = false;
    eng::Ref<eng::Node> widget;
    eng::Ref<eng::Label> label;
    void setTips(const std::string& str);
    void tick(float dt);
  };

  /// One flying reward label.
  struct GoldAdd {
    bool enabled = true;  ///< free
    int rewardType = 0;
    int gold = 0;
    eng::Vec3 startPos;
    eng::Vec3 offset;
    int offxx = 0;        ///< raised by this many pixels
    double startTime = 0;
    std::string text;     ///< what the label reads
    eng::Ref<eng::Node> widget;
    eng::Ref<eng::Label> txtGold;
    eng::Ref<eng::Image> icon;
  };

  // --- state -------------------------------------------------------------------
  int confirmMode = -1;
  bool confirmShown = false;
  std::string confirmText;
  bool ratingShown = false;
  bool exitShown = false;
  Tips tips, tipsTop;
  std::string msgText;  ///< text of the message box
  bool msgShown = false;
  std::string skillInfo;
  bool skillInfoShown = false;
  std::string saleIcon, saleName, saleText;
  bool saleShown = false;
  std::array<GoldAdd, kGoldPool> goldFlyList;
  std::deque<PopItem> popItemList;
  bool hasCurPopItem = false;
  PopItem curPopItem;
  int popState = 0;
  int popDelay = 0;
  float popX = 0;  ///< slide-in panel x [px]
  PrograssItem* pitem = nullptr;
  double prograssStartTime = 0;
  float prograssSec = 0;
  float prograssValue = 0;
  int rankUpMode = -1;  ///< image shown by the rank-up banner, -1 hidden
  double rankUpStart = 0;
  int rankUpPending = -1;  ///< a rank-up that came while a panel was open, shown once none is
  /// Game time scale before a question paused the game (restored on any dismissal).
  float pausedScale = -1;

  void awake() override;
  void onDestroy() override;

  // --- tips and message ---------------------------------------------------------
  void showTips(const std::string& msg);
  void showRedTips(const std::string& msg);  ///< with the error sound
  void showRedTipsNoError(const std::string& msg);
  void showTipsTop(const std::string& msg);
  void showRedTipsTop(const std::string& msg);  ///< with the error sound
  void showRedTipsTopNoError(const std::string& msg);
  void showBagFull();
  void showRuneBagFull();
  void showNeedGoogleService();
  void showNeedGoogleData();
  /// Notices of the save store, each in the message box. A stored profile
  /// that could not be read was kept as backup `backupName`; the text gives
  /// the command that brings it back (for the copy kept at the last exit,
  /// the text says the game goes on from it).
  void showProfileKept(const std::string& backupName);
  /// Progress cannot be saved (the data directory cannot be written).
  void showSaveUnavailable();
  /// The two above on the live popup manager, or on the next one that wakes
  /// (the answers of StoreHooks::onProfileUnreadable and onSaveUnavailable).
  static void noticeProfileKept(const std::string& backupName);
  static void noticeSaveUnavailable(const std::string& why);
  void showMsg(const std::string& msg);
  void hideMsg();

  // --- confirmation ---------------------------------------------------------------
  void showConfirmSell(int coin);
  void showResetGunExtinfo(int coin);
  void showConfirmRelife(const std::string& item);
  void showConfirmResetGunRank(int coin);
  void showConfirmResetPetRank(int coin);
  void showConfirmReleasePet(int coin);
  void showConfirmRating();
  void showConfirmClearTalent(int d);
  void showConfirmRelifePet(const std::string& item);
  void showConfirmGotoHall();
  void showConfirmEnterTreasureRoom();
  void showConfirmDiscardTreasure();
  void showConfirmSaveCloud();
  void showConfirmQuitGame();
  void showConfirmSellTreasure(int coin);
  void showConfirmSellArti(int coin);
  void showConfirmIncDailyCave();
  void showConfirmResetArtiShop(int coin);
  void showConfirmShaiziPet(int coin);
  void showConfirmSellRune(int coin);
  void showCostDimond(int diamond, int type, int param);
  void yesBuyDino() {}
  /// Yes: runs the action of `confirmMode`.
  void confirmBuy();
  /// No: closes the box and lets game time run again.
  void clickCancel();
  /// Pauses game time while the open question waits (the HUD's exit question).
  void pauseForQuestion();

  // --- other overlays -------------------------------------------------------------
  void showSkillInfo(const std::string& msg);
  void hideSkillInfo();
  void showSaleItemInfo(const std::string& icon, const std::string& name, const std::string& t);
  void hideSaleItemInfo();
  void showExit();
  void hideExit();
  /// Saves (when a save is pending) and ends the application.
  void exitSystem();
  /// Rank-up banner: 0 hero, 1 pet, 2 gun.
  void showRankUp(int mode);

  /// Credits count + addition by mode (0 coins, 1 diamonds, 2 gun energy,
  /// 3 stamina potions; other modes credit nothing) and flies a label from the
  /// world position `pos`, raised by `offx` pixels. A full pool drops only the
  /// animation, never the credit.
  void addMoney(eng::Vec3 pos, int count, int mode, int addition, int offx = 0);
  /// The credit of addMoney without a label (also when no popup manager exists).
  static void credit(int count, int mode, int addition);

  /// Pool of floating damage numbers (filled on demand; kept for the run).
  std::vector<eng::Ref<LoseBlood>> loseBloodEfts;
  /// Most numbers on screen at once; further requests show nothing.
  size_t loseBloodPoolSize = 24;
  /// Shows number kind `id` of `value` at world point `pos` on the first idle
  /// pool entry; nothing when all are busy.
  void setLoseBlootEft(int id, int value, eng::Vec3 pos) { setLoseBlootEft(id, value, pos, false); }
  void setLoseBlootEft(int id, int value, eng::Vec3 pos, bool isDeath);
  /// Damage numbers draw a little larger than their nominal size on a phone-sized canvas.
  static constexpr float kNumberScale = 1.4f;

  void showPrograss(PrograssItem* o, int sec);
  /// Forgets a progress owner that is going away (its bar stops silently).
  void cancelPrograss(PrograssItem* o);

  void addPopitem(const std::vector<Item>& l);
  void addPopitem(const Item& i);
  void addPopBullet(int id, int num);
  void addPopPet(int id);
  void addPopDiamond(int num);
  void addPopCoin(int num);

  /// Frame update (called by Root).
  void update();

  /// Root of the popup canvas (tests look inside).
  eng::Node* canvasRoot() const { return canvas_.get(); }

 private:
  void build();
  void openConfirm(int mode, const std::string& question);
  void closeConfirm();
  void restoreTimeScale();
  void showAddGold(GoldAdd& g, eng::Vec3 pos, int count, int mode, int addition, int offx);
  void placeGold(GoldAdd& g);
  void showPopItem();
  void updatePrograss();
  void setVisible(const eng::Ref<eng::Node>& n, bool on);
  void syncLoseBlood(LoseBlood& lb);
  /// A world-space number or reward label with its pivot at screen point `px` [px].
  void placeOnScreen(eng::RectTransform& r, eng::Vec2 px);

  eng::Ref<eng::Node> canvas_;
  eng::Ref<eng::Node> msgBox_, confirmBox_, ratingBox_, exitBox_, skillBox_, saleBox_, popPanel_, prograssPanel_,
      rankUp_;
  eng::Ref<eng::Label> msgLabel_, confirmLabel_, skillLabel_, saleName_, saleLabel_, popCount_, popName_;
  eng::Ref<eng::Image> saleIconImg_, popIcon_, popFrame_, prograssBar_, rankUpImg_;
};

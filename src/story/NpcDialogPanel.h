#pragma once
// The characters' talk: everyday talk lists that follow the story events
// already seen, scripted story dialogs, and a panel of up to four function
// buttons for the character it is opened for. Lines go to the dialog player.
#include <map>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "story/Talk.h"

namespace eng {
class Label;
}

class NpcDialogPanel : public eng::Component {
 public:
  static inline NpcDialogPanel* inst = nullptr;

  // Speakers.
  static constexpr int NPC_ME = 0, NPC_DR = 1, NPC_TRADER = 2, NPC_THIEF = 3, NPC_GUARD = 4, NPC_ASSISTANT = 5,
                       NPC_ARENA = 6, NPC_HUNTER = 7, NPC_GENTMAN = 8, NPC_GHOST = 9;
  // Panel functions.
  static constexpr int FUNC_TALK = 1, FUNC_SHOP = 2, FUNC_TOMB_GUIDE = 3, FUNC_LIFE_GENE = 4, FUNC_CREATURES = 5,
                       FUNC_ARENA = 6, FUNC_TREASURE_TRADE = 7, FUNC_WEAPON_SHOP = 8;

  static constexpr int kTextBack = 1525;  ///< caption of the close button

  int npcID = 0;
  int func1 = 0, func2 = 0, func3 = 0, func4 = 0;
  std::vector<Talk> trader_normal, dr_normal, thief_normal, guard_normal, arena_normal, ghost_normal;
  std::map<int, std::vector<Talk>*> talkDict;
  bool shown = false;
  bool bossGuideShown = false;

  void awake() override;
  void onDestroy() override;

  /// A spoken line with the speaker's name in gold before it (none for the player).
  static Talk line(int speaker, int textId);
  static Talk line(int speaker, int textId, std::vector<Item> items, int eventId);

  /// Opens the panel for character `id` (its lists rebuilt first).
  void show(int id);
  /// A tap on story character `speaker`: its pending scripted dialog if it has
  /// one, otherwise the panel with its talk button.
  void talkTo(int speaker);
  /// The scripted dialog character `speaker` has waiting (0 none), by the story events seen.
  static int pendingStory(int speaker);
  /// The story character a hall object stands for (the hall manager's speakers), or -1.
  static int speakerOf(eng::Node* n);
  /// Whether story event `e` was recorded.
  static bool seen(int e);
  void hide();
  /// Rebuilds the everyday talk lists from the profile's story events.
  void reset();
  void bindText1(const std::string& str, int func) { bind(0, str, func); }
  void bindText2(const std::string& str, int func) { bind(1, str, func); }
  void bindText3(const std::string& str, int func) { bind(2, str, func); }
  void bindText4(const std::string& str, int func) { bind(3, str, func); }
  void clickF1() { clickFunc(func1); }
  void clickF2() { clickFunc(func2); }
  void clickF3() { clickFunc(func3); }
  void clickF4() { clickFunc(func4); }
  void clickFunc(int f);
  /// Plays scripted dialog `id`; unknown ids do nothing.
  void gotoStory(int id);
  void showBossLevelGuide() { bossGuideShown = true; }
  void hideBossLevelGuide() { bossGuideShown = false; }
  /// Caption of function button n (0..3) as bound.
  std::string buttonText(int n) const;
  bool buttonShown(int n) const;

 private:
  void build();
  void bind(int n, const std::string& str, int func);
  eng::Ref<eng::Node> panel_;
  eng::Ref<eng::Node> buttons_[4];
  eng::Ref<eng::Label> labels_[4];
  eng::Ref<eng::Label> title_;
};

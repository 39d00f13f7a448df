#pragma once
// A service NPC of the hall: a floating name label that follows it on screen
// (under the HUD's temporary UI root), a greeting bubble while the hero is
// near, the officer's arrow while a mission reward waits, and the service
// panel it opens when tapped.
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class Label;
}

/// The label template "Prefabs/UI/NpcName": name, arrow and greeting bubble.
class NpcName : public eng::Component {
 public:
  eng::Ref<eng::Node> arraw, talkBar;
  eng::Ref<eng::Label> txtTalk, txtName;

  void awake() override;
  void setArrawOn() { setShown(arraw, true); }
  void setArrawOff() { setShown(arraw, false); }
  bool arrowShown() const;
  bool bubbleShown() const;
  void setName(const std::string& s);
  std::string name() const;

 private:
  static void setShown(const eng::Ref<eng::Node>& n, bool on);
};

class Npc : public eng::Behaviour {
 public:
  static constexpr int NPC_OFFICER = 1, NPC_WEAPON = 2, NPC_PET = 3, NPC_POILOT = 4, NPC_EMPLOEER = 6;
  static constexpr int kNameText = 3000;        ///< name = text 3000 + npcID
  static constexpr float kLabelHeight = 2.9f;   ///< label above the NPC's feet [wu]
  static constexpr const char* kLabelTemplate = "Prefabs/UI/NpcName";
  /// Evolution panel modes.
  static constexpr int EVOLVE_HERO = 0, EVOLVE_PET = 1, EVOLVE_GUN = 2;

  int npcID = 0;
  eng::Vec3 namePos;
  eng::Ref<eng::Node> npcName;
  eng::Ref<NpcName> nn;
  bool missionFinish = false;
  std::string greeting;  ///< text of the bubble last shown

  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

  void initName();
  void resetName();
  void checkMissoin();
  void showTalk(bool h);
  /// Text i2 or i1 at even odds.
  static std::string rt(int i1, int i2);
  /// Greets the hero and opens this NPC's service panel.
  void clickNPC();
  int getNpcId() const { return npcID; }
  /// Greeting text ids of an NPC (0, 0 for an unknown id).
  static void greetings(int id, int& i1, int& i2);
};

#pragma once
// The skill bar of the level HUD: six buttons, each casting one of the hero's
// skills for stamina (the profile's m_str, 0..100). Which skills exist follows
// the hero's stage: skill 0 from stage 2, skill k (1..5) from stage k. The hero
// locks the bar while a roll or a throw runs. One instance (`inst`).
#include <array>
#include <functional>
#include <map>

#include "platform/Node.h"

namespace eng {
class Image;
class Label;
}

struct ActorSkill {
  int id = 0;
  int cost = 0;       ///< stamina per cast
  float CD = 0;       ///< cool-down [s]
  double st = -1e9;   ///< game time of the last cast [s]
  eng::Ref<eng::Image> btn;
  eng::Ref<eng::Node> mask;
  bool isActive = false;
  bool castAble = false;
};

class SkillPanelView : public eng::Behaviour {
 public:
  static inline SkillPanelView* inst = nullptr;
  static constexpr int kSkills = 6;
  static constexpr float kRollCooldown = 3;  ///< skill 0 [s]

  std::array<eng::Ref<eng::Image>, kSkills> btnSkills;
  std::array<eng::Ref<eng::Label>, kSkills> costLabels;  ///< stamina price under skills 1..5
  eng::Ref<eng::Node> btnMask;
  std::map<int, ActorSkill> skillList;
  bool lk = false;

  /// Hands a paid cast to the hero; empty: GameActor.addBuff on the live hero.
  static inline std::function<void(int id)> castSkill;

  /// Builds the six buttons under `parent` (the HUD's fire area) and the component on it.
  static SkillPanelView* build(eng::Node* parent);

  void start() override;
  void onDestroy() override;
  /// Availability by the hero's stage; every button grey and not castable.
  void reset();
  /// Costs from the hero table (loaded after the bar is built at boot), then reset().
  void refresh();
  /// Relights the buttons by stamina and cool-down (HUD 0.3 s update).
  void strminaChanged();
  void lockSkillPanel(bool l);
  void clickSkill0() { skillCast(0); }
  void clickSkill1() { skillCast(1); }
  void clickSkill2() { skillCast(2); }
  void clickSkill3() { skillCast(3); }
  void clickSkill4() { skillCast(4); }
  void clickSkill5() { skillCast(5); }
  void skillCast(int id);
  void updateTime() {}
  /// Stage from which skill `id` exists.
  static int stageOf(int id) { return id == 0 ? 2 : id; }

 private:
  void init();
  bool inited_ = false;
};

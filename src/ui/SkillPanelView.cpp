/*
 * Builds the arc of skill buttons, decides which can be cast and turns a click into a paid cast.
 * build creates the buttons before init copies their refs into skillList, which then holds each
 * skill's state. refresh and reset set costs and stage availability but leave every skill
 * uncastable until strminaChanged lights it from stamina and cool-down. skillCast checks lock,
 * cool-down and stamina again before it charges.
 */
#include "ui/SkillPanelView.h"

#include <cmath>

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PanelKit.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(SkillPanelView);
FC_UI_HANDLER(SkillPanelView, clickSkill0);
FC_UI_HANDLER(SkillPanelView, clickSkill1);
FC_UI_HANDLER(SkillPanelView, clickSkill2);
FC_UI_HANDLER(SkillPanelView, clickSkill3);
FC_UI_HANDLER(SkillPanelView, clickSkill4);
FC_UI_HANDLER(SkillPanelView, clickSkill5);

namespace {
constexpr float kArcRadius = 205;
constexpr float kButton = 80;
const eng::Vec2 kFireCentre{-120, 120};  ///< the fire button in the fire area (bottom-right anchored)
}  // namespace

SkillPanelView* SkillPanelView::build(eng::Node* parent) {
  eng::Node* bar = uib::fill(parent, "SkillBar");
  auto* v = bar->addComponent<SkillPanelView>();
  for (int i = 0; i < kSkills; ++i) {
    // The buttons stand 22 degrees apart, counted from straight above the fire button: skill 0 at
    // 90 degrees lands at (-120, 325), skill 5 at 200 degrees at about (-313, 50).
    const float a = (90.0f + 22.0f * float(i)) * 3.14159265f / 180.0f;
    const eng::Vec2 pos = kFireCentre + eng::Vec2{eng::pmath::cos(a), eng::pmath::sin(a)} * kArcRadius;
    eng::Button* b = uib::button(bar, "skill" + std::to_string(i), {1, 0}, {kButton, kButton}, pos,
                                 "image/ui/skill/" + std::to_string(i), "", [v, i] { v->skillCast(i); });
    v->btnSkills[size_t(i)] = b->node()->getComponent<eng::Image>();
    // Keyboard and gamepad: "Skill1".."Skill3" cast the first three skills after the roll.
    if (i >= 1 && i <= 3) b->node()->addComponent<eng::InputBinding>()->button = "Skill" + std::to_string(i);
    if (i > 0) {
      eng::Node* tag = uib::rect(b->node(), "costTag", {0.5f, 0}, {46, 24}, {0, -4});
      uib::image(tag, "image/ui/white", {0, 0, 0, 0.65f}, false);
      v->costLabels[size_t(i)] =
          uib::label(uib::fill(tag, "cost"), "", 18, eng::TextAnchor::MiddleCenter, {0.55f, 0.9f, 1, 1});
      v->costLabels[size_t(i)].get()->bold = true;
    }
  }
  // init copies btnSkills into skillList, so it must follow the loop; the later start call finds
  // inited_ set and does nothing.
  v->init();
  return v;
}

void SkillPanelView::init() {
  if (inited_) return;
  inited_ = true;
  inst = this;
  skillList.clear();
  for (int i = 0; i < kSkills; ++i) {
    ActorSkill s;
    s.id = i;
    s.CD = i == 0 ? kRollCooldown : 0;
    s.btn = btnSkills[size_t(i)];
    skillList[i] = s;
  }
  refresh();
}

void SkillPanelView::start() { init(); }

void SkillPanelView::refresh() {
  for (auto& [id, s] : skillList) {
    const ModelHero* row = id == 0 ? nullptr : DataTableManager::heroTable.find(id);
    s.cost = row ? row->skillCost : 0;
    // Skill 0 has no label, so its ref is empty here. The label's parent is the dark tag, hidden
    // with it when the cast is free.
    if (eng::Label* l = costLabels[size_t(id)].get()) {
      l->text = std::to_string(s.cost);
      l->node()->parent()->setActive(s.cost > 0);
    }
  }
  reset();
}

void SkillPanelView::onDestroy() {
  if (inst != this) return;
  inst = nullptr;
}

void SkillPanelView::reset() {
  const int stage = StoreManager::actorInfo.hero.id;
  for (auto& [id, s] : skillList) {
    s.isActive = stage >= stageOf(id);
    if (eng::Image* b = s.btn.get()) {
      b->node()->setActive(s.isActive);
      b->color = DEF::COLOR_DEEP_GREY;
    }
    s.castAble = false;
  }
}

// Recolours a button only when castAble has to flip. Because st starts at -1e9, the first cast has
// no cool-down to wait for.
void SkillPanelView::strminaChanged() {
  if (lk) return;
  const double str = StoreManager::actorInfo.m_str;
  const double now = eng::Time::time;
  for (auto& [id, s] : skillList) {
    if (!s.isActive) continue;
    if (s.castAble && str < s.cost) {
      pk::setColor(s.btn, DEF::COLOR_DEEP_GREY);
      s.castAble = false;
    } else if (!s.castAble && str >= s.cost && now - s.st >= s.CD) {
      pk::setColor(s.btn, eng::Color::white());
      s.castAble = true;
    }
  }
}

void SkillPanelView::lockSkillPanel(bool l) {
  lk = l;
  // Unlocking lights nothing itself; the next strminaChanged relights the skills that qualify.
  if (!l) return;
  for (auto& [id, s] : skillList) {
    pk::setColor(s.btn, DEF::COLOR_DEEP_GREY);
    s.castAble = false;
  }
}

void SkillPanelView::skillCast(int id) {
  GameActor* hero = GameSession::actor.get();
  if (lk || !hero || hero->isDead) return;
  auto it = skillList.find(id);
  if (it == skillList.end()) return;
  ActorSkill& s = it->second;
  // A cast never comes back before its cool-down, even when nothing locked the bar meanwhile.
  if (!s.castAble || eng::Time::time - s.st < s.CD) {
    SoundManager::playError();
    return;
  }
  if (!s.isActive) return;
  SoundManager::playButton();
  // castAble dates from the last strminaChanged and stamina may have dropped since, so it is
  // compared again before paying.
  if (StoreManager::actorInfo.m_str < s.cost) {
    SoundManager::playError();
    return;
  }
  SoundManager::playButton();
  StoreManager::costStrmina(float(s.cost));
  // The cool-down starts before the skill is handed over. A roll cast at 10 s is refused until 13
  // s.
  s.st = eng::Time::time;
  if (castSkill)
    castSkill(id);
  else
    hero->addBuff(id);
}

#include "ui/UIManager.h"

#include <cmath>

#include "actors/GameActor.h"
#include "actors/MouseControl.h"
#include "actors/UIJoyStick.h"
#include "actors/GamePet.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/EventManager.h"
#include "core/Localization.h"
#include "core/Root.h"
#include "platform/Adverts.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/AnalyticsManager.h"
#include "services/RewardVedio.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/MiniMap.h"
#include "ui/PopupManager.h"
#include "ui/UIBuild.h"

FC_COMPONENT(UIManager);

namespace {

const eng::Color kFlashColor{0.85f, 0.05f, 0.05f, 1};
const eng::Color kShadow{0, 0, 0, 0.55f};

int rankOf(const Hero& h) { return h.s1 + h.s2 + h.s3 + h.s4 + h.s5; }

/// The pet talent bonus `n` at the record's rank (0 without a row).
float petTalent(int n, const Hero& rec) {
  const int rank = rec.s(n);
  for (const auto& r : DataTableManager::talentPetTable)
    if (r.tid == n && r.level == rank) return r.inc;
  return 0;
}

std::string price(int v) { return std::to_string(v) + "$"; }

/// A bar: frame image with a fill image child; returns the fill.
eng::Image* bar(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos,
                const std::string& fillSprite) {
  eng::Node* n = uib::rect(parent, name, anchor, size, pos);
  uib::image(n, "image/ui/bar_frame", eng::Color::white(), false);
  auto* f = uib::image(uib::fill(n, "fill", 4), fillSprite, eng::Color::white(), false);
  f->fillMethod = eng::FillMethod::Horizontal;
  return f;
}

eng::Label* barLabel(eng::Image* fill, float size) {
  return uib::label(uib::fill(fill->node()->parent(), "value"), "", size, eng::TextAnchor::MiddleCenter);
}

void setFill(const eng::Ref<eng::Image>& img, float v) {
  if (auto* i = img.get()) i->fillAmount = std::clamp(v, 0.0f, 1.0f);
}
void setText(const eng::Ref<eng::Label>& l, const std::string& t) {
  if (auto* p = l.get()) p->text = t;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------

void UIManager::awake() {
  inst = this;
  tempTextGot.fill("");
  build();
  eventToken_ = 1;
  EventManager::getInstance()->addEventListener(EventManager::EVENT_REF_USER_INFO,
                                                EventDelegate{this, [this](const std::any&) { refUserInfo(); }});
}

void UIManager::onDestroy() {
  if (inst == this) inst = nullptr;
  if (eventToken_) EventManager::getInstance()->removeEventListener(EventManager::EVENT_REF_USER_INFO, EventDelegate{this, {}});
  eventToken_ = 0;
}

void UIManager::setShown(const eng::Ref<eng::Node>& n, bool on) {
  if (auto* p = n.get()) p->setActive(on);
}
bool UIManager::shown(const eng::Ref<eng::Node>& n) const {
  auto* p = n.get();
  return p && p->activeSelf();
}
bool UIManager::inCity() const { return SceneManager::curCity != nullptr; }

void UIManager::build() {
  eng::Node* parent = node();
  if (Root::inst && Root::inst->gameUI) parent = Root::inst->gameUI.get();
  eng::Node* root = uib::fill(parent, "HUD");
  root->addComponent<eng::Canvas>()->sortOrder = kSortOrder;
  hudRoot = root;

  // Hit flash under everything else, so buttons stay readable.
  {
    eng::Node* m = uib::fill(root, "aidaMask");
    aidaMask = uib::image(m, "image/ui/hit_flash", eng::Color{kFlashColor.r, kFlashColor.g, kFlashColor.b, 0}, false);
    m->setActive(false);
  }
  tempUIRoot = uib::fill(root, "tempUIRoot");

  eng::Node* fight = uib::fill(root, "fightUI");
  fightUI = fight;

  // Top left: hero bars.
  {
    eng::Node* p = uib::rect(fight, "heroPanel", {0, 1}, {420, 130}, {222, -76});
    uib::image(p, "", kShadow, false);
    hpBar = bar(p, "hp", {0.5f, 1}, {400, 34}, {0, -26}, "image/ui/bar_fill_hp");
    txtHp = barLabel(hpBar.get(), 22);
    engBar = bar(p, "energy", {0.5f, 1}, {400, 28}, {0, -62}, "image/ui/bar_fill_energy");
    txtEng = barLabel(engBar.get(), 20);
    strBar = bar(p, "stamina", {0.5f, 1}, {400, 18}, {0, -92}, "image/ui/bar_fill_stamina");
    txtHeroRank = uib::label(uib::rect(p, "heroRank", {0, 0}, {130, 28}, {70, 10}), "", 20, eng::TextAnchor::MiddleLeft);
    txtGunRank = uib::label(uib::rect(p, "gunRank", {0.5f, 0}, {130, 28}, {10, 10}), "", 20, eng::TextAnchor::MiddleLeft);
  }
  // Pet panel under it.
  {
    eng::Node* p = uib::rect(fight, "petPanel", {0, 1}, {300, 84}, {162, -190});
    uib::image(p, "", kShadow, false);
    petPanel = p;
    eng::Node* head = uib::rect(p, "petHead", {0, 0.5f}, {70, 70}, {42, 0});
    petHeadImg = uib::image(head, "", eng::Color::white(), false);
    petHead = head;
    imgPetIcon = uib::rect(p, "petIcon", {0, 0.5f}, {70, 70}, {42, 0});
    uib::image(imgPetIcon.get(), "image/ui/pet_frame", eng::Color::white(), false);
    imgPetDeadIcon = uib::rect(p, "petDeadIcon", {0, 0.5f}, {70, 70}, {42, 0});
    uib::image(imgPetDeadIcon.get(), "image/ui/pet_dead", eng::Color::white(), false);
    imgPetDeadIcon.get()->setActive(false);
    petHpBar = bar(p, "petHp", {0, 0.5f}, {200, 26}, {190, 12}, "image/ui/bar_fill_pet");
    txtPetHp = barLabel(petHpBar.get(), 18);
    txtPetRank = uib::label(uib::rect(p, "petRank", {0, 0.5f}, {200, 26}, {190, -20}), "", 18, eng::TextAnchor::MiddleLeft);
  }
  // Mini map under the camera buttons: a round window on a masked root.
  {
    eng::Node* frame = uib::rect(fight, "map", {1, 1}, {150, 150}, {-90, -320});
    uib::image(frame, "image/ui/minimap_bg", eng::Color::white(), false);
    eng::Node* clip = uib::fill(frame, "clip", 8);
    clip->addComponent<eng::RectMask>();
    eng::Node* root = uib::rect(clip, "mapRoot", {0.5f, 0.5f}, {0, 0});
    auto* mm = frame->addComponent<MiniMap>();
    mm->mapRoot = root;
    map = mm;
  }
  // Top right: coins, log, menu and exit.
  {
    eng::Node* c = uib::rect(fight, "coins", {1, 1}, {230, 52}, {-300, -40});
    uib::image(c, "", kShadow, false);
    uib::image(uib::rect(c, "icon", {0, 0.5f}, {40, 40}, {26, 0}), "image/ui/icon_coin", eng::Color::white(), false);
    txtCoin = uib::label(uib::rect(c, "value", {0.6f, 0.5f}, {160, 44}), "0", 28, eng::TextAnchor::MiddleLeft,
                         DEF::COLOR_GOLD);
    txtGotItem = uib::label(uib::rect(fight, "gotItem", {1, 1}, {230, 150}, {-300, -150}), "", 18,
                            eng::TextAnchor::UpperLeft);
    btnExit = uib::button(fight, "btnExit", {1, 1}, {76, 76}, {-52, -48}, "image/ui/btn_exit", "",
                          [this] { clickBackToHallButton(); })->node();
    uib::button(fight, "btnMenu", {1, 1}, {76, 76}, {-136, -48}, "image/ui/btn_menu", "",
                [this] { clickMenuButton(false); });
    uib::button(fight, "camUp", {1, 1}, {56, 56}, {-52, -130}, "image/ui/btn_cam_up", "", [this] { incMapH(); });
    uib::button(fight, "camDown", {1, 1}, {56, 56}, {-52, -192}, "image/ui/btn_cam_down", "", [this] { decMapH(); });
    btnADS = uib::button(fight, "btnADS", {1, 1}, {76, 76}, {-136, -130}, "image/ui/btn_ads", "",
                         [this] { clickFreeAdvert(); })->node();
    btnADS.get()->setActive(false);
  }
  // Left side: paid quick heals and refills.
  {
    auto paid = [&](const char* name, const char* sprite, float y, std::function<void()> fn, eng::Ref<eng::Label>& cost) {
      eng::Button* b = uib::button(fight, name, {0, 0.5f}, {88, 88}, {60, y}, sprite, "", std::move(fn));
      cost = uib::label(uib::rect(b->node(), "cost", {0.5f, 0}, {110, 28}, {0, -10}), "", 20,
                        eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
      b->node()->setActive(false);
      return b->node();
    };
    btnCure = paid("btnCure", "image/ui/btn_cure", 110, [this] { clickBtnCure(); }, btnCureCost);
    btnCurePet = paid("btnCurePet", "image/ui/btn_cure_pet", 10, [this] { clickBtnCurePet(); }, btnCurePetCost);
    eng::Ref<eng::Label> unused;
    btnRevivePet = paid("btnRevivePet", "image/ui/btn_revive_pet", 10, [this] { clickBtnCurePet(); }, unused);
    btnGunEng = paid("btnGunEng", "image/ui/btn_energy", -90, [this] { tradeEngry(); }, btnGunEngCost);
    eng::Button* stn = uib::button(fight, "btnStn", {0, 0.5f}, {80, 80}, {160, 110}, "image/ui/btn_stn", "",
                                   [this] { costStrimina(); });
    txtStnNum = uib::label(uib::rect(stn->node(), "count", {1, 0}, {40, 30}, {-6, 8}), "", 22);
    btnStn = stn->node();
  }
  // Pet buttons.
  {
    eng::Button* fightBtn = uib::button(fight, "btnPetFight", {0, 1}, {64, 64}, {350, -190}, "image/ui/btn_pet_fight",
                                        "", [this] { clickPetFightBtn(); });
    petFightFlag = uib::rect(fightBtn->node(), "petFightFlag", {0.5f, 0.5f}, {64, 64});
    uib::image(petFightFlag.get(), "image/ui/pet_fight_flag", eng::Color::white(), false);
    petCmdBtn = uib::button(fight, "petCmdBtn", {0, 1}, {64, 64}, {424, -190}, "image/ui/btn_pet_cmd", "",
                            [this] { clickPetAttackBtn(); })->node();
    petCmdBtn.get()->addComponent<eng::InputBinding>()->button = "Pet";
    petCmdBtn.get()->setActive(false);
  }
  // Talent doors and the talk button.
  {
    uib::button(fight, "talentHero", {0.5f, 1}, {64, 64}, {-80, -42}, "image/ui/btn_talent_hero", "", [this] { clickTalent0(); });
    uib::button(fight, "talentPet", {0.5f, 1}, {64, 64}, {0, -42}, "image/ui/btn_talent_pet", "", [this] { clickTalent1(); });
    uib::button(fight, "talentGun", {0.5f, 1}, {64, 64}, {80, -42}, "image/ui/btn_talent_gun", "", [this] { clickTalent2(); });
    talkBtn = uib::button(fight, "talkBtn", {1, 0}, {120, 120}, {-330, 150}, "image/ui/btn_talk", "",
                          [this] { clickTalk(); })->node();
    talkBtn.get()->addComponent<eng::InputBinding>()->button = "Submit";
    talkBtn.get()->setActive(false);
  }
  // Movement and fire areas; the fire button fires while held.
  {
    eng::Node* joy = uib::rect(fight, "joystick", {0, 0}, {520, 420}, {260, 210});
    uib::image(joy, "", eng::Color{1, 1, 1, 0}, true);  // takes the touches of the stick
    joystickArea = joy;
    UIJoyStick::build(joy);  // the floating stick takes this area's touches
    if (!MouseControl::inst) root->addComponent<MouseControl>();  // taps on characters outside the UI
    eng::Node* fire = uib::rect(fight, "fireArea", {1, 0}, {420, 360}, {-210, 180});
    fireArea = fire;
    eng::Node* shot = uib::rect(fire, "shotBtn", {1, 0}, {170, 170}, {-120, 120});
    uib::image(shot, "image/ui/btn_fire");
    auto* trig = shot->addComponent<eng::EventTrigger>();
    trig->down.addListener([this](const eng::PointerEvent&) { shotBtnDown(); });
    trig->up.addListener([this](const eng::PointerEvent&) { shotBtnUp(); });
    shot->addComponent<eng::InputBinding>()->button = "Fire";  // keyboard and gamepad fire
  }
  // Stage clear.
  {
    eng::Node* p = uib::fill(root, "stageClearPanel");
    uib::image(p, "", eng::Color{0, 0, 0, 0.5f});
    eng::Node* banner = uib::rect(p, "banner", {0.5f, 0.58f}, {620, 300});
    uib::image(banner, "image/ui/stage_clear_banner", eng::Color::white(), false);
    stageFlag0 = uib::rect(banner, "stageFlag0", {0.5f, 1}, {220, 70}, {0, -10});
    uib::image(stageFlag0.get(), "image/ui/stage_flag_first", eng::Color::white(), false);
    stageFlag1 = uib::rect(banner, "stageFlag1", {0.5f, 1}, {220, 70}, {0, -10});
    uib::image(stageFlag1.get(), "image/ui/stage_flag_replay", eng::Color::white(), false);
    stageClearMoney = uib::label(uib::rect(banner, "money", {0.5f, 0.45f}, {400, 80}), "", 54,
                                 eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
    uib::button(p, "reward", {0.5f, 0.22f}, {260, 90}, {}, "image/ui/btn_yellow", "OK",
                [this] { clickBtnStageClearRearwd(); });
    stageClearPanel = p;
    p->setActive(false);
  }
  // Death screen.
  {
    eng::Node* m = uib::fill(root, "deadMask");
    uib::image(m, "image/ui/dead_mask", eng::Color{1, 1, 1, 0.85f});
    uib::image(uib::rect(m, "skull", {0.5f, 0.62f}, {160, 160}), "image/ui/icon_skull", eng::Color::white(), false);
    uib::button(m, "goHall", {0.5f, 0.3f}, {300, 96}, {}, "image/ui/btn_red", "▶", [this] { clickDeadGoHall(); });
    deadMask = m;
    m->setActive(false);
  }
  // Story UI: dialogs draw here while fights pause.
  {
    eng::Node* s = uib::fill(root, "storyUI");
    storyUI = s;
    s->setActive(false);
  }
}

// --- level start and modes ---------------------------------------------------------------

void UIManager::sceneChange(const std::string& name, int dan) {
  (void)name;
  (void)dan;
  auto& a = StoreManager::actorInfo;
  if (!lunched) {
    StoreManager::actorOnline();
    lunched = true;
    AnalyticsManager::log("online");
    setShown(petFightFlag, !a.p);
    updateStn();
  }
  gotoFightMode();
  updateHero();
  if (GameActor* h = Root::actor.get()) h->ChangeStateIdle();
  if (skillBarLock) skillBarLock(false);
  EventManager::getInstance()->dispatchEvent(EventManager::EVENT_REF_USER_INFO);
  setShown(petCmdBtn, false);
  if (const ModelCity* c = SceneManager::curCity) {
    setShown(btnExit, true);
    setEnv(c->env1 > 0, c->env2 > 0);
    return;
  }
  setShown(btnExit, false);
  if (GameActor* h = Root::actor.get()) h->endPoison();
  setEnv(false, DEF::randomInt(0, 100) < 50);
  if (RewardVedio::shortRewardLoaded) showAD();
}

void UIManager::gobackHall() {
  relifeTime = 0;
  deadShown = false;
  if (Root::inst)
    if (eng::Node* g = Root::inst->gameUI.get()) g->setActive(true);
  setShown(deadMask, false);
  if (GameActor* h = Root::actor.get()) {
    h->setBlackWhite(false);
    h->isDead = false;
  }
}

void UIManager::gotoStoryMode() {
  fightMode = false;
  setShown(storyUI, true);
  setShown(fightUI, false);
  if (GameActor* h = Root::actor.get()) h->shotBtnUp();
  if (joystickReleased) joystickReleased();
}

void UIManager::gotoFightMode() {
  fightMode = true;
  setShown(storyUI, false);
  setShown(fightUI, true);
}

void UIManager::setEnv(bool night, bool fog) {
  isNight = night;
  auto& rs = eng::RenderSettings::current;
  rs.fog = fog;
  if (GameActor* h = Root::actor.get()) h->openFlash(isNight);
  if (SceneMap::inst) SceneMap::inst->setNight(isNight);
  if (isNight) rs.ambient = eng::Color{0, 0, 0, 1};
}

void UIManager::showAD() {
  eng::Adverts::show("video", [](eng::AdResult) { RewardVedio::shortRewardLoaded = false; });
}

// --- bars and labels ---------------------------------------------------------------------------

void UIManager::updateActorBlood(float hp, float max) {
  setFill(hpBar, max > 0 ? hp / max : 0);
  setText(txtHp, std::to_string(int(std::ceil(hp))));
  chckCureBtn(false);
}

void UIManager::updatePetBlood(float hp, float max) {
  setFill(petHpBar, max > 0 ? hp / max : 0);
  setText(txtPetHp, std::to_string(int(std::ceil(hp))));
  chckCurePetBtn(false);
}

void UIManager::updateGunEngry() {
  const auto& a = StoreManager::actorInfo;
  GameActor* h = Root::actor.get();
  const float max = h ? float(h->m_max_engry) : 0;
  setFill(engBar, max > 0 ? float(a.m_eng) / max : 0);
  setText(txtEng, std::to_string(int(std::ceil(a.m_eng))));
  checkTempBtn(false);
}

void UIManager::updateStrmina() { setFill(strBar, float(StoreManager::actorInfo.m_str) / 100.0f); }

void UIManager::updateStn() {
  const int stn = StoreManager::actorInfo.stn;
  setText(txtStnNum, std::to_string(stn));
  setShown(btnStn, stn > 0);
}

void UIManager::updateHero() {
  const auto& a = StoreManager::actorInfo;
  setText(txtHeroRank, "★ " + std::to_string(rankOf(a.hero)));
  setText(txtPetRank, "★ " + std::to_string(rankOf(a.pet)));
  setText(txtGunRank, "✦ " + std::to_string(rankOf(a.gun)));
}

void UIManager::refUserInfo() { setText(txtCoin, std::to_string(StoreManager::actorInfo.coin)); }

// --- quick-heal buttons ---------------------------------------------------------------------

void UIManager::chckCureBtn(bool reset) {
  GameActor* h = Root::actor.get();
  if (!h) return;
  if (DEF::ON_FIGHT) {
    setShown(btnCure, false);
    return;
  }
  const float max = h->maxHp;
  const bool low = max > 0 && float(StoreManager::actorInfo.m_hp) / max < kCureShowBelow;
  if (!low) {
    setShown(btnCure, false);
    return;
  }
  if (reset || !shown(btnCure)) {
    const int amount = int(max * DEF::CURE_PCT);
    setText(btnCureCost, price(int(std::ceil(DEF::PRICE_CURE * amount))));
  }
  setShown(btnCure, true);
}

void UIManager::checkTempBtn(bool reset) {
  GameActor* h = Root::actor.get();
  if (!h) return;
  if (DEF::ON_FIGHT) {
    setShown(btnGunEng, false);
    return;
  }
  const float max = float(h->m_max_engry);
  const bool low = max > 0 && float(StoreManager::actorInfo.m_eng) / max < kCureShowBelow;
  if (!low) {
    setShown(btnGunEng, false);
    return;
  }
  if (reset || !shown(btnGunEng)) {
    const int amount = int(max * DEF::CURE_PCT);
    setText(btnGunEngCost, price(int(std::ceil(DEF::PRICE_AMMO * amount))));
  }
  setShown(btnGunEng, true);
}

void UIManager::chckCurePetBtn(bool reset) {
  // The fight mark follows only the pet-fight toggle, never this refresh.
  if (DEF::ON_FIGHT) {
    setShown(btnCurePet, false);
    setShown(btnRevivePet, false);
    return;
  }
  const bool low = maxPetHp > 0 && float(StoreManager::actorInfo.m_pet_hp) / maxPetHp < kCureShowBelow;
  if (low) {
    if (reset || !shown(btnCurePet)) {
      const int amount = int(maxPetHp * DEF::CURE_PCT);
      setText(btnCurePetCost, price(int(std::ceil(DEF::PRICE_CURE_PET * amount))));
    }
    setShown(btnCurePet, true);
  } else {
    setShown(btnCurePet, false);
    setShown(btnRevivePet, false);
  }
  if (petDead) {
    setShown(btnCurePet, false);
    setShown(btnRevivePet, true);
  } else {
    setShown(btnRevivePet, false);
  }
}

void UIManager::resetMaxPetHp() {
  const Hero& rec = StoreManager::actorInfo.pet;
  const auto* row = DataTableManager::petTable.find(rec.id);
  maxPetHp = (row ? row->hp : 0) + petTalent(2, rec);
}

void UIManager::petAlive() {
  petDead = false;
  setShown(imgPetIcon, true);
  setShown(imgPetDeadIcon, false);
}

void UIManager::onPetDead() {
  petDead = true;
  setShown(imgPetDeadIcon, true);
  setShown(imgPetIcon, false);
  if (GamePet* p = Root::pet.get()) p->changeStateDead();
  StoreManager::save();
}

void UIManager::clickBtnCure() {
  GameActor* h = Root::actor.get();
  if (DEF::ON_FIGHT) {
    SoundManager::playButton();
    setShown(btnRevivePet, false);
    setShown(btnCure, false);
    return;
  }
  if (!h) return;
  const int amount = int(h->maxHp * DEF::CURE_PCT);
  const int cost = int(std::ceil(DEF::PRICE_CURE * amount));
  if (!StoreManager::costCoin(cost)) {
    SoundManager::playButton();
    return;
  }
  SoundManager::playSuccess();
  h->endPoison();
  StoreManager::addHp(float(amount));
  StoreManager::save();
  if (PopupManager::inst) PopupManager::inst->setLoseBlootEft(kHealNumber, amount, h->position() + eng::Vec3(0, 1.5f, 0));
  AnalyticsManager::log("cure");
}

void UIManager::clickBtnCurePet() {
  if (DEF::ON_FIGHT) {
    SoundManager::playButton();
    setShown(btnCurePet, false);
    return;
  }
  // Decided by the HUD's own record: a pet that died in this city has no live object.
  const int amount = int(maxPetHp * DEF::CURE_PCT);
  const bool paid = petDead ? StoreManager::costStn(1)
                            : StoreManager::costCoin(int(std::ceil(DEF::PRICE_CURE_PET * amount)));
  if (!paid) {
    SoundManager::playButton();
    return;
  }
  SoundManager::playSuccess();
  if (petDead) {
    petDead = false;
    StoreManager::actorInfo.m_pet_hp = maxPetHp * kRevivePct;
    if (Root::inst) Root::inst->initPet();
  } else {
    StoreManager::addPetHp(float(amount));
    if (GamePet* p = Root::pet.get()) {
      p->endPoison();
      if (PopupManager::inst) PopupManager::inst->setLoseBlootEft(kHealNumber, amount, p->getLoseBloodPos());
    }
  }
  StoreManager::save();
  AnalyticsManager::log("curePet");
}

void UIManager::tradeEngry() {
  GameActor* h = Root::actor.get();
  if (!h) return;
  const int amount = int(float(h->m_max_engry) * DEF::CURE_PCT);
  tradeArmo(int(std::ceil(DEF::PRICE_AMMO * amount)), amount);
}

void UIManager::tradeArmo(int d, int g) {
  SoundManager::playButton();
  if (!StoreManager::costCoin(d)) return;
  SoundManager::playSuccess();
  GameActor* h = Root::actor.get();
  if (PopupManager::inst) PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, g, PopupManager::MONEY_ENERGY, 0, 0);
  else PopupManager::credit(g, PopupManager::MONEY_ENERGY, 0);
  StoreManager::save();
  AnalyticsManager::log("cureArmo");
}

void UIManager::tradeCoin(int d, int g) {
  SoundManager::playButton();
  if (!StoreManager::costDiamond(d)) return;
  SoundManager::playSuccess();
  GameActor* h = Root::actor.get();
  if (PopupManager::inst) PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, g, PopupManager::MONEY_COIN, 0, 0);
  else PopupManager::credit(g, PopupManager::MONEY_COIN, 0);
  StoreManager::save();
}

void UIManager::costStrimina() {
  auto& a = StoreManager::actorInfo;
  if (a.stn <= 0 || a.m_str >= 100) {
    SoundManager::playError();
    return;
  }
  a.stn -= 1;
  updateStn();
  SoundManager::playSuccess();
  StoreManager::addStrmina(kPotionStamina);
  StoreManager::save();
}

void UIManager::clickPetFightBtn() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  a.p = !a.p;
  setShown(petFightFlag, !a.p);
  if (PopupManager::inst) PopupManager::inst->showTips(DEF::getLLStr(a.p ? TIP_PET_FOLLOW : TIP_PET_FIGHT));
  StoreManager::save();
}

void UIManager::clickPetAttackBtn() {
  GamePet* p = Root::pet.get();
  if (p && p->commandAttack()) setShown(petCmdBtn, false);
}

void UIManager::clickTalk() {
  SoundManager::playButton();
  if (SceneMap::inst) SceneMap::inst->pointNpc();
}

void UIManager::shotBtnDown() {
  if (GameActor* h = Root::actor.get()) h->shotBtnDown();
}
void UIManager::shotBtnUp() {
  if (GameActor* h = Root::actor.get()) h->shotBtnUp();
}

// --- stage clear, death, hall ---------------------------------------------------------------

void UIManager::showStageClearPanel(int mode) {
  SoundManager::playSuccess();
  const ModelCity* c = SceneManager::curCity;
  const int coin = c ? c->coin : 0;
  stageClearCoin = coin * (mode == 0 ? kStageClearFirst : kStageClearReplay);
  setShown(stageFlag0, mode == 0);
  setShown(stageFlag1, mode != 0);
  setText(stageClearMoney, price(stageClearCoin));
  StoreManager::addCoin(stageClearCoin);
  StoreManager::save();
  setShown(stageClearPanel, true);
}

void UIManager::clickBtnStageClearRearwd() {
  if (!shown(stageClearPanel)) return;  // a second tap on a closing panel pays nothing
  SoundManager::playButton();
  // Taken back and paid again through the flying label, so both agree.
  StoreManager::actorInfo.coin -= stageClearCoin;
  GameActor* h = Root::actor.get();
  if (PopupManager::inst)
    PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, stageClearCoin, PopupManager::MONEY_COIN, 0, 0);
  else PopupManager::credit(stageClearCoin, PopupManager::MONEY_COIN, 0);
  stageClearCoin = 0;
  setShown(stageClearPanel, false);
  if (SceneManager::curCity && SceneManager::curCity->isboss == 1 && PopupManager::inst)
    PopupManager::inst->showConfirmGotoHall();
  if (SceneMap::inst) SceneMap::inst->rewarded = true;
}

void UIManager::onHit() {
  if (showMask) return;
  alpha = kFlashStep;
  if (auto* m = aidaMask.get()) {
    m->color.a = alpha;
    m->node()->setActive(true);
  }
  flashUp = true;
  showMask = true;
}

void UIManager::onDead() {
  deadShown = true;
  setShown(fightUI, false);
  setShown(deadMask, true);
  if (Root::inst) Root::inst->hideGunCamera();
  if (GameActor* h = Root::actor.get()) {
    h->setBlackWhite(true);
    h->loadProperty();
    if (Root::inst) Root::inst->loadPetProp();
    h->ChangeStateDead();
  }
  StoreManager::save();
}

void UIManager::clickBackToHallButton() {
  SoundManager::playButton();
  if (!inCity() || !PopupManager::inst) return;
  PopupManager::inst->showConfirmGotoHall();
  PopupManager::inst->pauseForQuestion();
}

void UIManager::clickDeadGoHall() {
  SoundManager::playButton();
  if (SceneManager::inst) SceneManager::inst->gotoHall();
}

void UIManager::clickMenuButton(bool showHand) {
  (void)showHand;
  SoundManager::playButton();
  if (panels.showMenu) panels.showMenu();
}

void UIManager::clickFreeAdvert() {
  if (StoreManager::actorInfo.addelay > 0) {
    SoundManager::playError();
    return;
  }
  if (RewardVedio::inst) RewardVedio::inst->show();
}

void UIManager::incMapH() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  if (a.mapH >= kMaxMapH) return;
  a.mapH += 1;
  StoreManager::save();
  if (Root::inst && Root::actor) Root::inst->resetCarema(Root::actor->position(), false);
}

void UIManager::decMapH() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  if (a.mapH <= 0) return;
  a.mapH -= 1;
  StoreManager::save();
  if (Root::inst && Root::actor) Root::inst->resetCarema(Root::actor->position(), false);
}

void UIManager::showPetUI() {
  setShown(petHead, false);
  GamePet* p = Root::pet.get();
  if (!p) return;
  const auto* row = DataTableManager::petTable.find(StoreManager::actorInfo.pet.id);
  if (!row) return;
  if (auto* i = petHeadImg.get()) i->sprite = "image/icon/rewardIcon/p" + std::to_string(row->modelID);
  setShown(petHead, true);
}

void UIManager::showMoneyChange(bool ad, int num) {
  for (int i = kLogLines - 1; i > 0; --i) tempTextGot[size_t(i)] = tempTextGot[size_t(i - 1)];
  tempTextGot[0] = ad ? DEF::getGreenText("+" + std::to_string(num) + "$") : DEF::getRedText("-" + std::to_string(num) + "$");
  std::string all;
  for (int i = 0; i < kLogLines; ++i) {
    if (i) all += "\n";
    all += tempTextGot[size_t(i)];
  }
  setText(txtGotItem, all);
}

void UIManager::showTalk() { setShown(talkBtn, true); }
void UIManager::hideTalk() { setShown(talkBtn, false); }
void UIManager::resetMap(float rot) {
  if (MiniMap* m = map.get()) m->reset(rot);
}

void UIManager::showCityPanel() {
  if (panels.showCity) panels.showCity();
}
void UIManager::hideCityPanel() {
  if (panels.hideCity) panels.hideCity();
}
void UIManager::showEvolutePanel(int mode) {
  if (panels.showEvolute) panels.showEvolute(mode);
}
void UIManager::showMissionPanel() {
  if (panels.showMission) panels.showMission();
}
void UIManager::clickTalent0() {
  SoundManager::playButton();
  if (panels.showTalent) panels.showTalent(0);
}
void UIManager::clickTalent1() {
  SoundManager::playButton();
  if (panels.showTalent) panels.showTalent(1);
}
void UIManager::clickTalent2() {
  SoundManager::playButton();
  if (panels.showTalent) panels.showTalent(2);
}

eng::Vec2 UIManager::getRectWidth() const {
  if (auto* h = hudRoot.get())
    if (auto* r = h->getComponent<eng::RectTransform>()) return r->frame().rect.size();
  return {1280, 720};
}

#ifndef NDEBUG
void UIManager::changeLevel() {
  auto& a = StoreManager::actorInfo;
  auto setAll = [&](int v) {
    for (Hero* h : {&a.hero, &a.pet, &a.gun}) h->s1 = h->s2 = h->s3 = h->s4 = h->s5 = v;
  };
  if (a.gun.s1 == 20) {
    a.gun.id = a.pet.id = a.hero.id = 1;
    a.coin = 0;
    setAll(0);
  } else {
    a.gun.id = 10, a.pet.id = 10, a.hero.id = 5;
    setAll(20);
  }
  if (Root::inst && Root::actor) Root::inst->initActor(Root::actor->position(), Root::actor->node()->rotation());
  if (GameActor* h = Root::actor.get()) h->openFlash(isNight);
  if (Root::inst) Root::inst->initPet();
  if (skillBarReset) skillBarReset();
}

void UIManager::changeGun() {
  auto& a = StoreManager::actorInfo;
  a.gun.id = a.gun.id >= 10 ? 1 : a.gun.id + 1;
  a.pet.id = a.pet.id >= 10 ? 1 : a.pet.id + 1;
  a.hero.id = a.hero.id >= 5 ? 1 : a.hero.id + 1;
  if (Root::inst && Root::actor) Root::inst->initActor(Root::actor->position(), Root::actor->node()->rotation());
  if (GameActor* h = Root::actor.get()) h->openFlash(isNight);
  if (Root::inst) Root::inst->initPet();
  if (skillBarReset) skillBarReset();
}
#endif

// --- routines --------------------------------------------------------------------------------

void UIManager::minorUpdate() {
  DEF::ON_FIGHT = SceneManager::inst && SceneManager::inst->isFightState();
  auto& a = StoreManager::actorInfo;
  if (a.adtime > 0) RewardVedio::initAdService();
  if (a.addelay > 0) {
    a.addelay -= 0.3;
    setShown(btnADS, false);
  } else {
    setShown(btnADS, a.adtime == 0 || RewardVedio::rewardLoaded);
  }
  chckCureBtn(false);
  checkTempBtn(false);
  chckCurePetBtn(false);
  if (strminaChanged) strminaChanged();
  if (DEF::ON_FIGHT) {
    setShown(btnStn, false);
  } else if (a.stn < 1) {
    setShown(btnStn, false);
  } else if (!shown(btnStn)) {
    updateStn();
  }
  RewardVedio::loadRewardAd();
  RewardVedio::loadShortAd();
}

void UIManager::fixedUpdate() {
  if (MiniMap* m = map.get()) m->updateMap();
  if (!showMask) return;
  if (flashUp) {
    alpha += kFlashStep;
    if (alpha >= kFlashPeak) flashUp = false;
  } else {
    alpha -= kFlashStep;
    if (alpha <= kFlashStep) {
      showMask = false;
      if (auto* m = aidaMask.get()) m->node()->setActive(false);
    }
  }
  if (auto* m = aidaMask.get()) m->color.a = alpha;
}

/*
 * Builds the in-game HUD in code and keeps it in step with the player's record, the hero and the
 * pet. awake builds the widget tree, and sceneChange then sets it up for each level, hall or city.
 * Bar and label updates copy values in, while the buy buttons spend through StoreManager first,
 * then apply the gain and save. minorUpdate decides again and again which buttons show, and
 * fixedUpdate drives the hit flash and the mini map. placeWorldLabel keeps floating labels off the
 * screen areas that hudBlocks collects and caches.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "actors/GameActor.h"
#include "actors/MouseControl.h"
#include "actors/UIJoyStick.h"
#include "actors/GamePet.h"
#include "actors/Talents.h"
#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/EventManager.h"
#include "core/Localization.h"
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
#include "core/TextIds.h"
#include "story/StoryUIManager.h"
#include "ui/MiniMap.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/UIBuild.h"

FC_COMPONENT(UIManager);

namespace {

// Only the red, green and blue are used: build starts the mask at alpha 0, and onHit and
// fixedUpdate drive the alpha from there.
const eng::Color kFlashColor{0.85f, 0.05f, 0.05f, 1};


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

// The number hangs on the frame beside the fill, not inside it, and is created after the fill so
// that it draws on top.
eng::Label* barLabel(eng::Image* fill, float size) {
  return uib::label(uib::fill(fill->node()->parent(), "value"), "", size, eng::TextAnchor::MiddleCenter);
}

/// A label with a dark copy 2 px below-right, so it reads over any scene.
eng::Label* shadowLabel(eng::Node* n, const std::string& text, float size, eng::TextAnchor align, eng::Color color) {
  // The shadow is created before the text so that it draws behind it. Its node name matters:
  // setText and localShadow look the dark copy up as "shadow". Only the front label is returned.
  eng::Node* sh = uib::fill(n, "shadow");
  sh->getComponent<eng::RectTransform>()->anchoredPosition = {2, -2};
  uib::label(sh, text, size, align, eng::Color{0, 0, 0, 0.75f});
  return uib::label(uib::fill(n, "text"), text, size, align, color);
}

/// A fixed caption in the player's language, with its shadow following it.
eng::Label* localShadow(eng::Node* n, int id, float size, eng::TextAnchor align, eng::Color color) {
  eng::Label* l = shadowLabel(n, "", size, align, color);
  pk::local(n->find("shadow")->getComponent<eng::Label>(), id);
  return pk::local(l, id);
}

/// Small icon at the left end of a bar, telling which bar it is.
void barIcon(eng::Node* panel, const char* name, const std::string& sprite, eng::Vec2 pos, float size) {
  uib::image(uib::rect(panel, name, {0, 1}, {size, size}, pos), sprite, eng::Color::white(), false);
}

// The clamp covers values past the maximum, such as 120 of 100 hp, which would otherwise ask for a
// fill of 1.2.
void setFill(const eng::Ref<eng::Image>& img, float v) {
  if (auto* i = img.get()) i->fillAmount = std::clamp(v, 0.0f, 1.0f);
}
void setText(const eng::Ref<eng::Label>& l, const std::string& t) {
  auto* p = l.get();
  if (!p) return;
  p->text = t;
  // A label made by shadowLabel has its dark copy beside it: keep the two alike.
  if (eng::Node* box = p->node()->parent())
    if (eng::Node* sh = box->find("shadow"); sh && sh != p->node())
      if (auto* sl = sh->getComponent<eng::Label>()) sl->text = t;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------

void UIManager::awake() {
  inst = this;
  tempTextGot.fill("");
  // The widgets must exist before the listener is added: refUserInfo writes to the coin label, and
  // setText drops a text whose label is not there yet.
  build();
  // Serves only as a mark that the listener is registered; onDestroy reads it to decide whether
  // there is one to remove.
  eventToken_ = 1;
  EventManager::getInstance()->addEventListener(EventManager::EVENT_REF_USER_INFO,
                                                EventDelegate{this, [this](const std::any&) { refUserInfo(); }});
}

void UIManager::onDestroy() {
  // Cleared only when it still points here, so that destroying an old HUD does not wipe the
  // pointer to a newer one.
  if (inst == this) inst = nullptr;
  if (eventToken_) EventManager::getInstance()->removeEventListener(EventManager::EVENT_REF_USER_INFO, EventDelegate{this, {}});
  eventToken_ = 0;
}

void UIManager::setShown(const eng::Ref<eng::Node>& n, bool on) {
  if (auto* p = n.get()) p->setActive(on);
}
// Reads the node's own flag, not its parents': a button under a hidden fightUI can still count as
// shown. An empty reference counts as hidden.
bool UIManager::shown(const eng::Ref<eng::Node>& n) const {
  auto* p = n.get();
  return p && p->activeSelf();
}
bool UIManager::inCity() const { return SceneManager::curCity != nullptr; }

void UIManager::build() {
  // The HUD hangs under the shared game UI when there is one, so it is shown and hidden with it;
  // otherwise it hangs under this node.
  eng::Node* parent = node();
  if (GameSession::gameUI) parent = GameSession::gameUI.get();
  eng::Node* root = uib::fill(parent, "HUD");
  auto* cv = root->addComponent<eng::Canvas>();
  cv->sortOrder = kSortOrder;
  cv->scaleMode = eng::CanvasScaleMode::Expand;  // the whole 1280x720 design on every screen shape
  hudRoot = root;

  // Hit flash under everything else, so buttons stay readable.
  {
    // Starts inactive and fully transparent, and takes no touches, so the buttons keep working
    // while the screen flashes.
    eng::Node* m = uib::fill(root, "aidaMask");
    aidaMask = uib::image(m, "image/ui/hit_flash", eng::Color{kFlashColor.r, kFlashColor.g, kFlashColor.b, 0}, false);
    m->setActive(false);
  }
  tempUIRoot = uib::fill(root, "tempUIRoot");

  // The fight widgets share this one node, so gotoStoryMode can hide them in one call and
  // hudBlocks has a single place to start its walk.
  eng::Node* fight = uib::fill(root, "fightUI");
  fightUI = fight;

  // Top left: hero bars.
  {
    // Positions give the centre of a box: 440 x 134 around (232, -78) covers x 12 to 452 and y -11
    // to -145 from the top left corner.
    eng::Node* p = uib::rect(fight, "heroPanel", {0, 1}, {440, 134}, {232, -78});
    uib::image(p, "image/ui/panel_small", eng::Color{1, 1, 1, 0.92f}, false);
    barIcon(p, "hpIcon", "image/ui/icon_hp", {26, -28}, 30);
    hpBar = bar(p, "hp", {0, 1}, {384, 32}, {238, -28}, "image/ui/bar_fill_hp");
    txtHp = barLabel(hpBar.get(), 22);
    barIcon(p, "engIcon", "image/ui/icon_energy", {26, -62}, 28);
    engBar = bar(p, "energy", {0, 1}, {384, 26}, {238, -62}, "image/ui/bar_fill_energy");
    txtEng = barLabel(engBar.get(), 19);
    barIcon(p, "strIcon", "image/ui/icon_stamina", {26, -90}, 24);
    strBar = bar(p, "stamina", {0, 1}, {384, 16}, {238, -90}, "image/ui/bar_fill_stamina");
    // Ranks: badge, the localized title and the number.
    auto rank = [&](const char* name, const char* badge, int title, float x) {
      // x is the left edge of the entry and the added 100 is half its width. The two calls give 14
      // to 214 and 226 to 426, side by side within the 440 of the panel.
      eng::Node* r = uib::rect(p, name, {0, 0}, {200, 30}, {x + 100, 20});
      uib::image(uib::rect(r, "badge", {0, 0.5f}, {28, 28}, {14, 0}), badge, eng::Color::white(), false);
      localShadow(uib::rect(r, "title", {0, 0.5f}, {110, 30}, {89, 0}), title, 17, eng::TextAnchor::MiddleLeft,
                  eng::Color{0.85f, 0.88f, 0.95f, 1});
      return shadowLabel(uib::rect(r, "value", {1, 0.5f}, {50, 30}, {-25, 0}), "", 20, eng::TextAnchor::MiddleRight,
                         DEF::COLOR_GOLD);
    };
    txtHeroRank = rank("heroRank", "image/ui/badge_hero", TextIds::TITLE_HERO, 14);
    txtGunRank = rank("gunRank", "image/ui/badge_gun", TextIds::TITLE_GUN, 226);
  }
  // Pet panel under it.
  {
    // Spans y -152 to -240, which leaves 7 units below the hero panel's edge at -145. Moving or
    // growing either panel has to respect that gap.
    eng::Node* p = uib::rect(fight, "petPanel", {0, 1}, {320, 88}, {172, -196});
    uib::image(p, "image/ui/panel_small", eng::Color{1, 1, 1, 0.92f}, false);
    petPanel = p;
    // The round frame first, the pet's head inside it, the dead mark over both.
    imgPetIcon = uib::rect(p, "petIcon", {0, 0.5f}, {72, 72}, {44, 0});
    uib::image(imgPetIcon.get(), "image/ui/pet_frame", eng::Color::white(), false);
    eng::Node* head = uib::rect(p, "petHead", {0, 0.5f}, {58, 58}, {44, 0});
    petHeadImg = uib::image(head, "", eng::Color::white(), false);
    petHead = head;
    head->setActive(false);  // until showPetUI has a head to show
    imgPetDeadIcon = uib::rect(p, "petDeadIcon", {0, 0.5f}, {72, 72}, {44, 0});
    uib::image(imgPetDeadIcon.get(), "image/ui/pet_dead", eng::Color::white(), false);
    imgPetDeadIcon.get()->setActive(false);
    petHpBar = bar(p, "petHp", {0, 0.5f}, {220, 26}, {200, 14}, "image/ui/bar_fill_pet");
    txtPetHp = barLabel(petHpBar.get(), 18);
    eng::Node* r = uib::rect(p, "petRank", {0, 0.5f}, {220, 28}, {200, -20});
    uib::image(uib::rect(r, "badge", {0, 0.5f}, {24, 24}, {12, 0}), "image/ui/badge_pet", eng::Color::white(), false);
    localShadow(uib::rect(r, "title", {0, 0.5f}, {120, 28}, {90, 0}), TextIds::TITLE_PET, 16, eng::TextAnchor::MiddleLeft,
                eng::Color{0.85f, 0.88f, 0.95f, 1});
    txtPetRank = shadowLabel(uib::rect(r, "value", {1, 0.5f}, {60, 28}, {-30, 0}), "", 18, eng::TextAnchor::MiddleRight,
                             DEF::COLOR_GOLD);
  }
  // Mini map under the camera buttons: a round window on a masked root.
  {
    eng::Node* frame = uib::rect(fight, "map", {1, 1}, {150, 150}, {-90, -320});
    uib::image(frame, "image/ui/minimap_bg", eng::Color::white(), false);
    // The 8 units of inset keep the masked window inside the frame's border. hudBlocks also stops
    // at the mask, so whatever moves under mapRoot never widens the area kept free of labels.
    eng::Node* clip = uib::fill(frame, "clip", 8);
    clip->addComponent<eng::RectMask>();
    eng::Node* root = uib::rect(clip, "mapRoot", {0.5f, 0.5f}, {0, 0});
    auto* mm = frame->addComponent<MiniMap>();
    mm->mapRoot = root;
    map = mm;
  }
  // Top right: coins, log, menu and exit.
  {
    // Framed like the bar panels; the coin sticks out at its left end.
    eng::Node* c = uib::rect(fight, "coins", {1, 1}, {210, 54}, {-290, -44});
    uib::image(c, "image/ui/panel_small", eng::Color{1, 1, 1, 0.92f}, false);
    uib::image(uib::rect(c, "icon", {0, 0.5f}, {50, 50}, {8, 0}), "image/ui/icon_coin", eng::Color::white(), false);
    txtCoin = shadowLabel(uib::rect(c, "value", {0.5f, 0.5f}, {150, 44}, {14, 0}), "0", 30, eng::TextAnchor::MiddleLeft,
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
    // Hidden until minorUpdate finds that no delay is running and an advert can be offered.
    btnADS.get()->setActive(false);
  }
  // Left side: paid quick heals and refills.
  {
    auto paid = [&](const char* name, const char* sprite, float y, std::function<void()> fn, eng::Ref<eng::Label>& cost) {
      // The number handed in is the x of the button; the height is the same for the whole row.
      // Centres at 56, 146, 236 and 326 are 90 apart, which leaves 10 units between buttons 80
      // wide.
      eng::Button* b = uib::button(fight, name, {0, 1}, {80, 80}, {y, -292}, sprite, "", std::move(fn));
      eng::Node* tag = uib::rect(b->node(), "costTag", {0.5f, 0}, {76, 26}, {0, -4});
      uib::image(tag, "", eng::Color{0, 0, 0, 0.6f}, false);
      // Written through the reference, so the caller's member holds the price label that the chck
      // and check methods fill in later.
      cost = shadowLabel(uib::rect(tag, "cost", {0.5f, 0.5f}, {100, 26}), "", 19, eng::TextAnchor::MiddleCenter,
                         DEF::COLOR_GOLD);
      // Starts hidden; the chck and check methods show it when the matching value runs low outside
      // a fight.
      b->node()->setActive(false);
      return b->node();
    };
    // x of the button centres [canvas units from the left edge]
    btnCure = paid("btnCure", "image/ui/btn_cure", 56, [this] { clickBtnCure(); }, btnCureCost);
    btnCurePet = paid("btnCurePet", "image/ui/btn_cure_pet", 146, [this] { clickBtnCurePet(); }, btnCurePetCost);
    eng::Ref<eng::Label> unused;
    // Shares its place and its handler with the pet cure. That works because chckCurePetBtn never
    // leaves both showing and clickBtnCurePet goes by petDead. Its price label is dropped, since a
    // revival costs a potion and not coins.
    btnRevivePet = paid("btnRevivePet", "image/ui/btn_revive_pet", 146, [this] { clickBtnCurePet(); }, unused);
    btnGunEng = paid("btnGunEng", "image/ui/btn_energy", 236, [this] { tradeEngry(); }, btnGunEngCost);
    // Not made by `paid`, because it shows the number of potions left in place of a price.
    eng::Button* stn = uib::button(fight, "btnStn", {0, 1}, {80, 80}, {326, -292}, "image/ui/btn_stn", "",
                                   [this] { costStrimina(); });
    eng::Node* badge = uib::rect(stn->node(), "countBadge", {1, 0}, {34, 34}, {-6, 6});
    uib::image(badge, "", eng::Color{0.1f, 0.12f, 0.2f, 0.85f}, false);
    txtStnNum = uib::label(uib::fill(badge, "count"), "", 20);
    btnStn = stn->node();
  }
  // Pet buttons.
  {
    eng::Button* fightBtn = uib::button(fight, "btnPetFight", {0, 1}, {64, 64}, {372, -190}, "image/ui/btn_pet_fight",
                                        "", [this] { clickPetFightBtn(); });
    petFightFlag = uib::rect(fightBtn->node(), "petFightFlag", {0.5f, 0.5f}, {64, 64});
    uib::image(petFightFlag.get(), "image/ui/pet_fight_flag", eng::Color::white(), false);
    petCmdBtn = uib::button(fight, "petCmdBtn", {0, 1}, {64, 64}, {446, -190}, "image/ui/btn_pet_cmd", "",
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
    // Below the row of paid buttons, so their taps never reach the stick.
    eng::Node* joy = uib::rect(fight, "joystick", {0, 0}, {520, 370}, {260, 185});
    // With its alpha at 0 this image is also passed over by hudBlocks, so labels may float over
    // the stick's area.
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
    // This sheet keeps the default raycast flag, so it takes the taps that would otherwise reach
    // the fight buttons below it.
    uib::image(p, "", eng::Color{0, 0, 0, 0.62f});
    localShadow(uib::rect(p, "title", {0.5f, 0.84f}, {900, 80}), TextIds::LABEL_STAGE_CLEAR, 60,
                eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
    eng::Node* banner = uib::rect(p, "banner", {0.5f, 0.58f}, {640, 180});
    uib::image(banner, "image/ui/stage_clear_banner", eng::Color::white(), false);
    // The variant tag hangs under the ribbon: a marked ribbon with its word.
    auto flag = [&](const char* name, const char* sprite, int text) {
      eng::Node* f = uib::rect(banner, name, {0.5f, 0}, {260, 64}, {0, -26});
      uib::image(f, sprite, eng::Color::white(), false);
      localShadow(uib::rect(f, "text", {0.5f, 0.5f}, {170, 44}, {26, 0}), text, 24, eng::TextAnchor::MiddleCenter,
                  eng::Color::white());
      return f;
    };
    // Both flags sit in the same place, and showStageClearPanel shows exactly one of them.
    stageFlag0 = flag("stageFlag0", "image/ui/stage_flag_first", TextIds::LABEL_FIRST_CLEAR);
    stageFlag1 = flag("stageFlag1", "image/ui/stage_flag_replay", TextIds::LABEL_REPLAY);
    eng::Node* money = uib::rect(banner, "money", {0.5f, 0.42f}, {420, 80});
    uib::image(uib::rect(money, "coin", {0, 0.5f}, {56, 56}, {60, 0}), "image/ui/icon_coin", eng::Color::white(), false);
    stageClearMoney = shadowLabel(uib::rect(money, "value", {0.5f, 0.5f}, {300, 80}, {30, 0}), "", 56,
                                  eng::TextAnchor::MiddleCenter, eng::Color{1, 0.97f, 0.8f, 1});
    eng::Button* collect = uib::button(p, "reward", {0.5f, 0.2f}, {300, 96}, {}, "image/ui/btn_yellow", "",
                                       [this] { clickBtnStageClearRearwd(); });
    // The caption exists although the button was made with an empty text, because button() adds
    // the label in either case.
    pk::local(uib::caption(collect), TextIds::LABEL_COLLECT)->color = eng::Color{0.35f, 0.16f, 0.02f, 1};
    stageClearPanel = p;
    p->setActive(false);
  }
  // Death screen.
  {
    eng::Node* m = uib::fill(root, "deadMask");
    uib::image(m, "image/ui/dead_mask", eng::Color{1, 1, 1, 0.95f});
    uib::image(uib::rect(m, "skull", {0.5f, 0.66f}, {140, 140}), "image/ui/icon_skull", eng::Color::white(), false);
    // A dark band under the title: the fallen hero lies right behind it.
    eng::Node* band = uib::rect(m, "band", {0.5f, 0.47f}, {1400, 110});
    // Spreads the anchors over the whole width. Size then counts as an addition to the span
    // between them, so a width of 0 means as wide as the screen, and the 1400 given to rect no
    // longer applies.
    band->getComponent<eng::RectTransform>()->anchorMin = {0, 0.47f};
    band->getComponent<eng::RectTransform>()->anchorMax = {1, 0.47f};
    band->getComponent<eng::RectTransform>()->size = {0, 110};
    uib::image(band, "", eng::Color{0, 0, 0, 0.6f}, false);
    localShadow(uib::rect(m, "title", {0.5f, 0.47f}, {900, 84}), TextIds::LABEL_YOU_DIED, 64,
                eng::TextAnchor::MiddleCenter, eng::Color{1, 0.3f, 0.25f, 1});
    eng::Button* back = uib::button(m, "goHall", {0.5f, 0.26f}, {340, 96}, {}, "image/ui/btn_red", "",
                                    [this] { clickDeadGoHall(); });
    pk::local(uib::caption(back), TextIds::LABEL_BACK_TO_BASE);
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
  // Runs at every level start, for the hall and for cities alike. The order matters: the record
  // goes online first, then an open dialog is closed and the fight HUD restored, and only then
  // come the settings that depend on the kind of level.
  auto& a = StoreManager::actorInfo;
  // Done once per session of this flag. Later changes to the pet mark and the potion count are
  // written by the handlers that cause them, so they need no refresh at each level.
  if (!lunched) {
    StoreManager::actorOnline();
    lunched = true;
    AnalyticsManager::log("online");
    // The mark is the inverse of the record's p: it shows while p is false. clickPetFightBtn keeps
    // the same rule.
    setShown(petFightFlag, !a.p);
    updateStn();
  }
  // A dialog never outlives its level: a new level starts in fight mode with no talk frame.
  if (StoryUIManager::talkMode && StoryUIManager::inst) StoryUIManager::inst->closeTalk();
  // Also brings back the fight HUD that onDead hid, which gobackHall leaves to this call.
  gotoFightMode();
  updateHero();
  if (GameActor* h = GameSession::actor.get()) h->ChangeStateIdle();
  if (skillBarLock) skillBarLock(false);
  EventManager::getInstance()->dispatchEvent(EventManager::EVENT_REF_USER_INFO);
  setShown(petCmdBtn, false);
  // A set curCity means a city level: its table row decides on night and fog, and the exit button
  // is offered. The rest of the method is for the hall alone.
  if (const ModelCity* c = SceneManager::curCity) {
    setShown(btnExit, true);
    setEnv(c->env1 > 0, c->env2 > 0);
    return;
  }
  setShown(btnExit, false);
  if (GameActor* h = GameSession::actor.get()) h->endPoison();
  // The hall is never dark and gets fog about half of the time.
  setEnv(false, DEF::randomInt(0, 100) < 50);
  // Reached only in the hall, after the return above, so this advert does not cut into a city
  // level.
  if (RewardVedio::shortRewardLoaded) showAD();
}

void UIManager::gobackHall() {
  // Takes back what onDead did to the screen and the hero: the mask, the colourless picture and
  // the dead flag. The fight HUD stays hidden until sceneChange calls gotoFightMode.
  relifeTime = 0;
  deadShown = false;
  if (eng::Node* g = GameSession::gameUI.get()) g->setActive(true);
  setShown(deadMask, false);
  if (GameActor* h = GameSession::actor.get()) {
    h->setBlackWhite(false);
    h->isDead = false;
  }
}

void UIManager::gotoStoryMode() {
  fightMode = false;
  hudBlocksFrame_ = -1;  // the talk frame replaces the fight HUD at once for the labels too
  setShown(storyUI, true);
  setShown(fightUI, false);
  // The fire button has just been hidden and may miss the release of the finger, so the shot is
  // ended by hand. The stick is let go below for the same reason.
  if (GameActor* h = GameSession::actor.get()) h->shotBtnUp();
  if (joystickReleased) joystickReleased();
}

void UIManager::gotoFightMode() {
  fightMode = true;
  // Drops the cached blocks, since the talk frame goes and the fight widgets return in this very
  // frame.
  hudBlocksFrame_ = -1;
  setShown(storyUI, false);
  setShown(fightUI, true);
}

// Applies light and fog to the render settings, the hero and the map. Hero and map are told by day
// as well, so that a night from the level before is switched off.
void UIManager::setEnv(bool night, bool fog) {
  isNight = night;
  auto& rs = eng::RenderSettings::current;
  rs.fog = fog;
  if (GameActor* h = GameSession::actor.get()) h->openFlash(isNight);
  if (SceneMap::inst) SceneMap::inst->setNight(isNight);
  // Hero, pet and enemies stand out from the ground in every level.
  rs.rimLayers = 1u << DEF::LAYER_ENEMY | 1u << DEF::LAYER_HERO | 1u << DEF::LAYER_PET;
  // By day the ambient colour, the least light and the fog colour are left as they stand; only the
  // fog switch and the rim layers above were set.
  if (!isNight) return;
  rs.ambient = eng::Color{0, 0, 0, 1};
  rs.minLight = kMoonlight;
  rs.minLightReach = kMoonlightReach;
  if (fog) rs.fogColor = kNightFog;
}

void UIManager::showAD() {
  // The flag is cleared whatever the result, so an advert that was skipped or failed is not asked
  // for again until another has loaded.
  eng::Adverts::show("video", [](eng::AdResult) { RewardVedio::shortRewardLoaded = false; });
}

// --- bars and labels ---------------------------------------------------------------------------

void UIManager::updateActorBlood(float hp, float max) {
  // Without a maximum the bar is drawn empty, which avoids a division by zero.
  setFill(hpBar, max > 0 ? hp / max : 0);
  // Rounded up so that a hero with 0.4 hp left reads 1 and not 0.
  setText(txtHp, std::to_string(int(std::ceil(hp))));
  chckCureBtn(false);
}

// The maximum passed in serves the bar alone. The cure button goes by maxPetHp, so resetMaxPetHp
// has to be kept up to date as well.
void UIManager::updatePetBlood(float hp, float max) {
  setFill(petHpBar, max > 0 ? hp / max : 0);
  setText(txtPetHp, std::to_string(int(std::ceil(hp))));
  chckCurePetBtn(false);
}

void UIManager::updateGunEngry() {
  const auto& a = StoreManager::actorInfo;
  GameActor* h = GameSession::actor.get();
  // With no hero there is no maximum, so the bar is empty while the label still shows the record's
  // energy.
  const float max = h ? float(h->m_max_engry) : 0;
  setFill(engBar, max > 0 ? float(a.m_eng) / max : 0);
  setText(txtEng, std::to_string(int(std::ceil(a.m_eng))));
  checkTempBtn(false);
}

// Stamina runs to 100, the same limit at which costStrimina refuses a potion.
void UIManager::updateStrmina() { setFill(strBar, float(StoreManager::actorInfo.m_str) / 100.0f); }

void UIManager::updateStn() {
  const int stn = StoreManager::actorInfo.stn;
  setText(txtStnNum, std::to_string(stn));
  // The button goes away with the last potion. This does not look at fights, so minorUpdate hides
  // the button again during one.
  setShown(btnStn, stn > 0);
}

void UIManager::updateHero() {
  const auto& a = StoreManager::actorInfo;
  // The badges and titles beside the labels say whose rank it is.
  setText(txtHeroRank, std::to_string(a.hero.rank()));
  setText(txtPetRank, std::to_string(a.pet.rank()));
  setText(txtGunRank, std::to_string(a.gun.rank()));
}

void UIManager::refUserInfo() { setText(txtCoin, std::to_string(StoreManager::actorInfo.coin)); }

// --- quick-heal buttons ---------------------------------------------------------------------

void UIManager::chckCureBtn(bool reset) {
  // Offers the paid cure outside fights while the hero's share of hp is below kCureShowBelow. It
  // is cheap to call often: the price is worked out only when the button appears or when `reset`
  // asks for it.
  GameActor* h = GameSession::actor.get();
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
    // The price follows the maximum hp, not the hp missing, so it stays right while hp moves. If
    // the maximum changes while the button shows, pass `reset`. clickBtnCure repeats this formula
    // and has to match it. With a share of 0.3, say, 255 hp would give 76, since the fraction is
    // cut off.
    const int amount = int(max * DEF::CURE_PCT);
    setText(btnCureCost, price(int(std::ceil(DEF::PRICE_CURE * amount))));
  }
  setShown(btnCure, true);
}

// The same rule as chckCureBtn, applied to the gun's energy: hidden in a fight, shown when low,
// priced on appearing or on `reset`.
void UIManager::checkTempBtn(bool reset) {
  GameActor* h = GameSession::actor.get();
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
    // tradeEngry works out amount and price the same way; change both together, or the tag and the
    // charge will differ.
    const int amount = int(max * DEF::CURE_PCT);
    setText(btnGunEngCost, price(int(std::ceil(DEF::PRICE_AMMO * amount))));
  }
  setShown(btnGunEng, true);
}

// Ends in one of three states: the revive button for a dead pet, the cure button for a living one
// that is low, or neither. It needs no live pet object, only the record, maxPetHp and petDead.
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
  // Checked last because a dead pet usually counts as low too: the cure button shown a moment ago
  // is then swapped for the revive button in the same place.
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
  // A missing table row counts as 0 base hp, which leaves just the talent part. Cure amount, price
  // and revival hp all come from this value, so call this again when the pet or its talents
  // change.
  maxPetHp = (row ? row->hp : 0) + talents::pet(2, rec);
}

void UIManager::petAlive() {
  petDead = false;
  setShown(imgPetIcon, true);
  setShown(imgPetDeadIcon, false);
  showPetUI();  // the live pet's head in its frame
}

void UIManager::onPetDead() {
  // From here on chckCurePetBtn offers the revival, and clickBtnCurePet charges a potion. The flag
  // stays set even when the pet object is gone, until petAlive or a paid revival clears it.
  petDead = true;
  setShown(imgPetDeadIcon, true);
  setShown(imgPetIcon, false);
  if (GamePet* p = GameSession::pet.get()) p->changeStateDead();
  StoreManager::save();
}

void UIManager::clickBtnCure() {
  GameActor* h = GameSession::actor.get();
  // A fight can begin between two runs of minorUpdate while the button is still showing, so the
  // tap is checked again and sells nothing.
  if (DEF::ON_FIGHT) {
    SoundManager::playButton();
    setShown(btnRevivePet, false);
    setShown(btnCure, false);
    return;
  }
  if (!h) return;
  // Worked out anew from the current maximum hp instead of being read back from the price label.
  const int amount = int(h->maxHp * DEF::CURE_PCT);
  const int cost = int(std::ceil(DEF::PRICE_CURE * amount));
  // Payment comes before the healing: a refusal leaves hp, poison and the save untouched.
  if (!StoreManager::costCoin(cost)) {
    SoundManager::playButton();
    return;
  }
  SoundManager::playSuccess();
  h->endPoison();
  StoreManager::addHp(float(amount));
  // Saved after both the coins and the hp have changed, so the stored record holds the two
  // together.
  StoreManager::save();
  if (PopupManager::inst) PopupManager::inst->setLoseBlootEft(kHealNumber, amount, h->position() + eng::Vec3(0, 1.5f, 0));
  AnalyticsManager::log("cure");
}

void UIManager::clickBtnCurePet() {
  // As with the hero's cure, a tap that arrives once a fight is on only hides the button.
  if (DEF::ON_FIGHT) {
    SoundManager::playButton();
    setShown(btnCurePet, false);
    return;
  }
  // Decided by the HUD's own record: a pet that died in this city has no live object.
  const int amount = int(maxPetHp * DEF::CURE_PCT);
  // A revival takes one potion, while a cure takes coins by the formula on the price tag. Just one
  // of the two calls runs, so a tap never charges both.
  const bool paid = petDead ? StoreManager::costStn(1)
                            : StoreManager::costCoin(int(std::ceil(DEF::PRICE_CURE_PET * amount)));
  if (!paid) {
    SoundManager::playButton();
    return;
  }
  SoundManager::playSuccess();
  if (petDead) {
    // The flag and the hp are set before initPet, so the record already describes a living pet
    // when the pet is set up again.
    petDead = false;
    StoreManager::actorInfo.m_pet_hp = maxPetHp * kRevivePct;
    combat::initPet();
  } else {
    // The record is healed even when no pet object is present; ending the poison and showing the
    // number need the object.
    StoreManager::addPetHp(float(amount));
    if (GamePet* p = GameSession::pet.get()) {
      p->endPoison();
      if (PopupManager::inst) PopupManager::inst->setLoseBlootEft(kHealNumber, amount, p->getLoseBloodPos());
    }
  }
  StoreManager::save();
  AnalyticsManager::log("curePet");
}

void UIManager::tradeEngry() {
  GameActor* h = GameSession::actor.get();
  if (!h) return;
  // Must match the sum in checkTempBtn, which wrote the price the player sees.
  const int amount = int(float(h->m_max_engry) * DEF::CURE_PCT);
  tradeArmo(int(std::ceil(DEF::PRICE_AMMO * amount)), amount);
}

// Takes d coins and gives g energy. Nothing is given or saved when the coins are refused.
void UIManager::tradeArmo(int d, int g) {
  SoundManager::playButton();
  if (!StoreManager::costCoin(d)) return;
  SoundManager::playSuccess();
  GameActor* h = GameSession::actor.get();
  // The flying label brings the energy in. Without a PopupManager it is credited directly, so the
  // coins just paid still buy something.
  if (PopupManager::inst) PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, g, PopupManager::MONEY_ENERGY, 0, 0);
  else PopupManager::credit(g, PopupManager::MONEY_ENERGY, 0);
  StoreManager::save();
  AnalyticsManager::log("cureArmo");
}

void UIManager::tradeCoin(int d, int g) {
  SoundManager::playButton();
  // Here d is paid in diamonds and g comes back as coins; otherwise the steps are those of
  // tradeArmo.
  if (!StoreManager::costDiamond(d)) return;
  SoundManager::playSuccess();
  GameActor* h = GameSession::actor.get();
  if (PopupManager::inst) PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, g, PopupManager::MONEY_COIN, 0, 0);
  else PopupManager::credit(g, PopupManager::MONEY_COIN, 0);
  StoreManager::save();
}

void UIManager::costStrimina() {
  auto& a = StoreManager::actorInfo;
  // Refused at full stamina as well, so that a potion is not used up for nothing.
  if (a.stn <= 0 || a.m_str >= 100) {
    SoundManager::playError();
    return;
  }
  // Taken from the record directly, so the count on the button has to be refreshed by hand. When
  // this was the last potion, updateStn hides the button.
  a.stn -= 1;
  updateStn();
  SoundManager::playSuccess();
  StoreManager::addStrmina(kPotionStamina);
  StoreManager::save();
}

void UIManager::clickPetFightBtn() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  // The new value drives both the mark and the tip: true shows the follow tip without the mark,
  // false the fight tip with it.
  a.p = !a.p;
  setShown(petFightFlag, !a.p);
  if (PopupManager::inst) PopupManager::inst->showTips(DEF::getLLStr(a.p ? TIP_PET_FOLLOW : TIP_PET_FIGHT));
  StoreManager::save();
}

void UIManager::clickPetAttackBtn() {
  GamePet* p = GameSession::pet.get();
  // The button goes away only when the pet accepts the order; after a refusal it stays for another
  // try.
  if (p && p->commandAttack()) setShown(petCmdBtn, false);
}

void UIManager::clickTalk() {
  SoundManager::playButton();
  if (SceneMap::inst) SceneMap::inst->pointNpc();
}

void UIManager::shotBtnDown() {
  if (GameActor* h = GameSession::actor.get()) h->shotBtnDown();
}
void UIManager::shotBtnUp() {
  if (GameActor* h = GameSession::actor.get()) h->shotBtnUp();
}

// --- stage clear, death, hall ---------------------------------------------------------------

void UIManager::showStageClearPanel(int mode) {
  // Mode 0 is a first clear, and any other value a replay with its own factor. With no current
  // city the reward is 0.
  SoundManager::playSuccess();
  const ModelCity* c = SceneManager::curCity;
  const int coin = c ? c->coin : 0;
  stageClearCoin = coin * (mode == 0 ? kStageClearFirst : kStageClearReplay);
  setShown(stageFlag0, mode == 0);
  setShown(stageFlag1, mode != 0);
  setText(stageClearMoney, price(stageClearCoin));
  // Paid and saved before the panel opens, so a player who quits without collecting keeps the
  // coins. Collecting does not add to them: a purse of 100 with a reward of 50 holds 150 here,
  // drops to 100 on the tap and returns to 150 through the flying label.
  StoreManager::addCoin(stageClearCoin);
  StoreManager::save();
  setShown(stageClearPanel, true);
}

void UIManager::clickBtnStageClearRearwd() {
  if (!shown(stageClearPanel)) return;  // a second tap on a closing panel pays nothing
  SoundManager::playButton();
  // Taken back and paid again through the flying label, so both agree.
  StoreManager::actorInfo.coin -= stageClearCoin;
  GameActor* h = GameSession::actor.get();
  if (PopupManager::inst)
    PopupManager::inst->addMoney(h ? h->position() : eng::Vec3{}, stageClearCoin, PopupManager::MONEY_COIN, 0, 0);
  else PopupManager::credit(stageClearCoin, PopupManager::MONEY_COIN, 0);
  // Cleared once it has been handed over, so the same amount cannot be taken back and paid a
  // second time.
  stageClearCoin = 0;
  setShown(stageClearPanel, false);
  // After a boss city the player is asked right away whether to return to the hall.
  if (SceneManager::curCity && SceneManager::curCity->isboss == 1 && PopupManager::inst)
    PopupManager::inst->showConfirmGotoHall();
  if (SceneMap::inst) SceneMap::inst->rewarded = true;
}

void UIManager::onHit() {
  // A hit during a running flash is ignored, so rapid fire gives whole pulses and does not hold
  // the screen red by restarting it.
  if (showMask) return;
  // Starts one step up, because fixedUpdate ends the flash when a falling alpha is back at this
  // value.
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
  // Hides the fight buttons under the death screen, whose one button leads to the hall.
  setShown(fightUI, false);
  setShown(deadMask, true);
  if (GameActor* h = GameSession::actor.get()) {
    h->setBlackWhite(true);
    h->loadProperty();
    combat::loadPetProp();
    h->ChangeStateDead();
  }
  // Saved after the properties were loaded again, so the record is stored in the state that this
  // left it in.
  StoreManager::save();
}

void UIManager::clickBackToHallButton() {
  SoundManager::playButton();
  // Works only in a city and only asks: the way back to the hall follows from the answer. The
  // pause comes after the question has been opened.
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
  // minorUpdate hides the button while a delay runs, but it does so only in steps; this stops a
  // tap that comes in between.
  if (StoreManager::actorInfo.addelay > 0) {
    SoundManager::playError();
    return;
  }
  if (RewardVedio::inst) RewardVedio::inst->show();
}

void UIManager::incMapH() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  // mapH stays within 0 and kMaxMapH and moves by 1. At the limit nothing is saved and the camera
  // is left alone.
  if (a.mapH >= kMaxMapH) return;
  a.mapH += 1;
  StoreManager::save();
  // The camera is placed around the hero, so without one only the setting is stored.
  if (GameSession::actor) combat::resetCarema(GameSession::actor->position(), false);
}

void UIManager::decMapH() {
  SoundManager::playButton();
  auto& a = StoreManager::actorInfo;
  // The lower end of the range that incMapH bounds from above.
  if (a.mapH <= 0) return;
  a.mapH -= 1;
  StoreManager::save();
  if (GameSession::actor) combat::resetCarema(GameSession::actor->position(), false);
}

void UIManager::showPetUI() {
  // Hidden first, so that a missing pet or table row leaves the frame empty and not with the head
  // of an earlier pet.
  setShown(petHead, false);
  GamePet* p = GameSession::pet.get();
  if (!p) return;
  const auto* row = DataTableManager::petTable.find(StoreManager::actorInfo.pet.id);
  if (!row) return;
  // The picture goes by the row's model, not by the pet's id: modelID 3 gives the name ending in
  // p3.
  if (auto* i = petHeadImg.get()) i->sprite = "image/icon/rewardIcon/p" + std::to_string(row->modelID);
  setShown(petHead, true);
}

void UIManager::showMoneyChange(bool ad, int num) {
  // Shifts from the last line backwards so that no line is overwritten before it has been copied.
  // With three lines A, B, C a new entry N gives N, A, B, and C drops out.
  for (int i = kLogLines - 1; i > 0; --i) tempTextGot[size_t(i)] = tempTextGot[size_t(i - 1)];
  // The sign and the colour come from `ad`, so num is expected without a sign: 50 shows as a green
  // +50$ or a red -50$.
  tempTextGot[0] = ad ? DEF::getGreenText("+" + std::to_string(num) + "$") : DEF::getRedText("-" + std::to_string(num) + "$");
  std::string all;
  for (int i = 0; i < kLogLines; ++i) {
    // The line breaks are added for unused lines too, which are empty since awake. The label is
    // aligned to the top, so the newest entry keeps its place.
    if (i) all += "\n";
    all += tempTextGot[size_t(i)];
  }
  setText(txtGotItem, all);
}

void UIManager::showTalk() { setShown(talkBtn, true); }
void UIManager::hideTalk() { setShown(talkBtn, false); }
// Returns a reference to the cached list, which the next rebuild clears and refills, so callers
// should use it at once and not keep it. A frame of -1 marks the cache as stale, and a frame count
// lower than the stored one, as after a restart of the counter, also forces a rebuild.
const std::vector<eng::UIRect>& UIManager::hudBlocks() {
  // Worked out every few frames, at once when the screen changes size or the
  // HUD changes mode: the walk over the HUD costs a quarter of a headless
  // fight frame, and widgets come and go far less often than labels move.
  if (hudBlocksFrame_ >= 0 && eng::Time::frameCount >= hudBlocksFrame_ &&
      eng::Time::frameCount - hudBlocksFrame_ < kHudBlocksFrames && hudBlocksW_ == eng::Screen::width &&
      hudBlocksH_ == eng::Screen::height)
    return hudBlocks_;
  hudBlocksFrame_ = eng::Time::frameCount;
  hudBlocksW_ = eng::Screen::width;
  hudBlocksH_ = eng::Screen::height;
  // The HUD's visible blocks: each shown widget of the fight UI with a graphic
  // of its own (the first one down each branch: a panel, not its parts), grown
  // by whatever of its parts sticks out of it (a price tag under a button), and
  // the hall's promotion banner, on its own canvas.
  // Frames are built walking down the tree, each on its parent's (the same
  // frames as RectTransform::frame, without walking up to the canvas for
  // every widget and every part of one).
  std::vector<eng::UIRect>& blocks = hudBlocks_;
  blocks.clear();
  // Counts only what a player can see: the transparent touch area of the stick and labels with an
  // empty text do not hold a block of their own.
  auto seen = [](const eng::Node* c) {
    const eng::Graphic* g = c->getComponent<eng::Graphic>();
    const auto* text = dynamic_cast<const eng::Label*>(g);
    return g && g->enabled() && g->color.a > 0.01f && !(text && text->text.empty());
  };
  // Widens b by the visible parts at any depth below n. A part that draws nothing adds nothing
  // itself, but its children are still visited; an inactive one is skipped with its whole branch.
  std::function<void(const eng::Node*, const eng::UIFrame&, bool, eng::UIRect&)> grow =
      [&](const eng::Node* n, const eng::UIFrame& nf, bool nUnder, eng::UIRect& b) {
        if (n->getComponent<eng::RectMask>()) return;  // its parts are clipped to it (the mini map's icons)
        for (const auto& c : n->children()) {
          if (!c->activeSelf()) continue;
          bool cUnder = false;
          const eng::UIFrame cf = eng::frameBelow(c.get(), nf, nUnder, cUnder);
          if (c->getComponent<eng::RectTransform>() && seen(c.get())) b = b.united(cf.screenBounds());
          grow(c.get(), cf, cUnder, b);
        }
      };
  // Walks through nodes that draw nothing until it meets one that does: fireArea has no graphic,
  // so the walk passes it and takes shotBtn.
  std::function<void(const eng::Node*, const eng::UIFrame&, bool, int)> collect =
      [&](const eng::Node* n, const eng::UIFrame& nf, bool nUnder, int depth) {
        for (const auto& c : n->children()) {
          if (!c->activeSelf()) continue;
          const bool block = c->getComponent<eng::RectTransform>() && seen(c.get());
          // Limits how far the walk goes through nodes that draw nothing. Started at 0, it finds
          // blocks down to four levels below the root; started at 2, as for the promotion banner,
          // down to two.
          if (!block && depth >= 3) continue;
          bool cUnder = false;
          const eng::UIFrame cf = eng::frameBelow(c.get(), nf, nUnder, cUnder);
          if (block) {
            eng::UIRect r = cf.screenBounds();
            // The parts are merged into the block and not collected again, so each branch gives
            // one rectangle.
            grow(c.get(), cf, cUnder, r);
            blocks.push_back(r);
          } else {
            collect(c.get(), cf, cUnder, depth + 1);
          }
        }
      };
  auto collectFrom = [&](const eng::Node* root, int depth) {
    collect(root, eng::frameOfNode(root), eng::underCanvas(root), depth);
  };
  if (eng::Node* f = fightUI.get(); f && f->activeInHierarchy()) collectFrom(f, 0);
  if (eng::Node* s = storyUI.get(); s && s->activeInHierarchy()) collectFrom(s, 0);  // the talk frame of a dialog
  if (eng::World* w = world())
    if (eng::Node* promo = w->find("PromoUI"); promo && promo->activeInHierarchy()) {
      // The banner can be switched off through its canvas while its node stays active, so both are
      // checked.
      auto* pc = promo->getComponent<eng::Canvas>();
      if (pc && pc->enabled()) collectFrom(promo, 2);
    }
  return hudBlocks_;
}

void UIManager::placeWorldLabel(eng::RectTransform& label, eng::Vec2 px) {
  // Placed at the wished point first, so that the rectangles read next show where the label would
  // lie. All later work is done on copies, and the label itself moves at most once more.
  label.setScreenPosition(px);
  // The label with its shown parts (a speech bubble above the name).
  eng::UIRect start = label.screenRect();
  for (const auto& c : label.node()->children())
    if (auto* crt = c->getComponent<eng::RectTransform>(); crt && c->activeSelf()) start = start.united(crt->screenRect());
  eng::UIRect r = start;
  const eng::Canvas* canvas = label.node()->getComponentInParent<eng::Canvas>();
  // The margin is given in canvas units and the rectangles in pixels: a margin of 10 on a canvas
  // scaled by 1.5 becomes 15 pixels.
  const float m = kWorldLabelMargin * (canvas ? canvas->scaleFactor() : 1);
  const float W = float(eng::Screen::width), H = float(eng::Screen::height);
  auto shift = [&r](float dx, float dy) { r = {r.xMin + dx, r.yMin + dy, r.xMax + dx, r.yMax + dy}; };
  // Pushes r back inside the screen. The later test wins when a label is too large to fit: the
  // right and the bottom edge are kept inside, and the left or the top may stick out.
  auto onScreen = [&] {
    if (r.xMin < m) shift(m - r.xMin, 0);
    if (r.xMax > W - m) shift(W - m - r.xMax, 0);
    if (r.yMax > H - m) shift(0, H - m - r.yMax);
    if (r.yMin < m) shift(0, m - r.yMin);
  };
  const std::vector<eng::UIRect>& blocks = hudBlocks();
  // The nearest place on screen that lies on no block: the head itself, or just
  // below, above, left or right of a block it would meet.
  auto clear = [&](const eng::UIRect& q) {
    return std::none_of(blocks.begin(), blocks.end(), [&q](const eng::UIRect& b) { return q.overlaps(b); });
  };
  onScreen();
  // The reference for the search: distances are measured from here, after the push onto the
  // screen, not from the raw point.
  const eng::UIRect home = r;
  if (!clear(home)) {
    // Steps just past a block the rect meets, level by level: a few steps find
    // the way out of a row of blocks (the top buttons, the panels down the left).
    auto stepsFrom = [&](const eng::UIRect& q, std::vector<eng::UIRect>& out) {
      for (const eng::UIRect& b : blocks) {
        if (!q.overlaps(b)) continue;
        // Down, up, left and right, each ending one margin clear of the block. With a label at y
        // 100 to 130, a block at 120 to 200 and a margin of 8, down is 120 - 8 - 130 = -18, giving
        // 82 to 112, and up is 200 + 8 - 100 = 108, giving 208 to 238.
        const eng::Vec2 ds[] = {{0, b.yMin - m - q.yMax}, {0, b.yMax + m - q.yMin}, {b.xMin - m - q.xMax, 0},
                                {b.xMax + m - q.xMin, 0}};
        for (const eng::Vec2 d : ds) {
          // r is used as a scratch value because onScreen works on it; the result of the search is
          // put back into it at the end.
          r = {q.xMin + d.x, q.yMin + d.y, q.xMax + d.x, q.yMax + d.y};
          onScreen();
          // A step that the screen edge pushes straight back to its start leads nowhere and is
          // dropped.
          if (r.xMin != q.xMin || r.yMin != q.yMin) out.push_back(r);
        }
      }
    };
    // Holds a squared distance; -1 means that no clear place has been found yet.
    float best = -1;
    eng::UIRect found = home;
    std::vector<eng::UIRect> level{home}, next;
    // Goes on level by level until one yields a clear place, then takes the nearest of that level.
    // Deeper levels are not searched for a closer one, which bounds the work for each label.
    for (int depth = 0; depth < kWorldLabelSteps && best < 0 && !level.empty(); ++depth) {
      next.clear();
      for (const eng::UIRect& q : level) stepsFrom(q, next);
      // Cleared only now, because the steps above were still reading its rectangles by reference.
      level.clear();
      for (const eng::UIRect& q : next) {
        if (!clear(q)) {
          // Every overlapped block can add four new rectangles, so the number carried on is
          // capped; those beyond the cap are dropped.
          if (level.size() < kWorldLabelFrontier) level.push_back(q);
          continue;
        }
        const float dx = q.xMin - home.xMin, dy = q.yMin - home.yMin, dist = dx * dx + dy * dy;
        if (best < 0 || dist < best) {
          best = dist;
          found = q;
        }
      }
    }
    r = found;  // no clear place: on screen at the head
  }
  // Applies the shift of the whole rectangle to the label's point: a rectangle moved down by 18
  // moves the point down by 18 too. A label that stayed in place is not set again.
  if (r.xMin != start.xMin || r.yMin != start.yMin)
    label.setScreenPosition({px.x + r.xMin - start.xMin, px.y + r.yMin - start.yMin});
}

void UIManager::resetMap(float rot) {
  if (MiniMap* m = map.get()) m->reset(rot);
}

void UIManager::showCityPanel() {
  // The panels are reached through optional callbacks; while one is not set, the call does
  // nothing. The same holds for the methods below.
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
  // Gives the real canvas size, which can exceed the design size in one direction on other screen
  // shapes. The design size stands in until the HUD has been built.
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
  // The gun's first talent tells which way to switch: at 20 everything returns to the start with
  // no coins, otherwise the ids and talents go to their top values. Coins are left alone on the
  // way up.
  if (a.gun.s1 == 20) {
    a.gun.id = a.pet.id = a.hero.id = 1;
    a.coin = 0;
    setAll(0);
  } else {
    a.gun.id = 10, a.pet.id = 10, a.hero.id = 5;
    setAll(20);
  }
  // Hero and pet are set up again where the hero stands, so the new ids and talents take effect at
  // once. The night light is applied again after that.
  if (GameSession::actor) combat::initActor(GameSession::actor->position(), GameSession::actor->node()->rotation());
  if (GameActor* h = GameSession::actor.get()) h->openFlash(isNight);
  combat::initPet();
  if (skillBarReset) skillBarReset();
}

void UIManager::changeGun() {
  auto& a = StoreManager::actorInfo;
  // Each kind steps on and wraps by itself, guns and pets after 10 and heroes after 5. From 1, 1,
  // 1 the sixth gun and pet therefore come with hero 1 again.
  a.gun.id = a.gun.id >= 10 ? 1 : a.gun.id + 1;
  a.pet.id = a.pet.id >= 10 ? 1 : a.pet.id + 1;
  a.hero.id = a.hero.id >= 5 ? 1 : a.hero.id + 1;
  if (GameSession::actor) combat::initActor(GameSession::actor->position(), GameSession::actor->node()->rotation());
  if (GameActor* h = GameSession::actor.get()) h->openFlash(isNight);
  combat::initPet();
  if (skillBarReset) skillBarReset();
}
#endif

// --- routines --------------------------------------------------------------------------------

void UIManager::minorUpdate() {
  // Set first, because the button checks further down read it.
  DEF::ON_FIGHT = SceneManager::inst && SceneManager::inst->isFightState();
  auto& a = StoreManager::actorInfo;
  if (a.adtime > 0) RewardVedio::initAdService();
  if (a.addelay > 0) {
    // Counts down by 0.3 per call, so the length of the delay depends on how often this runs: a
    // value of 3 lasts about ten calls.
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
    // Reached when there are potions but the button is hidden, as after a fight; this writes the
    // current count and shows the button.
    updateStn();
  }
  RewardVedio::loadRewardAd();
  RewardVedio::loadShortAd();
}

void UIManager::fixedUpdate() {
  if (MiniMap* m = map.get()) m->updateMap();
  if (!showMask) return;
  // Raises the alpha step by step to the peak and lowers it again. With a step of 0.25 and a peak
  // of 0.75, say, it runs 0.25, 0.5, 0.75, 0.5, 0.25, and the mask is hidden at the last value.
  if (flashUp) {
    alpha += kFlashStep;
    if (alpha >= kFlashPeak) flashUp = false;
  } else {
    alpha -= kFlashStep;
    if (alpha <= kFlashStep) {
      // Lets onHit start a new flash.
      showMask = false;
      if (auto* m = aidaMask.get()) m->node()->setActive(false);
    }
  }
  if (auto* m = aidaMask.get()) m->color.a = alpha;
}

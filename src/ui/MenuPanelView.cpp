/*
 * Builds the settings panel in code and ties its rows to the player's record,
 * StoreManager::actorInfo. The sound, music, quality and language handlers change the record,
 * apply the change and save it, while setFlag() redraws the rows from the record, so the labels
 * hold no state of their own. Showing and hiding only switch the root node; onEnable() and
 * onDisable() do the work that goes with it. The language list is a second layer inside the panel,
 * filled afresh at each opening, and its cells report back through LanGridView::selectLan.
 */
#include "ui/MenuPanelView.h"

#include "combat/CombatEvents.h"
#include "core/DEF.h"
#include "ui/LocalText.h"
#include "core/TextIds.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(MenuPanelView);

namespace {
constexpr eng::Vec2 kBody{780, 600};
/// Five rows between the title strip and the quit button, with room between them.
constexpr float kRowHeight = 76;
std::string L(int id) { return DEF::getLLStr(id); }

// Returns the row's label, not the row itself; callers that add more buttons reach the row as the
// label's parent. An empty sprite means no button at the left.
eng::Label* row(eng::Node* body, const std::string& name, float y, const std::string& sprite,
                std::function<void()> onClick) {
  eng::Node* r = uib::rect(body, name, {0.5f, 0.5f}, {660, kRowHeight}, {0, y});
  uib::image(r, "image/ui/white", {0, 0, 0, 0.28f}, false);
  if (!sprite.empty())
    uib::button(r, "btn", {0, 0.5f}, {pk::kTouch, pk::kTouch}, {50, 0}, sprite, "", std::move(onClick));
  return pk::text(r, "label", {0, 0.5f}, {420, kRowHeight - 8}, {320, 0}, 30, eng::TextAnchor::MiddleLeft);
}
}  // namespace

MenuPanelView* MenuPanelView::build(eng::Node* canvas) {
  pk::Frame f = pk::panel(canvas, "MenuPanel", kBody, [] {
    SoundManager::playButton();
    // The component doesn't exist yet when this callback is made, so it goes through inst, which
    // onEnable() sets before the button can be pressed.
    if (inst) inst->hide();
  });
  auto* v = f.root->addComponent<MenuPanelView>();
  v->panelRoot = f.root;
  pk::local(f.title, TextIds::LABEL_MENU);
  // The rows are 84 apart (182, 98, 14, -70, -154), which leaves a gap of 8 between rows 76 high.
  v->soundsText = row(f.body, "sound", 182, "image/ui/btn_sound", [v] { v->clickSoundButton(); });
  v->musicText = row(f.body, "music", 98, "image/ui/btn_music", [v] { v->clickMusicButton(); });
  // Quality: minus, label, plus.
  {
    eng::Label* l = row(f.body, "quality", 14, "", nullptr);
    v->qhText = l;
    eng::Node* r = l->node()->parent();
    // The images of both quality buttons are kept so that setFlag() can dim them at the ends of
    // the range.
    v->btnDec = uib::button(r, "btnDec", {0, 0.5f}, {pk::kTouch, pk::kTouch}, {50, 0}, "image/ui/btn_minus", "",
                            [v] { v->clickQhDec(); })->node()->getComponent<eng::Image>();
    v->btnAdd = uib::button(r, "btnAdd", {1, 0.5f}, {pk::kTouch, pk::kTouch}, {-50, 0}, "image/ui/btn_plus", "",
                            [v] { v->clickQhAdd(); })->node()->getComponent<eng::Image>();
  }
  // Camera height: the HUD's own steps, shown as 1..3.
  {
    eng::Label* l = row(f.body, "camera", -70, "", nullptr);
    v->mapHText = l;
    eng::Node* r = l->node()->parent();
    uib::button(r, "camDown", {0, 0.5f}, {pk::kTouch, pk::kTouch}, {50, 0}, "image/ui/btn_cam_down", "", [v] {
      if (UIManager::inst) UIManager::inst->decMapH();
      // The HUD changes the height first; the redraw then shows the value it settled on.
      v->setFlag();
    });
    uib::button(r, "camUp", {1, 0.5f}, {pk::kTouch, pk::kTouch}, {-50, 0}, "image/ui/btn_cam_up", "", [v] {
      if (UIManager::inst) UIManager::inst->incMapH();
      v->setFlag();
    });
  }
  v->lanText = row(f.body, "language", -154, "image/ui/btn_language", [v] { v->clickBtnLan(); });
  eng::Button* quit = uib::button(f.body, "btnQuit", {0.5f, 0}, {300, 84}, {0, 56}, "image/ui/btn_red", "",
                                  [v] { v->quitGame(); });
  pk::local(uib::caption(quit), TextIds::LABEL_QUIT_GAME)->bold = true;

  // The language list: a modal grid over the menu.
  {
    // Added last, so it draws over the rows; its full-size image takes the taps that would
    // otherwise reach them.
    eng::Node* list = uib::fill(f.root, "lanList");
    uib::image(list, "image/ui/white", {0, 0, 0, 0.55f}, true);
    eng::Node* box = uib::rect(list, "box", {0.5f, 0.5f}, {700, 560});
    uib::image(box, "image/ui/panel_medium", eng::Color::white(), true);
    pk::local(pk::text(box, "title", {0.5f, 1}, {500, 56}, {0, -44}, 30, eng::TextAnchor::MiddleCenter,
                       DEF::COLOR_GOLD), TextIds::LABEL_LANGUAGE);
    // The name matters: GamePanels looks for "btnClose" from the last child backwards, so the
    // Cancel key closes this list before the menu beneath it.
    uib::button(box, "btnClose", {1, 1}, {pk::kTouch, pk::kTouch}, {-40, -40}, "image/ui/btn_close", "", [v] {
      SoundManager::playButton();
      v->hideLan();
    });
    eng::Node* root = uib::rect(box, "lanRoot", {0.5f, 0.5f}, {620, 420}, {0, -30});
    auto* g = root->addComponent<eng::LayoutGroup>();
    g->kind = eng::LayoutKind::Grid;
    // Two columns take 2 * 296 + 16 = 608 of the 620 available.
    g->cellSize = {296, 64};
    g->spacing = {16, 10};
    g->columns = 2;
    v->lanList = list;
    v->lanRoot = root;
    list->setActive(false);
  }
  f.root->setActive(false);
  // A hidden panel can be skipped, because onEnable() redraws it the next time it is shown.
  pk::addRelabel([v] {
    if (pk::shown(v->panelRoot)) v->setFlag();
  });
  return v;
}

void MenuPanelView::show() {
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
}
void MenuPanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}

void MenuPanelView::onEnable() {
  inst = this;
  setFlag();
  // Paired with the release in onDisable(), so the hold lasts as long as the panel is up.
  pk::holdHud(true);
}
void MenuPanelView::onDisable() {
  // Closes the list along with the menu; otherwise the menu would come back with the list still
  // open.
  hideLan();
  pk::holdHud(false);
}
void MenuPanelView::onDestroy() {
  if (inst == this) inst = nullptr;
}

void MenuPanelView::setFlag() {
  const ActorInfo& a = StoreManager::actorInfo;
  pk::setText(soundsText, L(TEXT_SOUND) + " : " + L(a.soundOn ? TEXT_ON : TEXT_OFF));
  pk::setText(musicText, L(TEXT_MUSIC) + " : " + L(a.musicOn ? TEXT_ON : TEXT_OFF));
  // Quality is stored as 0..3 and shown as 1..4.
  pk::setText(qhText, L(TEXT_QUALITY) + ":" + std::to_string(a.qh + 1));
  // Dimming is only a hint. At quality 0 the minus button drops to alpha 0.3 but can still be
  // pressed, and the clamp in clickQhDec() keeps the value at 0.
  const float decA = a.qh <= 0 ? kDimmed : 1, addA = a.qh >= kMaxQuality ? kDimmed : 1;
  pk::setColor(btnDec, {1, 1, 1, decA});
  pk::setColor(btnAdd, {1, 1, 1, addA});
  // A language id that isn't in the table leaves the text blank instead of adding an entry, as
  // operator[] would.
  auto it = DEF::localSuportDic.find(a.lan);
  pk::setText(lanText, it == DEF::localSuportDic.end() ? "" : it->second);
  pk::setText(mapHText, "▲ " + std::to_string(a.mapH + 1) + " / " + std::to_string(UIManager::kMaxMapH + 1));
}

void MenuPanelView::clickSoundButton() {
  // Must flip before setFlag(), which reads the record to choose between the on and off texts.
  StoreManager::actorInfo.soundOn = !StoreManager::actorInfo.soundOn;
  SoundManager::playButton();
  setFlag();
  if (SoundManager::inst) SoundManager::inst->setSoundOnOff();
  StoreManager::save();
}

void MenuPanelView::clickMusicButton() {
  SoundManager::playButton();
  StoreManager::actorInfo.musicOn = !StoreManager::actorInfo.musicOn;
  setFlag();
  if (SoundManager::inst) SoundManager::inst->seMusicOnOff();
  StoreManager::save();
}

void MenuPanelView::clickQhAdd() {
  // A reference into the record, so the clamped result is stored directly: at 3 another step gives
  // min(4, 3) = 3.
  int& q = StoreManager::actorInfo.qh;
  q = std::min(q + 1, kMaxQuality);
  clickQh();
}
void MenuPanelView::clickQhDec() {
  int& q = StoreManager::actorInfo.qh;
  q = std::max(q - 1, 0);
  clickQh();
}
void MenuPanelView::clickQh1() {
  StoreManager::actorInfo.qh = 2;
  clickQh();
}
// The shared end of every quality change. The caller must have written qh already, since
// setQuality() is given no value.
void MenuPanelView::clickQh() {
  SoundManager::playButton();
  combat::setQuality();
  setFlag();
  StoreManager::save();
}

void MenuPanelView::clickBtnLan() {
  SoundManager::playButton();
  eng::Node* root = lanRoot.get();
  if (!root) return;
  // Rebuilt at each opening so that the green cell matches the language in use; the old handles
  // are dropped with the old nodes.
  pk::clearChildren(root);
  cells.clear();
  for (const auto& [id, name] : DEF::localSuportDic) {
    eng::Button* b = uib::button(root, "lan" + std::to_string(id), {0, 1}, {296, 64}, {}, "image/ui/btn_blue", "",
                                 nullptr);
    b->node()->localScale = eng::Vec3::one();
    auto* cell = b->node()->addComponent<LanGridView>();
    cell->name = uib::caption(b);
    if (eng::Label* c = cell->name.get()) c->fontSize = 28;
    cell->setItem(id, name);
    // The listener holds a handle instead of a raw pointer, so it does nothing once the cell is
    // gone.
    eng::Ref<LanGridView> ref = cell;
    b->onClick.addListener([ref] {
      if (LanGridView* c = ref.get()) c->onClick();
    });
    if (id == StoreManager::actorInfo.lan) b->node()->getComponent<eng::Image>()->sprite = "image/ui/btn_green";
    cells.push_back(cell);
  }
  pk::show(lanList, true);
}

void MenuPanelView::hideLan() { pk::show(lanList, false); }

void MenuPanelView::selectLan(int lanId) {
  SoundManager::playButton();
  // The order matters: the new id is stored before resetLocal(), and the panels and setFlag()
  // fetch their texts only after that, or they would show the old language again.
  StoreManager::actorInfo.lan = lanId;
  StoreManager::save();
  DEF::resetLocal();
  // Texts the panels set from code follow too, not only the fixed labels.
  pk::relabelOpenPanels();
  setFlag();
  hideLan();
}

void MenuPanelView::quitGame() {
  SoundManager::playButton();
  // Quitting is left to the confirmation popup; without a popup manager only the click sounds.
  if (PopupManager::inst) PopupManager::inst->showConfirmQuitGame();
}

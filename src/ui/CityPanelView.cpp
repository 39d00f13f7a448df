/*
 * Builds and runs the city map panel: a scrolling strip of chapter cells, a map with the chosen
 * chapter's city nodes, and a chapter bonus button. build() creates the fixed parts once and
 * leaves the panel inactive; onEnable() then fills the strip from the city table, and the cell of
 * the selected chapter leads on to showSubCityList(), which fills one of the six node layouts.
 * Locks, colours and the bonus all follow from comparing city ids with
 * StoreManager::actorInfo.city, the city the player has reached. Clicks on cells come back through
 * CityPanelView::inst, while a click on a node starts the scene change and closes the panel. Cells
 * and nodes keep pointers to rows of DataTableManager::cityTable, so the table must stay in place
 * while they are in use.
 */
#include "ui/CityPanelView.h"

#include <algorithm>
#include <cmath>

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "core/TextIds.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SmallWidgets.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(CityGridView);
FC_COMPONENT(CityEntry);
FC_COMPONENT(CityPanelView);

namespace {
constexpr eng::Vec2 kBody{1180, 660};
constexpr eng::Vec2 kMap{900, 450};
// Offset of the map's centre from the body's centre. The map then spans x -570 to 330 and y -317
// to 133, which leaves room for the chapter strip (y from 150) and the right column (x from 340);
// change these numbers together.
constexpr eng::Vec2 kMapPos{-120, -92};
const eng::Color kLockedName{0.6666667f, 0.6666667f, 0.6666667f, 1};
const eng::Color kUnlockedCell{0.50980395f, 0.9647059f, 0, 1};
constexpr float kLinkStep = 30;   ///< between two path dashes [canvas units]
constexpr float kLinkClear = 60;  ///< no dash this close to a node (clear of its button) [canvas units]

/// Node places of the six chapter layouts, 0..1 of the map picture.
using Layout = std::array<eng::Vec2, CityPanelView::kNodesPerLayout>;
// The names are matched again in build() to fill the members m2 to m53, so a renamed entry also
// needs its comparison there changed. The order of the points is the order in which a chapter's
// cities are placed and linked.
const std::pair<const char*, Layout> kLayouts[] = {
    {"m2", {{{0.1f, 0.3f}, {0.28f, 0.56f}, {0.46f, 0.34f}, {0.64f, 0.62f}, {0.82f, 0.42f}, {0.9f, 0.78f}}}},
    {"m3", {{{0.1f, 0.72f}, {0.27f, 0.44f}, {0.45f, 0.68f}, {0.62f, 0.36f}, {0.8f, 0.6f}, {0.9f, 0.28f}}}},
    {"m4", {{{0.12f, 0.5f}, {0.3f, 0.24f}, {0.5f, 0.42f}, {0.68f, 0.2f}, {0.84f, 0.46f}, {0.88f, 0.8f}}}},
    {"m51", {{{0.1f, 0.24f}, {0.25f, 0.62f}, {0.45f, 0.78f}, {0.6f, 0.5f}, {0.78f, 0.3f}, {0.9f, 0.66f}}}},
    {"m52", {{{0.12f, 0.78f}, {0.3f, 0.55f}, {0.42f, 0.24f}, {0.62f, 0.4f}, {0.78f, 0.7f}, {0.9f, 0.4f}}}},
    {"m53", {{{0.1f, 0.45f}, {0.26f, 0.72f}, {0.44f, 0.52f}, {0.56f, 0.24f}, {0.76f, 0.34f}, {0.9f, 0.62f}}}},
};

std::string L(int id) { return DEF::getLLStr(id); }

/// Smallest city id of a chapter over the whole table (0 when none).
int firstCityOf(int chapter) {
  // 0 doubles as "nothing found yet", so this relies on city ids not being 0. The whole table is
  // scanned, so its rows need not be sorted by id.
  int best = 0;
  for (const ModelCity& c : DataTableManager::cityTable)
    if (c.chapter == chapter && (best == 0 || c.id < best)) best = c.id;
  return best;
}

// Leaves `out` as it was when there is no hero.
void heroPos(eng::Vec3& out) {
  if (GameActor* a = GameSession::actor.get()) out = a->position();
}
}  // namespace

// --- chapter cell -------------------------------------------------------------------------

void CityGridView::setLevel(const ModelCity* m, bool s) {
  // A null row is stored, but the look and canPoint stay as they were; selectCity() checks mc for
  // this case.
  mc = m;
  if (!m) return;
  const int first = firstCityOf(m->chapter);
  pk::setText(name, L(CityPanelView::TEXT_CHAPTER + m->chapter));
  pk::setColor(selected, s ? DEF::COLOR_GREEN_SELECT : DEF::COLOR_BROWN_SELECT);
  // The flash works on the same image as `selected`, so the tint is written again after reset() to
  // have the last word. Only the selected cell keeps flashing.
  if (FlashImage* f = flash.get()) {
    f->reset();
    pk::setColor(selected, s ? DEF::COLOR_GREEN_SELECT : DEF::COLOR_BROWN_SELECT);
    f->setEnabled(s);
  }
  // A chapter opens as soon as its first city is reached: with first = 11, city 10 leaves it
  // locked and city 11 opens it. A chapter without cities has first = 0.
  if (StoreManager::actorInfo.city < first) {
    pk::setColor(name, kLockedName);
    pk::setColor(img, DEF::COLOR_DEEP_GREY);
    pk::show(locked, true);
    pk::show(unlocked, false);
    canPoint = false;
  } else {
    pk::setColor(name, eng::Color::white());
    pk::setColor(img, kUnlockedCell);
    pk::show(locked, false);
    pk::show(unlocked, true);
    canPoint = true;
  }
}

void CityGridView::onClick() {
  // A locked cell answers with a tip only, so the selection cannot move to a chapter that is not
  // open yet.
  if (!canPoint) {
    if (PopupManager::inst) PopupManager::inst->showRedTips(L(CityPanelView::TIP_CHAPTER_LOCKED));
    return;
  }
  SoundManager::playButton();
  if (CityPanelView::inst) CityPanelView::inst->selectCity(this);
}

// --- city node -------------------------------------------------------------------------------

void CityEntry::setModel(const ModelCity* m) {
  mc = m;
  if (!m) return;
  const bool boss = m->isboss == 1;
  // A boss node carries the chapter's name, other nodes the city caption followed by the name in
  // the table.
  pk::setText(name, boss ? L(CityPanelView::TEXT_CHAPTER + m->chapter) : L(CityPanelView::TEXT_CITY) + m->name);
  if (eng::Image* i = img.get()) i->sprite = boss ? "image/ui/city_node_boss" : "image/ui/city_node";
  const int city = StoreManager::actorInfo.city;
  eng::Color node, label, link;
  // Three states by id against the reached city. With city = 7, node 6 is cleared and can be
  // replayed, node 7 is the current goal with the flashing marker, and node 8 is grey and locked.
  if (m->id < city) {
    pk::show(zoomImg, false);
    node = label = boss ? kCyan : DEF::COLOR_GREEN;
    if (!boss) label = eng::Color::white();
    link = DEF::COLOR_GREEN;
    canPoint = true;
  } else if (m->id > city) {
    pk::show(zoomImg, false);
    node = label = link = DEF::COLOR_DEEP_GREY;
    canPoint = false;
  } else {
    pk::show(zoomImg, true);
    node = label = kRed;
    link = DEF::COLOR_GREEN;
    canPoint = true;
  }
  pk::setColor(img, node);
  pk::setColor(name, label);
  // The links belong to the node they lead to, so the path up to the current city is green and the
  // path beyond it grey.
  for (auto& l : links) pk::setColor(l, link);
}

void CityEntry::onClick() {
  if (!canPoint) {
    if (PopupManager::inst) PopupManager::inst->showRedTips(L(CityPanelView::TIP_CITY_LOCKED));
    return;
  }
  // One scene change per visit of the panel: a second tap must not start another.
  if (CityPanelView::transitionStarted) return;
  // Set before the scene change is requested, and cleared again by the panel's onEnable().
  CityPanelView::transitionStarted = true;
  SoundManager::playButton();
  // Without a SceneManager the chosen row is only recorded as the current city.
  if (SceneManager::inst)
    SceneManager::inst->gotoCity(mc);
  else
    SceneManager::curCity = mc;
  if (UIManager::inst)
    UIManager::inst->hideCityPanel();
  else if (CityPanelView::inst)
    CityPanelView::inst->hide();
}

// --- panel -------------------------------------------------------------------------------------

const ModelCity* CityPanelView::getBossCity(int cid) {
  // The first matching row in table order wins. The result points into the table; callers must
  // handle null for a chapter without a boss city.
  for (const ModelCity& c : DataTableManager::cityTable)
    if (c.chapter == cid && c.isboss == 1) return &c;
  return nullptr;
}

// Chapters 1 to 3 have a layout each; later ones take turns by the remainder: 4 gives m52, 5 gives
// m53, 6 gives m51, and 7 is back at m52.
eng::Node* CityPanelView::layoutOf(int chapter) const {
  if (chapter == 1) return m2.get();
  if (chapter == 2) return m3.get();
  if (chapter == 3) return m4.get();
  switch (chapter % 3) {
    case 1: return m52.get();
    case 2: return m53.get();
    default: return m51.get();
  }
}

CityPanelView* CityPanelView::build(eng::Node* canvas) {
  pk::Frame f = pk::panel(canvas, "CityPanel", kBody, [] {
    SoundManager::playButton();
    if (UIManager::inst)
      UIManager::inst->hideCityPanel();
    else if (inst)
      inst->hide();
  });
  auto* v = f.root->addComponent<CityPanelView>();
  v->panelRoot = f.root;
  pk::local(f.title, TextIds::LABEL_CITY_MAP);

  // Chapter strip: a horizontal scroll list.
  {
    eng::Node* view = uib::rect(f.body, "chapters", {0.5f, 0.5f}, {1120, 100}, {0, 200});
    uib::image(view, "image/ui/white", {0, 0, 0, 0.3f}, true);
    view->addComponent<eng::RectMask>();
    eng::Node* content = uib::rect(view, "itemRoot", {0, 0.5f}, {1120, 100});
    // With the pivot on the left edge, the content grows to the right as cells are added, and the
    // first chapter stays at the start of the strip.
    if (auto* r = content->getComponent<eng::RectTransform>()) r->pivot = {0, 0.5f};
    auto* g = content->addComponent<eng::LayoutGroup>();
    g->kind = eng::LayoutKind::Horizontal;
    g->spacing = {14, 0};
    g->padLeft = 12;
    // 8 above a cell of height 84 leaves 8 below it in the strip of 100. Six cells already need 12
    // + 6 * 180 + 5 * 14 = 1162 units, more than the 1120 visible, hence the scrolling.
    g->padTop = 8;
    g->childAlignment = eng::TextAnchor::MiddleLeft;
    g->fitContent = true;
    auto* sc = view->addComponent<eng::ScrollRect>();
    sc->content = content->getComponent<eng::RectTransform>();
    sc->viewport = view->getComponent<eng::RectTransform>();
    sc->horizontal = true;
    sc->vertical = false;
    v->itemRoot = content;
  }
  // Map picture and the six node layouts.
  {
    eng::Node* sub = uib::rect(f.body, "subCityListRoot", {0.5f, 0.5f}, kMap, kMapPos);
    v->subCityListRoot = sub;
    v->cityBg = uib::image(sub, "image/city/1", eng::Color::white(), false);
    pk::window(f.body, "mapRim", {kMapPos.x - kMap.x / 2, kMapPos.y - kMap.y / 2, kMapPos.x + kMap.x / 2,
                                  kMapPos.y + kMap.y / 2});
    for (const auto& [lname, points] : kLayouts) {
      eng::Node* lay = uib::fill(sub, lname);
      for (size_t i = 0; i < points.size(); ++i) {
        // Turns a 0..1 place into an offset from the map's centre: {0.1, 0.3} becomes (-360, -90).
        const eng::Vec2 p{(points[i].x - 0.5f) * kMap.x, (points[i].y - 0.5f) * kMap.y};
        eng::Node* n = uib::rect(lay, "city" + std::to_string(i + 1), {0.5f, 0.5f}, {200, 130}, p);
        auto* e = n->addComponent<CityEntry>();
        // Path to this node from the previous one, drawn under the node.
        if (i > 0) {
          const eng::Vec2 q{(points[i - 1].x - 0.5f) * kMap.x, (points[i - 1].y - 0.5f) * kMap.y};
          // Points from this node back to the previous one, because the dashes are children of
          // this node and are placed relative to its centre.
          const eng::Vec2 d = q - p;
          const float len = std::sqrt(d.x * d.x + d.y * d.y);
          const float ang = eng::pmath::atan2(d.y, d.x) * 180.0f / 3.14159265f;
          // Dashes from clear of this node to clear of the previous one.
          int seg = 0;
          // From node 2 to node 1 of m2, d = (-162, -117) and len is about 199.8, so dashes sit at
          // 60, 90 and 120; 150 would pass the limit of 139.8. Nodes closer than 120 get no dash,
          // so len is never 0 in the division below.
          for (float x = kLinkClear; x <= len - kLinkClear; x += kLinkStep) {
            const float t = x / len;
            eng::Node* ln = uib::rect(n, "link" + std::to_string(++seg), {0.5f, 0.5f}, {30, 12}, d * t);
            ln->setLocalEulerAngles({0, 0, ang});
            e->links.push_back(uib::image(ln, "image/ui/city_link", eng::Color::white(), false));
          }
        }
        eng::Node* goal = uib::rect(n, "zoomImg", {0.5f, 0.5f}, {96, 96}, {0, 6});
        uib::image(goal, "image/ui/city_goal", eng::Color::white(), false);
        goal->addComponent<FlashImage>()->min = 0.45f;
        e->zoomImg = goal;
        eng::Button* b = uib::button(n, "node", {0.5f, 0.5f}, {76, 76}, {0, 6}, "image/ui/city_node", "", nullptr);
        e->img = b->node()->getComponent<eng::Image>();
        eng::Ref<CityEntry> ref = e;
        // The listener holds a Ref and checks it on each click instead of keeping a bare pointer
        // to the node's component.
        b->onClick.addListener([ref] {
          if (CityEntry* c = ref.get()) c->onClick();
        });
        eng::Node* tag = uib::rect(n, "nameBg", {0.5f, 0}, {190, 32}, {0, 12});
        uib::image(tag, "image/ui/white", {0, 0, 0, 0.55f}, false);
        e->name = uib::label(uib::fill(tag, "name"), "", 20, eng::TextAnchor::MiddleCenter);
        e->name.get()->bold = true;
      }
      // Layouts start hidden; showSubCityList() turns on the one it has filled.
      lay->setActive(false);
      if (std::string(lname) == "m2") v->m2 = lay;
      if (std::string(lname) == "m3") v->m3 = lay;
      if (std::string(lname) == "m4") v->m4 = lay;
      if (std::string(lname) == "m51") v->m51 = lay;
      if (std::string(lname) == "m52") v->m52 = lay;
      if (std::string(lname) == "m53") v->m53 = lay;
    }
    v->cityDetailRoot = uib::fill(f.body, "cityDetailRoot");
    v->cityDetailRoot.get()->setActive(false);
  }
  // Right column: the chapter's name and its bonus.
  {
    v->txtChapter = pk::text(f.body, "chapterName", {0.5f, 0.5f}, {220, 90}, {450, 80}, 30,
                             eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
    v->txtChapter.get()->bold = true;
    pk::local(pk::text(f.body, "bonusCaption", {0.5f, 0.5f}, {220, 40}, {450, -40}, 22,
                       eng::TextAnchor::MiddleCenter), TextIds::LABEL_CHAPTER_BONUS);
    eng::Button* b = uib::button(f.body, "btnBonus", {0.5f, 0.5f}, {220, 110}, {450, -120}, "image/ui/btn_yellow",
                                 "", [v] { v->clickBonus(); });
    v->btnBonus = b->node();
    v->btnBonusImg = b->node()->getComponent<eng::Image>();
    v->txtBonus = uib::caption(b);
    if (eng::Label* l = v->txtBonus.get()) {
      l->fontSize = 26;
      l->bold = true;
    }
  }
  f.root->setActive(false);
  // Rebuilds the texts of a visible panel. A hidden one needs nothing here, since onEnable() runs
  // the same reset() when it opens.
  pk::addRelabel([v] {
    if (pk::shown(v->panelRoot)) v->reset();
  });
  return v;
}

void CityPanelView::show() {
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
}
void CityPanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}

void CityPanelView::onEnable() {
  inst = this;
  transitionStarted = false;
  // Hidden first because only showSubCityList() decides on the button, and that does not run when
  // no cell matches the selected chapter.
  pk::show(btnBonus, false);
  reset();
  // Paired with holdHud(false) in onDisable(); each opening must be matched by one closing.
  pk::holdHud(true);
}

void CityPanelView::onDisable() {
  pk::clearChildren(itemRoot.get());
  pk::holdHud(false);
}

void CityPanelView::onDestroy() {
  // Clears the pointer only if it is still this panel's, so another panel that has since become
  // `inst` keeps its place.
  if (inst == this) inst = nullptr;
}

void CityPanelView::reset() {
  pk::clearChildren(itemRoot.get());
  initLevel();
}

void CityPanelView::initLevel() {
  eng::Node* root = itemRoot.get();
  if (!root) return;
  for (const ModelCity& m : DataTableManager::cityTable) {
    // The boss row stands for its chapter, so a chapter gets its cell from that row and the cells
    // follow table order. A chapter whose boss lies beyond MAX_CITY is left out.
    if (m.isboss == 0 || m.id > DEF::MAX_CITY) continue;
    eng::Button* b = uib::button(root, "chapter" + std::to_string(m.chapter), {0, 1}, {180, 84}, {}, "", "", nullptr);
    eng::Node* n = b->node();
    n->localScale = eng::Vec3::one();
    auto* g = n->addComponent<CityGridView>();
    // Created before the cell picture, and 5 units larger on each side than the button, so it
    // shows as a frame around it.
    eng::Node* frame = uib::rect(n, "selected", {0.5f, 0.5f}, {190, 94});
    g->selected = uib::image(frame, "image/ui/chapter_selected", DEF::COLOR_BROWN_SELECT, false);
    auto* fl = frame->addComponent<FlashImage>();
    fl->img = g->selected;
    g->flash = fl;
    g->img = uib::image(uib::fill(n, "cell", 5), "image/ui/chapter_cell", eng::Color::white(), false);
    g->locked = uib::rect(n, "locked", {1, 1}, {36, 36}, {-18, -18});
    uib::image(g->locked.get(), "image/ui/icon_lock", eng::Color::white(), false);
    g->unlocked = uib::rect(n, "unlocked", {1, 1}, {36, 36}, {-18, -18});
    uib::image(g->unlocked.get(), "image/ui/icon_unlock", eng::Color::white(), false);
    g->name = pk::text(n, "name", {0.5f, 0.5f}, {160, 70}, {-6, 0}, 22);
    g->name.get()->bold = true;
    eng::Ref<CityGridView> ref = g;
    b->onClick.addListener([ref] {
      if (CityGridView* c = ref.get()) c->onClick();
    });
    // `selectedCity` holds a chapter number, not a city id. setLevel() has to come after the parts
    // above are assigned, because it writes to them.
    const bool sel = m.chapter == selectedCity;
    g->setLevel(&m, sel);
    if (sel) showSubCityList(m.chapter);
  }
}

void CityPanelView::selectCity(CityGridView* g) {
  eng::Node* root = itemRoot.get();
  if (!root || !g || !g->mc) return;
  // Every live cell is restyled, not just the clicked one, so the former selection loses its
  // colour and flash.
  for (size_t i = 0; i < root->childCount(); ++i) {
    eng::Node* n = root->child(i);
    if (!n->activeSelf()) continue;  // cells of an earlier build, on their way out
    auto* c = n->getComponent<CityGridView>();
    if (!c) continue;
    if (c == g) {
      selectedCity = g->mc->chapter;
      c->setLevel(c->mc, true);
      showSubCityList(selectedCity);
    } else {
      c->setLevel(c->mc, false);
    }
  }
}

void CityPanelView::showSubCityList(int id) {
  // Must be set before checkRewardState(), which reads it to find the chapter's boss and bonus.
  curentChaperId = id;
  checkRewardState();
  // All layouts go off first, since two chapters may share one and the previous chapter may have
  // used another.
  for (auto* l : {m2.get(), m3.get(), m4.get(), m51.get(), m52.get(), m53.get()})
    if (l) l->setActive(false);
  eng::Node* lay = layoutOf(id);
  if (eng::Image* bg = cityBg.get()) bg->sprite = "image/city/" + std::to_string(id);
  pk::setText(txtChapter, L(TEXT_CHAPTER + id));
  if (!lay) return;
  size_t next = 0;
  // The chapter's n-th row in table order goes to the n-th node, so the row order decides both the
  // places and the path. A chapter with four cities fills nodes 1 to 4, and nodes 5 and 6 are
  // hidden below.
  for (const ModelCity& m : DataTableManager::cityTable) {
    if (m.chapter != id) continue;
    if (next >= lay->childCount()) {
      eng::logError("PANEL", "chapter ", id, " has more cities than its map layout holds (", lay->childCount(), ")");
      break;
    }
    eng::Node* n = lay->child(next++);
    n->setActive(true);
    if (auto* e = n->getComponent<CityEntry>()) e->setModel(&m);
  }
  // Nodes beyond the chapter's cities stay out of sight.
  for (size_t i = next; i < lay->childCount(); ++i) lay->child(i)->setActive(false);
  lay->setActive(true);
}

void CityPanelView::checkRewardState() {
  const ActorInfo& a = StoreManager::actorInfo;
  // crList holds the chapters whose bonus has been collected; a collected bonus hides the button
  // for good.
  if (std::find(a.crList.begin(), a.crList.end(), curentChaperId) != a.crList.end()) {
    pk::show(btnBonus, false);
    return;
  }
  const ModelCity* boss = getBossCity(curentChaperId);
  if (!boss) {
    pk::show(btnBonus, false);
    return;
  }
  // Strictly less: with the boss at id 12, city 12 means it is still to be beaten and city 13 that
  // it is cleared. An uncleared bonus stays visible in grey, with its amount, as a goal.
  const bool cleared = boss->id < a.city;
  pk::setColor(btnBonusImg, cleared ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
  pk::setColor(txtBonus, cleared ? DEF::COLOR_ON_YELLOW : eng::Color{1, 0.35f, 0.35f, 1});
  pk::setText(txtBonus, DEF::getLLStr(TextIds::LABEL_BONUS, boss->rewardCoin));
  pk::show(btnBonus, true);
}

void CityPanelView::clickBonus() {
  ActorInfo& a = StoreManager::actorInfo;
  const ModelCity* boss = getBossCity(curentChaperId);
  const bool taken = std::find(a.crList.begin(), a.crList.end(), curentChaperId) != a.crList.end();
  // The conditions are tested again here because the greyed button is only recoloured and still
  // takes clicks; those end in the error sound.
  if (!boss || taken || boss->id >= a.city) {
    SoundManager::playError();
    return;
  }
  SoundManager::playTongGuan();
  // Marking the chapter as collected comes before the save below, so the stored profile refuses a
  // second payment. It also makes checkRewardState() hide the button.
  a.crList.push_back(curentChaperId);
  eng::Vec3 pos;
  heroPos(pos);
  // The popup manager receives the hero's position along with the amount; without it the coins are
  // credited directly, so the reward does not depend on the popup being there.
  if (PopupManager::inst)
    PopupManager::inst->addMoney(pos, boss->rewardCoin, PopupManager::MONEY_COIN, 0);
  else
    PopupManager::credit(boss->rewardCoin, PopupManager::MONEY_COIN, 0);
  StoreManager::save();
  checkRewardState();
  // The bonus of chapter 1 never brings up the rating prompt; from chapter 2 on it appears while
  // `rt` is unset.
  if (!a.rt && curentChaperId > 1 && PopupManager::inst) PopupManager::inst->showConfirmRating();
}

void CityPanelView::showCityDetail(const ModelCity*) {
  pk::show(subCityListRoot, false);
  pk::show(cityDetailRoot, true);
}

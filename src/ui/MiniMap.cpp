/*
 * Draws the mini map and moves two kinds of health bar. The hero's icon stays at the centre while
 * updateMap() places the others by their ground offset from him. Icons are made when first needed,
 * and their handles are kept on the pet or enemy they stand for, so one that goes out of range is
 * hidden and reused. reset() destroys the icons, and later updates create new ones.
 */
#include "ui/MiniMap.h"

#include <cmath>

#include "actors/GamePet.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "actors/GameActor.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "tables/ModelEnemy.h"
#include "ui/UIBuild.h"

FC_COMPONENT(MiniMap);
FC_COMPONENT(BossBloodView);
FC_COMPONENT(BloodBarView);

namespace {
constexpr const char* kMyIcon = "image/icon/map/myIcon";
constexpr const char* kEnemyIcon = "image/icon/map/enemyIcon";
constexpr const char* kBossIcon = "image/icon/map/bossIcon";
constexpr const char* kEliteIcon = "image/icon/map/eliteIcon";
constexpr const char* kPetIcon = "image/icon/map/petIcon";
// Rows whose creatures climb: shown whatever their height.
bool anyFloor(const Enemy& e) { return e.me && (e.me->id == 40 || e.me->id == 50); }
}  // namespace

eng::Node* MiniMap::makeIcon(const char* sprite) {
  eng::Node* n = uib::rect(mapRoot.get(), "icon", {0.5f, 0.5f}, {kIconSize, kIconSize});
  auto* img = uib::image(n, sprite, eng::Color::white(), false);
  img->setNativeSize();
  return n;
}

void MiniMap::reset(float r) {
  eng::Node* root = mapRoot.get();
  if (!root) return;
  // Icons go at the end of the frame; their owners' handles read empty from then on.
  for (size_t i = 0; i < root->childCount(); ++i) root->world()->destroy(root->child(i));
  // Made after the loop, so the new hero icon isn't among the children being destroyed.
  actorIcon = makeIcon(kMyIcon);
  root->setLocalEulerAngles({0, 0, r});
}

void MiniMap::place(eng::Node* icon, eng::Vec3 at, eng::Vec3 hero) {
  // World x and z become map x and y; height is ignored. A pet 10 units along +x and 4 along -z
  // lands at (25, -10).
  dx = (at.x - hero.x) * M_TO_PIX;
  dy = (at.z - hero.z) * M_TO_PIX;
  if (auto* rt = icon->getComponent<eng::RectTransform>()) rt->anchoredPosition = {dx, dy};
}

void MiniMap::updateMap() {
  GameActor* hero = GameSession::actor.get();
  if (!hero || !mapRoot) return;
  const eng::Vec3 h = hero->position();
  if (auto* a = actorIcon.get())
    if (auto* cam = GameSession::mainCamera.get()) a->setLocalEulerAngles({0, 0, -cam->node()->eulerAngles().y});

  if (GamePet* pet = GameSession::pet.get()) {
    const eng::Vec3 p = pet->position();
    // Measured in three dimensions, so a height difference also counts towards the radius.
    if ((p - h).length() > WATCH_RADIO) {
      if (auto* i = pet->mapIcon.get()) i->setActive(false);
    } else {
      if (!pet->mapIcon) pet->mapIcon = makeIcon(kPetIcon);
      pet->mapIcon->setActive(true);
      place(pet->mapIcon.get(), p, h);
    }
  }

  SceneMap* map = SceneMap::inst;
  if (!map) return;
  for (auto& [id, ref] : map->enemyMap) {
    Enemy* e = ref.get();
    if (!e || e->isDead) continue;
    const eng::Vec3 p = e->position();
    // With the hero at height 0, an enemy at height 8 is hidden however near it is, unless its row
    // is exempt or the forget temple is active.
    if (!SceneManager::isForgetTemple && !anyFloor(*e) && std::fabs(p.y - h.y) > kFloorGap) {
      if (auto* i = e->mapIcon.get()) i->setActive(false);
      continue;
    }
    if ((p - h).length() > WATCH_RADIO) {
      if (auto* i = e->mapIcon.get()) i->setActive(false);
      continue;
    }
    // Elite is tested first, so an enemy that is both elite and boss gets the elite icon. The
    // choice is made once, when the icon is created.
    if (!e->mapIcon) e->mapIcon = makeIcon(e->isElite ? kEliteIcon : e->isBoss ? kBossIcon : kEnemyIcon);
    e->mapIcon->setActive(true);
    place(e->mapIcon.get(), p, h);
  }
}

void BossBloodView::update() {
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam || !node()) return;
  eng::Vec3 d = node()->position() - cam->node()->position();
  // Dropping the height keeps the bar upright instead of tilting it towards the camera.
  d.y = 0;
  // A camera straight above or below leaves no direction to turn to, so the last rotation stays.
  if (d.length() < 1e-5f) return;
  node()->setRotation(eng::Quat::lookRotation(d));
}

void BloodBarView::bindGameObj(eng::Node* g, float o, bool h) {
  bind = g;
  off = {0, o, 0};
  hide = h;
  if (auto* n = num.get()) n->node()->setActive(false);
}

void BloodBarView::updateValue(float c, float m) {
  curent = c;
  max = m;
  // A maximum of zero or less shows an empty bar and avoids the division; 30 of 120 fills a
  // quarter.
  if (auto* b = heart.get()) b->fillAmount = m > 0 ? std::clamp(c / m, 0.0f, 1.0f) : 0;
  // hide suppresses only the number; the bar is already updated.
  if (hide) return;
  if (auto* n = num.get()) {
    // Rounded up, so 0.2 health left reads 1 and not 0.
    n->text = std::to_string(int(std::ceil(c)));
    n->node()->setActive(true);
  }
}

void BloodBarView::update() {
  eng::Node* b = bind.get();
  eng::Camera* cam = GameSession::mainCamera.get();
  // Once the followed object is gone, the bar stays at its last position.
  if (!b || !cam) return;
  const eng::Vec3 s = cam->worldToScreenPoint(b->position() + off);
  if (auto* rt = getComponent<eng::RectTransform>()) rt->setScreenPosition({s.x, s.y});
}

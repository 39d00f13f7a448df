/*
 * Drives small effects on single nodes and a press-and-hold item cell. The two flash classes pass
 * their alpha and direction flag through flashStep each frame, while the turntable and the
 * drifting decoration change their node's transform by fixed amounts, so their pace follows the
 * frame rate. The item cell stores a path, a name and a description when set and hands them to the
 * popup manager on a press.
 */
#include "ui/SmallWidgets.h"

#include "core/DEF.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "tables/DataTableManager.h"
#include "ui/PopupManager.h"

FC_COMPONENT(FlashImage, [](FlashImage& f, const eng::Fields& x) { f.min = x.getFloat("min", f.min); });
FC_COMPONENT(FlashText, [](FlashText& f, const eng::Fields& x) { f.min = x.getFloat("min", f.min); });
FC_COMPONENT(TurnItem);
FC_COMPONENT(ZVious, [](ZVious& z, const eng::Fields& x) { z.speed = x.getFloat("speed", z.speed); });
FC_COMPONENT(SaleItemView);

// The bound is tested before the step, so alpha can pass it by up to one step: with min 0.2,
// falling from 0.21 gives 0.19, the next frame only sets up, and the one after returns to 0.21.
float flashStep(float alpha, bool& up, float min, float step) {
  if (up) {
    if (alpha >= 1) {
      up = false;
      return alpha;
    }
    return alpha + step;
  }
  if (alpha < min) {
    up = true;
    return alpha;
  }
  return alpha - step;
}

void FlashImage::start() {
  if (!img) img = getComponent<eng::Image>();
}
void FlashImage::update() {
  if (eng::Image* i = img.get()) i->color.a = flashStep(i->color.a, up, min, kStep);
}
void FlashImage::reset() {
  // reset can be called before start has filled img, so it looks the image up itself.
  if (!img) img = getComponent<eng::Image>();
  if (eng::Image* i = img.get()) i->color.a = 1;
}

void FlashText::start() {
  if (!img) img = getComponent<eng::Label>();
}
void FlashText::update() {
  if (eng::Label* l = img.get()) l->color.a = flashStep(l->color.a, up, min, kStep);
}

void TurnItem::update() {
  // The target has one more degree of yaw and no pitch or roll; blending 0.8 of the way turns
  // about 0.8 degrees per frame.
  const float yaw = node()->localEulerAngles().y + kYawStep;
  node()->localRotation = eng::slerp(node()->localRotation, eng::Quat::euler(0, yaw, 0), kBlend);
}

void ZVious::onEnable() {
  xx = DEF::random(kMinScale, 1);
  node()->localScale = {xx, xx, xx};
  up = DEF::randomInt(0, 2) != 0;
  dx = DEF::random(-kDrift, kDrift) * speed;
  dy = DEF::random(-kDrift, kDrift) * speed;
}
void ZVious::update() {
  if (up) {
    // Growing across the 0.07 range takes about 140 frames, shrinking about 14.
    xx += kGrow;
    if (xx >= 1) up = false;
  } else {
    xx -= kShrink;
    if (xx <= kMinScale) up = true;
  }
  node()->localScale = {xx, xx, xx};
  if (auto* r = getComponent<eng::RectTransform>())
    r->anchoredPosition = r->anchoredPosition + eng::Vec2{dx, dy};
  else
    node()->localPosition = node()->localPosition + eng::Vec3{dx, dy, 0};
}

void SaleItemView::awake() {
  auto* t = getComponent<eng::EventTrigger>();
  if (!t) t = node()->addComponent<eng::EventTrigger>();
  t->down.addListener([this](const eng::PointerEvent&) { onPress(); });
  t->up.addListener([this](const eng::PointerEvent&) { onRelease(); });
}
void SaleItemView::setPet(int id, const std::string& d) {
  path = "image/icon/rewardIcon/p" + std::to_string(id);
  const ModelPet* row = DataTableManager::petTable.find(id);
  name = row ? row->name : "";
  desc = d;
  if (eng::Image* i = icon.get()) i->sprite = path;
  if (eng::Label* c = count.get()) c->text = "X 1";
}
void SaleItemView::setGun(int id, const std::string& img, const std::string& d) {
  (void)img;
  (void)d;
  const ModelGun* row = DataTableManager::gunTable.find(id);
  // Without a table row the icon path uses the id passed in, and both texts come out empty.
  path = "image/icon/gun/" + std::to_string(row ? row->id : id);
  name = row ? row->name : "";
  desc = name;
  if (eng::Image* i = icon.get()) i->sprite = path;
  if (eng::Label* c = count.get()) c->text = "X 1";
}
void SaleItemView::onPress() {
  if (PopupManager::inst) PopupManager::inst->showSaleItemInfo(path, name, desc);
}
void SaleItemView::onRelease() {
  if (PopupManager::inst) PopupManager::inst->hideSaleItemInfo();
}

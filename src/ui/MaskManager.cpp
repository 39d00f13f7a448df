/*
 * Puts a spotlight on one UI element at a time by surrounding it with four dark rectangles, a
 * frame and one of four hands. The widgets are built once on a canvas of their own and stay hidden
 * until maskItem() picks an element. A tour runs through startGuide(), which turns the paths into
 * nodes, and then through repeated nextGuide() calls until the list runs out and clear() ends it.
 * While an element is held, layout() runs again on every fixed step, so the opening follows an
 * element that moves.
 */
#include "ui/MaskManager.h"

#include "platform/Render.h"

#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "ui/UIBuild.h"

FC_COMPONENT(MaskManager, [](MaskManager& c, const eng::Fields& f) { c.guidePaths = f.getStrings("guide0"); });

namespace {
const eng::Color kDark{0, 0, 0, 0.72f};

// Also switches the node on, which brings the panels and the frame back after clear() has hidden
// them one by one.
void setRect(eng::Node* n, eng::Vec2 size, eng::Vec2 centre) {
  if (!n) return;
  auto* r = n->getComponent<eng::RectTransform>();
  if (!r) return;
  r->size = size;
  r->anchoredPosition = centre;
  n->setActive(true);
}
}  // namespace

void MaskManager::awake() {
  inst = this;
  build();
}

void MaskManager::onDestroy() {
  // Only the current instance clears the pointer, so destroying an older one can't drop its
  // successor.
  if (inst == this) inst = nullptr;
}

void MaskManager::build() {
  eng::Node* root = uib::canvas(*world(), "GuideMask", 400);
  mask = root;
  auto panel = [&](const char* name) {
    eng::Node* n = uib::rect(root, name, {0.5f, 0.5f}, {0, 0});
    uib::image(n, "", kDark, true);  // the dark panels swallow taps outside the element
    return n;
  };
  top = panel("top");
  bot = panel("bot");
  left = panel("left");
  right = panel("right");
  imgFrame = uib::rect(root, "frame", {0.5f, 0.5f}, {0, 0});
  // Unlike the dark panels, the frame must not take taps, because it lies right over the element
  // the player is meant to press.
  uib::image(imgFrame.get(), "image/guide/frame", eng::Color::white(), false);
  auto hand = [&](const char* name) {
    eng::Node* n = uib::rect(root, name, {0.5f, 0.5f}, {72, 72});
    uib::image(n, std::string("image/guide/") + name, eng::Color::white(), false);
    n->setActive(false);
    return n;
  };
  handLT = hand("handLT");
  handRT = hand("handRT");
  handLB = hand("handLB");
  handRB = hand("handRB");
  desc = uib::rect(root, "desc", {0.5f, 0.2f}, {700, 80});
  uib::label(desc.get(), "", 28);
  npcImage = uib::rect(root, "npcImage", {0.15f, 0.25f}, {220, 260});
  uib::image(npcImage.get(), "image/icon/head/1", eng::Color::white(), false);
  root->setActive(false);
}

void MaskManager::resolveGuide() {
  if (guidePaths.empty()) return;
  // Without this a second tour would append its steps to those of the first.
  guide0.clear();
  for (const std::string& path : guidePaths) {
    eng::Node* n = world()->find(path);
    if (!n) {
      eng::logError("GUIDE", "step '", path, "' names no node; the tour skips it");
      continue;
    }
    guide0.emplace_back(n);
  }
}

void MaskManager::startGuide() {
  resolveGuide();
  gid = 0;
  onHint = true;
  nextGuide();
}

void MaskManager::nextGuide() {
  // Outside a tour this does nothing, so callers may report progress at any time.
  if (!onHint) return;
  if (gid >= 0 && gid < int(guide0.size())) {
    maskItem(guide0[size_t(gid)].get());
    // gid already names the following step while the current one is shown. With two elements,
    // startGuide() shows 0 and leaves gid at 1, the next call shows 1 and leaves 2, and the third
    // call clears.
    ++gid;
    return;
  }
  clear();
}

void MaskManager::maskItem(eng::Node* element) {
  // Set here too, so that a single element can be highlighted without startGuide().
  onHint = true;
  item = element;
  if (auto* m = mask.get()) m->setActive(true);
  layout();
}

// Switches on only the portrait and the text. Both are children of the mask root, so they become
// visible only while maskItem() has the root active.
void MaskManager::maskNPC(const std::string& text) {
  if (auto* n = npcImage.get()) n->setActive(true);
  if (auto* d = desc.get()) {
    if (auto* l = d->getComponent<eng::Label>()) l->text = text;
    d->setActive(true);
  }
}

void MaskManager::clear() {
  onHint = false;
  item = nullptr;
  for (auto* r : {&mask, &top, &bot, &left, &right, &imgFrame, &desc, &npcImage, &handLT, &handRT, &handLB, &handRB})
    if (auto* n = r->get()) n->setActive(false);
  DEF::clearFlag();
}

void MaskManager::hidePanels() {
  for (auto* r : {&uiItemRoot, &popItemRoot})
    if (auto* n = r->get())
      for (size_t i = 0; i < n->childCount(); ++i) n->child(i)->setActive(false);
}

eng::Node* MaskManager::shownHand() const {
  for (auto* r : {&handLT, &handRT, &handLB, &handRB})
    if (auto* n = r->get(); n && n->activeSelf()) return n;
  return nullptr;
}

void MaskManager::fixedUpdate() {
  if (onHint && item) layout();
}

void MaskManager::lateUpdate() {
  if (onHint && item && (laidW_ != eng::Screen::width || laidH_ != eng::Screen::height)) layout();
}

void MaskManager::layout() {
  eng::Node* el = item.get();
  eng::Node* root = mask.get();
  if (!el || !root) return;
  auto* er = el->getComponent<eng::RectTransform>();
  auto* rr = root->getComponent<eng::RectTransform>();
  if (!er || !rr) return;
  // Recorded only after the checks above, so a layout that could not run is tried again by
  // lateUpdate().
  laidW_ = eng::Screen::width;
  laidH_ = eng::Screen::height;
  // The element's centre (c, d) and size (w, h) in the mask's units, centred on the screen.
  const eng::UIRect rootRect = rr->frame().rect;
  const eng::Vec2 centre = rr->localPointOf(*er) - rootRect.center();
  const eng::Vec2 size = er->frame().rect.size();
  const eng::Vec2 screen = rootRect.size();
  const float c = centre.x, d = centre.y, w = size.x, h = size.y, W = screen.x, H = screen.y;
  // The strips fill what the element leaves free. On a 1000 x 600 mask, an element of 100 x 50 at
  // (200, 100) gives heights 175 above and 375 below, and widths 650 left and 250 right.
  const float topH = H / 2 - d - h / 2, botH = d + H / 2 - h / 2;
  const float leftW = c + W / 2 - w / 2, rightW = W / 2 - c - w / 2;
  setRect(top.get(), {W, topH}, {0, d + h / 2 + topH / 2});
  setRect(bot.get(), {W, botH}, {0, d - h / 2 - botH / 2});
  // The side strips are only as tall as the element. Full height would overlap the top and bottom
  // strips, and the translucent black would look darker there.
  setRect(left.get(), {leftW, h}, {c - w / 2 - leftW / 2, d});
  setRect(right.get(), {rightW, h}, {c + w / 2 + rightW / 2, d});
  setRect(imgFrame.get(), {w, h}, {c, d});
  const bool isRight = c >= 0, isUp = d >= 0;
  // The hand is chosen by the element's quadrant and placed diagonally towards the screen centre,
  // so it stays on screen. For the same element handRT goes to (200 - 45 - 50, 100 - 45 - 25) =
  // (105, 30).
  eng::Node* show = isRight ? (isUp ? handRT.get() : handRB.get()) : (isUp ? handLT.get() : handLB.get());
  const eng::Vec2 at{isRight ? c - handsW - w / 2 : c + handsW + w / 2, isUp ? d - handsH - h / 2 : d + handsH + h / 2};
  for (auto* r : {&handLT, &handRT, &handLB, &handRB})
    if (auto* n = r->get(); n && n != show) n->setActive(false);
  if (show) {
    if (auto* r = show->getComponent<eng::RectTransform>()) r->anchoredPosition = at;
    show->setActive(true);
  }
}

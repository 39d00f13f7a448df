/*
 * Provides the widget helpers, modal frame, HUD hold and 3D preview stage that the panels are
 * assembled from. panel() lays solid rects around a body and leaves holes in it; a PreviewStage
 * then points its own camera at the screen rect of a window placed over such a hole. Models go
 * through place(), which strips them to meshes and animation, and frameHeight() then fits the
 * camera to them. The relabel list and the open-panel count are shared by all panels, so the
 * panels have to keep their holdHud calls paired.
 */
#include "ui/PanelKit.h"

#include <algorithm>
#include <cmath>

#include "combat/GameSession.h"
#include "core/DEF.h"
#include "ui/LocalText.h"
#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "ui/UIBuild.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "ui/UIManager.h"

FC_COMPONENT(PreviewStage);

namespace pk {

// This and the setters below ignore an empty or expired ref, so callers need no null checks.
void show(const eng::Ref<eng::Node>& n, bool on) {
  if (eng::Node* p = n.get()) p->setActive(on);
}
bool shown(const eng::Ref<eng::Node>& n) {
  eng::Node* p = n.get();
  // Looks at the whole parent chain: a panel whose own flag is on but whose canvas is hidden
  // counts as not shown.
  return p && p->activeInHierarchy();
}
void setText(const eng::Ref<eng::Label>& l, const std::string& t) {
  if (eng::Label* p = l.get()) p->text = t;
}
void setColor(const eng::Ref<eng::Label>& l, eng::Color c) {
  if (eng::Label* p = l.get()) p->color = c;
}
void setColor(const eng::Ref<eng::Image>& i, eng::Color c) {
  if (eng::Image* p = i.get()) p->color = c;
}

void clearChildren(eng::Node* n) {
  if (!n || !n->world()) return;
  // The children are gathered first, so the loop that deactivates and destroys them does not walk
  // a list that may change under it.
  std::vector<eng::Node*> kids;
  for (size_t i = 0; i < n->childCount(); ++i) kids.push_back(n->child(i));
  for (eng::Node* k : kids) {
    k->setActive(false);  // gone from view and from walks by active children at once
    n->world()->destroy(k);
  }
}

// Sets the text at once and attaches a LocalText carrying the id for later language changes.
// Returns the label so calls can be chained; a null label passes straight through.
eng::Label* local(eng::Label* l, int id) {
  if (!l) return l;
  DEF::getLL(l, id);
  l->node()->addComponent<LocalText>()->id = id;
  return l;
}

namespace {
std::vector<std::function<void()>>& relabels() {
  // A function-local static is created on first use, so registration does not depend on the order
  // in which globals are initialised.
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace
void addRelabel(std::function<void()> redraw) { relabels().push_back(std::move(redraw)); }
void relabelOpenPanels() {
  // Runs over a copy, since a redraw that registered another callback could otherwise reallocate
  // the vector in mid-loop.
  auto copy = relabels();
  for (auto& f : copy) f();
}
// The panels' callbacks capture raw panel pointers, so the list must be emptied before it could
// run again with those panels destroyed.
void resetRelabels() { relabels().clear(); }

eng::Label* text(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos,
                 float fontSize, eng::TextAnchor align, eng::Color color) {
  return uib::label(uib::rect(parent, name, anchor, size, pos), "", fontSize, align, color);
}

eng::Image* icon(eng::Node* parent, const std::string& name, const std::string& sprite, eng::Vec2 anchor,
                 eng::Vec2 size, eng::Vec2 pos, eng::Color tint) {
  return uib::image(uib::rect(parent, name, anchor, size, pos), sprite, tint, false);
}

// Cuts outer into horizontal bands at the holes' top and bottom edges, then fills each band from
// left to right around the holes crossing it. The wanted body, -550..550 by -310..310 with a hole
// -520..-80 by -280..150, gives bands split at -280 and 150: one full strip below, a 30-wide and a
// 630-wide piece beside the hole, and one full strip above.
void solidAround(eng::Node* parent, const eng::UIRect& outer, const std::vector<eng::UIRect>& holes,
                 eng::Color tint, bool raycast) {
  std::vector<float> ys{outer.yMin, outer.yMax};
  for (const auto& h : holes) {
    // Clamped so that a hole reaching past outer adds no band outside it.
    ys.push_back(std::clamp(h.yMin, outer.yMin, outer.yMax));
    ys.push_back(std::clamp(h.yMax, outer.yMin, outer.yMax));
  }
  std::sort(ys.begin(), ys.end());
  // Edges that coincide, such as two holes with the same top, would otherwise leave bands of zero
  // height.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  int n = 0;
  auto piece = [&](float x0, float x1, float y0, float y1) {
    // Drops pieces thinner than half a unit, and also the negative widths that arise when a hole
    // starts left of the point already reached.
    if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return;
    eng::Node* p = uib::rect(parent, "solid" + std::to_string(n++), {0.5f, 0.5f}, {x1 - x0, y1 - y0},
                             {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f});
    uib::image(p, "image/ui/white", tint, raycast);
  };
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const float y0 = ys[i], y1 = ys[i + 1];
    std::vector<std::pair<float, float>> cut;
    // No hole edge lies inside a band, so a hole either spans the band fully or misses it; testing
    // both ends is enough.
    for (const auto& h : holes)
      if (h.yMin <= y0 && h.yMax >= y1) cut.push_back({h.xMin, h.xMax});
    std::sort(cut.begin(), cut.end());
    float x = outer.xMin;
    for (const auto& [a, b] : cut) {
      piece(x, std::min(a, outer.xMax), y0, y1);
      // Taking the larger value keeps overlapping holes right: after a cut ending at 100, a nested
      // one ending at 60 must not pull x back and fill over the first.
      x = std::max(x, b);
    }
    piece(x, outer.xMax, y0, y1);
  }
}

eng::Node* window(eng::Node* body, const std::string& name, const eng::UIRect& r) {
  eng::Node* w = uib::rect(body, name, {0.5f, 0.5f}, r.size(), r.center());
  constexpr float e = 4;
  const float W = r.width(), H = r.height();
  auto line = [&](const char* n, eng::Vec2 size, eng::Vec2 pos) {
    uib::image(uib::rect(w, n, {0.5f, 0.5f}, size, pos), "image/ui/white", kEdge, false);
  };
  // The bars lie just outside the rect, so they do not cover the hole. Top and bottom are longer
  // by one bar width at each end, which closes the corners.
  line("top", {W + 2 * e, e}, {0, H * 0.5f + e * 0.5f});
  line("bottom", {W + 2 * e, e}, {0, -H * 0.5f - e * 0.5f});
  line("left", {e, H}, {-W * 0.5f - e * 0.5f, 0});
  line("right", {e, H}, {W * 0.5f + e * 0.5f, 0});
  return w;
}

namespace {
int gOpen = 0;
// The HUD's state from just before the first panel opened, put back when the last one closes.
bool gHudWasOn = true;
eng::Canvas* hudCanvas() {
  if (!UIManager::inst) return nullptr;
  eng::Node* h = UIManager::inst->hudRoot.get();
  return h ? h->getComponent<eng::Canvas>() : nullptr;
}
}  // namespace

/// The hall's promotion banner: its own canvas under the panels, whose 3D window would show it.
static eng::Canvas* promoCanvas() {
  // Found by name on each call, so no pointer is kept to a banner that may come and go; null when
  // it is absent.
  eng::World* w = UIManager::inst ? UIManager::inst->world() : nullptr;
  eng::Node* n = w ? w->find("PromoUI") : nullptr;
  return n ? n->getComponent<eng::Canvas>() : nullptr;
}

// Counts open panels and acts only on the first opening and the last closing. Opening A and then B
// gives 1, 2; closing B gives 1 and changes nothing; closing A gives 0 and brings the HUD back.
void holdHud(bool open) {
  // Floored at zero, so a surplus close cannot make the next opening miss the step to 1.
  gOpen = std::max(0, gOpen + (open ? 1 : -1));
  if (eng::Canvas* promo = promoCanvas()) {
    // The banner is simply switched on again at the end, while the HUD below returns to its
    // remembered state.
    if (open && gOpen == 1) promo->setEnabled(false);
    else if (!open && gOpen == 0) promo->setEnabled(true);
  }
  eng::Canvas* c = hudCanvas();
  if (!c) return;
  if (open && gOpen == 1) {
    gHudWasOn = c->enabled();
    c->setEnabled(false);
  } else if (!open && gOpen == 0) {
    c->setEnabled(gHudWasOn);
  }
}
int openPanels() { return gOpen; }
// Forgets the count and the remembered state without touching any canvas.
void resetHud() {
  gOpen = 0;
  gHudWasOn = true;
}

// Creates the parts from back to front: dim, body fill, rim, title strip, close button. Holes are
// cut from the body fill alone, as the dim already leaves out the whole body rect. The caller
// fills in the title text and decides when root is active.
Frame panel(eng::Node* parent, const std::string& name, eng::Vec2 size, std::function<void()> onClose,
            const std::vector<eng::UIRect>& holes) {
  Frame f;
  f.root = uib::fill(parent, name);
  const eng::Vec2 bodyPos{0, -10};
  const eng::UIRect bodyRect{bodyPos.x - size.x * 0.5f, bodyPos.y - size.y * 0.5f, bodyPos.x + size.x * 0.5f,
                             bodyPos.y + size.y * 0.5f};
  // The dim around the body swallows touches meant for the level.
  solidAround(f.root, {-4000, -4000, 4000, 4000}, {bodyRect}, kDim, true);
  f.body = uib::rect(f.root, "body", {0.5f, 0.5f}, size, bodyPos);
  solidAround(f.body, {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f}, holes, kBody, true);
  // A gold rim around the body.
  window(f.body, "rim", {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f});
  eng::Node* strip = uib::rect(f.body, "titleStrip", {0.5f, 1}, {size.x * 0.5f, 64}, {0, -6});
  uib::image(strip, "image/ui/btn_blue", eng::Color::white(), false);
  f.title = uib::label(uib::fill(strip, "title", 8), "", 32, eng::TextAnchor::MiddleCenter);
  f.title->bold = true;
  f.close = uib::button(f.body, "btnClose", {1, 1}, {kTouch, kTouch}, {-30, -30}, "image/ui/btn_close", "",
                        std::move(onClose));
  return f;
}

// Finds or creates the canvas, so repeated calls return the same node and all panels share one
// sort order.
eng::Node* panelCanvas(eng::World& w) {
  // Under the game UI when there is one, so the panels come and go with the HUD.
  if (eng::Node* ui = GameSession::gameUI.get()) {
    if (eng::Node* found = ui->find("PanelsUI")) return found;
    eng::Node* c = uib::fill(ui, "PanelsUI");
    auto* cv = c->addComponent<eng::Canvas>();
    cv->sortOrder = kSortOrder;
    cv->scaleMode = eng::CanvasScaleMode::Expand;
    return c;
  }
  if (eng::Node* found = w.find("PanelsUI")) return found;
  return uib::canvas(w, "PanelsUI", kSortOrder);
}

}  // namespace pk

// --- preview stage --------------------------------------------------------------------

PreviewStage* PreviewStage::create(eng::World& w, eng::Node* windowNode, int slot, eng::Color background) {
  eng::Node* root = w.createNode("PreviewStage" + std::to_string(slot));
  // The stage root hangs in the world, not under the panel, so it has to be kept across scene
  // loads separately.
  w.dontDestroyOnLoad(root);
  // Slots stand side by side so that stages do not see each other's models: slot 3 sits at x =
  // 120, y = -1000.
  root->setPosition({float(slot) * kSlotSpacing, kDepthBelow, 0});
  auto* st = root->addComponent<PreviewStage>();
  eng::Node* holder = root->createChild("stageRoot");
  holder->setLayer(DEF::LAYER_UI);
  st->stageRoot = holder;
  eng::Node* camNode = root->createChild("camera");
  camNode->localPosition = {0, 0.05f, -kCameraDistance};
  auto* cam = camNode->addComponent<eng::Camera>();
  cam->fieldOfView = kFov;
  cam->nearClip = 0.1f;
  cam->farClip = 20;
  cam->depth = 50;
  // The mask is a bit set, hence the shift; models must be on this layer or the camera skips them.
  cam->cullingMask = 1u << DEF::LAYER_UI;
  cam->clearColor = true;
  cam->backgroundColor = background;
  st->cam = cam;
  if (windowNode) st->window = windowNode->getComponent<eng::RectTransform>();
  // The camera stays off until a panel opens and calls setShown(true).
  st->setShown(false);
  return st;
}

// Gathers the components to remove first and destroys them afterwards, so the component list is
// not changed while it is walked; then does the same for each child.
void PreviewStage::makeDisplayOnly(eng::Node* n) {
  if (!n) return;
  std::vector<eng::Component*> strip;
  for (const auto& c : n->components()) {
    eng::Component* p = c.get();
    if (dynamic_cast<eng::MeshRenderer*>(p) || dynamic_cast<eng::AnimationComponent*>(p)) continue;
    strip.push_back(p);
  }
  for (eng::Component* c : strip) {
    c->setEnabled(false);  // nothing runs even in the frame before the destroy lands
    if (eng::World* w = n->world()) w->destroy(c);
  }
  for (size_t i = 0; i < n->childCount(); ++i) makeDisplayOnly(n->child(i));
}

// Loading errors are caught here, so a missing prefab gives the caller a null to check instead of
// an exception that breaks the panel's redraw.
eng::Node* PreviewStage::place(const std::string& templatePath) {
  eng::Node* holder = stageRoot.get();
  eng::World* w = world();
  if (!holder || !w) return nullptr;
  eng::Node* n = nullptr;
  try {
    n = w->instantiate(templatePath, holder);
  } catch (const std::exception& e) {
    eng::logError("PANEL", "path ", templatePath, ": ", e.what());
    return nullptr;
  }
  makeDisplayOnly(n);
  DEF::ChangeLayer(n, DEF::LAYER_UI);
  return n;
}

// Each kind has its own fixed pose. Returns null for an unknown mode, a missing prefab or, for
// guns, an id without a table row.
eng::Node* PreviewStage::placeKind(int mode, int id) {
  const ActorInfo& a = StoreManager::actorInfo;
  if (mode == 0) {
    eng::Node* h = place("Prefabs/Hero/" + std::to_string(id));
    if (!h) return nullptr;
    h->localScale = eng::Vec3::one() * 0.45f;
    h->localPosition = {0, -0.55f, 0};
    h->localRotation = eng::Quat::identity();
    // The equipped gun, as a picture in the hand: the hero's own equip step
    // needs the movement parts the preview has just lost.
    const ModelGun* g = DataTableManager::gunTable.find(a.gun.id);
    eng::Node* mount = h->findDeep("gunRoot");
    // The gun is optional: with no row, no mount or a failed load the hero is still returned, with
    // empty hands.
    if (g && mount && world()) {
      try {
        eng::Node* gun = world()->instantiate("Prefabs/Gun/" + std::to_string(g->modelID), mount);
        makeDisplayOnly(gun);
        gun->localPosition = eng::Vec3::zero();
        gun->localRotation = eng::Quat::identity();
        gun->localScale = eng::Vec3::one();
      } catch (const std::exception& e) {
        eng::logError("PANEL", "path Prefabs/Gun/", g->modelID, ": ", e.what());
      }
    }
    // Repeated because the gun was attached after place() had set the layer; left on its own layer
    // it would not be drawn.
    DEF::ChangeLayer(h, DEF::LAYER_UI);
    return h;
  }
  if (mode == 1) {
    eng::Node* p = place("Prefabs/Pet/" + std::to_string(id));
    if (!p) return nullptr;
    // Pets keep the size set in their prefab, halved: a scale of 1.2 becomes 0.6. Heroes and guns
    // get a fixed scale instead.
    const float sx = p->localScale.x;
    p->localScale = eng::Vec3::one() * (sx * 0.5f);
    p->localPosition = {0, -0.3f, 0};
    p->localRotation = eng::Quat::identity();
    if (auto* an = p->getComponentInChildren<eng::Animator>(true)) an->Play("walk");
    return p;
  }
  if (mode == 2) {
    const ModelGun* g = DataTableManager::gunTable.find(id);
    if (!g) return nullptr;
    // The gun's model comes from its row, as for the gun the hero carries.
    eng::Node* n = place("Prefabs/Gun/" + std::to_string(g->modelID));
    if (!n) return nullptr;
    n->localScale = eng::Vec3::one() * 0.8f;
    n->localPosition = {g->showOffx, 0, 0};
    n->localRotation = eng::Quat::euler(0, 0, 180);
    return n;
  }
  return nullptr;
}

// Finds the lowest and highest mesh edge in stage space, then backs the camera off until that
// height takes up share of the view. A model 1.7 high at share 0.85 needs a half view of 1.0, and
// 1.0 / tan(16°) puts the camera about 3.5 away. One 1.0 high would need about 2.05, which is
// raised to kCameraDistance, so small models stay small.
void PreviewStage::frameHeight(eng::Node* model, float share) {
  eng::Camera* c = cam.get();
  eng::Node* root = node();
  if (!c || !model || !root) return;
  float lo = 1e9f, hi = -1e9f;
  for (eng::MeshRenderer* m : model->getComponentsInChildren<eng::MeshRenderer>(true)) {
    const eng::Node* n = m->node();
    // A mirrored mesh has a negative scale, which would swap its top and bottom edges without the
    // fabs.
    const float sy = std::fabs(n->lossyScale().y);
    const float cy = root->inverseTransformPoint(n->transformPoint(m->offset)).y;
    lo = std::min(lo, cy - m->size.y * 0.5f * sy);
    hi = std::max(hi, cy + m->size.y * 0.5f * sy);
  }
  // With no meshes lo and hi keep their start values, and the camera stays where it was.
  if (hi <= lo) return;
  const float half = (hi - lo) * 0.5f / std::max(0.1f, share);
  const float dist = half / eng::pmath::tan(kFov * 0.5f * 3.14159265f / 180.0f);
  c->node()->localPosition = {0, (lo + hi) * 0.5f, -std::max(dist, kCameraDistance)};
}

void PreviewStage::clear() { pk::clearChildren(stageRoot.get()); }

void PreviewStage::setShown(bool on) {
  if (eng::Camera* c = cam.get()) c->setEnabled(on);
  if (eng::Node* h = stageRoot.get()) h->setActive(on);
}

// Follows the window each frame, so the preview stays in place when the panel or the screen size
// changes. The work is done late so that the frame's ordinary updates have already run.
void PreviewStage::lateUpdate() {
  eng::Camera* c = cam.get();
  eng::RectTransform* r = window.get();
  if (!c || !r) return;
  const bool visible = r->node()->activeInHierarchy();
  // Covers a window hidden along with a parent, when nobody called setShown(false); otherwise the
  // camera would go on drawing over the level.
  if (c->enabled() && !visible) c->setEnabled(false);
  if (!visible) return;
  const eng::UIRect s = r->screenRect();
  // At least 1, so a screen reporting zero size does not cause a division by zero.
  const float W = std::max(1.0f, float(eng::Screen::width)), H = std::max(1.0f, float(eng::Screen::height));
  // Viewports are fractions of the screen: a window starting at pixel 320 of 1280 gives 0.25. The
  // size below is kept above zero so the camera never gets an empty viewport.
  c->viewportOrigin = {std::clamp(s.xMin / W, 0.0f, 1.0f), std::clamp(s.yMin / H, 0.0f, 1.0f)};
  c->viewportSize = {std::clamp(s.width() / W, 0.001f, 1.0f), std::clamp(s.height() / H, 0.001f, 1.0f)};
}

// The visible UI tree: what the player sees, for tests and bug reports.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UISystem.h"
#include "platform/UIWidgets.h"

namespace eng {
namespace {

/// Slack before a label's text counts as overflowing its box [canvas units].
constexpr float kOverflowSlack = 0.5f;
/// Slack before an element counts as reaching past the screen's edge [px].
constexpr float kScreenSlack = 1;

// Collects the nodes from leaf to root, then joins them in reverse, giving "Canvas/Panel/Ok".
std::string pathOf(const Node* n) {
  std::vector<const Node*> chain;
  for (const Node* p = n; p; p = p->parent()) chain.push_back(p);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name;
  }
  return out;
}

// The match must start at a path segment: "Panel/Ok" ends with "Ok", but "Panel/BigOk" does not.
bool endsWithPath(std::string_view path, std::string_view suffix) {
  if (suffix.size() > path.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

/// The widget kind of a node: its interactive widget first, then its graphic.
std::string kindOf(const Node* n, const Graphic* g) {
  if (n->getComponent<Slider>()) return "slider";
  if (n->getComponent<Toggle>()) return "toggle";
  if (n->getComponent<Button>()) return "button";
  if (dynamic_cast<const Label*>(g)) return "label";
  // An image with a fill method is reported as a bar; other graphics fall through to "image".
  if (auto* img = dynamic_cast<const Image*>(g); img && img->fillMethod != FillMethod::None) return "bar";
  return "image";
}

/// The first interactive widget between `n` and its canvas, if any.
const Selectable* selectableAbove(const Node* n) {
  for (const Node* p = n; p; p = p->parent()) {
    // Disabled widgets are passed over, and the canvas node itself is still checked before the
    // walk stops.
    if (auto* s = p->getComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
    if (p->getComponent<Canvas>()) break;
  }
  return nullptr;
}

}  // namespace

// Lays out first, then turns the drawables into elements in their list order, leaving out what
// cannot be seen. Rectangles are in screen pixels with y pointing up; toJson flips them.
UITree UISystem::captureTree() {
  layout();
  UITree tree;
  tree.screenWidth = Screen::width;
  tree.screenHeight = Screen::height;
  tree.frame = Time::frameCount;
  if (World* w = World::active()) tree.scene = w->sceneName();
  const UIRect screen{0, 0, float(Screen::width), float(Screen::height)};
  const std::vector<Drawable>& drawn = drawables_;
  // The hit test of this layout (as hits() does, without laying out again).
  auto topmost = [&](Vec2 px) -> const Graphic* {
    // Walks backwards because what is drawn last lies on top.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
      if (!it->graphic->raycastTarget || !it->blocks) continue;
      if (it->ctx.clipped && !it->ctx.clip.contains(px)) continue;
      // The point is taken into the graphic's own space, so a rotated rectangle is tested by its
      // true shape and not by its screen bounds.
      if (it->ctx.frame.rect.contains(it->ctx.frame.toLocal(px))) return it->graphic;
    }
    return nullptr;
  };
  for (const Drawable& d : drawn) {
    Graphic* g = d.graphic;
    Node* n = g->node();
    if (d.ctx.alpha <= 0) continue;
    UIRect r = d.ctx.frame.screenBounds();
    if (d.ctx.clipped) r = r.intersect(d.ctx.clip);
    // Must be decided before the rectangle is cut to the screen, after which nothing could reach
    // past the edge. The mask has been applied already, so parts it hides do not count.
    const bool offScreen = r.xMin < -kScreenSlack || r.yMin < -kScreenSlack || r.xMax > screen.xMax + kScreenSlack ||
                           r.yMax > screen.yMax + kScreenSlack;
    r = r.intersect(screen);
    if (r.width() <= 0 || r.height() <= 0) continue;
    UIElement e;
    e.path = pathOf(n);
    e.kind = kindOf(n, g);
    e.rect = r;
    e.nodeId = n->id();
    e.offScreen = offScreen;
    // What the eye sees is the product of the graphic's own alpha, the state tint and the
    // inherited alpha: 0.5 * 1 * 0.5 = 0.25.
    e.alpha = std::clamp(g->color.a * g->stateTint.a * d.ctx.alpha, 0.0f, 1.0f);
    if (auto* l = dynamic_cast<Label*>(g)) {
      e.text = l->richText ? stripRichText(l->text) : l->text;
      if (e.text.empty()) continue;
      const UIRect& box = d.ctx.frame.rect;
      // Uses the on-screen scale so the text is measured at its drawn size; the floor keeps that
      // scale above zero.
      const TextLayout& lay = l->layout(box.width(), box.height(), std::max(1e-4f, d.ctx.frame.toScreen.scale()));
      e.overflows = lay.width > box.width() + kOverflowSlack || lay.height > box.height() + kOverflowSlack;
    } else if (auto* img = dynamic_cast<Image*>(g)) {
      e.sprite = g->stateSprite.empty() ? img->sprite : g->stateSprite;
      if (img->fillMethod != FillMethod::None) e.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
    }
    // For a slider the value replaces any fill amount taken from its image.
    if (auto* s = n->getComponent<Slider>()) e.fill = s->normalizedValue();
    if (g->raycastTarget && d.blocks) {
      const Component* h = handlerFor(n, PointerEvents::Down | PointerEvents::Click | PointerEvents::Drag);
      const Selectable* s = h ? selectableAbove(n) : nullptr;
      // A handler with no Selectable above it counts as interactive, since nothing there can
      // switch it off.
      e.interactive = h && (!s || s->isInteractable());
      // Only the centre of the visible part is probed, so a button covered in the middle reports
      // false even when its edges are free.
      e.takesTaps = e.interactive && topmost(r.center()) == g;
    }
    if (e.alpha <= 0 && !e.takesTaps) continue;  // a clear graphic: nothing seen, nothing to tap
    tree.elements.push_back(std::move(e));
  }
  return tree;
}

bool UISystem::writeTree(const std::string& file) {
  const std::string text = captureTree().toJson();
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f << text << '\n';
  // Closing flushes the buffer, so the check below also catches a write that fails late, as on a
  // full disk.
  f.close();
  if (!f) {
    logError("UI", "the UI tree could not be written to '", file, "' (does the folder exist?)");
    return false;
  }
  log("UI", "UI tree of frame ", Time::frameCount, " written to ", file);
  return true;
}

// Returns the first match in element order, or null. The pointer leads into `elements` and is lost
// when that list changes.
const UIElement* UITree::find(std::string_view suffix) const {
  for (const UIElement& e : elements)
    if (endsWithPath(e.path, suffix)) return &e;
  return nullptr;
}

std::vector<const UIElement*> UITree::under(std::string_view name) const {
  std::vector<const UIElement*> out;
  // The slashes force whole segments and leave out the node itself: "Shop" finds
  // "Canvas/Shop/Title", but neither "Canvas/Shop" nor "Canvas/Shop2/Title".
  const std::string inner = std::string(name) + "/";
  for (const UIElement& e : elements)
    if (e.path.compare(0, inner.size(), inner) == 0 || e.path.find("/" + inner) != std::string::npos) out.push_back(&e);
  return out;
}

// Compares the entire text, with tags already stripped for rich labels; a partial match does not
// count.
bool UITree::showsText(std::string_view text) const {
  for (const UIElement& e : elements)
    if (e.text == text) return true;
  return false;
}

std::string UITree::toJson() const {
  // Whole pixels are exact enough for a layout and keep the file diffable.
  auto px = [](float v) { return int(std::lround(v)); };
  Json out = Json::object();
  out.set("screen", Json::object().set("width", screenWidth).set("height", screenHeight));
  out.set("frame", Json(frame));
  out.set("scene", scene);
  Json list = Json::array();
  for (const UIElement& e : elements) {
    Json j = Json::object();
    j.set("path", e.path).set("kind", e.kind);
    // y is measured from the top here: on a screen 1080 high, a yMax of 1000 becomes 80. Sizes are
    // differences of rounded edges, so 10.4 to 20.6 gives x 10 and w 11, and elements sharing a
    // vertical edge still meet.
    j.set("rect", Json::object()
                      .set("x", px(e.rect.xMin))
                      .set("y", px(float(screenHeight) - e.rect.yMax))
                      .set("w", px(e.rect.xMax) - px(e.rect.xMin))
                      .set("h", px(e.rect.yMax) - px(e.rect.yMin)));
    if (!e.text.empty()) j.set("text", e.text);
    if (!e.sprite.empty()) j.set("sprite", e.sprite);
    // A negative fill means the element has none, so the key is left out; 0.33333 is written as
    // 0.333.
    if (e.fill >= 0) j.set("fill", std::round(double(e.fill) * 1000) / 1000);
    j.set("alpha", std::round(double(e.alpha) * 100) / 100);
    j.set("takesTaps", e.takesTaps);
    if (e.interactive) j.set("interactive", true);
    if (e.offScreen) j.set("offScreen", true);
    if (!e.text.empty()) j.set("overflows", e.overflows);
    list.push(std::move(j));
  }
  out.set("elements", std::move(list));
  return out.dump(1);
}

}  // namespace eng

/*
 * Turns a tree of UI nodes into screen-space draw items. Canvas::canvasFrame gives the root frame
 * from the screen size, childFrame places a node's rect in its parent's frame, and frameOfNode
 * chains these from the nearest canvas down. Image::emit and Label::emit take a finished frame and
 * append quads or text runs to the draw list; fillGeometry cuts a quad into triangles. LayoutGroup
 * writes anchors, sizes and positions on its children, so it has to run before their frames are
 * computed. Sprite sizes sit in one shared cache, text layouts in one per Label.
 */
#include "platform/UI.h"

#include <cmath>
#include <fstream>
#include <map>

#include "platform/Packs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UISystem.h"

namespace eng {

// --- geometry ------------------------------------------------------------------

Affine2 Affine2::inverse() const {
  // Inverts the 2x2 part, then sends the translation back through it. Scale 2 with tx 10 gives ia
  // 0.5 and tx -5, so screen x 20 returns to local 5.
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};  // a collapsed element maps nothing back
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// The determinant is the factor by which areas grow, so scaling by (2, 8) gives 4; a mirrored
// element still gets a positive scale.
float Affine2::scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine2 Affine2::rotate(float degrees) {
  float r = degrees * 3.14159265358979f / 180.0f;
  float cs = pmath::cos(r), sn = pmath::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

void UIFrame::corners(Vec2 out[4]) const {
  out[0] = toScreen.apply({rect.xMin, rect.yMin});
  out[1] = toScreen.apply({rect.xMax, rect.yMin});
  out[2] = toScreen.apply({rect.xMax, rect.yMax});
  out[3] = toScreen.apply({rect.xMin, rect.yMax});
}

UIRect UIFrame::screenBounds() const {
  Vec2 c[4];
  corners(c);
  // Starts from a real corner rather than zeros, which would stretch the bounds to the origin. A
  // rotated rect can have its extremes at any corner, so the other three are compared too.
  UIRect r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 4; ++i) {
    r.xMin = std::min(r.xMin, c[i].x);
    r.yMin = std::min(r.yMin, c[i].y);
    r.xMax = std::max(r.xMax, c[i].x);
    r.yMax = std::max(r.yMax, c[i].y);
  }
  return r;
}

// Matches case-sensitively; an unknown name returns false and leaves `out` as it was.
bool parseFillMethod(std::string_view name, FillMethod& out) {
  if (name == "None") out = FillMethod::None;
  else if (name == "Horizontal") out = FillMethod::Horizontal;
  else if (name == "Vertical") out = FillMethod::Vertical;
  else if (name == "Radial360") out = FillMethod::Radial360;
  else return false;
  return true;
}

namespace {
// Bilinear point of the quad at uv (0..1 each, v up).
Vec2 quadPoint(const Vec2 c[4], Vec2 uv) {
  Vec2 bottom = c[0] + (c[1] - c[0]) * uv.x;
  Vec2 top = c[3] + (c[2] - c[3]) * uv.x;
  return bottom + (top - bottom) * uv.y;
}
void pushTri(std::vector<UIVertex>& out, const Vec2 c[4], Vec2 a, Vec2 b, Vec2 d) {
  out.push_back({quadPoint(c, a), a});
  out.push_back({quadPoint(c, b), b});
  out.push_back({quadPoint(c, d), d});
}
void pushRect(std::vector<UIVertex>& out, const Vec2 c[4], float u0, float v0, float u1, float v1) {
  // The two triangles share the diagonal from (u0, v0) to (u1, v1) and wind the same way.
  pushTri(out, c, {u0, v0}, {u1, v0}, {u1, v1});
  pushTri(out, c, {u0, v0}, {u1, v1}, {u0, v1});
}
// Where a ray from the centre of the unit square at `deg` leaves it.
Vec2 squareEdge(float deg) {
  float r = deg * 3.14159265358979f / 180.0f;
  float cs = pmath::cos(r), sn = pmath::sin(r);
  // The axis with the larger component reaches the side first, 0.5 from the centre. At 45 degrees
  // t is 0.5 / 0.707 = 0.707, which lands on the corner (1, 1). The larger component is at least
  // 0.707, so the division is never by zero.
  float t = 0.5f / std::max(std::fabs(cs), std::fabs(sn));
  return {0.5f + cs * t, 0.5f + sn * t};
}
}  // namespace

// Positions and uv are cut together, so a partly filled sprite is cropped, not squeezed. A full
// amount takes the plain quad, which leaves the radial case a sweep strictly between 0 and 360
// degrees; an amount of zero appends nothing.
void fillGeometry(const UIDrawItem& item, std::vector<UIVertex>& out) {
  const Vec2* c = item.corners;
  float amt = std::clamp(item.fillAmount, 0.0f, 1.0f);
  if (item.fill == FillMethod::None || amt >= 1.0f) {
    pushRect(out, c, 0, 0, 1, 1);
    return;
  }
  if (amt <= 0) return;
  switch (item.fill) {
    case FillMethod::Horizontal:
      // With amount 0.25, origin 1 keeps u from 0.75 to 1; other origins keep 0 to 0.25.
      if (item.fillOrigin == 1) pushRect(out, c, 1 - amt, 0, 1, 1);
      else pushRect(out, c, 0, 0, amt, 1);
      return;
    case FillMethod::Vertical:
      if (item.fillOrigin == 1) pushRect(out, c, 0, 1 - amt, 1, 1);
      else pushRect(out, c, 0, 0, 1, amt);
      return;
    case FillMethod::Radial360: {
      // A fan from the centre; the sweep is split at the square's corners so every
      // triangle's outer edge lies on one side of the square.
      static const float startDeg[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      float a0 = startDeg[std::clamp(item.fillOrigin, 0, 3)];
      // Angles grow counter-clockwise here, so a clockwise sweep steps through them negatively.
      float dir = item.fillClockwise ? -1.0f : 1.0f;
      float sweep = amt * 360.0f;
      std::vector<float> cuts{0};
      // Corners sit at 45 + 90k degrees; list the ones inside the sweep, in order.
      for (int k = 0; k < 8; ++k) {
        // The eight steps meet each corner twice, a full turn apart; wrapping into (0, 360] makes
        // the pair equal, and unique() drops one. These are multiples of 45, exact in float, so
        // equality works. Clockwise from the bottom at amount 0.5, the sweep is 180 and the
        // corners inside it lie at 45 and 135, giving cuts 0, 45, 135, 180 and three triangles.
        float cornerDeg = 45.0f + 90.0f * float(k - 4);  // -315 .. 315
        float along = (cornerDeg - a0) * dir;             // sweep distance to that corner
        while (along <= 0) along += 360.0f;
        while (along > 360.0f) along -= 360.0f;
        if (along < sweep) cuts.push_back(along);
      }
      // Corners were met in angle order, not sweep order; unique() also needs equal values side by
      // side.
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      // Stays the largest entry, since the corners kept are all below it.
      cuts.push_back(sweep);
      Vec2 centre{0.5f, 0.5f};
      for (size_t i = 0; i + 1 < cuts.size(); ++i)
        pushTri(out, c, centre, squareEdge(a0 + dir * cuts[i]), squareEdge(a0 + dir * cuts[i + 1]));
      return;
    }
    case FillMethod::None: return;
  }
}

// --- RectTransform ----------------------------------------------------------------

void RectTransform::stretch(float inset) {
  // Size is added to the span between the anchors, so a positive inset needs a negative size. With
  // the default centred pivot, inset 10 in a parent 200 wide gives width 180, from 10 to 190.
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  size = {-2 * inset, -2 * inset};
}

namespace {
// Finds the nearest canvas, counting `n` itself, so a nested canvas hides the outer one.
// `canvasNode` is written only on success; a null `n` gives nullptr. The static_cast relies on no
// other class reporting the Canvas role.
Canvas* canvasOf(const Node* n, const Node** canvasNode) {
  for (const Node* p = n; p; p = p->parent())
    for (const auto& c : p->components())
      if (c->uiRole() == Component::UiRole::Canvas) {
        if (canvasNode) *canvasNode = p;
        return static_cast<Canvas*>(c.get());
      }
  return nullptr;
}
}  // namespace

UIFrame childFrame(const Node* n, const UIFrame& parent) { return childFrame(n, n->getComponent<RectTransform>(), parent); }

// Lays the rect out around its pivot at local (0, 0), so rotation and scale act about the pivot
// without extra offsets. In a parent 400 wide with anchors and pivot at 0.5, position 10 and size
// 100, the pivot lands at 210 and the local rect runs from -50 to 50, covering 160 to 260 in the
// parent.
UIFrame childFrame(const Node* n, const RectTransform* rt, const UIFrame& parent) {
  if (!rt) return parent;
  const UIRect& pr = parent.rect;
  Vec2 amin{pr.xMin + rt->anchorMin.x * pr.width(), pr.yMin + rt->anchorMin.y * pr.height()};
  Vec2 amax{pr.xMin + rt->anchorMax.x * pr.width(), pr.yMin + rt->anchorMax.y * pr.height()};
  // A negative size larger than the anchor span collapses the rect to zero instead of turning it
  // inside out.
  float w = std::max(0.0f, amax.x - amin.x + rt->size.x);
  float h = std::max(0.0f, amax.y - amin.y + rt->size.y);
  Vec2 pivotPos{amin.x + (amax.x - amin.x) * rt->pivot.x + rt->anchoredPosition.x,
                amin.y + (amax.y - amin.y) * rt->pivot.y + rt->anchoredPosition.y};
  UIFrame f;
  f.rect = {-rt->pivot.x * w, -rt->pivot.y * h, (1 - rt->pivot.x) * w, (1 - rt->pivot.y) * h};
  // Factors are multiplied on the right, so a point is scaled first, then rotated, then moved to
  // the pivot. Another order would skew rotated elements or scale their offset.
  Affine2 local = Affine2::translate(pivotPos);
  const Quat& q = n->localRotation;
  if (q.x != 0 || q.y != 0 || q.z != 0) {  // unrotated elements skip the angle conversion
    float rotZ = q.eulerAngles().z;
    if (std::fabs(rotZ) > 1e-4f) local = local * Affine2::rotate(rotZ);
  }
  if (n->localScale.x != 1 || n->localScale.y != 1) local = local * Affine2::scaling({n->localScale.x, n->localScale.y});
  f.toScreen = parent.toScreen * local;
  return f;
}

UIFrame frameOfNode(const Node* n) {
  const Node* canvasNode = nullptr;
  Canvas* canvas = n ? canvasOf(n, &canvasNode) : nullptr;
  // Without a canvas the map stays the identity, so local units are pixels.
  if (!canvas) {
    UIFrame f;
    f.rect = {0, 0, float(Screen::width), float(Screen::height)};
    return f;
  }
  // Walk down from the canvas so each frame is built on its parent's.
  std::vector<const Node*> chain;
  // Collected from the node upwards and read in reverse below. The canvas node is left out because
  // canvasFrame() already stands for it; asking for the canvas itself leaves the chain empty.
  for (const Node* p = n; p != canvasNode; p = p->parent()) chain.push_back(p);
  UIFrame f = canvas->canvasFrame();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = childFrame(*it, f);
  return f;
}

bool underCanvas(const Node* n) { return n && canvasOf(n, nullptr); }

// Follows the same rules as frameOfNode, so a change to one has to be made in both. A node with a
// canvas starts afresh from canvasFrame() and ignores the parent's frame, even inside another
// canvas.
UIFrame frameBelow(const Node* n, const UIFrame& parent, bool parentUnder, bool& under) {
  // One pass by role (only a Canvas has the Canvas role, only a RectTransform
  // the Rect role): no type casts, the walk visits whole widget trees.
  const RectTransform* rt = nullptr;
  for (const auto& c : n->components()) {
    const Component::UiRole role = c->uiRole();
    if (role == Component::UiRole::Canvas) {
      under = true;
      return static_cast<Canvas*>(c.get())->canvasFrame();
    }
    if (role == Component::UiRole::Rect && !rt) rt = static_cast<const RectTransform*>(c.get());
  }
  under = parentUnder;
  if (!parentUnder) {
    UIFrame f;
    f.rect = {0, 0, float(Screen::width), float(Screen::height)};
    return f;
  }
  return childFrame(n, rt, parent);
}

UIFrame RectTransform::frame() const { return frameOfNode(node()); }

Vec2 RectTransform::screenPosition() const { return frame().toScreen.apply({0, 0}); }

void RectTransform::setScreenPosition(Vec2 px) {
  const Node* n = node();
  const Node* canvasNode = nullptr;
  const bool underCanvas = n && canvasOf(n, &canvasNode) && canvasNode != n;
  // A node with no parent, or one holding the canvas itself, gets the identity frame, so the move
  // below is then counted in pixels.
  UIFrame parent = n && n->parent() && canvasNode != n ? frameOfNode(n->parent()) : UIFrame{};
  // The pivot sits at anchoredPosition from a point fixed in the parent: move by the
  // difference in parent units. Under a canvas the own frame is built on the
  // parent's just found (damage numbers move every frame: one walk, not two).
  Vec2 at = underCanvas ? eng::childFrame(n, this, parent).toScreen.apply({0, 0}) : screenPosition();
  // Both points go through the same inverse, so only their difference matters. Under a canvas
  // scaled by 2, going from pixel 100 to 140 adds 20 to anchoredPosition. If the parent is
  // collapsed both map to (0, 0) and the element stays put.
  Vec2 now = parent.toLocal(at);
  Vec2 want = parent.toLocal(px);
  anchoredPosition += want - now;
}

// Goes through screen pixels, the space both elements share, so they may sit under different
// canvases.
Vec2 RectTransform::localPointOf(const RectTransform& other) const {
  UIFrame of = other.frame();
  return frame().toLocal(of.toScreen.apply(of.rect.center()));
}

// --- Canvas ---------------------------------------------------------------------

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1;
  float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
  if (scaleMode == CanvasScaleMode::Expand) {
    float s = std::min(float(Screen::width) / rw, float(Screen::height) / rh);
    return s > 1e-6f ? s : 1e-6f;
  }
  // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at match 0.5 give exactly 1, where
  // a plain average would give 1.25.
  float lw = std::log2(float(Screen::width) / rw), lh = std::log2(float(Screen::height) / rh);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float s = std::exp2(lw + (lh - lw) * m);
  // A screen side of zero makes log2 infinite and can turn s into NaN. The comparison is false for
  // NaN too, so the floor is returned and size() can divide by it.
  return s > 1e-6f ? s : 1e-6f;
}

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {float(Screen::width) / s, float(Screen::height) / s};
}

UIFrame Canvas::canvasFrame() const {
  UIFrame f;
  Vec2 sz = size();
  f.rect = {0, 0, sz.x, sz.y};
  f.toScreen = Affine2::scaling({scaleFactor(), scaleFactor()});
  return f;
}

void Canvas::onEnable() {
  serial_ = UISystem::addCanvas(this);
  if (world()) UISystem::install(*world());
}
void Canvas::onDisable() { UISystem::removeCanvas(this); }
// If both hooks run for one canvas, removeCanvas gets it twice and has to accept one it no longer
// holds.
void Canvas::onDestroy() { UISystem::removeCanvas(this); }

// --- Image ------------------------------------------------------------------------

namespace {
std::map<std::string, Vec2>& spriteSizes() {
  static std::map<std::string, Vec2> cache;
  return cache;
}
}  // namespace

void clearSpriteSizes() { spriteSizes().clear(); }

// Failures are cached as a zero size, so a missing or non-PNG file is opened once and answers
// false from then on, until clearSpriteSizes. A package that is not ready is the exception and is
// asked about again.
bool spritePixelSize(const std::string& path, Vec2& out) {
  auto& cache = spriteSizes();
  if (auto it = cache.find(path); it != cache.end()) {
    out = it->second;
    return out.x > 0;
  }
  Vec2 size;
  const std::filesystem::path file = Resources::spriteFile(path);
  if (!packs::forFile(file).ready) return false;  // not kept: measured once its package is here
  std::ifstream in(file, std::ios::binary);
  // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type; width and height
  // follow at offsets 16 and 20 as big-endian 32-bit numbers. Bytes 0, 0, 1, 0 read as 256.
  unsigned char h[24];
  if (in.read(reinterpret_cast<char*>(h), 24) && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
    auto be = [&](int o) { return float((uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | h[o + 3]); };
    size = {be(16), be(20)};
  }
  cache[path] = size;
  out = size;
  return size.x > 0;
}

bool Image::setNativeSize() {
  Vec2 px;
  auto* rt = getComponent<RectTransform>();
  if (!rt || sprite.empty() || !spritePixelSize(sprite, px)) return false;
  rt->size = px;
  return true;
}

namespace {
Color tinted(Color c, Color tint, float alpha) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha}; }
}  // namespace

void Image::emit(UIDrawList& out, const UIDrawContext& ctx) {
  UIDrawItem it;
  it.kind = UIDrawItem::Kind::Quad;
  it.nodeId = ctx.nodeId;
  it.clipped = ctx.clipped;
  it.clip = ctx.clip;
  it.color = tinted(color, stateTint, ctx.alpha);
  it.sprite = stateSprite.empty() ? sprite : stateSprite;
  it.fill = fillMethod;
  it.fillOrigin = fillOrigin;
  it.fillClockwise = fillClockwise;
  it.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
  // A copy, so shrinking the rect for the aspect leaves the caller's frame alone.
  UIFrame f = ctx.frame;
  Vec2 px;
  if (preserveAspect && !it.sprite.empty() && spritePixelSize(it.sprite, px) && px.y > 0 && f.rect.height() > 0) {
    // Shrinks the side that is too long and keeps the centre. A 200x100 sprite wants aspect 2; in
    // a 100x100 rect the width stays 100 and the height becomes 50.
    float want = px.x / px.y, have = f.rect.width() / f.rect.height();
    Vec2 c = f.rect.center();
    float w = f.rect.width(), h = f.rect.height();
    if (have > want) w = h * want;
    else h = w / want;
    f.rect = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
  }
  f.corners(it.corners);
  out.items.push_back(std::move(it));
}

// --- Label ------------------------------------------------------------------------

TextStyle Label::style() const {
  TextStyle s;
  s.size = fontSize > 0 ? fontSize : 1;
  s.color = color;
  s.font = font;
  s.bold = bold;
  s.rich = richText;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing > 0 ? lineSpacing : 1;
  s.alignment = alignment;
  return s;
}

const TextLayout& Label::layout(float rectWidth, float rectHeight, float ppu) {
  // Holds the inputs of the layout; a new field that affects it must join Key, or stale text is
  // drawn. Values are matched by position, and neighbours of the same type would swap silently, so
  // keep the order of the struct. stateTint is left out because emit applies it, so a button's
  // colour change does not lay the text out again.
  Key k{text, fontSize, rectWidth, rectHeight, ppu, lineSpacing, minFontSize, wrap, richText, bold, fit, alignment, color, font};
  if (!hasLayout_ || !(k == key_)) {
    const float size = fontSize > 0 ? fontSize : 1;
    // minFontSize 12 at fontSize 24 allows shrinking to 0.5; a minimum above the font size is
    // capped at 1, meaning no shrinking.
    const float minShare = minFontSize > 0 ? std::min(1.0f, minFontSize / size) : kMinFitShare;
    if (fit && rectWidth > 0 && rectHeight > 0)
      layout_ = fitText(text, style(), rectWidth, rectHeight, minShare, ppu);
    else
      layout_ = layoutText(text, style(), rectWidth, ppu);
    key_ = std::move(k);
    hasLayout_ = true;
  }
  return layout_;
}

// Measures directly and leaves the cached layout alone, so each call pays for a full layout.
float Label::preferredWidth() {
  TextStyle s = style();
  s.wrap = false;
  return layoutText(text, s, 0).width;
}

// Wraps at the element's present width and measures at the full fontSize even when `fit` is on, so
// fitted text may come out shorter.
float Label::preferredHeight() {
  auto* rt = getComponent<RectTransform>();
  float w = rt ? rt->rect().width() : 0;
  TextStyle s = style();
  return layoutText(text, s, w).height;
}

void Label::emit(UIDrawList& out, const UIDrawContext& ctx) {
  if (text.empty()) return;
  const UIRect& r = ctx.frame.rect;
  // The floor keeps a collapsed element from passing zero pixels per unit to the layout.
  float ppu = std::max(1e-4f, ctx.frame.toScreen.scale());
  const TextLayout& lay = layout(r.width(), r.height(), ppu);
  // Relies on the anchors running row by row, upper, middle, lower, three to a row. In a rect 100
  // high with text 40 high, the middle row starts the text 30 below the top edge.
  int v = int(alignment) / 3;
  float top = r.yMax - (v == 0 ? 0.0f : v == 1 ? (r.height() - lay.height) * 0.5f : r.height() - lay.height);
  for (const TextLine& line : lay.lines)
    for (const TextRun& run : line.runs) {
      UIDrawItem it;
      it.kind = UIDrawItem::Kind::Text;
      it.nodeId = ctx.nodeId;
      it.clipped = ctx.clipped;
      it.clip = ctx.clip;
      // Starts from the run's colour, not the label's, so colours set by rich text survive the
      // tint.
      Color c = tinted(run.color, stateTint, ctx.alpha);
      it.color = c;
      it.text = run.text;
      it.fontPx = run.size * ppu;
      it.baselinePx = line.ascent * ppu;
      it.font = font;
      it.bold = run.bold;
      it.italic = run.italic;
      // Line offsets grow downwards while y grows upwards, hence the subtraction. With top 50,
      // line.top 20 and height 20, the box spans y 10 to 30.
      UIFrame box{ctx.frame.toScreen, {r.xMin + run.x, top - line.top - line.height, r.xMin + run.x + run.width, top - line.top}};
      box.corners(it.corners);
      out.items.push_back(std::move(it));
    }
}

// --- LayoutGroup ----------------------------------------------------------------

namespace {
// Inactive children and those without a RectTransform take no slot, so the rest close up. Child
// order is kept and decides the placing.
std::vector<RectTransform*> layoutChildren(const Node* n) {
  std::vector<RectTransform*> out;
  for (auto& ch : n->children())
    if (ch->activeSelf())
      if (auto* rt = ch->getComponent<RectTransform>()) out.push_back(rt);
  return out;
}
float alignFactor(int part) { return part == 0 ? 0.0f : part == 1 ? 0.5f : 1.0f; }
}  // namespace

float LayoutGroup::contentExtent(float ownWidth) const {
  auto kids = layoutChildren(node());
  float total = 0;
  if (kind == LayoutKind::Grid) {
    float inner = ownWidth - padLeft - padRight;
    // n columns need n cells and n - 1 gaps, hence the extra gap in the numerator. An inner width
    // of 430 with cells of 100 and gaps of 10 gives 440 / 110 = 4 columns. There is at least one
    // column, even when a cell is wider than the rect.
    int cols = columns > 0 ? columns : std::max(1, int(std::floor((inner + spacing.x) / std::max(1e-3f, cellSize.x + spacing.x))));
    // Rounds up: 9 children in 4 columns take 3 rows.
    int rows = (int(kids.size()) + cols - 1) / cols;
    total = rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0;
    return total + padTop + padBottom;
  }
  bool vertical = kind == LayoutKind::Vertical;
  for (size_t i = 0; i < kids.size(); ++i) {
    // Counts `size` as the child's whole extent, which holds once arrange has set both anchors to
    // one point.
    total += vertical ? kids[i]->size.y : kids[i]->size.x;
    if (i) total += vertical ? spacing.y : spacing.x;
  }
  return total + (vertical ? padTop + padBottom : padLeft + padRight);
}

// Changes only the flow axis. ownWidth matters just for a Grid that works out its own column
// count.
void LayoutGroup::fit(float ownWidth) {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return;
  float e = contentExtent(ownWidth);
  if (kind == LayoutKind::Horizontal) rt->size.x = e;
  else rt->size.y = e;
}

void LayoutGroup::arrange(const UIRect& own) {
  auto kids = layoutChildren(node());
  if (kids.empty()) return;
  float innerW = own.width() - padLeft - padRight, innerH = own.height() - padTop - padBottom;
  float ax = alignFactor(int(childAlignment) % 3), ay = alignFactor(int(childAlignment) / 3);
  // Places a child's top-left corner at (x, y) below the own rect's top-left corner.
  auto place = [&](RectTransform* c, float x, float y) {
    // With both anchors on one point, `size` is the real extent. The position then locates the
    // pivot, with y negated because the flow runs down: a 100x40 child with a centred pivot at
    // (10, 20) gets (60, -40).
    c->anchorMin = c->anchorMax = {0, 1};
    c->anchoredPosition = {x + c->pivot.x * c->size.x, -(y + (1 - c->pivot.y) * c->size.y)};
  };
  if (kind == LayoutKind::Grid) {
    // Must match the column count in contentExtent, or a fitted height would not hold the rows
    // placed here.
    int cols = columns > 0 ? columns : std::max(1, int(std::floor((innerW + spacing.x) / std::max(1e-3f, cellSize.x + spacing.x))));
    int rows = (int(kids.size()) + cols - 1) / cols;
    // A short single row is aligned by the columns it fills: two children in a four-column grid
    // are centred as a pair.
    int usedCols = std::min(cols, int(kids.size()));
    float blockW = float(usedCols) * cellSize.x + float(usedCols - 1) * spacing.x;
    float blockH = float(rows) * cellSize.y + float(rows - 1) * spacing.y;
    float x0 = padLeft + (innerW - blockW) * ax, y0 = padTop + (innerH - blockH) * ay;
    // The rect is meant to hug its content, so vertical alignment is dropped and the block starts
    // at the top padding.
    if (fitContent) y0 = padTop;
    for (size_t i = 0; i < kids.size(); ++i) {
      kids[i]->size = cellSize;
      int col = int(i) % cols, row = int(i) / cols;
      place(kids[i], x0 + float(col) * (cellSize.x + spacing.x), y0 + float(row) * (cellSize.y + spacing.y));
    }
    return;
  }
  bool vertical = kind == LayoutKind::Vertical;
  for (auto* c : kids) {
    // Cross-axis sizes are set before placing, because place() and the alignment below read them.
    if (vertical && controlChildWidth) c->size.x = innerW;
    if (!vertical && controlChildHeight) c->size.y = innerH;
  }
  // contentExtent includes the padding, while the free space is measured inside it, so the padding
  // comes off again. An inner height of 300 with a block of 200 and middle alignment starts the
  // cursor 50 below the top padding.
  float block = contentExtent(own.width()) - (vertical ? padTop + padBottom : padLeft + padRight);
  float cursor = vertical ? padTop + (fitContent ? 0 : (innerH - block) * ay) : padLeft + (fitContent ? 0 : (innerW - block) * ax);
  for (auto* c : kids) {
    if (vertical) {
      // Across the flow, each child is aligned by its own size rather than as part of the block,
      // so children of different widths can share a centre line.
      place(c, padLeft + (innerW - c->size.x) * ax, cursor);
      cursor += c->size.y + spacing.y;
    } else {
      place(c, cursor, padTop + (innerH - c->size.y) * ay);
      cursor += c->size.x + spacing.x;
    }
  }
}

}  // namespace eng

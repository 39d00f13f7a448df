#pragma once
// The retained UI toolkit: widgets are components on nodes under a Canvas.
//
// Space. Screen space is pixels with the origin at the bottom-left and y up,
// the same as Camera::worldToScreenPoint. Each Canvas lays out in canvas units
// scaled from a reference resolution (1280x720, matched on height, so a wider
// landscape screen gets a wider canvas). Every element's RectTransform places a
// rect in its parent's rect by anchors, pivot, size and anchored position (all in
// canvas units); the node's localScale (x, y) and its rotation about the view
// axis (euler z) apply about the pivot. A node under a canvas without a
// RectTransform fills its parent (anchors 0..1). Node::localPosition is not used
// by UI nodes: move them with anchoredPosition or setScreenPosition.
//
// Draw order is tree order: canvases by sortOrder (then by the order they were
// enabled), and within a canvas a node's graphic before its children. The hit
// test takes the last drawn graphic under the point (see UISystem.h).
//
// JSON keys (components in scene and template files):
//   RectTransform  anchorMin [x,y] (0.5,0.5), anchorMax [x,y] (0.5,0.5), pivot [x,y] (0.5,0.5),
//                  anchoredPosition [x,y] (0,0), size [w,h] (100,100), stretch bool (false:
//                  true sets anchors 0..1, size 0, so the rect is the parent's inset by -size)
//   Canvas         referenceResolution [w,h] (1280,720), scaleMode "ScaleWithScreenSize" |
//                  "Expand" | "ConstantPixelSize", matchWidthOrHeight 0..1 (1 = height), sortOrder int (0)
//   CanvasGroup    alpha 0..1 (1), interactable (true), blocksRaycasts (true)
//   RectMask       (no fields) clips the node's descendants to its rect
//   Image          sprite "image/..." (""), color, raycastTarget (true), preserveAspect (false),
//                  fillMethod "None" | "Horizontal" | "Vertical" | "Radial360", fillOrigin int (0),
//                  fillClockwise (true), fillAmount 0..1 (1), nativeSize bool (false)
//   Label          text, fontSize (24), font (""), color, bold (false), alignment "UpperLeft"..
//                  "LowerRight" ("UpperLeft"), wrap (true), richText (true), lineSpacing (1),
//                  fit (false), minFontSize (0 = 0.6 x fontSize), raycastTarget (false)
//   LayoutGroup    kind "Vertical" | "Horizontal" | "Grid", spacing [x,y] (0,0), padding
//                  [left,right,top,bottom] (0s), cellSize [w,h] (100,100), columns int (0 = as fit),
//                  childAlignment (anchor name, "UpperLeft"), controlChildWidth, controlChildHeight,
//                  fitContent (false)
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/UIText.h"

namespace eng {

// --- geometry ------------------------------------------------------------------

struct UIRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vec2 size() const { return {width(), height()}; }
  Vec2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
  Vec2 min() const { return {xMin, yMin}; }
  Vec2 max() const { return {xMax, yMax}; }
  /// Edges count as inside.
  bool contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  /// Whether the two share area (touching edges do not count).
  bool overlaps(const UIRect& o) const { return xMax > o.xMin && xMin < o.xMax && yMax > o.yMin && yMin < o.yMax; }
  /// The smallest rect holding both.
  UIRect united(const UIRect& o) const {
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
  }
  UIRect intersect(const UIRect& o) const {
    UIRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
  }
  bool operator==(const UIRect&) const = default;
};

/// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyDir(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 inverse() const;
  /// Uniform scale estimate: sqrt(|det|).
  float scale() const;
  static Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  /// Counter-clockwise rotation [deg].
  static Affine2 rotate(float degrees);
};

/// Where an element is: its rect in local units and the map from local units to screen pixels.
struct UIFrame {
  Affine2 toScreen;
  UIRect rect;
  /// Screen-space corners, bottom-left, bottom-right, top-right, top-left.
  void corners(Vec2 out[4]) const;
  /// Axis-aligned screen bounds of the rect [px].
  UIRect screenBounds() const;
  /// Screen point to local units.
  Vec2 toLocal(Vec2 screen) const { return toScreen.inverse().apply(screen); }
};

// --- draw list ---------------------------------------------------------------------

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
bool parseFillMethod(std::string_view name, FillMethod& out);

/// One thing to draw, in screen pixels (origin bottom-left, y up).
struct UIDrawItem {
  enum class Kind { Quad, Text };
  Kind kind = Kind::Quad;
  /// Corners bottom-left, bottom-right, top-right, top-left [px]. For text, the run's line box.
  Vec2 corners[4];
  bool clipped = false;
  UIRect clip;                ///< scissor rect [px] when clipped
  Color color;                ///< final colour: tint x state tint x group alpha
  // Quad
  std::string sprite;         ///< resource path "image/..."; "" = plain colour
  FillMethod fill = FillMethod::None;
  int fillOrigin = 0;         ///< Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;  ///< Radial360 only
  float fillAmount = 1;       ///< 0..1
  // Text
  std::string text;           ///< UTF-8, tags removed
  float fontPx = 0;           ///< glyph size [px]
  float baselinePx = 0;       ///< baseline below the top edge of the box [px]
  std::string font;           ///< font hint ("" = default)
  bool bold = false, italic = false;
  uint64_t nodeId = 0;        ///< the element drawn
};
struct UIVertex {
  Vec2 pos;  ///< [px]
  Vec2 uv;   ///< 0..1, v up
};
/// Appends the triangles (three vertices each) of a quad item with its fill applied.
void fillGeometry(const UIDrawItem& item, std::vector<UIVertex>& out);

struct UIDrawList {
  std::vector<UIDrawItem> items;
  void clear() { items.clear(); }
};

// --- layout components -------------------------------------------------------------

class RectTransform : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Rect; }
  Vec2 anchorMin{0.5f, 0.5f};   ///< in the parent's rect, 0..1 (0,0 = bottom-left)
  Vec2 anchorMax{0.5f, 0.5f};   ///< >= anchorMin
  Vec2 pivot{0.5f, 0.5f};       ///< in the own rect, 0..1
  Vec2 anchoredPosition;        ///< pivot offset from the anchors' reference point [canvas units]
  /// Added to the span between the anchors [canvas units]; the rect size when anchorMin == anchorMax.
  Vec2 size{100, 100};

  /// Anchors 0..1, size and position zero: fills the parent inset by `inset` on every side.
  void stretch(float inset = 0);
  void setAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }

  /// Fresh frame (walks the parents; valid mid-frame after changes).
  UIFrame frame() const;
  /// The own rect in local units (pivot at 0,0).
  UIRect rect() const { return frame().rect; }
  UIRect screenRect() const { return frame().screenBounds(); }
  /// The pivot on screen [px].
  Vec2 screenPosition() const;
  /// Moves the element so its pivot lies at screen point `px`.
  void setScreenPosition(Vec2 px);
  Vec2 localToScreen(Vec2 local) const { return frame().toScreen.apply(local); }
  Vec2 screenToLocal(Vec2 px) const { return frame().toLocal(px); }
  /// A point of another element's local space (`other` = its centre when omitted) in this element's local space.
  Vec2 localPointOf(const RectTransform& other) const;

  /// The frame computed by the last UISystem::layout pass.
  const UIFrame& lastFrame() const { return cached_; }

 private:
  friend class UISystem;
  friend UIFrame frameOfNode(const Node* n);
/// The frame of `n` placed in its parent's frame `parent` (the parent's own when `n` has no RectTransform).
UIFrame childFrame(const Node* n, const UIFrame& parent);
/// The same with the node's RectTransform (or nullptr) already found.
UIFrame childFrame(const Node* n, const RectTransform* rt, const UIFrame& parent);
  UIFrame cached_;
};

/// The frame of any node: under a canvas by its RectTransform (or as a full
/// stretch when it has none); outside every canvas, the screen in pixels.
UIFrame frameOfNode(const Node* n);
/// Whether `n` is a canvas or lies under one (frameOfNode then builds on the canvas).
bool underCanvas(const Node* n);
/// frameOfNode(n) from its parent's: `parent` is frameOfNode(n->parent()) and
/// `parentUnder` underCanvas(n->parent()); `under` gets underCanvas(n). The same
/// frame without walking up to the canvas, for walks down a tree.
UIFrame frameBelow(const Node* n, const UIFrame& parent, bool parentUnder, bool& under);
/// The frame of `n` placed in its parent's frame `parent` (the parent's own when `n` has no RectTransform).
UIFrame childFrame(const Node* n, const UIFrame& parent);
/// The same with the node's RectTransform (or nullptr) already found.
UIFrame childFrame(const Node* n, const RectTransform* rt, const UIFrame& parent);

/// ScaleWithScreenSize blends the width and height ratios by matchWidthOrHeight;
/// Expand takes the smaller ratio, so the whole reference rect is always on screen
/// (a 4:3 screen gets a taller canvas, a 21:9 one a wider canvas).
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };

class Canvas : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Canvas; }
  Vec2 referenceResolution{1280, 720};  ///< [canvas units, > 0]
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  /// Blend between matching width (0) and height (1), in log space.
  float matchWidthOrHeight = 1;
  int sortOrder = 0;  ///< higher draws later (on top)

  /// Pixels per canvas unit [> 0].
  float scaleFactor() const;
  /// Canvas size [canvas units].
  Vec2 size() const;
  UIFrame canvasFrame() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  uint64_t enableSerial() const { return serial_; }

 private:
  uint64_t serial_ = 0;
};

class CanvasGroup : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Group; }
  float alpha = 1;             ///< multiplies the alpha of everything below [0..1]
  bool interactable = true;    ///< false: selectables below act as disabled
  bool blocksRaycasts = true;  ///< false: nothing below is hit
};

/// Clips the node's descendants (drawing and hit test) to its screen bounds.
class RectMask : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Mask; }
};

// --- graphics --------------------------------------------------------------------------

struct UIDrawContext {
  UIFrame frame;
  float alpha = 1;        ///< group alpha
  bool clipped = false;
  UIRect clip;
  uint64_t nodeId = 0;
};

/// A visible element. Disabled graphics are not drawn and not hit.
class Graphic : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Graphic; }
  Color color = Color::white();
  bool raycastTarget = true;
  /// Set by a Button/Toggle on its target: multiplies `color` when drawn (not saved).
  Color stateTint = Color::white();
  /// Set by sprite-swap transitions: drawn instead of the own sprite when not empty.
  std::string stateSprite;

  void setAlpha(float a) { color.a = a; }
  virtual void emit(UIDrawList& out, const UIDrawContext& ctx) = 0;
};

class Image : public Graphic {
 public:
  std::string sprite;          ///< resource path "image/..."; "" = plain colour
  bool preserveAspect = false; ///< draws the sprite at its aspect, centred (hit test keeps the rect)
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;          ///< see UIDrawItem::fillOrigin
  bool fillClockwise = true;
  float fillAmount = 1;        ///< [0..1], clamped when drawn

  /// Sets the RectTransform size to the sprite's pixel size; false (size kept) when unknown.
  bool setNativeSize();
  void emit(UIDrawList& out, const UIDrawContext& ctx) override;
};

/// Pixel size of a sprite by resource path, read from its PNG header (cached);
/// false when the sprite file is missing or not a PNG.
bool spritePixelSize(const std::string& path, Vec2& out);
/// Forgets the cached sprite sizes (asset roots changed; UISystem::reset calls it).
void clearSpriteSizes();

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }
  std::string text;
  float fontSize = 24;          ///< [canvas units, > 0]
  std::string font;             ///< font hint ("" = default)
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1;
  /// Shrinks the text (down to minFontSize) and wraps it only at word boundaries
  /// so it fits the box (see fitText); false: laid out at fontSize, long words broken.
  /// The game's labels turn it on (uib::label, "fit" in scene files).
  bool fit = false;
  /// Smallest size fitting may use [canvas units]; 0 = kMinFitShare of fontSize.
  float minFontSize = 0;
  /// The share of fontSize fitting may shrink to when minFontSize is 0.
  static constexpr float kMinFitShare = 0.6f;

  /// Text laid out in a rect of `rectWidth` x `rectHeight` [canvas units] (cached until an input changes).
  const TextLayout& layout(float rectWidth, float rectHeight, float pixelsPerUnit = 1);
  /// Width and height of the text unwrapped [canvas units].
  float preferredWidth();
  float preferredHeight();
  void emit(UIDrawList& out, const UIDrawContext& ctx) override;

 private:
  TextStyle style() const;
  struct Key {
    std::string text;
    float size, width, height, ppu, spacing, minSize;
    bool wrap, rich, bold, fit;
    TextAnchor align;
    Color color;
    std::string font;
    bool operator==(const Key&) const = default;
  };
  Key key_{};
  bool hasLayout_ = false;
  TextLayout layout_;
};

// --- automatic layout ---------------------------------------------------------------

enum class LayoutKind { Vertical, Horizontal, Grid };

/// Places the active children of its node in a column, row or grid (from the
/// top-left, by childAlignment), setting their anchors to the top-left corner.
class LayoutGroup : public Component {
 public:
  UiRole uiRole() const override { return UiRole::Layout; }
  LayoutKind kind = LayoutKind::Vertical;
  Vec2 spacing;                  ///< between children [canvas units]
  float padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
  Vec2 cellSize{100, 100};       ///< Grid only [canvas units]
  int columns = 0;               ///< Grid: fixed column count [>= 0; 0 = as many as fit]
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool controlChildWidth = false;   ///< Vertical: children take the inner width
  bool controlChildHeight = false;  ///< Horizontal: children take the inner height
  /// Resizes the own rect along the flow (height for Vertical and Grid, width for
  /// Horizontal) to hold the children; the own anchors must not stretch on that axis.
  bool fitContent = false;

  /// Size of the children's block along the flow, padding included [canvas units];
  /// `ownWidth` decides the column count of a Grid with columns == 0.
  float contentExtent(float ownWidth) const;
  /// Resizes the own RectTransform to hold the children (fitContent).
  void fit(float ownWidth);
  /// Places the children inside `ownRect` (local units).
  void arrange(const UIRect& ownRect);
};

}  // namespace eng

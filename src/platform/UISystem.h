#pragma once
// Layout, hit test, pointer events and the draw list of the UI toolkit.
//
// Hit test. A point hits the last drawn Graphic (tree order) that is enabled, on
// an active node, marked raycastTarget, not under a CanvasGroup with
// blocksRaycasts off, inside every RectMask above it, and whose rect (rotation
// and scale included) contains the point. Alpha does not matter: a transparent
// image is a valid touch area.
//
// Pointer events. pointerDown/Move/Up are the entry points of the input system
// (positions in screen pixels, origin bottom-left, y up; pointer ids are finger
// ids, or kMousePointer for the mouse). On a press the system walks up from the
// hit graphic's node to the first component (active and enabled) that takes each
// kind of event: down, click and drag are looked up separately. Moving the
// pointer more than dragThreshold pixels from the press starts a drag (beginDrag,
// then drag on every move, endDrag on release) and rules out the click. A click
// is sent on release when the first click handler above the release point is the
// one found at the press. Up always goes to the down handler of the press. Each
// pointer is tracked on its own (multi-touch).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace eng {

/// The mouse's pointer id (fingers use their own ids, >= 0).
constexpr int kMousePointer = -1;

struct PointerEvent {
  int pointerId = kMousePointer;
  Vec2 position;        ///< current [px]
  Vec2 pressPosition;   ///< where the press began [px]
  Vec2 delta;           ///< since the previous event of this pointer [px]
  Vec2 scrollDelta;     ///< wheel steps (scroll events only)
  double pressTime = 0; ///< Time::unscaledTime of the press [s]
  bool dragging = false;
  Ref<Node> hit;        ///< node of the graphic under the pointer at this event
  Ref<Node> pressed;    ///< node of the graphic hit by the press
};

namespace PointerEvents {
constexpr unsigned Down = 1, Up = 2, Click = 4, Drag = 8, Scroll = 16;
}

/// Mixed into components that take pointer events.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// The PointerEvents bits this handler takes.
  virtual unsigned pointerEvents() const = 0;
  virtual void onPointerDown(PointerEvent&) {}
  virtual void onPointerUp(PointerEvent&) {}
  virtual void onPointerClick(PointerEvent&) {}
  virtual void onBeginDrag(PointerEvent&) {}
  virtual void onDrag(PointerEvent&) {}
  virtual void onEndDrag(PointerEvent&) {}
  virtual void onScroll(PointerEvent&) {}
  /// The pointer that pressed this (down) handler moved; `hit` and `dragging` are current.
  virtual void onPressedMove(PointerEvent&) {}
};

/// One raw pointer event from the device layer, in screen pixels (origin
/// bottom-left, y up). The desktop backend converts SDL mouse and finger events
/// into these (flipping y) and queues them; UISystem drains the queue in the
/// World's Phase::Input hook, in order.
struct PointerInput {
  enum class Kind { Down, Move, Up, Cancel, Scroll };
  Kind kind = Kind::Move;
  int pointerId = kMousePointer;
  Vec2 position;  ///< [px]
  Vec2 scroll;    ///< wheel steps (Scroll only; see UISystem::scroll)
};

/// One visible element of the UI as the player sees it (UISystem::captureTree).
struct UIElement {
  std::string path;        ///< node names from the root, joined by '/' ("HUD/fightUI/btnCure")
  /// "button", "toggle", "slider", "bar" (an image with a fill), "label" or "image",
  /// by the widget on the node (a button's own image counts as the button).
  std::string kind;
  UIRect rect;             ///< on-screen bounds, clipped by masks [px, origin bottom-left, y up]
  std::string text;        ///< labels: the text as shown (rich-text tags removed); "" for others
  std::string sprite;      ///< images, bars, buttons: the sprite drawn ("" = plain colour)
  float fill = -1;         ///< bars and sliders: the filled share [0..1]; -1 for others
  float alpha = 1;         ///< drawn opacity: colour x groups [0..1]
  /// A tap at the element's centre reaches a pointer handler through it (it is
  /// the topmost hit there and the widget taking the tap is interactable).
  bool takesTaps = false;
  /// A widget taking taps sits on it, whether or not something drawn later covers it.
  bool interactive = false;
  /// Part of it (inside its masks) lies past an edge of the screen; `rect` is cut to the screen.
  bool offScreen = false;
  /// Labels: the laid-out text is wider or taller than the label's box.
  bool overflows = false;
  uint64_t nodeId = 0;
};

/// Everything on screen in draw order (a node before its children).
struct UITree {
  int screenWidth = 0, screenHeight = 0;  ///< [px]
  int64_t frame = 0;                      ///< Time::frameCount when captured
  std::string scene;                      ///< the active world's scene ("" when none)
  std::vector<UIElement> elements;
  /// The first element whose path ends with `suffix` ("btnCure", "fightUI/btnCure"), else nullptr.
  const UIElement* find(std::string_view suffix) const;
  /// Every element below a node named `name` (its path holds "name/").
  std::vector<const UIElement*> under(std::string_view name) const;
  /// True when some label shows exactly `text` (tags removed).
  bool showsText(std::string_view text) const;
  /// The tree as JSON: {"screen": {"width", "height"}, "frame", "scene", "elements": [{"path", "kind",
  /// "rect": {"x", "y", "w", "h"} in pixels from the top-left corner as in a screenshot,
  /// "text" (labels), "sprite" (images), "fill" (bars, sliders), "alpha", "takesTaps", "interactive" and "offScreen" (when true), "overflows" (labels)}]}.
  std::string toJson() const;
};

/// One hit of the hit test, topmost first.
struct UIHit {
  Graphic* graphic = nullptr;
  Node* node = nullptr;
};

class UISystem {
 public:
  /// Movement from the press that turns it into a drag [px, >= 0].
  static inline float dragThreshold = 10;

  /// Computes the frame of every element of every active canvas and the hit and draw order.
  static void layout();
  /// Runs layout, then lists everything to draw this frame, in order.
  static void buildDrawList(UIDrawList& out);

  /// Topmost hit at a screen point (runs layout first).
  static UIHit raycast(Vec2 px);
  /// Every hit at a screen point, topmost first.
  static std::vector<UIHit> raycastAll(Vec2 px);
  /// True when some UI element takes the point.
  static bool isPointerOverUI(Vec2 px) { return raycast(px).graphic != nullptr; }

  static void pointerDown(int pointerId, Vec2 px);
  static void pointerMove(int pointerId, Vec2 px);
  static void pointerUp(int pointerId, Vec2 px);
  /// Ends a press without a click (touch cancelled, focus lost): up and endDrag are still sent.
  static void pointerCancel(int pointerId);
  /// Mouse wheel at a point; `steps` y > 0 (wheel turned away) moves the content down, towards its top.
  static void scroll(Vec2 px, Vec2 steps);
  static bool isPressed(int pointerId) { return pointers_.count(pointerId) != 0; }

  /// Lays out and lists every visible element: drawn (not fully faded, inside its
  /// masks and the screen) and not empty (a label with no text, a clear image that
  /// takes no tap). The test and bug-report view of what the player sees.
  static UITree captureTree();
  /// captureTree() written to `file` as JSON; false (logged) when it cannot be written.
  static bool writeTree(const std::string& file);

  /// Queues a device event for the next Phase::Input pass.
  static void queue(const PointerInput& in) { queue_.push_back(in); }
  /// Dispatches and clears the queued events now (the Phase::Input hook calls this).
  static void drainQueue();
  /// Adds the Phase::Input hook to `w` once (done by the first enabled Canvas).
  static void install(World& w);

  /// Forgets pressed pointers and queued input (tests, scene loads of the whole UI).
  static void reset();

  // Canvas registry (Canvas::onEnable/onDisable).
  /// Registers an enabled canvas; returns its enable serial (draw order among equal sortOrder).
  static uint64_t addCanvas(Canvas* c);
  static void removeCanvas(Canvas* c);
  static std::vector<Canvas*> canvases();

 private:
  struct Drawable {
    Graphic* graphic;
    UIDrawContext ctx;
    bool blocks;
  };
  struct Press {
    PointerEvent ev;
    Ref<Component> down, click, drag;
  };
  struct Visit {
    float alpha;
    bool interactable, blocks, clipped;
    UIRect clip;
  };
  static void visit(Node* n, const UIFrame& parent, Visit v, bool isCanvasRoot, const UIFrame* canvasFrame);
  static std::vector<UIHit> hits(Vec2 px, bool all);
  static Component* handlerFor(Node* n, unsigned kind);

  static inline std::vector<Ref<Canvas>> canvases_;
  static inline std::vector<Drawable> drawables_;
  static inline std::map<int, Press> pointers_;
  static inline uint64_t canvasSerial_ = 0;
  static inline std::vector<PointerInput> queue_;
  static inline World* hookedWorld_ = nullptr;
};

}  // namespace eng

#pragma once
// Interactive widgets: buttons, toggles, sliders, scroll views and event triggers.
//
// Handlers from files. A widget's callbacks can be named in JSON as calls on a
// component of another node:
//   "onClick": [{"target": "HUD/SkillBar", "component": "SkillPanelView", "method": "clickSkill0", "arg": "2"}]
// The game registers the methods it offers once, next to its component:
//   FC_UI_HANDLER(SkillPanelView, clickSkill0);          // calls c.clickSkill0()
//   FC_UI_HANDLER_INT(UIManager, showEvolutePanel);      // calls c.showEvolutePanel(std::stoi(arg))
//   FC_UI_HANDLER_EVENT(UIJoyStick, OnDragIng);          // calls c.OnDragIng(const eng::PointerEvent&)
// A call whose target, component or method is missing logs an error when it fires.
//
// JSON keys:
//   Button       interactable (true), transition "ColorTint" | "SpriteSwap" | "None" ("ColorTint"),
//                normalColor, pressedColor (0.78 grey), disabledColor (0.78 grey, alpha 0.5),
//                pressedSprite, disabledSprite, targetGraphic (node path; own graphic when absent),
//                onClick [calls]
//   Toggle       the Button keys (no onClick), isOn (true), graphic (node path of the mark), group
//                (node path of a ToggleGroup), onValueChanged [calls] (arg "1"/"0" appended when none)
//   ToggleGroup  allowSwitchOff (false)
//   Slider       the Button keys (no onClick), minValue (0), maxValue (1), value (1), wholeNumbers (false),
//                direction "LeftToRight" | "RightToLeft" | "BottomToTop" | "TopToBottom", fillRect,
//                handleRect (node paths), onValueChanged [calls]
//   ScrollRect   content, viewport (node paths; viewport = own node when absent), horizontal (false),
//                vertical (true), movementType "Elastic" | "Clamped" | "Unrestricted" ("Elastic"),
//                elasticity (0.1 s), inertia (true), decelerationRate (0.135), scrollSensitivity (20),
//                snap [x,y] (0,0 = none; snap interval per axis in canvas units), snapTime (0.15 s)
//   EventTrigger down, up, click, beginDrag, drag, endDrag [calls]
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UISystem.h"

namespace eng {

struct UICallArgs {
  std::string_view arg;
  const PointerEvent* event = nullptr;
};

/// Named methods of component types, callable from files.
class UIHandlers {
 public:
  /// Returns false when the component is not of the handler's type.
  using Fn = std::function<bool(Component&, const UICallArgs&)>;
  static void add(std::string type, std::string method, Fn fn);
  static const Fn* find(std::string_view type, std::string_view method);
};

/// One call read from a file.
struct UICall {
  Ref<Node> target;
  std::string component, method, arg;
  void invoke(const PointerEvent* ev, std::string_view defaultArg = {}) const;
};

/// Callbacks of one widget event: code listeners and calls from files, in that order.
template <class... A>
class UIEvent {
 public:
  using Listener = std::function<void(A...)>;
  void addListener(Listener l) { listeners_.push_back(std::move(l)); }
  void removeAllListeners() { listeners_.clear(); }
  std::vector<UICall> calls;
  size_t listenerCount() const { return listeners_.size() + calls.size(); }
  void invoke(A... args, const PointerEvent* ev = nullptr, std::string_view arg = {}) const {
    auto copy = listeners_;  // a listener may add or remove listeners
    for (auto& l : copy) l(args...);
    for (auto& c : calls) c.invoke(ev, arg);
  }

 private:
  std::vector<Listener> listeners_;
};

/// Reads a JSON array of calls under `key`.
void readCalls(const Fields& f, std::string_view key, std::vector<UICall>& out);

enum class Transition { None, ColorTint, SpriteSwap };

/// Base of widgets that can be pressed: interactable state and its look.
class Selectable : public Component, public PointerHandler {
 public:
  UiRole uiRole() const override { return UiRole::Selectable; }
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite, disabledSprite;
  Ref<Graphic> targetGraphic;  ///< own node's Graphic when empty

  /// Interactable, enabled, on an active node and under interactable groups (as of the last layout).
  bool isInteractable() const;
  /// Held down by some pointer that is still over it.
  bool isPressed() const { return pressCount_ > 0 && over_; }
  /// Applies the look for the current state (called by the layout pass).
  virtual void applyVisual(bool groupsInteractable);

  unsigned pointerEvents() const override { return PointerEvents::Down | PointerEvents::Up | PointerEvents::Click; }
  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onPressedMove(PointerEvent& e) override;
  void onDisable() override { pressCount_ = 0; }

 protected:
  Graphic* target() const;
  void readSelectable(const Fields& f);
  int pressCount_ = 0;
  bool over_ = false;
  bool groupsInteractable_ = true;
};

class Button : public Selectable {
 public:
  UIEvent<> onClick;
  void onPointerClick(PointerEvent& e) override;
  /// Clicks as a pointer would (does nothing when not interactable).
  void press();
  void read(const Fields& f);
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  bool isOn = true;
  Ref<Graphic> graphic;        ///< shown (enabled) while on
  Ref<ToggleGroup> group;
  UIEvent<bool> onValueChanged;
  /// Sets the state; notifies listeners when it changes and `notify` is set.
  void setIsOn(bool on, bool notify = true);
  void onPointerClick(PointerEvent& e) override;
  void awake() override;
  /// Also shows the mark by the state and joins the group (toggles built in code).
  void applyVisual(bool groupsInteractable) override;
  void read(const Fields& f);
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  /// Turns every other toggle of the group off when `on` turns on.
  void notifyOn(Toggle* on);
  bool anyOn() const;
  std::vector<Ref<Toggle>> toggles;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  UiRole uiRole() const override { return UiRole::Slider; }
  float minValue = 0, maxValue = 1;
  float value = 1;             ///< kept within min..max
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    ///< anchors follow the value
  Ref<RectTransform> handleRect;  ///< anchors follow the value
  UIEvent<float> onValueChanged;

  float normalizedValue() const;
  void setValue(float v, bool notify = true);
  void setNormalizedValue(float t, bool notify = true) { setValue(lerp(minValue, maxValue, clamp01(t)), notify); }
  /// Moves fill and handle anchors to the value (called by the layout pass).
  void applyValue();

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | PointerEvents::Drag; }
  void onPointerDown(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void read(const Fields& f);

 private:
  void setFromPointer(Vec2 px);
};

enum class MovementType { Unrestricted, Elastic, Clamped };

/// A scroll view: drags `content` inside `viewport` with inertia, elastic or
/// clamped edges and optional snapping. Content should be a direct child of the
/// viewport, unrotated; give the viewport a RectMask to clip. Runs on unscaled time.
class ScrollRect : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        ///< time to return within bounds [s, > 0]
  bool inertia = true;
  float decelerationRate = 0.135f;///< velocity kept per second [0..1]
  float scrollSensitivity = 20;   ///< canvas units per wheel step
  Vec2 snap;                      ///< snap interval per axis [canvas units]; 0 = none
  float snapTime = 0.15f;         ///< [s, > 0]
  /// Inertia below this speed settles onto the snap grid [canvas units/s].
  static constexpr float kSnapSpeed = 150;
  /// Inertia below this speed stops [canvas units/s].
  static constexpr float kStopSpeed = 1;

  Vec2 velocity;                  ///< [canvas units/s]
  bool dragging() const { return dragging_; }
  /// Content offset needed to bring it within bounds (0 when inside).
  Vec2 boundsOffset() const;
  /// 0..1 across the scrollable range (x: 0 left, y: 0 bottom).
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 t);
  void stopMovement() { velocity = {}; snapping_ = false; }

  unsigned pointerEvents() const override { return PointerEvents::Drag | PointerEvents::Scroll; }
  void onBeginDrag(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onEndDrag(PointerEvent& e) override;
  void onScroll(PointerEvent& e) override;
  void lateUpdate() override;
  void onDisable() override { dragging_ = false; stopMovement(); }
  void read(const Fields& f);

 private:
  RectTransform* view() const;
  /// Content and viewport bounds in viewport local units.
  void bounds(UIRect& contentB, UIRect& viewB) const;
  void moveContent(Vec2 delta);
  bool dragging_ = false;
  bool snapping_ = false;
  Vec2 dragStartLocal_, contentStart_;
  Vec2 prevPos_;
  Vec2 dampVel_;
  int dragPointer_ = 0;
};

/// Forwards pointer events to listeners and file calls (joystick areas, hold-to-show cells).
class EventTrigger : public Component, public PointerHandler {
 public:
  UIEvent<const PointerEvent&> down, up, click, beginDrag, drag, endDrag;
  unsigned pointerEvents() const override;
  void onPointerDown(PointerEvent& e) override { down.invoke(e, &e); }
  void onPointerUp(PointerEvent& e) override { up.invoke(e, &e); }
  void onPointerClick(PointerEvent& e) override { click.invoke(e, &e); }
  void onBeginDrag(PointerEvent& e) override { beginDrag.invoke(e, &e); }
  void onDrag(PointerEvent& e) override { drag.invoke(e, &e); }
  void onEndDrag(PointerEvent& e) override { endDrag.invoke(e, &e); }
  void read(const Fields& f);
};

/// SmoothDamp towards `target` (critically damped spring); `vel` carries state.
float smoothDamp(float current, float target, float& vel, float smoothTime, float dt);

template <class T>
struct RegisterUIHandler {
  RegisterUIHandler(const char* type, const char* method, std::function<void(T&, const UICallArgs&)> fn) {
    UIHandlers::add(type, method, [fn](Component& c, const UICallArgs& a) {
      auto* t = dynamic_cast<T*>(&c);
      if (t) fn(*t, a);
      return t != nullptr;
    });
  }
};

}  // namespace eng

#define FC_UI_HANDLER(T, method)                                                                \
  static ::eng::RegisterUIHandler<T> FC_CAT(fcUiHandler_, __LINE__)(#T, #method,                \
      [](T& c, const ::eng::UICallArgs&) { c.method(); })
#define FC_UI_HANDLER_INT(T, method)                                                            \
  static ::eng::RegisterUIHandler<T> FC_CAT(fcUiHandler_, __LINE__)(#T, #method,                \
      [](T& c, const ::eng::UICallArgs& a) { c.method(a.arg.empty() ? 0 : std::stoi(std::string(a.arg))); })
#define FC_UI_HANDLER_EVENT(T, method)                                                          \
  static ::eng::RegisterUIHandler<T> FC_CAT(fcUiHandler_, __LINE__)(#T, #method,                \
      [](T& c, const ::eng::UICallArgs& a) { if (a.event) c.method(*a.event); })

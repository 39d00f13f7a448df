/*
 * Implements the interactive UI widgets, the calls they make into named handlers, and the readers
 * that fill UI components from files. Pointer events change a widget's state, and separate apply
 * steps then copy that state into tints, sprites and anchors. Calls read from files hold a type
 * and a method name, which are looked up in one shared table at the moment of the call, so
 * handlers must be registered before the first event fires. Scrolling is split in two: drag events
 * place the content directly, and a per-frame update handles coasting, springing back and
 * snapping.
 */
#include "platform/UIWidgets.h"

#include <cmath>
#include <map>

#include "platform/Log.h"
#include "platform/Time.h"

namespace eng {

// --- calls from files -----------------------------------------------------------

namespace {
// Built on first use, so handlers can be registered from static initialisers in other files
// whatever their order.
std::map<std::string, UIHandlers::Fn, std::less<>>& handlerTable() {
  static std::map<std::string, UIHandlers::Fn, std::less<>> t;
  return t;
}
std::string handlerKey(std::string_view type, std::string_view method) {
  std::string k(type);
  k += '.';
  k += method;
  return k;
}
}  // namespace

// Registering the same type and method again replaces the earlier handler.
void UIHandlers::add(std::string type, std::string method, Fn fn) { handlerTable()[handlerKey(type, method)] = std::move(fn); }

// Null when nothing is registered. The pointer stays valid while other handlers are added, since
// map entries do not move.
const UIHandlers::Fn* UIHandlers::find(std::string_view type, std::string_view method) {
  auto it = handlerTable().find(handlerKey(type, method));
  return it == handlerTable().end() ? nullptr : &it->second;
}

// Checks the target, then the handler, then the components; each failure is logged with the call's
// names and the call has no effect.
void UICall::invoke(const PointerEvent* ev, std::string_view defaultArg) const {
  Node* n = target.get();
  if (!n) {
    logError("UI", "call ", component, ".", method, ": the target node is gone");
    return;
  }
  const UIHandlers::Fn* fn = UIHandlers::find(component, method);
  if (!fn) {
    logError("UI", "call ", component, ".", method, " on '", n->name, "': no such method is registered");
    return;
  }
  // An argument given in the file wins over the one the event supplies, such as the "1" or "0" of
  // a toggle.
  UICallArgs args{arg.empty() ? defaultArg : std::string_view(arg), ev};
  // The handler is offered each component in turn and returns true for the one it accepts, so at
  // most one component per node takes the call.
  for (auto& c : n->components())
    if ((*fn)(*c, args)) return;
  logError("UI", "call ", component, ".", method, ": node '", n->name, "' has no ", component);
}

// Replaces the whole list instead of adding to it, so a count of zero leaves no calls.
void readCalls(const Fields& f, std::string_view key, std::vector<UICall>& out) {
  size_t n = f.count(key);
  out.assign(n, UICall{});  // sized first: the node references point into it
  for (size_t i = 0; i < n; ++i) {
    Fields c = f.at(key, i);
    c.ref("target", out[i].target);
    out[i].component = c.getString("component");
    out[i].method = c.getString("method");
    out[i].arg = c.getString("arg");
    if (out[i].component.empty() || out[i].method.empty())
      c.fail("component", "a call needs \"component\" and \"method\" names");
  }
}

// --- Selectable -------------------------------------------------------------------

bool Selectable::isInteractable() const { return interactable && groupsInteractable_ && isActiveAndEnabled(); }

// An explicit target graphic wins; without one, or once it is gone, the widget drives the graphic
// on its own node.
Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::applyVisual(bool groupsInteractable) {
  // Stored before anything else because isInteractable() reads it, here and in later pointer
  // events.
  groupsInteractable_ = groupsInteractable;
  Graphic* g = target();
  if (!g) return;
  // Disabled takes precedence over pressed, so a widget switched off while held shows its disabled
  // look.
  bool disabled = !isInteractable();
  bool pressed = !disabled && isPressed();
  // Each case sets both the tint and the sprite, so nothing of an earlier transition lingers on
  // the graphic.
  switch (transition) {
    case Transition::None:
      g->stateTint = Color::white();
      g->stateSprite.clear();
      break;
    case Transition::ColorTint:
      g->stateTint = disabled ? disabledColor : pressed ? pressedColor : normalColor;
      g->stateSprite.clear();
      break;
    case Transition::SpriteSwap:
      g->stateTint = Color::white();
      // An empty state sprite means the image shows its own sprite.
      g->stateSprite = disabled ? disabledSprite : pressed ? pressedSprite : std::string();
      break;
  }
}

void Selectable::onPointerDown(PointerEvent&) {
  // Presses are counted, not flagged, so lifting one of two fingers leaves the widget held.
  ++pressCount_;
  over_ = true;
}

void Selectable::onPointerUp(PointerEvent&) {
  // The guard keeps a release without a matching press from driving the count below zero.
  if (pressCount_ > 0) --pressCount_;
  if (pressCount_ == 0) over_ = false;
}

void Selectable::onPressedMove(PointerEvent& e) {
  // Once the press turns into a drag (a list scrolls), the widget no longer looks held.
  Node* hit = e.hit.get();
  // Children count as part of the widget, so sliding from a button onto its label keeps it
  // pressed, and moving back on after leaving restores the look.
  over_ = !e.dragging && hit && (hit == node() || hit->isChildOf(node()));
}

void Selectable::readSelectable(const Fields& f) {
  interactable = f.getBool("interactable", interactable);
  // Unlike the other fields, a missing key does not keep the present value but sets ColorTint.
  std::string t = f.getString("transition", "ColorTint");
  if (t == "ColorTint") transition = Transition::ColorTint;
  else if (t == "SpriteSwap") transition = Transition::SpriteSwap;
  else if (t == "None") transition = Transition::None;
  else f.fail("transition", "use \"ColorTint\", \"SpriteSwap\" or \"None\"");
  normalColor = f.getColor("normalColor", normalColor);
  pressedColor = f.getColor("pressedColor", pressedColor);
  disabledColor = f.getColor("disabledColor", disabledColor);
  pressedSprite = f.getString("pressedSprite", pressedSprite);
  disabledSprite = f.getString("disabledSprite", disabledSprite);
  if (f.has("targetGraphic")) f.ref("targetGraphic", targetGraphic);
}

// --- Button -----------------------------------------------------------------------

void Button::onPointerClick(PointerEvent& e) {
  if (!isInteractable()) return;
  onClick.invoke(&e);
}

// Presses the button from code, under the same interactable check as a real click.
void Button::press() {
  if (isInteractable()) onClick.invoke();
}

void Button::read(const Fields& f) {
  readSelectable(f);
  readCalls(f, "onClick", onClick.calls);
}

// --- Toggle -----------------------------------------------------------------------

void Toggle::setIsOn(bool on, bool notify) {
  // Setting the present state again is silent: no event fires and the group is not told.
  if (isOn == on) return;
  // The state changes before the group and the listeners hear of it, so both see the new value.
  isOn = on;
  if (Graphic* g = graphic.get()) g->setEnabled(on);
  // Only switching on informs the group. The group answers by switching others off through this
  // same method, and that path does not call back into it.
  if (on)
    if (ToggleGroup* tg = group.get()) tg->notifyOn(this);
  // Fires after the group has switched the others off, so a listener sees the group settled.
  if (notify) onValueChanged.invoke(on, nullptr, on ? "1" : "0");
}

void Toggle::onPointerClick(PointerEvent&) {
  if (!isInteractable()) return;
  ToggleGroup* tg = group.get();
  // Applies to clicks only; setIsOn can still leave the group with none on.
  if (isOn && tg && !tg->allowSwitchOff) return;  // the last one on stays on
  setIsOn(!isOn);
}

void Toggle::applyVisual(bool groupsInteractable) {
  Selectable::applyVisual(groupsInteractable);
  // Brings the check mark in line even when `isOn` was written directly, without setIsOn.
  if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->setEnabled(isOn);
  // Joins the group here too, which covers a group assigned after awake(); the search keeps the
  // toggle from being listed twice.
  if (ToggleGroup* tg = group.get()) {
    bool known = false;
    for (auto& t : tg->toggles) known = known || t.get() == this;
    if (!known) tg->toggles.push_back(this);
  }
}

void Toggle::awake() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn);
  if (ToggleGroup* tg = group.get()) {
    bool known = false;
    for (auto& t : tg->toggles) known = known || t.get() == this;
    if (!known) tg->toggles.push_back(this);
    // When several toggles of a group start switched on, the one that awakes last stays on.
    if (isOn) tg->notifyOn(this);
  }
}

void Toggle::read(const Fields& f) {
  readSelectable(f);
  // Written directly, so loading fires no change event; awake() then sets the graphic to match.
  isOn = f.getBool("isOn", isOn);
  if (f.has("graphic")) f.ref("graphic", graphic);
  if (f.has("group")) f.ref("group", group);
  readCalls(f, "onValueChanged", onValueChanged.calls);
}

// Entries whose toggle no longer exists come back as null and are skipped.
void ToggleGroup::notifyOn(Toggle* on) {
  for (auto& r : toggles)
    if (Toggle* t = r.get(); t && t != on && t->isOn) t->setIsOn(false);
}

bool ToggleGroup::anyOn() const {
  for (auto& r : toggles)
    if (Toggle* t = r.get(); t && t->isOn) return true;
  return false;
}

// --- Slider -----------------------------------------------------------------------

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue == minValue) return 0;
  // Also works with the ends swapped: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setValue(float v, bool notify) {
  // std::clamp requires ordered bounds, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  // Compared after rounding, so dragging within one whole number does not fire the event again.
  if (v == value) return;
  value = v;
  if (notify) onValueChanged.invoke(v);
}

// Shows the value by moving anchors, so the fill and handle follow the track when it is resized.
// At 0.25 from right to left, the fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::applyValue() {
  float t = normalizedValue();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 mn{0, 0}, mx{1, 1};
    // The references select the axis to change; the other axis keeps its full 0 to 1 stretch.
    float& lo = horizontal ? mn.x : mn.y;
    float& hi = horizontal ? mx.x : mx.y;
    if (reversed) lo = 1 - t;
    else hi = t;
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    float at = reversed ? 1 - t : t;
    h->anchorMin = horizontal ? Vec2{at, 0} : Vec2{0, at};
    h->anchorMax = horizontal ? Vec2{at, 1} : Vec2{1, at};
  }
}

// Reads the position along the slider's own rectangle, not the handle's, so the value jumps to
// wherever the pointer is.
void Slider::setFromPointer(Vec2 px) {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return;
  UIFrame f = rt->frame();
  Vec2 p = f.toLocal(px);
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  float span = horizontal ? f.rect.width() : f.rect.height();
  if (span <= 0) return;
  // With xMin at -100 and a width of 200, a pointer at 50 gives 150 / 200 = 0.75, which a
  // right-to-left slider turns into 0.25.
  float t = horizontal ? (p.x - f.rect.xMin) / span : (p.y - f.rect.yMin) / span;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEvent& e) {
  // The base class must still count the press, or the slider would not show as held.
  Selectable::onPointerDown(e);
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::onDrag(PointerEvent& e) {
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::read(const Fields& f) {
  readSelectable(f);
  minValue = f.getFloat("minValue", minValue);
  maxValue = f.getFloat("maxValue", maxValue);
  wholeNumbers = f.getBool("wholeNumbers", wholeNumbers);
  // Stored as given, without clamping or an event; normalizedValue() limits what is shown.
  value = f.getFloat("value", value);
  std::string d = f.getString("direction", "LeftToRight");
  if (d == "LeftToRight") direction = SliderDirection::LeftToRight;
  else if (d == "RightToLeft") direction = SliderDirection::RightToLeft;
  else if (d == "BottomToTop") direction = SliderDirection::BottomToTop;
  else if (d == "TopToBottom") direction = SliderDirection::TopToBottom;
  else f.fail("direction", "use LeftToRight, RightToLeft, BottomToTop or TopToBottom");
  if (f.has("fillRect")) f.ref("fillRect", fillRect);
  if (f.has("handleRect")) f.ref("handleRect", handleRect);
  readCalls(f, "onValueChanged", onValueChanged.calls);
}

// --- ScrollRect -------------------------------------------------------------------

float smoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  // The floor prevents a division by zero in `omega`.
  smoothTime = std::max(1e-4f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (vel + omega * change) * dt;
  // `vel` belongs to the caller and must be passed back unchanged next frame, or the motion loses
  // its smoothness.
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Do not overshoot.
  if ((target - current > 0) == (out > target)) {
    // If a step from 0 towards 10 lands at 10.4, the result becomes 10 and the speed drops to
    // zero.
    out = target;
    vel = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// Without a viewport, the scroll rect's own rectangle serves as the window.
RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

// Gives both rectangles in the view's local space, so they can be compared directly whatever the
// scale of the content.
void ScrollRect::bounds(UIRect& contentB, UIRect& viewB) const {
  RectTransform* c = content.get();
  RectTransform* v = view();
  // With a part absent both results are equal, so boundsOffset() asks for no movement.
  contentB = viewB = {};
  if (!c || !v) return;
  UIFrame vf = v->frame(), cf = c->frame();
  viewB = vf.rect;
  Vec2 a = vf.toLocal(cf.toScreen.apply(cf.rect.min())), b = vf.toLocal(cf.toScreen.apply(cf.rect.max()));
  // Scale or rotation can swap the two corners, so minimum and maximum are sorted again.
  contentB = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // Content smaller than the view counts as view-sized, placed by its pivot.
  for (int axis = 0; axis < 2; ++axis) {
    float cs = axis ? contentB.height() : contentB.width();
    float vs = axis ? viewB.height() : viewB.width();
    if (cs >= vs) continue;
    float pivot = axis ? c->pivot.y : c->pivot.x;
    // For a view 300 high, content 100 high and a pivot at the top (1), the bottom moves down by
    // 200 and the top stays, so short lists rest against the top edge.
    float lo = (axis ? contentB.yMin : contentB.xMin) - (vs - cs) * pivot;
    if (axis) contentB.yMin = lo, contentB.yMax = lo + vs;
    else contentB.xMin = lo, contentB.xMax = lo + vs;
  }
}

// The shift that would bring the content back to cover the view, zero where it already does. A
// left edge at 20 in a view starting at 0 gives -20. bounds() has made the content at least as
// large as the view, so one shift per axis is enough.
Vec2 ScrollRect::boundsOffset() const {
  UIRect c, v;
  bounds(c, v);
  Vec2 off;
  if (horizontal) {
    if (c.xMin > v.xMin) off.x = v.xMin - c.xMin;
    else if (c.xMax < v.xMax) off.x = v.xMax - c.xMax;
  }
  if (vertical) {
    if (c.yMax < v.yMax) off.y = v.yMax - c.yMax;
    else if (c.yMin > v.yMin) off.y = v.yMin - c.yMin;
  }
  return off;
}

Vec2 ScrollRect::normalizedPosition() const {
  UIRect c, v;
  bounds(c, v);
  auto axis = [](float cMin, float cSize, float vMin, float vSize) {
    float range = cSize - vSize;
    // 0 is the left or bottom end and 1 the right or top. Content of 1000 starting at -150 in a
    // view of 400 from 0 gives 150 / 600 = 0.25; content that fits gives 0.
    return range <= 0 ? 0.0f : clamp01((vMin - cMin) / range);
  };
  return {axis(c.xMin, c.width(), v.xMin, v.width()), axis(c.yMin, c.height(), v.yMin, v.height())};
}

void ScrollRect::setNormalizedPosition(Vec2 t) {
  UIRect c, v;
  bounds(c, v);
  Vec2 d;
  // Inverse of normalizedPosition(): 0.25 with a range of 600 puts the content's start at -150. An
  // axis with nothing to scroll is left where it is.
  if (horizontal && c.width() > v.width()) d.x = (v.xMin - clamp01(t.x) * (c.width() - v.width())) - c.xMin;
  if (vertical && c.height() > v.height()) d.y = (v.yMin - clamp01(t.y) * (c.height() - v.height())) - c.yMin;
  moveContent(d);
  // Stops leftover speed from carrying the content away from the place just set.
  stopMovement();
}

void ScrollRect::moveContent(Vec2 delta) {
  if (RectTransform* c = content.get()) c->anchoredPosition += delta;
}

namespace {
// Resistance past the edge: the content follows less the further it is pulled.
float rubber(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  float s = over < 0 ? -1.0f : 1.0f;
  // Close to the edge the content follows at about 0.55 of the pull, and it stays short of one
  // view size however far the pull goes. A pull of 100 in a view of 400 gives 400 * (1 - 1 /
  // 1.1375), about 48.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * s;
}
}  // namespace

void ScrollRect::onBeginDrag(PointerEvent& e) {
  RectTransform* v = view();
  if (!content || !v) return;
  dragging_ = true;
  // Later drag events from other fingers are ignored until this pointer's drag ends.
  dragPointer_ = e.pointerId;
  stopMovement();
  // From the press point, so the content stays under the finger across the drag threshold.
  dragStartLocal_ = v->frame().toLocal(e.pressPosition);
  contentStart_ = content->anchoredPosition;
  // lateUpdate() measures speed from this position, so the first frame must start here and not at
  // the end of an older drag.
  prevPos_ = contentStart_;
}

void ScrollRect::onDrag(PointerEvent& e) {
  RectTransform* v = view();
  RectTransform* c = content.get();
  if (!dragging_ || e.pointerId != dragPointer_ || !c || !v) return;
  UIFrame vf = v->frame();
  Vec2 d = vf.toLocal(e.position) - dragStartLocal_;
  // Computed from the start of the drag each time, not added up from event to event, so clamping
  // and resistance leave no drift behind.
  Vec2 want = contentStart_;
  if (horizontal) want.x += d.x;
  if (vertical) want.y += d.y;
  // The free position must be applied first, because boundsOffset() measures the content where it
  // stands.
  c->anchoredPosition = want;
  Vec2 off = boundsOffset();
  if (movementType == MovementType::Clamped) {
    c->anchoredPosition += off;
  } else if (movementType == MovementType::Elastic) {
    // Past an edge the content moves only part of the way.
    if (off.x != 0) c->anchoredPosition.x = want.x + off.x - rubber(off.x, vf.rect.width());
    // want + off is the edge itself, and taking away the rubber value, which has the sign of off,
    // lets the content pass it a little. Pulled 100 too far in a view of 400, it shows about 48
    // past the edge.
    if (off.y != 0) c->anchoredPosition.y = want.y + off.y - rubber(off.y, vf.rect.height());
  }
}

void ScrollRect::onEndDrag(PointerEvent& e) {
  // The velocity is kept, and lateUpdate() turns it into coasting.
  if (e.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::onScroll(PointerEvent& e) {
  if (!content) return;
  Vec2 d{horizontal ? -e.scrollDelta.x : 0, vertical ? -e.scrollDelta.y : 0};
  // With only one axis, the wheel moves along it.
  if (horizontal && !vertical && d.x == 0) d.x = -e.scrollDelta.y;
  // The wheel moves the content at once, so earlier coasting must not add to it.
  stopMovement();
  moveContent(d * scrollSensitivity);
  // Clamped content is corrected right here; Elastic content may pass the edge and is brought back
  // by lateUpdate().
  if (movementType == MovementType::Clamped) moveContent(boundsOffset());
}

void ScrollRect::lateUpdate() {
  RectTransform* c = content.get();
  if (!c || !view()) return;
  // Unscaled time keeps lists moving while the game's own time is slowed or paused.
  float dt = Time::unscaledDeltaTime;
  if (dt <= 0) return;
  if (dragging_) {
    // Velocity follows the drag, smoothed so one uneven frame does not fling the list.
    Vec2 now = c->anchoredPosition;
    Vec2 v = (now - prevPos_) / dt;
    // At 60 frames per second the weight is about 1/6, so each frame closes a sixth of the gap to
    // the measured speed.
    velocity = velocity + (v - velocity) * std::min(1.0f, dt * 10);
    prevPos_ = now;
    return;
  }
  Vec2 off = boundsOffset();
  UIRect cb, v;
  bounds(cb, v);
  Vec2 pos = c->anchoredPosition;
  // Each axis does one thing per frame: spring back from beyond an edge, else coast, else settle
  // on a snap stop or rest.
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis ? vertical : horizontal)) {
      (axis ? velocity.y : velocity.x) = 0;
      continue;
    }
    float& p = axis ? pos.y : pos.x;
    float& vel = axis ? velocity.y : velocity.x;
    float& damp = axis ? dampVel_.y : dampVel_.x;
    float o = axis ? off.y : off.x;
    float step = axis ? snap.y : snap.x;
    if (movementType == MovementType::Elastic && o != 0) {
      float edge = p + o;
      // The spring takes over the present speed, so a fling past the edge runs out smoothly before
      // it turns back.
      damp = vel;
      p = smoothDamp(p, edge, damp, elasticity, dt);
      vel = damp;
      if (std::fabs(edge - p) < 0.01f) {  // close enough: rest exactly on the edge
        p = edge;
        vel = damp = 0;
      }
      continue;
    }
    // A snapping axis stops coasting at its own speed limit and then settles on a stop; a plain
    // axis coasts until kStopSpeed.
    if (inertia && std::fabs(vel) >= (step > 0 ? kSnapSpeed : kStopSpeed)) {
      // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves
      // half the speed after half a second.
      vel *= std::pow(decelerationRate, dt);
      p += vel * dt;
      continue;
    }
    if (!inertia && !(step > 0)) vel = 0;
    if (step > 0) {
      // Settle onto the nearest multiple of the snap interval.
      // The end of a list that is not a whole number of steps long is a stop too.
      float lo = p + (axis ? v.yMax - cb.yMax : v.xMax - cb.xMax), hi = p + (axis ? v.yMin - cb.yMin : v.xMin - cb.xMin);
      // With steps of 100, a position of -260 aims for -300; if the list ends at -270, it stops
      // there instead.
      float target = std::clamp(std::round(p / step) * step, std::min(lo, hi), std::max(lo, hi));
      // Only the first snapping frame takes over the coasting speed. Afterwards `damp` carries the
      // motion, since `vel` is zeroed below.
      if (!snapping_) damp = vel;
      snapping_ = true;
      p = smoothDamp(p, target, damp, snapTime, dt);
      vel = 0;
      // The spring would creep towards its target without arriving, so the last hundredth is
      // skipped; zeroing `damp` also lets the check after the loop end the snap.
      if (std::fabs(p - target) < 0.01f) {
        p = target;
        damp = 0;
      }
    } else {
      vel = 0;
    }
  }
  if (velocity.x == 0 && velocity.y == 0 && dampVel_.x == 0 && dampVel_.y == 0) snapping_ = false;
  c->anchoredPosition = pos;
  // Needs the new position in place, because boundsOffset() measures the content as it now stands.
  if (movementType == MovementType::Clamped) c->anchoredPosition += boundsOffset();
}

void ScrollRect::read(const Fields& f) {
  if (f.has("content")) f.ref("content", content);
  if (f.has("viewport")) f.ref("viewport", viewport);
  horizontal = f.getBool("horizontal", horizontal);
  vertical = f.getBool("vertical", vertical);
  // A missing key selects Elastic, whatever the component held before.
  std::string m = f.getString("movementType", "Elastic");
  if (m == "Elastic") movementType = MovementType::Elastic;
  else if (m == "Clamped") movementType = MovementType::Clamped;
  else if (m == "Unrestricted") movementType = MovementType::Unrestricted;
  else f.fail("movementType", "use \"Elastic\", \"Clamped\" or \"Unrestricted\"");
  elasticity = f.getFloat("elasticity", elasticity);
  inertia = f.getBool("inertia", inertia);
  // A rate above 1 would make the list speed up while coasting.
  decelerationRate = clamp01(f.getFloat("decelerationRate", decelerationRate));
  scrollSensitivity = f.getFloat("scrollSensitivity", scrollSensitivity);
  snap = f.getVec2("snap", snap);
  snapTime = f.getFloat("snapTime", snapTime);
}

// --- EventTrigger -------------------------------------------------------------------

unsigned EventTrigger::pointerEvents() const {
  unsigned bits = 0;
  if (down.listenerCount()) bits |= PointerEvents::Down;
  // A trigger with only `up` calls claims the press as well, since a release belongs to a press.
  if (up.listenerCount()) bits |= PointerEvents::Down | PointerEvents::Up;
  if (click.listenerCount()) bits |= PointerEvents::Click;
  // One bit covers the three drag stages, so a listener on any of them claims the whole drag.
  if (beginDrag.listenerCount() || drag.listenerCount() || endDrag.listenerCount()) bits |= PointerEvents::Drag;
  return bits;
}

void EventTrigger::read(const Fields& f) {
  readCalls(f, "down", down.calls);
  readCalls(f, "up", up.calls);
  readCalls(f, "click", click.calls);
  readCalls(f, "beginDrag", beginDrag.calls);
  readCalls(f, "drag", drag.calls);
  readCalls(f, "endDrag", endDrag.calls);
}

// --- file readers ---------------------------------------------------------------------

namespace {
void readGraphic(Graphic& g, const Fields& f) {
  g.color = f.getColor("color", g.color);
  g.raycastTarget = f.getBool("raycastTarget", g.raycastTarget);
}
TextAnchor anchorField(const Fields& f, std::string_view key, TextAnchor def) {
  // A missing key keeps the default, while a key with an unknown name is an error.
  if (!f.has(key)) return def;
  TextAnchor a;
  if (!parseTextAnchor(f.getString(key), a)) f.fail(key, "use an anchor name from \"UpperLeft\" to \"LowerRight\"");
  return a;
}
}  // namespace

FC_COMPONENT(RectTransform, [](RectTransform& r, const Fields& f) {
  r.anchorMin = f.getVec2("anchorMin", r.anchorMin);
  r.anchorMax = f.getVec2("anchorMax", r.anchorMax);
  r.pivot = f.getVec2("pivot", r.pivot);
  r.anchoredPosition = f.getVec2("anchoredPosition", r.anchoredPosition);
  r.size = f.getVec2("size", r.size);
  // Stretching overrides the anchors read above and makes the size zero unless the file gives one,
  // so the default size does not leak in.
  if (f.getBool("stretch", false)) {
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = f.getVec2("size", Vec2{});
  }
  // Checked last, so it judges the anchors after stretching; equal anchors are allowed.
  if (r.anchorMax.x < r.anchorMin.x || r.anchorMax.y < r.anchorMin.y) f.fail("anchorMax", "anchorMax must not be below anchorMin");
});

FC_COMPONENT(Canvas, [](Canvas& c, const Fields& f) {
  c.referenceResolution = f.getVec2("referenceResolution", c.referenceResolution);
  // Written as a negated test so that NaN is refused along with zero and negative sides.
  if (!(c.referenceResolution.x > 0 && c.referenceResolution.y > 0)) f.fail("referenceResolution", "both sides must be > 0");
  std::string m = f.getString("scaleMode", "ScaleWithScreenSize");
  if (m == "ScaleWithScreenSize") c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  else if (m == "Expand") c.scaleMode = CanvasScaleMode::Expand;
  else if (m == "ConstantPixelSize") c.scaleMode = CanvasScaleMode::ConstantPixelSize;
  else f.fail("scaleMode", "use \"ScaleWithScreenSize\", \"Expand\" or \"ConstantPixelSize\"");
  c.matchWidthOrHeight = clamp01(f.getFloat("matchWidthOrHeight", c.matchWidthOrHeight));
  c.sortOrder = f.getInt("sortOrder", c.sortOrder);
});

FC_COMPONENT(CanvasGroup, [](CanvasGroup& g, const Fields& f) {
  g.alpha = clamp01(f.getFloat("alpha", g.alpha));
  g.interactable = f.getBool("interactable", g.interactable);
  g.blocksRaycasts = f.getBool("blocksRaycasts", g.blocksRaycasts);
});

FC_COMPONENT(RectMask);

FC_COMPONENT(Image, [](Image& im, const Fields& f) {
  readGraphic(im, f);
  im.sprite = f.getString("sprite", im.sprite);
  im.preserveAspect = f.getBool("preserveAspect", im.preserveAspect);
  if (f.has("fillMethod") && !parseFillMethod(f.getString("fillMethod"), im.fillMethod))
    f.fail("fillMethod", "use \"None\", \"Horizontal\", \"Vertical\" or \"Radial360\"");
  // An origin outside 0 to 3 is pulled into range instead of being reported.
  im.fillOrigin = std::clamp(f.getInt("fillOrigin", im.fillOrigin), 0, 3);
  im.fillClockwise = f.getBool("fillClockwise", im.fillClockwise);
  im.fillAmount = clamp01(f.getFloat("fillAmount", im.fillAmount));
  // Comes after the sprite has been read, since the size depends on it. A failure is a warning,
  // and loading goes on.
  if (f.getBool("nativeSize", false) && !im.setNativeSize())
    logWarn("UI", f.where(), ": nativeSize needs a RectTransform and a readable sprite '", im.sprite, "'");
});

FC_COMPONENT(Label, [](Label& l, const Fields& f) {
  readGraphic(l, f);
  l.text = f.getString("text", l.text);
  l.fontSize = f.getFloat("fontSize", l.fontSize);
  // layoutText falls back to this size wherever no size tag applies, so it has to be usable by
  // itself.
  if (!(l.fontSize > 0)) f.fail("fontSize", "must be > 0");
  l.font = f.getString("font", l.font);
  l.bold = f.getBool("bold", l.bold);
  l.alignment = anchorField(f, "alignment", l.alignment);
  l.wrap = f.getBool("wrap", l.wrap);
  l.richText = f.getBool("richText", l.richText);
  l.lineSpacing = f.getFloat("lineSpacing", l.lineSpacing);
  if (!(l.lineSpacing > 0)) f.fail("lineSpacing", "must be > 0");
  l.fit = f.getBool("fit", l.fit);
  l.minFontSize = f.getFloat("minFontSize", l.minFontSize);
  if (!(l.minFontSize >= 0)) f.fail("minFontSize", "must be >= 0 (0 = 0.6 x fontSize)");
});

FC_COMPONENT(LayoutGroup, [](LayoutGroup& g, const Fields& f) {
  std::string k = f.getString("kind", "Vertical");
  if (k == "Vertical") g.kind = LayoutKind::Vertical;
  else if (k == "Horizontal") g.kind = LayoutKind::Horizontal;
  else if (k == "Grid") g.kind = LayoutKind::Grid;
  else f.fail("kind", "use \"Vertical\", \"Horizontal\" or \"Grid\"");
  g.spacing = f.getVec2("spacing", g.spacing);
  if (f.has("padding")) {
    auto p = f.getFloats("padding");
    if (p.size() != 4) f.fail("padding", "give [left, right, top, bottom]");
    g.padLeft = p[0], g.padRight = p[1], g.padTop = p[2], g.padBottom = p[3];
  }
  g.cellSize = f.getVec2("cellSize", g.cellSize);
  // A negative column count is read as 0.
  g.columns = std::max(0, f.getInt("columns", g.columns));
  g.childAlignment = anchorField(f, "childAlignment", g.childAlignment);
  g.controlChildWidth = f.getBool("controlChildWidth", g.controlChildWidth);
  g.controlChildHeight = f.getBool("controlChildHeight", g.controlChildHeight);
  g.fitContent = f.getBool("fitContent", g.fitContent);
});

FC_COMPONENT(Button, [](Button& b, const Fields& f) { b.read(f); });
FC_COMPONENT(Toggle, [](Toggle& t, const Fields& f) { t.read(f); });
// The file does not list the members: each toggle adds itself to its group in awake() or
// applyVisual().
FC_COMPONENT(ToggleGroup, [](ToggleGroup& g, const Fields& f) { g.allowSwitchOff = f.getBool("allowSwitchOff", g.allowSwitchOff); });
FC_COMPONENT(Slider, [](Slider& s, const Fields& f) { s.read(f); });
FC_COMPONENT(ScrollRect, [](ScrollRect& s, const Fields& f) { s.read(f); });
FC_COMPONENT(EventTrigger, [](EventTrigger& e, const Fields& f) { e.read(f); });

}  // namespace eng

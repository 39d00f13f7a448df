/*
 * Turns queued device events into per-frame input state that game code polls, and into pointer
 * samples for the UI and listeners. push() only queues; process(), hooked into Phase::Input by
 * attach(), clears the last frame's edges, applies the queue in order and then derives pad edges
 * and smoothed key axes. One static State holds everything, so the getters give the same answer
 * until the next process() or reset(). The left mouse button is also tracked as touch 0, beside
 * fingers numbered from 1. InputBinding sits on top and turns a named button into pointer
 * callbacks on its node.
 */
#include "platform/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIWidgets.h"

namespace eng {
namespace {

// The Count enumerators size the bitsets below and serve as bounds in the getters and event cases,
// so Count has to stay last in each enum.
constexpr size_t kKeys = size_t(Key::Count);
constexpr size_t kMouse = size_t(MouseButton::Count);
constexpr size_t kPads = size_t(PadButton::Count);

// A named button is held when any one of its keys or pad buttons is held.
struct Binding {
  std::vector<Key> keys;
  std::vector<PadButton> pads;
};

// Smoothed key direction in -1..1; the stick is not mixed in here but chosen over it in getAxis().
struct Axis {
  float value = 0;
};

// Bitsets named Down and Up hold edges that live for one frame, while `keys`, `mouse` and `pad`
// hold levels that last until an event changes them. `padPrev` keeps the pad buttons of the
// previous frame for comparison.
struct State {
  std::vector<InputEvent> queue;
  std::vector<Touch> touches;
  // device finger id -> our id (1..)
  std::map<int64_t, int> fingerIds;
  std::bitset<kKeys> keys, keysDown, keysUp;
  std::bitset<kMouse> mouse, mouseDown, mouseUp;
  uint32_t padPrev = 0;
  uint32_t padDown = 0, padUp = 0;
  GamepadState pad;
  Vec2 mousePos, scroll;
  Axis horizontal, vertical;
  std::map<std::string, Binding, std::less<>> bindings;
  std::vector<std::pair<uint64_t, std::function<void(const PointerSample&)>>> listeners;
  uint64_t nextListener = 1;
};

// One control may serve several names: pad A answers to both Fire and Submit, so a single press
// triggers both.
std::map<std::string, Binding, std::less<>> defaultBindings() {
  using K = Key;
  using P = PadButton;
  return {
      {"Fire", {{K::Space, K::J}, {P::A, P::RightTrigger}}},
      {"Skill1", {{K::Num1, K::K}, {P::X}}},
      {"Skill2", {{K::Num2, K::L}, {P::Y}}},
      {"Skill3", {{K::Num3, K::U}, {P::B}}},
      {"Pet", {{K::Q, K::I}, {P::RightShoulder}}},
      {"Submit", {{K::Return}, {P::A}}},
      {"Cancel", {{K::Escape, K::Backspace}, {P::Back, P::Start}}},
      {"Map", {{K::M}, {P::LeftShoulder}}},
  };
}

// Built on first use with the default bindings in place. A plain State has none, so reset() has to
// install them again.
State& st() {
  static State s = [] {
    State x;
    x.bindings = defaultBindings();
    return x;
  }();
  return s;
}

// The UI toolkit hears every pointer first (its buttons sit above the game).
void toUi(const PointerSample& p) {
  // Mouse samples carry finger id 0 in this code, but the UI knows the mouse as kMousePointer, so
  // the id is translated here.
  int id = p.mouse ? kMousePointer : p.fingerId;
  switch (p.kind) {
    case PointerSample::Kind::Down: UISystem::pointerDown(id, p.position); break;
    case PointerSample::Kind::Move: UISystem::pointerMove(id, p.position); break;
    case PointerSample::Kind::Up: UISystem::pointerUp(id, p.position); break;
    case PointerSample::Kind::Cancel: UISystem::pointerCancel(id); break;
    case PointerSample::Kind::Scroll: UISystem::scroll(p.position, p.scroll); break;
  }
}

// The UI and each listener have their own try block, so an exception from one is logged and the
// rest still hear the sample. Because the loop runs over a copy, a listener removed during the
// call still gets this sample and one added meanwhile waits for the next.
void notify(const PointerSample& p) {
  try {
    toUi(p);
  } catch (const std::exception& ex) {
    log("INPUT", "UI pointer handling failed: ", ex.what());
  }
  // Copy: a listener may add or remove listeners.
  auto ls = st().listeners;
  for (auto& [id, fn] : ls) {
    try {
      fn(p);
    } catch (const std::exception& ex) {
      log("INPUT", "pointer listener failed: ", ex.what());
    }
  }
}

// Skips finished touches, which stay in the list until the next process(). A late move or end for
// such a finger therefore finds nothing and is ignored.
Touch* findTouch(int id) {
  for (auto& t : st().touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

// Gives a device finger the lowest free id. With ids 1 and 2 in use the next finger gets 3; once
// finger 1 has lifted, a new one gets 1 again. Id 0 is not handed out because it stands for the
// mouse.
int allocFinger(int64_t device) {
  auto& s = st();
  if (auto it = s.fingerIds.find(device); it != s.fingerIds.end()) return it->second;
  int id = 1;
  for (;;) {
    bool used = false;
    for (auto& [d, f] : s.fingerIds) used |= f == id;
    if (!used) break;
    ++id;
  }
  s.fingerIds[device] = id;
  return id;
}

void touchDown(int id, Vec2 p, bool mouse) {
  auto& s = st();
  // A second down for a held finger (lost up event) restarts it.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == id; }),
                  s.touches.end());
  Touch t;
  t.fingerId = id;
  t.position = t.startPosition = p;
  t.startTime = Time::unscaledTime;
  t.phase = TouchPhase::Began;
  s.touches.push_back(t);
  notify({PointerSample::Kind::Down, id, mouse, p, {}});
}

void touchMove(int id, Vec2 p, bool mouse) {
  Touch* t = findTouch(id);
  if (!t) return;
  // Adds up, since several moves may arrive in one frame: three moves of 2 px report 6 px.
  // process() sets it back to zero for the next frame.
  t->deltaPosition = t->deltaPosition + (p - t->position);
  t->position = p;
  // A touch that begins and moves in the same frame keeps Began, or pollers would miss the press.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  notify({PointerSample::Kind::Move, id, mouse, p, {}});
}

// Ends a touch; one that began this frame ends next frame so the press is seen.
void touchEnd(int id, Vec2 p, bool mouse, bool cancel, std::vector<InputEvent>& later, const InputEvent& e) {
  Touch* t = findTouch(id);
  if (!t) return;
  if (t->phase == TouchPhase::Began) {
    later.push_back(e);
    return;
  }
  t->deltaPosition = t->deltaPosition + (p - t->position);
  t->position = p;
  t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  notify({cancel ? PointerSample::Kind::Cancel : PointerSample::Kind::Up, id, mouse, p, {}});
}

float stepAxis(float v, float target, float dt) {
  if (target != 0 && v * target < 0) v = 0;  // snap through zero on reversal
  float rate = target != 0 ? Input::kAxisSensitivity : Input::kAxisGravity;
  float d = target - v;
  float stepv = rate * dt;
  if (std::fabs(d) <= stepv) return target;
  return v + (d > 0 ? stepv : -stepv);
}

// Opposite keys cancel out to 0, and holding both keys of one side still counts as 1.
float keyDir(const State& s, Key neg1, Key neg2, Key pos1, Key pos2) {
  float d = 0;
  if (s.keys[size_t(pos1)] || s.keys[size_t(pos2)]) d += 1;
  if (s.keys[size_t(neg1)] || s.keys[size_t(neg2)]) d -= 1;
  return d;
}

// Values inside the dead zone become exactly 0, which getAxis() tests for; values outside pass
// unscaled.
float dead(float v) { return std::fabs(v) < Input::kStickDeadZone ? 0.f : v; }

// Releases every held control after a focus loss, because the matching up events may not arrive.
// Held keys and mouse buttons get an up edge and live touches are cancelled, with a sample sent
// for each. `padPrev` is left alone, so the comparison at the end of process() reports the cleared
// pad buttons as released.
void releaseAll(State& s) {
  for (size_t k = 0; k < kKeys; ++k)
    if (s.keys[k]) s.keysUp.set(k);
  s.keys.reset();
  for (size_t b = 0; b < kMouse; ++b)
    if (s.mouse[b]) s.mouseUp.set(b);
  s.mouse.reset();
  for (auto& t : s.touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.phase = TouchPhase::Canceled;
      notify({PointerSample::Kind::Cancel, t.fingerId, t.fingerId == 0, t.position, {}});
    }
  s.fingerIds.clear();
  s.pad.buttons = 0;
  s.pad.leftStick = s.pad.rightStick = {};
  s.pad.leftTrigger = s.pad.rightTrigger = 0;
}

// Derives both trigger button bits from the analog values, so bindings can use a trigger like a
// button. It runs after each axis event and overwrites whatever those two bits held.
void setTriggerButton(GamepadState& p) {
  auto setBit = [&](PadButton b, bool on) {
    if (on)
      p.buttons |= 1u << unsigned(b);
    else
      p.buttons &= ~(1u << unsigned(b));
  };
  setBit(PadButton::LeftTrigger, p.leftTrigger > Input::kTriggerPressed);
  setBit(PadButton::RightTrigger, p.rightTrigger > Input::kTriggerPressed);
}

}  // namespace

Key keyFromName(std::string_view name) {
  std::string n;
  for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
  // Letters, digits and function keys are computed as offsets, which relies on their enumerators
  // being consecutive: "c" is Key::A + 2 and "f12" is Key::F1 + 11. "f13" fails the range test and
  // ends as Unknown.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return Key(uint8_t(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return Key(uint8_t(Key::Num0) + (n[0] - '0'));
  if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) return Key(uint8_t(Key::F1) + (f - 1));
  }
  static const std::map<std::string, Key, std::less<>> names = {
      {"up", Key::Up}, {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right},
      {"space", Key::Space}, {"return", Key::Return}, {"enter", Key::Return}, {"escape", Key::Escape},
      {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"left shift", Key::LeftShift},
      {"right shift", Key::RightShift}, {"left ctrl", Key::LeftCtrl}, {"right ctrl", Key::RightCtrl},
      {"left alt", Key::LeftAlt}, {"right alt", Key::RightAlt}};
  auto it = names.find(n);
  return it == names.end() ? Key::Unknown : it->second;
}

void Input::push(const InputEvent& e) { st().queue.push_back(e); }

// Queues the left stick as two axis events, 0 for x and 1 for y, so it takes the same path as a
// real pad.
void Input::pushStick(float x, float y) {
  for (int axis = 0; axis < 2; ++axis) {
    InputEvent e;
    e.type = InputEvent::Type::PadAxis;
    e.padAxis = axis;
    e.value = axis == 0 ? x : y;
    push(e);
  }
}

// Runs one frame of input. `dt` only drives the key axes; everything else depends on the order of
// the queued events.
void Input::process(float dt) {
  auto& s = st();
  // Last frame's edges and finished touches go.
  s.keysDown.reset();
  s.keysUp.reset();
  s.mouseDown.reset();
  s.mouseUp.reset();
  s.scroll = {};
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) {
                                   return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  s.touches.end());
  // Surviving touches start as Stationary with no movement; a move event in this frame then raises
  // the phase to Moved.
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }

  std::vector<InputEvent> events;
  // Swapping empties the queue before any callback runs. Events pushed by a listener land in the
  // fresh queue for the next frame and cannot invalidate the reference `e`.
  events.swap(s.queue);
  std::vector<InputEvent> later;  // ends of touches that began this frame
  using T = InputEvent::Type;
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& e = events[i];
    // Everything after a deferred end of the same finger waits too, so order holds.
    bool deferFinger = false;
    for (auto& l : later) {
      bool sameMouse = (l.type == T::MouseUp) && (e.type == T::MouseDown || e.type == T::MouseUp) &&
                       e.button == MouseButton::Left;
      bool sameFinger = (l.type == T::TouchUp || l.type == T::TouchCancel) &&
                        (e.type == T::TouchDown || e.type == T::TouchMove || e.type == T::TouchUp ||
                         e.type == T::TouchCancel) &&
                        l.finger == e.finger;
      deferFinger |= sameMouse || sameFinger;
    }
    if (deferFinger) {
      later.push_back(e);
      continue;
    }
    switch (e.type) {
      case T::TouchDown: {
        touchSupported = true;
        int id = allocFinger(e.finger);
        touchDown(id, e.position, false);
        break;
      }
      case T::TouchMove:
        if (auto it = s.fingerIds.find(e.finger); it != s.fingerIds.end()) touchMove(it->second, e.position, false);
        break;
      case T::TouchUp:
      case T::TouchCancel:
        if (auto it = s.fingerIds.find(e.finger); it != s.fingerIds.end()) {
          Touch* t = findTouch(it->second);
          // The finger's id mapping must survive the deferral, because next frame's event looks
          // the finger up again. Were it erased here, that event would be dropped and the touch
          // would stay down.
          if (t && t->phase == TouchPhase::Began) {
            later.push_back(e);
            break;
          }
          touchEnd(it->second, e.position, false, e.type == T::TouchCancel, later, e);
          s.fingerIds.erase(it);
        }
        break;
      case T::MouseDown: {
        size_t b = size_t(e.button);
        if (b >= kMouse) break;
        s.mousePos = e.position;
        // The edge is set only on a real change, so a repeated down event for a held button gives
        // no second press.
        if (!s.mouse[b]) s.mouseDown.set(b);
        s.mouse.set(b);
        if (e.button == MouseButton::Left) touchDown(0, e.position, true);
        break;
      }
      case T::MouseUp: {
        size_t b = size_t(e.button);
        if (b >= kMouse) break;
        if (e.button == MouseButton::Left) {
          Touch* t = findTouch(0);
          // Leaves before the button state is cleared, so getMouseButton() also stays true for
          // this frame and agrees with the touch.
          if (t && t->phase == TouchPhase::Began) {
            later.push_back(e);
            break;
          }
          touchEnd(0, e.position, true, false, later, e);
        }
        s.mousePos = e.position;
        if (s.mouse[b]) s.mouseUp.set(b);
        s.mouse.reset(b);
        break;
      }
      case T::MouseMove:
        s.mousePos = e.position;
        // With the left button held this is a drag of touch 0. Otherwise there is no touch to
        // update and the sample goes out directly, as hover.
        if (s.mouse[size_t(MouseButton::Left)])
          touchMove(0, e.position, true);
        else
          notify({PointerSample::Kind::Move, 0, true, e.position, {}});
        break;
      case T::MouseWheel:
        s.scroll = s.scroll + e.wheel;
        notify({PointerSample::Kind::Scroll, 0, true, s.mousePos, e.wheel});
        break;
      case T::KeyDown: {
        size_t k = size_t(e.key);
        if (k == 0 || k >= kKeys) break;
        // Key repeat sends further down events for a held key, and those set no edge. A key
        // pressed and released within one frame shows both edges while getKey() is already false.
        if (!s.keys[k]) s.keysDown.set(k);
        s.keys.set(k);
        break;
      }
      case T::KeyUp: {
        size_t k = size_t(e.key);
        if (k == 0 || k >= kKeys) break;
        if (s.keys[k]) s.keysUp.set(k);
        s.keys.reset(k);
        break;
      }
      case T::PadConnect:
        if (!s.pad.connected) log("INPUT", "gamepad connected: ", e.text.empty() ? "(unnamed)" : e.text);
        s.pad.connected = true;
        s.pad.name = e.text;
        break;
      case T::PadDisconnect:
        if (s.pad.connected) log("INPUT", "gamepad disconnected");
        // The fresh state has no buttons set, so buttons held at that moment show up as released
        // in the comparison below.
        s.pad = GamepadState{};
        break;
      case T::PadButtonDown:
        if (size_t(e.padButton) < kPads) s.pad.buttons |= 1u << unsigned(e.padButton);
        break;
      case T::PadButtonUp:
        if (size_t(e.padButton) < kPads) s.pad.buttons &= ~(1u << unsigned(e.padButton));
        break;
      case T::PadAxis: {
        float v = std::clamp(e.value, -1.f, 1.f);
        switch (e.padAxis) {
          case 0: s.pad.leftStick.x = v; break;
          case 1: s.pad.leftStick.y = v; break;
          case 2: s.pad.rightStick.x = v; break;
          case 3: s.pad.rightStick.y = v; break;
          // Triggers are kept in 0..1, so a negative reading counts as not pressed.
          case 4: s.pad.leftTrigger = std::max(0.f, v); break;
          case 5: s.pad.rightTrigger = std::max(0.f, v); break;
          default: break;
        }
        setTriggerButton(s.pad);
        break;
      }
      case T::FocusLost:
        releaseAll(s);
        break;
    }
  }
  // Deferred ends are the first events of the next frame.
  s.queue.insert(s.queue.begin(), later.begin(), later.end());

  // Edges compare the final button bits with the previous frame: 0011 before and 0101 now give
  // down 0100 and up 0010.
  s.padDown = s.pad.buttons & ~s.padPrev;
  s.padUp = s.padPrev & ~s.pad.buttons;
  s.padPrev = s.pad.buttons;

  float h = keyDir(s, Key::A, Key::Left, Key::D, Key::Right);
  float v = keyDir(s, Key::S, Key::Down, Key::W, Key::Up);
  s.horizontal.value = stepAxis(s.horizontal.value, h, dt);
  s.vertical.value = stepAxis(s.vertical.value, v, dt);
}

namespace {
// The world that carries the hook; the token dies with the hook, so a world
// at a recycled address is not mistaken for the old one.
World* gHooked = nullptr;
std::weak_ptr<int> gHookAlive;
uint64_t gHookId = 0;
}  // namespace

// Calling it again for the same world returns the existing hook id, so process() is not run twice
// a frame. The hook ignores its own argument and passes unscaled time, which keeps the key axes
// independent of the time scale.
uint64_t Input::attach(World& w) {
  if (gHooked == &w && !gHookAlive.expired()) return gHookId;
  auto token = std::make_shared<int>(0);
  gHookAlive = token;
  gHooked = &w;
  gHookId = w.addHook(Phase::Input, [token](float) { Input::process(Time::unscaledDeltaTime); });
  return gHookId;
}

uint64_t Input::addPointerListener(std::function<void(const PointerSample&)> fn) {
  auto& s = st();
  uint64_t id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(fn));
  return id;
}

void Input::removePointerListener(uint64_t id) {
  auto& l = st().listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.first == id; }), l.end());
}

// Drops state, queue and listeners but not the world hook, so an attached world goes on calling
// process().
void Input::reset() {
  st() = State{};
  st().bindings = defaultBindings();
  touchSupported = false;
}

// Finished touches stay listed with Ended or Canceled until the next process(), which gives
// pollers one frame to see them.
const std::vector<Touch>& Input::touches() { return st().touches; }
Vec2 Input::mousePosition() { return st().mousePos; }
Vec2 Input::mouseScrollDelta() { return st().scroll; }
bool Input::getMouseButton(MouseButton b) { return size_t(b) < kMouse && st().mouse[size_t(b)]; }
bool Input::getMouseButtonDown(MouseButton b) { return size_t(b) < kMouse && st().mouseDown[size_t(b)]; }
bool Input::getMouseButtonUp(MouseButton b) { return size_t(b) < kMouse && st().mouseUp[size_t(b)]; }
bool Input::getKey(Key k) { return size_t(k) < kKeys && st().keys[size_t(k)]; }
bool Input::getKeyDown(Key k) { return size_t(k) < kKeys && st().keysDown[size_t(k)]; }
bool Input::getKeyUp(Key k) { return size_t(k) < kKeys && st().keysUp[size_t(k)]; }
bool Input::anyKeyDown() { return st().keysDown.any() || st().mouseDown.any() || st().padDown != 0; }

// A stick outside its dead zone wins over the keys; they are not added. Unknown names give 0.
float Input::getAxis(std::string_view name) {
  auto& s = st();
  if (name == "Horizontal") {
    float stick = dead(s.pad.leftStick.x);
    return stick != 0 ? stick : s.horizontal.value;
  }
  if (name == "Vertical") {
    float stick = dead(s.pad.leftStick.y);
    return stick != 0 ? stick : s.vertical.value;
  }
  return 0;
}

// Same choice as getAxis(), but the keys give -1, 0 or 1 at once instead of the smoothed value.
float Input::getAxisRaw(std::string_view name) {
  auto& s = st();
  if (name == "Horizontal") {
    float stick = dead(s.pad.leftStick.x);
    return stick != 0 ? stick : keyDir(s, Key::A, Key::Left, Key::D, Key::Right);
  }
  if (name == "Vertical") {
    float stick = dead(s.pad.leftStick.y);
    return stick != 0 ? stick : keyDir(s, Key::S, Key::Down, Key::W, Key::Up);
  }
  return 0;
}

namespace {
// Applies the given tests to each key and pad button bound to the name and stops at the first hit.
// An unknown name counts as not pressed.
template <class KeyTest, class PadTest>
bool anyBound(std::string_view name, KeyTest kt, PadTest pt) {
  auto& s = st();
  auto it = s.bindings.find(name);
  if (it == s.bindings.end()) return false;
  for (Key k : it->second.keys)
    if (kt(k)) return true;
  for (PadButton p : it->second.pads)
    if (pt(p)) return true;
  return false;
}
}  // namespace

bool Input::getButton(std::string_view name) {
  return anyBound(name, [](Key k) { return getKey(k); }, [](PadButton p) { return st().pad.held(p); });
}
// Any bound control going down counts, even while another one is held: with Space down, pressing J
// reports Fire again.
bool Input::getButtonDown(std::string_view name) {
  return anyBound(name, [](Key k) { return getKeyDown(k); }, [](PadButton p) { return getPadButtonDown(p); });
}
bool Input::getButtonUp(std::string_view name) {
  return anyBound(name, [](Key k) { return getKeyUp(k); }, [](PadButton p) { return getPadButtonUp(p); });
}
// Replaces the whole binding of that name, defaults included, so pass the keys and pad buttons
// that should remain.
void Input::bindButton(const std::string& name, std::vector<Key> keys, std::vector<PadButton> pads) {
  st().bindings[name] = Binding{std::move(keys), std::move(pads)};
}

const GamepadState& Input::gamepad() { return st().pad; }
bool Input::getPadButtonDown(PadButton b) { return st().padDown & (1u << unsigned(b)); }
bool Input::getPadButtonUp(PadButton b) { return st().padUp & (1u << unsigned(b)); }

// --- InputBinding ----------------------------------------------------------------

namespace {
// Builds a pointer event as if the mouse had pressed the node at its own screen position. A node
// without a RectTransform keeps the default position.
PointerEvent bindingEvent(Node* n) {
  PointerEvent e;
  e.pointerId = kMousePointer;
  if (auto* rt = n->getComponent<RectTransform>()) e.position = e.pressPosition = rt->screenPosition();
  e.pressTime = Time::unscaledTime;
  e.hit = e.pressed = Ref<Node>(n);
  return e;
}
}  // namespace

void InputBinding::update() {
  if (button.empty()) return;
  Node* n = node();
  // `held_` filters the extra down edges that a second bound control gives, so handlers get one
  // press per hold.
  if (Input::getButtonDown(button) && !held_) {
    held_ = true;
    PointerEvent e = bindingEvent(n);
    for (PointerHandler* h : n->getComponents<PointerHandler>()) {
      // A Button acts on press() right away and gets no Down event; other handlers get Down if
      // they ask for it.
      if (auto* b = dynamic_cast<Button*>(h)) {
        b->press();
        continue;
      }
      if (h->pointerEvents() & PointerEvents::Down) h->onPointerDown(e);
    }
  }
  // Tests the level, not the up edge, so the release waits until the last bound control is let go.
  // A tap that starts and ends within one frame is pressed and released in this same call.
  if (held_ && !Input::getButton(button)) onDisable();
}

// Doubles as the release step of update(), so a node disabled while held still sends its Up and
// Click. `held_` is cleared before any handler runs, so a nested call returns at once.
void InputBinding::onDisable() {
  if (!held_) return;
  held_ = false;
  PointerEvent e = bindingEvent(node());
  for (PointerHandler* h : node()->getComponents<PointerHandler>()) {
    if (dynamic_cast<Button*>(h)) continue;
    if (h->pointerEvents() & PointerEvents::Up) h->onPointerUp(e);
    if (h->pointerEvents() & PointerEvents::Click) h->onPointerClick(e);
  }
}

FC_COMPONENT(InputBinding, [](InputBinding& b, const Fields& f) { b.button = f.getString("button"); });

}  // namespace eng

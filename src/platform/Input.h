#pragma once
// The engine's input service: touches, mouse, keyboard, gamepad and the
// keyboard axes, read by game code through class-wide getters.
//
// One queue: the desktop backend (or a test) pushes device events with
// Input::push; Input::process applies them once per frame in World
// Phase::Input (Input::attach adds that hook). Between two process calls the
// state is frozen, so every reader in a frame sees the same picture.
//
// Screen positions are pixels with the origin at the bottom-left and y up,
// the same space as Camera::worldToScreenPoint and the UI toolkit.
//
// Touches. The mouse's left button acts as finger 0 (press = Began, motion
// while held = Moved, release = Ended); real touch-screen fingers get ids 1 and
// up, the smallest free id at the moment they go down. A touch reported Ended
// or Canceled stays in touches() for exactly one frame, then is dropped; a
// held touch that did not move in a frame reads Stationary. Several events of
// one finger within a frame fold into one Touch: Began wins over Moved, and a
// finger that goes down and up in the same frame reads Began that frame and
// Ended the next (so a quick tap is never lost).
//
// Axes "Horizontal" and "Vertical" (-1..1). Keyboard: A/D and Left/Right,
// S/W and Down/Up. The value eases towards the pressed direction at
// kAxisSensitivity units per second, back to 0 at kAxisGravity per second when
// released, and snaps through 0 when the opposite direction is pressed. A
// gamepad left stick outside kStickDeadZone overrides the keyboard value.
// getAxisRaw gives -1, 0 or 1 from the keys (or the stick value).
//
// Pointers. Every touch change (and mouse hover and wheel) is also handed, in
// event order, to the UI toolkit's pointer entry points (the mouse as its
// kMousePointer, fingers by id) and then to the pointer listeners.
//
// Named buttons the game reads (getButton/Down/Up), each a set of keys and
// gamepad buttons (bindButton replaces a binding):
//   "Fire"    Space, J          | pad A, right trigger
//   "Skill1"  1, K              | pad X
//   "Skill2"  2, L              | pad Y
//   "Skill3"  3, U              | pad B
//   "Pet"     Q, I              | pad right shoulder
//   "Submit"  Return            | pad A
//   "Cancel"  Escape, Backspace | pad Back, pad Start
//   "Map"     M                 | pad left shoulder
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;          ///< 0 = the mouse, 1.. = touch-screen fingers
  Vec2 position;             ///< [px]
  Vec2 deltaPosition;        ///< movement since the previous frame [px]
  Vec2 startPosition;        ///< where the finger went down [px]
  double startTime = 0;      ///< Time::unscaledTime when it went down [s]
  TouchPhase phase = TouchPhase::Began;
};

/// Keys the game and the desktop shell use (the backend maps device keys onto these).
enum class Key : uint8_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Up, Down, Left, Right,
  Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
/// "a", "space", "f11", "up", ... -> Key (Unknown when not known).
Key keyFromName(std::string_view name);

enum class MouseButton : uint8_t { Left, Right, Middle, Count };

/// Buttons of a gamepad in the common controller layout; the triggers read as
/// buttons when pressed past half-way.
enum class PadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger, Count
};

struct GamepadState {
  bool connected = false;
  std::string name;
  Vec2 leftStick;            ///< -1..1, x right, y up
  Vec2 rightStick;           ///< -1..1, x right, y up
  float leftTrigger = 0;     ///< 0..1
  float rightTrigger = 0;    ///< 0..1
  uint32_t buttons = 0;      ///< bit per PadButton
  bool held(PadButton b) const { return buttons & (1u << unsigned(b)); }
};

/// One raw device event. Fill the fields the type names; the rest are ignored.
struct InputEvent {
  enum class Type {
    TouchDown, TouchMove, TouchUp, TouchCancel,  ///< finger (device finger id), position
    MouseDown, MouseUp,                          ///< button, position
    MouseMove,                                   ///< position
    MouseWheel,                                  ///< wheel (steps, y up)
    KeyDown, KeyUp,                              ///< key
    PadConnect, PadDisconnect,                   ///< text = pad name
    PadButtonDown, PadButtonUp,                  ///< padButton
    PadAxis,                                     ///< padAxis 0 lx,1 ly,2 rx,3 ry,4 lt,5 rt; value -1..1 (y up)
    FocusLost,                                   ///< every held key, button and touch is released/cancelled
  };
  Type type = Type::MouseMove;
  int64_t finger = 0;        ///< device finger id (any value; the service maps it to 1..)
  Vec2 position;             ///< [px], bottom-left origin
  MouseButton button = MouseButton::Left;
  Vec2 wheel;
  Key key = Key::Unknown;
  PadButton padButton = PadButton::A;
  int padAxis = 0;
  float value = 0;
  std::string text;
};

/// What a pointer did this frame, for the UI toolkit's pointer entry points.
struct PointerSample {
  enum class Kind { Down, Move, Up, Cancel, Scroll };
  Kind kind = Kind::Move;
  int fingerId = 0;          ///< as in Touch (0 = mouse)
  bool mouse = false;        ///< true when this is the mouse (any button)
  Vec2 position;             ///< [px]
  Vec2 scroll;               ///< wheel steps (Scroll only)
};

class Input {
 public:
  static constexpr float kAxisSensitivity = 3;  ///< [units/s] towards a pressed direction
  static constexpr float kAxisGravity = 3;      ///< [units/s] back to 0
  static constexpr float kStickDeadZone = 0.2f; ///< stick values below this read 0
  static constexpr float kTriggerPressed = 0.5f;

  // --- feeding ----------------------------------------------------------------
  /// Queues a device event (applied by the next process call).
  static void push(const InputEvent& e);
  /// Queues the gamepad's left stick at (x, y) [-1..1 each; x right, y forward], as a pad driver
  /// reports it: one axis event per axis.
  static void pushStick(float x, float y);
  /// Applies the queue and advances phases and axes by `dt` real seconds.
  static void process(float dt);
  /// Adds process() as a Phase::Input hook of `w` (unscaled frame time) once; returns the hook id.
  /// The hook survives reset().
  static uint64_t attach(World& w);
  /// Called in process() with every pointer change in event order (the UI's entry point).
  /// Returns an id for removePointerListener.
  static uint64_t addPointerListener(std::function<void(const PointerSample&)> fn);
  static void removePointerListener(uint64_t id);
  /// Forgets all state, queued events and listeners (tests, shutdown).
  static void reset();

  // --- touches ------------------------------------------------------------------
  static const std::vector<Touch>& touches();
  static int touchCount() { return int(touches().size()); }
  /// The touch at index i (0 <= i < touchCount()).
  static const Touch& getTouch(int i) { return touches().at(size_t(i)); }
  /// True when this build's input may carry touch-screen fingers (a touch device was seen).
  static inline bool touchSupported = false;

  // --- mouse ----------------------------------------------------------------------
  static Vec2 mousePosition();
  static Vec2 mouseScrollDelta();
  static bool getMouseButton(MouseButton b);
  static bool getMouseButtonDown(MouseButton b);
  static bool getMouseButtonUp(MouseButton b);

  // --- keyboard ---------------------------------------------------------------------
  static bool getKey(Key k);
  static bool getKeyDown(Key k);
  static bool getKeyUp(Key k);
  static bool anyKeyDown();
  /// "Horizontal" or "Vertical", eased -1..1; 0 for any other name.
  static float getAxis(std::string_view name);
  /// -1, 0 or 1 from the keys, or the stick value past the dead zone.
  static float getAxisRaw(std::string_view name);

  // --- named buttons --------------------------------------------------------------------
  static bool getButton(std::string_view name);
  static bool getButtonDown(std::string_view name);
  static bool getButtonUp(std::string_view name);
  /// Replaces the keys and pad buttons of a named button (a new name is added).
  static void bindButton(const std::string& name, std::vector<Key> keys, std::vector<PadButton> pads);

  // --- gamepad ----------------------------------------------------------------------------
  static const GamepadState& gamepad();
  static bool getPadButtonDown(PadButton b);
  static bool getPadButtonUp(PadButton b);
};

/// Lets a named button (keyboard or gamepad, see Input) work a UI element on
/// its node as a finger would: going down presses it (a Button clicks, other
/// pointer handlers get pointer-down at the element's centre), going up
/// releases it (pointer-up, then a click for non-Button handlers). Only while
/// the node is active. JSON: {"type": "InputBinding", "button": "Fire"}.
class InputBinding : public Behaviour {
 public:
  std::string button;   ///< a named button of Input ("Fire", "Skill1", ...)
  void update() override;
  void onDisable() override;

 private:
  bool held_ = false;
};

}  // namespace eng

/*
 * Turns SDL events into InputEvents and hands them to Input::push. open() stores the window, whose
 * sizes scale mouse points, and takes the first controller that opens; translate() then handles
 * one event per call, including controllers coming and going, and close() releases the controller
 * before its subsystem. pad_ and padId_ change together: with no pad the id is -1, and button and
 * axis events from other controllers are dropped by comparing ids.
 */
#include "platform/desktop/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"

namespace eng::desk {
namespace {

// The range cases need Key's letters, Num1 to Num9 and F1 to F12 to be consecutive: scancode C is
// A + 2, so it gives Key::A + 2. Zero has its own case because SDL places it after 9, not before
// 1.
Key keyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(uint8_t(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key(uint8_t(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Key(uint8_t(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

// On false, `out` is left untouched and the caller drops the event.
bool mouseButton(uint8_t sdl, MouseButton& out) {
  switch (sdl) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
  }
}

// SDL axis order: left x, left y, right x, right y, left trigger, right trigger;
// the same as InputEvent::padAxis. Stick y grows downwards in SDL, upwards here.
float axisValue(uint8_t axis, int16_t v) {
  // Each side is divided by its own limit because int16_t is lopsided: -32768 gives exactly -1 and
  // 32767 exactly 1.
  float f = v < 0 ? float(v) / 32768.0f : float(v) / 32767.0f;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) f = -f;
  return f;
}

}  // namespace

void SdlInput::open(SDL_Window* window) {
  window_ = window;
  // The window is stored first, so mouse and keys still work when this fails.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log("INPUT", "no game controller support: ", SDL_GetError());
    return;
  }
  controllerUp_ = true;
  // A pad that fails to open leaves pad_ null, so the loop goes on to the next device.
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
    if (SDL_IsGameController(i)) openPad(i);
}

void SdlInput::close() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
  // SDL counts subsystem starts, so quit only to match a start that succeeded.
  if (controllerUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllerUp_ = false;
  window_ = nullptr;
}

void SdlInput::openPad(int deviceIndex) {
  pad_ = SDL_GameControllerOpen(deviceIndex);
  if (!pad_) {
    logWarn("INPUT", "game controller ", deviceIndex, " could not be opened: ", SDL_GetError());
    return;
  }
  // Later events name the pad by instance id; the device index can shift as devices come and go.
  padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
  InputEvent ie;
  ie.type = InputEvent::Type::PadConnect;
  const char* name = SDL_GameControllerName(pad_);
  // SDL returns null for a pad without a name.
  ie.text = name ? name : "";
  Input::push(ie);
}

void SdlInput::translate(const SDL_Event& e) {
  // Window points to drawable pixels (SDL's pixels per point: 2 on a HiDPI
  // screen), y flipped to grow upwards. The ratio, not SDL's window size: that
  // size can be stale after a fullscreen switch no window manager carried out.
  auto toScreen = [&](int x, int y) {
    // Without a window these stay 1 and points pass through unscaled.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (window_) {
      SDL_GetWindowSize(window_, &ww, &wh);
      SDL_GL_GetDrawableSize(window_, &dw, &dh);
    }
    // The max() calls prevent a division by zero. With 800 points across 1600 pixels sx is 2, so x
    // = 100 becomes 200.
    float sx = float(std::max(1, dw)) / float(std::max(1, ww)), sy = float(std::max(1, dh)) / float(std::max(1, wh));
    return Vec2{float(x) * sx, float(Screen::height) - float(y) * sy};
  };
  InputEvent ie;
  using T = InputEvent::Type;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // a finger already reported itself
      if (!mouseButton(e.button.button, ie.button)) return;
      ie.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
      ie.position = toScreen(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ie.type = T::MouseMove;
      ie.position = toScreen(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      ie.type = T::MouseWheel;
      ie.wheel = {float(e.wheel.x), float(e.wheel.y)};
      // A flipped wheel reports reversed amounts; negating them restores the usual signs.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) ie.wheel = ie.wheel * -1.0f;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // A touchpad's fingers already move the mouse; only a touch screen touches.
      if (SDL_GetTouchDeviceType(e.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) return;
      ie.type = e.type == SDL_FINGERDOWN ? T::TouchDown : e.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove;
      ie.finger = int64_t(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window from its top, so toScreen is not
      // needed: y = 0.25 on a 1000 px screen becomes 750.
      ie.position = {e.tfinger.x * float(Screen::width), (1.0f - e.tfinger.y) * float(Screen::height)};
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a held key gives a single KeyDown.
      if (e.key.repeat) return;
      ie.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
      ie.key = keyOf(e.key.keysym.scancode);
      if (ie.key == Key::Unknown) return;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, while in the removal event it is an instance id. SDL also
      // announces pads present at startup, so the pad_ check keeps one from being opened twice.
      if (!pad_) openPad(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (!pad_ || e.cdevice.which != padId_) return;
      SDL_GameControllerClose(pad_);
      pad_ = nullptr;
      padId_ = -1;
      ie.type = T::PadDisconnect;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons past the d-pad are refused because the cast below relies on matching order only
      // that far.
      if (e.cbutton.which != padId_ || e.cbutton.button >= SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1) return;
      ie.type = e.type == SDL_CONTROLLERBUTTONDOWN ? T::PadButtonDown : T::PadButtonUp;
      ie.padButton = PadButton(e.cbutton.button);  // same order up to the d-pad
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.which != padId_ || e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
      ie.type = T::PadAxis;
      ie.padAxis = e.caxis.axis;
      ie.value = axisValue(e.caxis.axis, e.caxis.value);
      break;
    default: return;
  }
  // Reached only by cases that break; those that return have dropped the event or, for a new pad,
  // left the push to openPad().
  Input::push(ie);
}

}  // namespace eng::desk

// The input service through the real world's Phase::Input: touches and their
// phases, the eased keyboard axes, named buttons, the gamepad and focus loss.
#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "platform/Input.h"

using eng::Input;
using eng::InputEvent;
using eng::Key;
using eng::PadButton;
using eng::TouchPhase;
using T = InputEvent::Type;

namespace {

// The time step of a frame in these tests. The expected axis values are worked out from it, so
// both must use the same constant.
constexpr float kDt = 1.0f / 55;

// Builds a mouse event at a point; the finger field keeps its default, since the mouse is told
// apart by the event type.
InputEvent mouse(T type, float x, float y) {
  InputEvent e;
  e.type = type;
  e.position = {x, y};
  return e;
}
// Here dev is the device's own id for the finger. The service maps it to a small fingerId, so the
// two numbers must not be mixed up in the expectations.
InputEvent finger(T type, int64_t dev, float x, float y) {
  InputEvent e;
  e.type = type;
  e.finger = dev;
  e.position = {x, y};
  return e;
}
InputEvent key(T type, Key k) {
  InputEvent e;
  e.type = type;
  e.key = k;
  return e;
}
InputEvent pad(T type, PadButton b) {
  InputEvent e;
  e.type = type;
  e.padButton = b;
  return e;
}
// The gamepad test uses index 0 for the stick's horizontal axis, 1 for its vertical axis and 5 for
// the right trigger.
InputEvent axis(int a, float v) {
  InputEvent e;
  e.type = T::PadAxis;
  e.padAxis = a;
  e.value = v;
  return e;
}

// Adds two helpers to the engine fixture. The tests push events, run a frame so that the world's
// step handles the queue, and then read the state through Input's static methods.
class InputTest : public EngineTest {
 protected:
  void frame() { world->step(kDt); }
  // Lists the phases in touch order. Comparing the result with a one-element vector checks the
  // number of touches at the same time.
  std::vector<TouchPhase> phases() {
    std::vector<TouchPhase> out;
    for (auto& t : Input::touches()) out.push_back(t.phase);
    return out;
  }
};

}  // namespace

// Follows one press from Began through Stationary and Moved to Ended, with a frame between the
// stages because a touch shows one phase per frame.
TEST_F(InputTest, MouseIsFingerZeroThroughAllPhases) {
  Input::push(mouse(T::MouseDown, 100, 200));
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).fingerId, 0);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::getMouseButtonDown(eng::MouseButton::Left));

  frame();  // held, not moved
  EXPECT_EQ(phases(), std::vector{TouchPhase::Stationary});
  EXPECT_FALSE(Input::getMouseButtonDown(eng::MouseButton::Left));
  EXPECT_TRUE(Input::getMouseButton(eng::MouseButton::Left));

  // Two moves within a frame merge into one Moved phase. The delta runs from the last frame's
  // position to the final one: 130 - 100 = 30 and 190 - 200 = -10.
  Input::push(mouse(T::MouseMove, 110, 195));
  Input::push(mouse(T::MouseMove, 130, 190));
  frame();
  ASSERT_EQ(phases(), std::vector{TouchPhase::Moved});
  EXPECT_FLOAT_EQ(Input::getTouch(0).deltaPosition.x, 30);
  EXPECT_FLOAT_EQ(Input::getTouch(0).deltaPosition.y, -10);
  EXPECT_FLOAT_EQ(Input::getTouch(0).startPosition.x, 100);

  Input::push(mouse(T::MouseUp, 130, 190));
  frame();
  EXPECT_EQ(phases(), std::vector{TouchPhase::Ended});
  EXPECT_TRUE(Input::getMouseButtonUp(eng::MouseButton::Left));
  // Ended stays readable for one frame, and the touch is removed in the next.
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// A press and release that arrive in the same frame are spread over two, so code that polls once a
// frame misses neither.
TEST_F(InputTest, TapWithinOneFrameIsSeenAsBeganThenEnded) {
  Input::push(finger(T::TouchDown, 77, 10, 10));
  Input::push(finger(T::TouchUp, 77, 12, 10));
  frame();
  ASSERT_EQ(phases(), std::vector{TouchPhase::Began});
  frame();
  ASSERT_EQ(phases(), std::vector{TouchPhase::Ended});
  // The release moved the finger from 10 to 12, and that position is there by the time Ended is
  // shown.
  EXPECT_FLOAT_EQ(Input::getTouch(0).position.x, 12);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// Large device ids become 1 and 2, as 0 belongs to the mouse. A freed id is handed out again,
// while the order of the touches follows arrival and not the id.
TEST_F(InputTest, FingersGetSmallIdsAndReuseFreedOnes) {
  Input::push(finger(T::TouchDown, 900001, 1, 1));
  Input::push(finger(T::TouchDown, 900002, 2, 2));
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).fingerId, 1);
  EXPECT_EQ(Input::getTouch(1).fingerId, 2);
  EXPECT_TRUE(Input::touchSupported);

  Input::push(finger(T::TouchUp, 900001, 1, 1));
  // The first frame shows Ended and the second drops the touch, which frees id 1 for the next
  // finger.
  frame();
  frame();
  Input::push(finger(T::TouchDown, 900003, 3, 3));
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // The finger still held has moved up to index 0 and keeps its id 2. The new one is appended
  // after it with the reused id 1.
  EXPECT_EQ(Input::getTouch(0).fingerId, 2);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::getTouch(1).fingerId, 1);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);

  // Events for a finger that never went down are ignored.
  Input::push(finger(T::TouchMove, 12345, 5, 5));
  Input::push(finger(T::TouchUp, 12345, 5, 5));
  frame();
  EXPECT_EQ(Input::touchCount(), 2);
}

// Checks the eased value against the time held, in a table for presses from rest and then step by
// step for release and reversal.
TEST_F(InputTest, KeyboardAxesEaseSnapAndReturn) {
  struct Case {
    const char* name;
    std::vector<Key> held;
    const char* axis;
    int frames;
    float expected;
  };
  // 3 units per second at 1/55 s per frame.
  const float step = Input::kAxisSensitivity * kDt;
  // One step is 3 / 55, about 0.055. Forty frames would add up to about 2.18, so the long press
  // shows the clamp at -1. Opposite keys held together give a target of 0.
  const std::vector<Case> cases = {
      {"one frame of D", {Key::D}, "Horizontal", 1, step},
      {"five frames of Right", {Key::Right}, "Horizontal", 5, 5 * step},
      {"long press of A reaches -1", {Key::A}, "Horizontal", 40, -1},
      {"W moves Vertical up", {Key::W}, "Vertical", 3, 3 * step},
      {"Down moves Vertical down", {Key::Down}, "Vertical", 2, -2 * step},
      {"left and right cancel", {Key::A, Key::D}, "Horizontal", 10, 0},
      {"unknown axis reads 0", {Key::W}, "Jump", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is static, so it is reset and attached to the world again before each case; keys
    // still held from the last case would otherwise add to the result.
    Input::reset();
    Input::attach(*world);
    for (Key k : c.held) Input::push(key(T::KeyDown, k));
    for (int i = 0; i < c.frames; ++i) frame();
    EXPECT_NEAR(Input::getAxis(c.axis), c.expected, 1e-4);
  }

  // Release: back towards 0 at the gravity rate, then exactly 0.
  Input::reset();
  Input::attach(*world);
  Input::push(key(T::KeyDown, Key::D));
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1);
  Input::push(key(T::KeyUp, Key::D));
  frame();
  // A single frame after the release takes off just one gravity step, while the raw value on the
  // next check drops to 0 at once.
  EXPECT_NEAR(Input::getAxis("Horizontal"), 1 - Input::kAxisGravity * kDt, 1e-4);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0);

  // Reversal snaps through zero instead of easing back first.
  Input::push(key(T::KeyDown, Key::D));
  for (int i = 0; i < 40; ++i) frame();
  Input::push(key(T::KeyUp, Key::D));
  // The release of D and the press of A reach the same frame with the axis at 1. The result is one
  // step below zero, not one step below 1.
  Input::push(key(T::KeyDown, Key::A));
  frame();
  EXPECT_NEAR(Input::getAxis("Horizontal"), -step, 1e-4);
}

// The down and up queries hold for the frame of the change, and the plain query holds for the
// whole press. The named button "Fire" follows its key Space in the same way.
TEST_F(InputTest, KeyEdgesLastOneFrame) {
  Input::push(key(T::KeyDown, Key::Space));
  frame();
  EXPECT_TRUE(Input::getKeyDown(Key::Space));
  EXPECT_TRUE(Input::getKey(Key::Space));
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::anyKeyDown());
  frame();
  EXPECT_FALSE(Input::getKeyDown(Key::Space));
  EXPECT_FALSE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::getButton("Fire"));
  Input::push(key(T::KeyUp, Key::Space));
  frame();
  EXPECT_TRUE(Input::getKeyUp(Key::Space));
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_FALSE(Input::getButton("Fire"));
  // An unknown name reads as not pressed, just as an unknown axis reads 0.
  EXPECT_FALSE(Input::getButton("NoSuchButton"));
}

// Runs one pad through connection, stick, trigger, shoulder button, rebinding and disconnection.
// The steps build on each other: the D key pressed at the start is never released.
TEST_F(InputTest, GamepadStickButtonsAndTriggers) {
  InputEvent c;
  c.type = T::PadConnect;
  c.text = "Test Pad";
  Input::push(c);
  Input::push(axis(0, 0.1f));  // inside the dead zone
  Input::push(key(T::KeyDown, Key::D));
  frame();
  EXPECT_TRUE(Input::gamepad().connected);
  EXPECT_EQ(Input::gamepad().name, "Test Pad");
  EXPECT_NEAR(Input::getAxis("Horizontal"), Input::kAxisSensitivity * kDt, 1e-4);  // keyboard wins

  // Beyond the dead zone the stick wins over the D key still held, and its value is taken as it
  // is, without easing.
  Input::push(axis(0, -0.8f));
  Input::push(axis(1, 0.5f));
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.8f);
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.5f);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 0.5f);

  Input::push(axis(5, 0.9f));  // right trigger past half-way: "Fire"
  Input::push(pad(T::PadButtonDown, PadButton::RightShoulder));
  frame();
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::getButtonDown("Pet"));
  EXPECT_TRUE(Input::gamepad().held(PadButton::RightTrigger));
  frame();
  EXPECT_FALSE(Input::getButtonDown("Pet"));
  EXPECT_TRUE(Input::getButton("Pet"));
  Input::push(pad(T::PadButtonUp, PadButton::RightShoulder));
  // Falling back to 0.2 releases the trigger, so an analog axis gives "Fire" a down and an up edge
  // like a key.
  Input::push(axis(5, 0.2f));
  frame();
  EXPECT_TRUE(Input::getButtonUp("Pet"));
  EXPECT_TRUE(Input::getButtonUp("Fire"));

  // Gives "Pet" the key P and an empty list of pad buttons; the new binding works from the next
  // frame on.
  Input::bindButton("Pet", {Key::P}, {});
  Input::push(key(T::KeyDown, Key::P));
  frame();
  EXPECT_TRUE(Input::getButtonDown("Pet"));

  InputEvent d;
  d.type = T::PadDisconnect;
  Input::push(d);
  frame();
  EXPECT_FALSE(Input::gamepad().connected);
  // The stick was last reported at -0.8 and no event centred it, so the disconnection itself must
  // clear the value.
  EXPECT_FLOAT_EQ(Input::gamepad().leftStick.x, 0);
}

// One FocusLost event has to stand in for the releases that never arrive. The key gets its up
// edge, but the touch ends as Canceled and not Ended, so that an interrupted press can be told
// from a finished one.
TEST_F(InputTest, FocusLossReleasesEverything) {
  std::vector<eng::PointerSample::Kind> seen;
  Input::addPointerListener([&](const eng::PointerSample& p) { seen.push_back(p.kind); });
  Input::push(key(T::KeyDown, Key::W));
  Input::push(mouse(T::MouseDown, 5, 5));
  frame();
  frame();
  InputEvent f;
  f.type = T::FocusLost;
  Input::push(f);
  frame();
  EXPECT_FALSE(Input::getKey(Key::W));
  EXPECT_TRUE(Input::getKeyUp(Key::W));
  EXPECT_EQ(phases(), std::vector{TouchPhase::Canceled});
  EXPECT_FALSE(Input::getMouseButton(eng::MouseButton::Left));
  using K = eng::PointerSample::Kind;
  // Listeners hear Cancel in place of Up, and nothing for the frames in which the pointer was
  // merely held.
  EXPECT_EQ(seen, (std::vector{K::Down, K::Cancel}));
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, PointerListenerSeesEventsInOrderWithMouseFlag) {
  struct Seen {
    eng::PointerSample::Kind kind;
    int id;
    bool mouse;
  };
  std::vector<Seen> seen;
  // The listener writes into the local vector by reference. The returned id is kept because it is
  // what removes the listener again further down.
  uint64_t id = Input::addPointerListener([&](const eng::PointerSample& p) { seen.push_back({p.kind, p.fingerId, p.mouse}); });
  Input::push(mouse(T::MouseMove, 1, 1));  // hover
  Input::push(finger(T::TouchDown, 42, 3, 3));
  Input::push(mouse(T::MouseDown, 2, 2));
  frame();
  Input::push(finger(T::TouchMove, 42, 4, 4));
  Input::push(mouse(T::MouseUp, 2, 2));
  frame();
  using K = eng::PointerSample::Kind;
  // The five samples are the hover move, the two downs in the order they were pushed, the finger's
  // move and the mouse's release. A mouse move without a button still reaches listeners.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[0].kind == K::Move && seen[0].mouse);
  EXPECT_TRUE(seen[1].kind == K::Down && seen[1].id == 1 && !seen[1].mouse);
  EXPECT_TRUE(seen[2].kind == K::Down && seen[2].id == 0 && seen[2].mouse);
  EXPECT_TRUE(seen[3].kind == K::Move && seen[3].id == 1);
  EXPECT_TRUE(seen[4].kind == K::Up && seen[4].id == 0);
  Input::removePointerListener(id);
  Input::push(mouse(T::MouseMove, 1, 1));
  frame();
  EXPECT_EQ(seen.size(), 5u);
}

// --- named buttons and the mouse working UI elements ---------------------------

#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIWidgets.h"

namespace {
// Builds a canvas with two elements bound to named buttons and counts what they receive. The
// listeners capture this, so the rig must stay where it was built for as long as the nodes can
// fire.
struct UiRig {
  eng::Node* canvas;
  eng::Node* skill;   // a Button bound to "Skill1", 200x100 around (640, 360)
  eng::Node* fire;    // an EventTrigger bound to "Fire"
  int clicks = 0, downs = 0, ups = 0;
  explicit UiRig(eng::World& w) {
    canvas = w.createNode("Canvas");
    canvas->addComponent<eng::Canvas>();
    skill = canvas->createChild("Skill");
    auto* rt = skill->addComponent<eng::RectTransform>();
    rt->size = {200, 100};
    skill->addComponent<eng::Image>();
    skill->addComponent<eng::Button>()->onClick.addListener([this] { ++clicks; });
    // The binding names a button and not a key, so the keyboard and the pad both reach the element
    // through the same name.
    skill->addComponent<eng::InputBinding>()->button = "Skill1";
    fire = canvas->createChild("Fire");
    fire->addComponent<eng::RectTransform>()->anchoredPosition = {400, 0};
    fire->addComponent<eng::Image>();
    auto* et = fire->addComponent<eng::EventTrigger>();
    et->down.addListener([this](const eng::PointerEvent&) { ++downs; });
    et->up.addListener([this](const eng::PointerEvent&) { ++ups; });
    fire->addComponent<eng::InputBinding>()->button = "Fire";
  }
};
}  // namespace

TEST_F(InputTest, NamedButtonsWorkBoundUiElementsOncePerPress) {
  // UISystem is reset through a static call at both ends of the test, so that nothing from this
  // canvas carries over into another test.
  eng::UISystem::reset();
  UiRig ui(*world);
  frame();
  // Num1 stands for "Skill1" on the keyboard. The click comes once with the press and is not
  // repeated in the frames in which the key stays down.
  Input::push(key(T::KeyDown, Key::Num1));
  Input::push(pad(T::PadButtonDown, PadButton::RightShoulder));  // unbound here
  frame();
  EXPECT_EQ(ui.clicks, 1);
  frame();
  frame();
  EXPECT_EQ(ui.clicks, 1) << "holding the key is one press";
  // The key must come up first, as the next click needs a fresh press of "Skill1".
  Input::push(key(T::KeyUp, Key::Num1));
  frame();
  Input::push(pad(T::PadButtonDown, PadButton::X));  // the pad's Skill1
  frame();
  EXPECT_EQ(ui.clicks, 2);

  // Fire holds: down on press, up on release, also when the element is hidden meanwhile.
  Input::push(axis(5, 1.0f));
  frame();
  EXPECT_EQ(ui.downs, 1);
  EXPECT_EQ(ui.ups, 0);
  Input::push(axis(5, 0.0f));
  frame();
  EXPECT_EQ(ui.ups, 1);
  Input::push(key(T::KeyDown, Key::Space));
  frame();
  // No frame runs between hiding the element and the check, so the release is sent from within
  // setActive. Space is still down at that point.
  ui.fire->setActive(false);
  EXPECT_EQ(ui.ups, 2) << "hiding a held element releases it";
  eng::UISystem::reset();
}

// Sends a real pointer press through the event queue to the UI, with no named button involved.
TEST_F(InputTest, MouseClickThroughTheQueueReachesAUiButton) {
  eng::UISystem::reset();
  UiRig ui(*world);
  frame();
  Input::push(mouse(T::MouseDown, 640, 360));
  frame();
  // The release is 2 to the right and 1 further along y than the press. Both points lie well
  // within the 200x100 element centred on (640, 360), so it still counts as a click.
  Input::push(mouse(T::MouseUp, 642, 361));
  frame();
  frame();
  EXPECT_EQ(ui.clicks, 1);
  Input::push(mouse(T::MouseDown, 10, 10));  // outside every element
  frame();
  Input::push(mouse(T::MouseUp, 10, 10));
  frame();
  frame();
  EXPECT_EQ(ui.clicks, 1);
  eng::UISystem::reset();
}

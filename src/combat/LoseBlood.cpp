/*
 * Turns a hit's kind and value into a label and animates it frame by frame. setEft looks the kind
 * up in kKinds and restarts the animation, and update then runs the states grow, shrink and hold
 * until hide switches the node off. The label is projected from its world point again on each
 * update, so it follows that point while the camera moves.
 */
#include "combat/LoseBlood.h"

#include "combat/GameSession.h"
#include "core/DEF.h"
#include "core/Localization.h"
#include "core/TextIds.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace {
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kYellow{1, 0.92f, 0.016f, 1};
constexpr eng::Color kGreen{0, 1, 0, 1};
constexpr eng::Color kGray{0.5f, 0.5f, 0.5f, 1};

struct Kind {
  int id;
  int textId;  // the wording in the player's language ("S%" the value); 0: the value alone
  eng::Color color;
  int fontSize;
  bool big;  // sizeSpd 2, hold 25, rise 0.5
};
constexpr const char* kMiss = "Miss";  // the one wording kept in every language
constexpr int kMissKind = 2;
const Kind kKinds[] = {
    {0, 0, kRed, 20, false},
    {1, TextIds::NUMBER_CRIT, kRed, 25, true},
    {kMissKind, 0, kRed, 20, false},
    {3, TextIds::NUMBER_HEAD, kRed, 25, false},
    {4, TextIds::NUMBER_HEAD_CRIT, kRed, 30, true},
    {5, TextIds::NUMBER_FATAL, kYellow, 30, true},
    {6, TextIds::NUMBER_SPEED_REDUCED, kYellow, 30, true},
    {7, TextIds::NUMBER_ATTACK_REDUCED, kYellow, 30, true},
    {97, TextIds::NUMBER_TEMP, DEF::COLOR_ORANGE, 20, false},
    {98, 0, DEF::COLOR_PURPLE, 20, false},
    {99, 0, kGreen, 20, false},
};
}  // namespace

void LoseBlood::setEft(int id, int value, eng::Vec3 pos, bool isDeath) {
  opos = pos;
  onShow = true;
  dy = kStartDy;
  sizeSpd = 1;
  upSpd = 1.5f;
  eft = id;
  lop = 0;
  state = STATE_GROW;
  bool big = false;
  for (const Kind& k : kKinds) {
    if (k.id != id) continue;
    // The miss kind shows its fixed word, a kind with a text id shows localized wording around the
    // value, and the rest show the bare number.
    text = id == kMissKind ? kMiss : k.textId ? DEF::getLLStr(k.textId, value) : std::to_string(value);
    color = k.color;
    fontSize = k.fontSize;
    big = k.big;
    if (big) sizeSpd = 2;
    break;
  }
  // Any other kind keeps the previous text and look.
  if (isDeath) color = kGray;
  // Kind 0 grows from 20 to 33 in 13 frames, shrinks to 23 in 10 and is hidden on the 21st hold
  // frame, 44 updates in all. A big kind starting at 25 peaks at 51 and settles at 31.
  ll = 20;
  if (big) {
    ll = 25;
    upSpd = 0.5f;
  }
  if (eng::Camera* cam = GameSession::mainCamera.get()) {
    eng::Vec3 s = cam->worldToScreenPoint(pos);
    screenPos = {s.x, s.y};
  }
  if (node()) node()->setActive(true);
}

void LoseBlood::update() {
  if (!onShow) return;
  dy += upSpd;
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam) cam = eng::Camera::main();
  if (cam) {
    eng::Vec3 s = cam->worldToScreenPoint(opos);
    // A point behind the camera would still project to some screen position, so the number ends
    // here instead of appearing in a wrong place.
    if (s.z <= kMinDepth) {
      hide();
      return;
    }
    screenPos = {s.x, s.y + dy};
  }
  switch (state) {
    case STATE_GROW:
      ++lop;
      fontSize += sizeSpd;
      if (lop >= kGrowFrames) {
        state = STATE_SHRINK;
        lop = 0;
      }
      break;
    case STATE_SHRINK:
      ++lop;
      fontSize -= sizeSpd;
      if (lop >= kShrinkFrames) {
        state = STATE_HOLD;
        lop = 0;
      }
      break;
    default:
      ++lop;
      if (lop > ll) hide();
      break;
  }
}

void LoseBlood::hide() {
  onShow = false;
  if (node()) node()->setActive(false);
}

FC_COMPONENT(LoseBlood);

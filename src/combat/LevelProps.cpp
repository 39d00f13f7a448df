/*
 * Runs the per-tick and per-frame rules of trigger points, floor markers, rising doors and turning
 * props. Trigger points and floor markers look up the hero through GameSession on each tick, do
 * nothing while there is none, and act on the level through SceneManager::inst when it exists.
 * State guards their one-time actions: a spent trigger drops its reference and a spent marker
 * clears isDrag. The registrations at the end read scene fields, with the member's current value
 * as the fallback.
 */
#include "combat/LevelProps.h"

#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "platform/Registry.h"
#include "platform/World.h"

void SceneEntry::fixedUpdate() {
  eng::Node* tp = trigerPoint.get();
  GameActor* a = GameSession::actor.get();
  if (!tp || !a) return;
  eng::Vec3 d = a->position() - tp->position();
  if (d.length() < float(range) && std::fabs(d.y) < kHeightTolerance) {
    if (mode == MODE_ONE_SHOT) {
      trigerPoint = nullptr;
    } else if (mode == MODE_TO_HALL) {
      // Cleared before gotoHall, so later ticks stop at the null check and the hall is requested
      // at most once.
      trigerPoint = nullptr;
      if (SceneManager* sm = SceneManager::inst) sm->gotoHall();
    }
    return;
  }
  close = false;
}

void DropedItem::fixedUpdate() {
  if (!isDrag) return;
  GameActor* a = GameSession::actor.get();
  if (!a) return;
  eng::Vec3 here = node()->position();
  // Only height counts: a marker at y 5 and a hero at y 6.2 differ by 1.2, which is under 1.3,
  // however far apart they stand.
  if (std::fabs(here.y - a->position().y) >= kFloorHeight) return;
  if (SceneManager* sm = SceneManager::inst) sm->clearHightHate(kOtherFloor);
  if (GamePet* p = GameSession::pet.get()) {
    p->node()->setPosition(here);
    p->enemy = nullptr;
    if (p->tstate != GamePet::STATE_ON_DIE) p->changeStateIdle();
  }
  isDrag = false;  // acts once, even before the destroy is applied
  if (eng::World* w = world()) w->destroy(node());
}

void IronDoor::fixedUpdate() {
  if (!open) return;
  // offy is the step of this tick, not the height reached: the door moves 0.008, then 0.016, then
  // 0.024, so it has risen 0.048 after three ticks.
  offy += kLift;
  node()->translate({0, offy, 0});
  if (offy > kGone)
    if (eng::World* w = world()) w->destroy(node());
}

void RotItem::update() {
  if (mode == 0) node()->rotateY(turnspeed);
  else node()->localRotation = node()->localRotation * eng::Quat::angleAxis(turnspeed, eng::Vec3::right());
}

FC_COMPONENT(BornPoint, [](BornPoint& b, const eng::Fields& f) {
  b.id = f.getInt("id", b.id);
  b.dentist = f.getFloat("dentist", b.dentist);
  b.bigBoss = f.getInt("bigBoss", b.bigBoss);
  b.smallBoss = f.getInt("smallBoss", b.smallBoss);
  b.fly = f.getInt("fly", b.fly);
  b.high = f.getFloat("high", b.high);
});
FC_COMPONENT(SceneEntry, [](SceneEntry& s, const eng::Fields& f) {
  s.mode = f.getInt("mode", s.mode);
  f.ref("trigerPoint", s.trigerPoint);
  s.range = f.getInt("range", s.range);
  s.close = f.getBool("close", s.close);
  f.ref("bornPoint", s.bornPoint);
  f.ref("door", s.door);
  s.isDeathCave = f.getBool("isDeathCave", s.isDeathCave);
  s.level = f.getInt("level", s.level);
  s.DCBossMin = f.getInt("DCBossMin", s.DCBossMin);
  s.DCBossMax = f.getInt("DCBossMax", s.DCBossMax);
});
FC_COMPONENT(DropedItem, [](DropedItem& d, const eng::Fields& f) { d.isDrag = f.getBool("isDrag", d.isDrag); });
FC_COMPONENT(IronDoor, [](IronDoor& d, const eng::Fields& f) { d.open = f.getBool("open", d.open); });
FC_COMPONENT(RotItem, [](RotItem& r, const eng::Fields& f) {
  r.turnspeed = f.getFloat("turnspeed", r.turnspeed);
  r.mode = f.getInt("mode", r.mode);
});
FC_COMPONENT(RoomItem, [](RoomItem& r, const eng::Fields& f) {
  r.hp = f.getFloat("hp", r.hp);
  f.ref("destroyItem", r.destroyItem);
});
FC_COMPONENT(FlagItem, [](FlagItem& r, const eng::Fields& f) { r.flag = f.getInt("flag", r.flag); });
FC_COMPONENT(ShotPoint, [](ShotPoint& s, const eng::Fields& f) { f.ref("shotPos", s.shotPos); });

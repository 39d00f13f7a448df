#pragma once
// Automatic aiming: the lock pass (nearest living enemy within the hero's
// shot range; lock rings for every enemy in range; the pet-range flags) and
// the line of fire of one shot (muzzle to the target's hit point, or to the
// obstacle in between; straight ahead when nothing is locked). The level
// manager runs both (SceneManager.testTarget / shotEnemy) over its enemies.
#include <functional>
#include <iterator>
#include <type_traits>

#include "actors/GameObj.h"
#include "platform/Math.h"

namespace aim {

/// Pet range is this many times the hero's shot range.
constexpr float kPetRangeFactor = 1.5f;
/// The ray to a locked enemy runs this far past its hit point [wu].
constexpr float kRayOvershoot = 0.1f;
/// With nothing locked a shot flies this many shot ranges ahead.
constexpr float kFreeShotRanges = 3;
/// Tag on the root of every enemy object.
constexpr const char* kEnemyTag = "enemy";

/// One lock pass over `enemies` (any range of pointers to an enemy type with
/// the fields isDead, dis, inShotRange, inPetRange and node()), in their own
/// order. Dead enemies are skipped and keep their flags. `setRing(e, on)` is
/// called when an enemy's in-range flag changes. Returns the nearest enemy in
/// range (an enemy exactly at `range` counts; equal distances keep the
/// earlier one), or nullptr.
template <class Range, class Ring>
auto lockPass(const Range& enemies, eng::Vec3 heroPos, float range, Ring&& setRing) {
  using Ptr = std::remove_cvref_t<decltype(*std::begin(enemies))>;
  Ptr best = nullptr;
  for (Ptr e : enemies) {
    if (!e || e->isDead) continue;
    e->dis = eng::distance(e->node()->position(), heroPos);
    e->inPetRange = e->dis < kPetRangeFactor * range;
    if (e->dis > range) {
      if (e->inShotRange) {
        e->inShotRange = false;
        setRing(e, false);
      }
      continue;
    }
    if (!e->inShotRange) {
      e->inShotRange = true;
      setRing(e, true);
    }
    if (!best || e->dis < best->dis) best = e;
  }
  return best;
}

/// Where one shot goes.
struct ShotLine {
  eng::Vec3 start;            ///< the muzzle
  eng::Vec3 end;              ///< hit point of the target, of an obstacle, or the far point
  GameObj* target = nullptr;  ///< the enemy hit, or none (wall or open air)
};

/// A ray cast: the closest hit along unit `dir` within `maxDistance` from
/// `origin`; fills the point and the node hit. The default uses the engine's
/// physics (no hit without it).
using RayFn = std::function<bool(eng::Vec3 origin, eng::Vec3 dir, float maxDistance, eng::Vec3& point,
                                 eng::Node*& hitNode)>;
bool physicsRay(eng::Vec3 origin, eng::Vec3 dir, float maxDistance, eng::Vec3& point, eng::Node*& hitNode);

/// The line of fire from muzzle `m`. With enemy `e`: to its hit point, unless
/// the first thing in between is not part of an enemy (root tagged "enemy"),
/// in which case the shot ends at that obstacle with no target. Without an
/// enemy: along `heroForward` up to kFreeShotRanges x `range`, ending at the
/// first hit.
ShotLine shotLine(GameObj* e, eng::Vec3 m, eng::Vec3 heroForward, float range, const RayFn& ray = physicsRay);

}  // namespace aim

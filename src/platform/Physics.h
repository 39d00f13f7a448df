#pragma once
// Collision world: colliders on nodes, ray casts, a sphere overlap query,
// trigger volumes and a capsule character controller. It is a collision world
// only: there are no rigid bodies and nothing falls by itself; only
// CharacterController::move moves a node. Headless and desktop behave the same.
//
// Sync: on every physics tick (Phase::Physics, 0.02 s of game time) each
// collider takes its node's world pose and the trigger pairs are updated. The
// first query of a frame also brings every collider up to date, so queries see
// the poses of the previous frame's moves. A node moved by hand and queried in
// the same frame needs Physics::syncTransforms() first (CharacterController::move
// updates its own capsule at once). Geometry fields (size, radius, ...) may be
// changed at any time; the shape is rebuilt at the next sync.
//
// Resting: a collider that stayed as it was for PhysicsWorld::kRestAfter syncs
// rests: syncs no longer visit it (most colliders of a level never move). It
// counts itself on its node (Node::addResting), and the node wakes it at any
// transform write to that node or a parent and at any change of parent up the
// chain. Its own geometry fields are ShapeFields: a whole-value write anywhere
// makes the next sync look at every resting collider's fields. As for
// transforms, a write to one coordinate (`center.y = 1`) is not seen; debug
// builds check every resting collider at every sync and log what was missed.
//
// Layers: a collider lies on its node's layer (0..31, read at query time).
// Masks are bit sets of layers: layerBit(n), kAllLayers.
// Triggers: skipped by queries unless QueryTriggers::Collide is passed; they
// never block a character controller; they report enter/exit (TriggerHandler).
// A ray that starts inside a box, sphere or capsule does not hit that collider.
//
// Scene/template fields (component "type" in brackets):
//   common:            "center": [x,y,z] (local, wu), "isTrigger": bool,
//                      "nav": "auto" | "walkable" | "obstacle" | "ignore"
//   [BoxCollider]      "size": [x,y,z] (full extents, wu). Without "size" the box
//                      fits the node's MeshRenderer (its size and offset) at awake.
//   [SphereCollider]   "radius" (wu). Without it: half the renderer's largest extent.
//   [CapsuleCollider]  "radius", "height" (total, along local Y, wu).
//   [MeshCollider]     "vertices": flat [x,y,z,...], "indices": [...]; without
//                      them the node's MeshRenderer shape is used (static mesh).
//   [CharacterController] "radius", "height", "center", "slopeLimit" (deg),
//                      "stepOffset", "skinWidth", "minMoveDistance",
//                      "collisionMask" (number) or "collisionLayers": [layer, ...]
// Box and mesh shapes scale with the node's lossy scale per axis; sphere radii by
// its largest axis, capsule radii by the largest horizontal axis and heights by Y.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

class World;
class MeshRenderer;
class PhysicsWorld;

constexpr uint32_t kAllLayers = 0xffffffffu;
/// Mask bit of a layer [layer: 0..31].
constexpr uint32_t layerBit(int layer) { return 1u << (uint32_t(layer) & 31u); }

enum class QueryTriggers { Ignore, Collide };

namespace detail {
inline uint64_t shapeClock = 0;  // counts writes to any collider's geometry field
}

/// A geometry field of a collider (centre, size, radius, height, the trigger
/// flag): reads are the value; assignment and the compound operators count as
/// a change of shape.
/// A write to one coordinate (`center.y = 1`) is not seen: write whole values.
template <class T, bool = std::is_class_v<T>>
class ShapeField;

template <class T>
class ShapeField<T, true> : public T {
 public:
  ShapeField() = default;
  ShapeField(const T& v) : T(v) {}
  ShapeField(const ShapeField&) = default;
  ShapeField& operator=(const T& v) {
    T::operator=(v);
    ++detail::shapeClock;
    return *this;
  }
  ShapeField& operator=(const ShapeField& v) { return *this = static_cast<const T&>(v); }
  template <class U>
  ShapeField& operator+=(const U& u) {
    return *this = static_cast<const T&>(*this) + u;
  }
  template <class U>
  ShapeField& operator-=(const U& u) {
    return *this = static_cast<const T&>(*this) - u;
  }
  template <class U>
  ShapeField& operator*=(const U& u) {
    return *this = static_cast<const T&>(*this) * u;
  }
};

template <class T>
class ShapeField<T, false> {
 public:
  ShapeField(T v = T()) : v_(v) {}
  ShapeField(const ShapeField&) = default;
  operator T() const { return v_; }
  ShapeField& operator=(T v) {
    v_ = v;
    ++detail::shapeClock;
    return *this;
  }
  ShapeField& operator=(const ShapeField& v) { return *this = v.v_; }
  ShapeField& operator+=(T v) { return *this = v_ + v; }
  ShapeField& operator-=(T v) { return *this = v_ - v; }
  ShapeField& operator*=(T v) { return *this = v_ * v; }

 private:
  T v_;
};

/// What a collider gives the navigation mesh built when a scene loads (Navigation.h).
/// Auto: walkable inside a NavSurface subtree, an obstacle outside one (or walkable
/// when the scene has no NavSurface at all). Triggers, character controllers and
/// colliders of NavAgent nodes are always ignored.
enum class NavRole { Auto, Walkable, Obstacle, Ignore };

class Collider;

/// Mix into a component (usually a Behaviour) to hear about trigger volumes.
/// Called on the physics tick, for components of the trigger's node and of the
/// other collider's node. `other` is the collider on the far side of the pair.
/// Shapes must overlap (by a millimetre), not just touch; triggers never pair
/// with each other.
/// A pair whose collider is disabled or destroyed ends without an exit call.
class TriggerHandler {
 public:
  virtual ~TriggerHandler() = default;
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
};

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule, Mesh };
  ~Collider() override;

  Shape shape() const { return shape_; }
  /// Offset of the shape in the node's local space [wu, scaled by the node].
  ShapeField<Vec3> center;
  /// A trigger volume: seen by queries only with QueryTriggers::Collide.
  ShapeField<bool> isTrigger = false;
  NavRole navRole = NavRole::Auto;

  /// World-space bounds as of the last sync [wu] (zero box when not in a world).
  void worldBounds(Vec3& min, Vec3& max) const;
  /// The shape as world-space triangles at the node's current pose, appended.
  virtual void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const = 0;
  /// Re-reads the node's pose now (normally done by the tick and by queries).
  /// Brings the collision object up to the node's pose; skipped when neither
  /// the node's transform version nor the collider's fields changed. True
  /// when the pose was recomputed.
  bool syncTransform();
  /// True when the world point lies inside the shape (meshes: never).
  bool containsPoint(Vec3 worldPoint) const;
  /// Not visited by syncs until its node's pose or its fields change (see the top).
  bool resting() const { return resting_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  struct Body;  ///< the collision object (Physics.cpp)
  Body* body() const { return body_.get(); }
  /// Shape size in world units at the current scale (box: half extents;
  /// sphere: x = radius; capsule: x = radius, y = total height; mesh: the scale).
  Vec3 worldDims() const { return scaledDims(); }

 protected:
  explicit Collider(Shape s);
  friend class PhysicsWorld;
  /// A value that changes whenever the geometry fields change (shape rebuild).
  virtual uint64_t geometryKey() const = 0;
  /// Shape size in world units for the current scale (box: half extents;
  /// sphere: x = radius; capsule: x = radius, y = total height).
  virtual Vec3 scaledDims() const = 0;
  Shape shape_;
  std::unique_ptr<Body> body_;
  PhysicsWorld* physics_ = nullptr;

 private:
  uint64_t order_ = 0;      // registration order in its collision world
  uint32_t unchanged_ = 0;  // syncs in a row that found nothing to do
  bool resting_ = false;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  ShapeField<Vec3> size = Vec3::one();  ///< full extents [wu, each > 0]
  /// Takes size and centre from a renderer's shape bounds.
  void fitTo(const MeshRenderer& r);
  bool fitRenderer = false;  ///< fit at awake (set by the scene reader when "size" is absent)
  void awake() override;
  void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

 protected:
  uint64_t geometryKey() const override;
  Vec3 scaledDims() const override;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  ShapeField<float> radius = 0.5f;  ///< [wu, > 0]
  bool fitRenderer = false;
  void awake() override;
  void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

 protected:
  uint64_t geometryKey() const override;
  Vec3 scaledDims() const override;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  ShapeField<float> radius = 0.5f;  ///< [wu, > 0]
  ShapeField<float> height = 2.0f;  ///< total height along local Y, caps included [wu, >= 2 * radius]
  void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

 protected:
  uint64_t geometryKey() const override;
  Vec3 scaledDims() const override;
};

/// A static triangle mesh (floors, ramps, terrain). Concave is fine; it should
/// not move often (a move is a pose update, a geometry or scale change a rebuild).
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Shape::Mesh) {}
  std::vector<Vec3> vertices;      ///< local positions [wu]
  std::vector<uint32_t> indices;   ///< triangles, three per face [each < vertices.size()]
  /// Copies the renderer's shape as triangles (procedural shapes and custom meshes).
  void setFromRenderer(const MeshRenderer& r);
  /// Call after changing vertices or indices (a resting collider sees nothing else).
  void markGeometryChanged() {
    ++revision_;
    ++detail::shapeClock;
  }
  bool fromRenderer = false;  ///< take the renderer's shape at awake (scene reader)
  void awake() override;
  void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

 protected:
  uint64_t geometryKey() const override;
  Vec3 scaledDims() const override;

 private:
  uint64_t revision_ = 0;
};

/// Triangles of a renderer's shape in the node's local space (unit procedural
/// shape scaled by size, rotated by the shape rotation, moved by offset; custom
/// meshes as they are). Appends; indices refer to the appended vertices.
void rendererTriangles(const MeshRenderer& r, std::vector<Vec3>& verts, std::vector<uint32_t>& tris);

struct RaycastHit {
  Vec3 point;         ///< world [wu]
  Vec3 normal;        ///< unit, facing the ray
  float distance = 0; ///< from the ray origin [wu]
  Collider* collider = nullptr;
  Node* node() const { return collider ? collider->node() : nullptr; }
};

/// Collision flags of one CharacterController::move (bits).
enum CollisionFlags : uint32_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

/// A capsule moved by the game (the hero). The node's position is the capsule's
/// reference point; the capsule's middle sits at `center` from it (so a node at
/// the feet uses center (0, height/2, 0)). move() slides along walls, climbs
/// steps up to stepOffset, treats ground steeper than slopeLimit as a wall and
/// applies no gravity of its own: the caller adds its fall to the delta. It is
/// also a capsule for queries (rays hit it on its node's layer) and blocks
/// other controllers.
class CharacterController : public Collider {
 public:
  CharacterController() : Collider(Shape::Capsule) {}
  ShapeField<float> radius = 0.5f;  ///< [wu, > 0]
  ShapeField<float> height = 2.0f;  ///< total height [wu, >= 2 * radius]
  float slopeLimit = 45;     ///< steepest walkable ground [deg, 0..90]
  float stepOffset = 0.3f;   ///< highest step climbed [wu, 0..height - 2 * radius]
  float skinWidth = 0.02f;   ///< gap kept from surfaces [wu, > 0, well below radius]
  float minMoveDistance = 0; ///< shorter moves are skipped (flags kept) [wu, >= 0]
  uint32_t collisionMask = kAllLayers;  ///< layers that block it

  /// Moves by `delta` (world, wu; swept, so fast moves do not tunnel) and returns
  /// this move's CollisionFlags. Steps are climbed only when the previous move
  /// ended grounded; a move shorter than minMoveDistance does nothing.
  uint32_t move(Vec3 delta);
  bool isGrounded() const { return (flags_ & CollidedBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }
  /// Displacement of the last move divided by Time::deltaTime [wu/s].
  Vec3 velocity() const { return velocity_; }
  /// Normal of the ground under the capsule after the last move (up when none).
  Vec3 groundNormal() const { return groundNormal_; }

  void worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

 protected:
  uint64_t geometryKey() const override;
  Vec3 scaledDims() const override;

 private:
  uint32_t flags_ = 0;
  Vec3 velocity_;
  Vec3 groundNormal_ = Vec3::up();
};

/// The collision world of one World (World::service, gone with the World).
class PhysicsWorld {
 public:
  static PhysicsWorld& of(World& w);
  /// The collision world of World::active() (nullptr without a world).
  static PhysicsWorld* active();
  explicit PhysicsWorld(World& w);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Closest hit along `dir` (need not be unit; zero gives no hit) within
  /// maxDistance [wu, > 0], on layers in `mask`.
  bool raycast(Vec3 origin, Vec3 dir, RaycastHit& hit, float maxDistance = 1e6f, uint32_t mask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Ignore);
  /// Every hit, nearest first (one per collider, its nearest point).
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance = 1e6f, uint32_t mask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore);
  /// Colliders touching a sphere [radius: wu, >= 0], in registration order.
  std::vector<Collider*> overlapSphere(Vec3 centre, float radius, uint32_t mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
  /// Brings every collider up to date with its node (those whose node's
  /// transform version and own fields are unchanged are skipped; resting ones
  /// are not visited).
  void syncTransforms();
  /// Colliders whose pose was recomputed by the last syncTransforms() [count].
  int lastSynced() const { return lastSynced_; }
  /// Syncs in a row with nothing to do after which a collider rests [count].
  static constexpr uint32_t kRestAfter = 8;
  /// Colliders visited by every sync: not resting [count].
  int awakeCount() const { return int(awake_.size()); }
  /// Colliders enabled in this world, in registration order.
  const std::vector<Collider*>& colliders() const { return colliders_; }

  // used by Collider / CharacterController
  void add(Collider* c);
  void remove(Collider* c);
  void syncIfStale();
  /// Back to the colliders every sync visits (no-op unless resting).
  void wake(Collider* c);
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void tick();
  void updateTriggers();
  void rest(Collider* c);
  void checkResting();
  static void wakeBelow(Node* n);
  World& world_;
  std::unique_ptr<Impl> impl_;
  std::vector<Collider*> colliders_;
  std::vector<Collider*> awake_;  // visited by syncs, sorted by registration when awakeSorted_
  bool awakeSorted_ = true;
  uint64_t order_ = 0;
  uint64_t shapeClockSeen_ = 0;
  std::vector<Collider*> triggers_;  // the colliders with isTrigger, in registration order
  bool triggersStale_ = true;
  uint64_t triggersClock_ = 0;
  uint64_t hook_ = 0;
  int64_t syncedFrame_ = -1;
  int lastSynced_ = 0;
};

/// Queries on the active world's collision world (no hit without a world).
struct Physics {
  static bool raycast(Vec3 origin, Vec3 dir, RaycastHit& hit, float maxDistance = 1e6f, uint32_t mask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance = 1e6f,
                                            uint32_t mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  static std::vector<Collider*> overlapSphere(Vec3 centre, float radius, uint32_t mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
  static void syncTransforms();
};

}  // namespace eng

#include "platform/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/desktop/MeshBuilder.h"

namespace eng {
namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxComp(Vec3 v) { return std::max({v.x, v.y, v.z}); }

uint64_t hashFloats(std::initializer_list<float> fs, uint64_t h = 1469598103934665603ull) {
  for (float f : fs) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    h = (h ^ u) * 1099511628211ull;
  }
  return h;
}

Collider* colliderOf(const btCollisionObject* o) { return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr; }

bool layerIn(const Collider* c, uint32_t mask) { return (layerBit(c->node()->layer()) & mask) != 0; }

// Thin boxes: Bullet keeps a collision margin inside box extents; keep it below
// the thinnest half extent so floors a few centimetres thick stay solid.
void fitMargin(btConvexInternalShape* s, float minHalf) { s->setMargin(std::clamp(minHalf * 0.5f, 0.001f, 0.04f)); }

void boxTriangles(const Mat4& m, Vec3 half, std::vector<Vec3>& verts, std::vector<int>& tris) {
  int base = int(verts.size());
  for (int i = 0; i < 8; ++i)
    verts.push_back(m.transformPoint({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z}));
  static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (auto& f : faces)
    for (int k : f) tris.push_back(base + k);
}

}  // namespace

// --- bodies ---------------------------------------------------------------------

struct Collider::Body {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  // Triangle storage of a mesh shape (Bullet keeps pointers into it).
  std::vector<btScalar> meshVerts;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  uint64_t key = 0;
  bool inWorld = false;
  uint64_t version = 0;   // Node::transformVersion() at the last sync
  uint64_t ownKey = 0;    // the collider's own fields (centre, sizes) at the last sync
  btTransform pose = btTransform::getIdentity();
  Vec3 boundsMin, boundsMax;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Only queries walk the tree (rays, sweeps, contact tests); nothing asks for
  // overlapping pairs. So the broadphase keeps no pair cache and does not look
  // for a moved object's new pairs at every move (that search and the pair
  // table were most of the cost of moving an enemy's capsule).
  btNullPairCache noPairs;
  btDbvtBroadphase broadphase{&noPairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  Impl() {
    broadphase.m_deferedcollide = true;
    // Tree leaves a quarter unit larger than their objects [wu]: an enemy
    // walking at 4 wu/s is re-inserted every few frames instead of every frame.
    // Queries test exact bounds or shapes after the tree, so only their cost
    // changes. (Bullet's global; this is its only user.)
    gDbvtMargin = 0.25f;
  }
  // Overlapping trigger pairs as of the last tick: (trigger, other).
  std::map<std::pair<Collider*, Collider*>, std::pair<Ref<Collider>, Ref<Collider>>> pairs;
};

Collider::Collider(Shape s) : shape_(s) {}

Collider::~Collider() {
  if (physics_) physics_->remove(this);
}

void Collider::onEnable() {
  if (World* w = world()) PhysicsWorld::of(*w).add(this);
}

void Collider::onDisable() {
  if (physics_) physics_->remove(this);
}

void Collider::onDestroy() {
  if (physics_) physics_->remove(this);
}

void Collider::worldBounds(Vec3& mn, Vec3& mx) const {
  if (!body_) {
    mn = mx = {};
    return;
  }
  mn = body_->boundsMin;
  mx = body_->boundsMax;
}

namespace {
// World pose of a collider's shape (a mesh has its centre baked in).
btTransform worldPose(const Collider& c) {
  const Node* n = c.node();
  btTransform pose;
  pose.setRotation(bt(n->rotation()));
  pose.setOrigin(bt(c.shape() == Collider::Shape::Mesh ? n->position() : n->transformPoint(c.center)));
  return pose;
}
}  // namespace

bool Collider::syncTransform() {
  if (!physics_ || !node()) return false;
  // Neither the node's world pose nor the collider's own fields changed since
  // the last sync: nothing to do (most colliders of a level never move).
  const uint64_t version = node()->transformVersion();
  const uint64_t ownKey = hashFloats({center.x, center.y, center.z}, geometryKey());
  if (body_ && body_->shape && body_->inWorld && body_->version == version && body_->ownKey == ownKey) {
#ifdef NDEBUG
    return false;
#else
    // Debug builds check the skip: a pose that moved without a new version
    // means a transform write the version did not see (TransformField).
    if (worldPose(*this) == body_->pose) return false;
    logError("PHYSICS", "collider of '", node()->name, "' moved without a transform version; resynced");
#endif
  }
  if (resting_) physics_->wake(this);  // synced directly (a controller's move)
  auto& impl = physics_->impl();
  Vec3 dims = scaledDims();
  uint64_t key = hashFloats({dims.x, dims.y, dims.z, center.x, center.y, center.z}, geometryKey());
  if (!body_) body_ = std::make_unique<Body>();
  Body& b = *body_;
  if (!b.shape || b.key != key) {
    if (b.inWorld) impl.world.removeCollisionObject(&b.object);
    b.inWorld = false;
    b.shape.reset();
    b.meshArray.reset();
    switch (shape_) {
      case Shape::Box: {
        Vec3 h = {std::max(dims.x, 1e-3f), std::max(dims.y, 1e-3f), std::max(dims.z, 1e-3f)};
        auto* s = new btBoxShape(bt(h));
        fitMargin(s, std::min({h.x, h.y, h.z}));
        b.shape.reset(s);
        break;
      }
      case Shape::Sphere: b.shape = std::make_unique<btSphereShape>(std::max(dims.x, 1e-3f)); break;
      case Shape::Capsule: {
        float r = std::max(dims.x, 1e-3f);
        b.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, dims.y - 2 * r));
        break;
      }
      case Shape::Mesh: {
        b.meshVerts.clear();
        // Scale and centre are baked in; the pose stays a rigid transform.
        auto* mc = static_cast<MeshCollider*>(this);
        for (size_t i = 0; i + 2 < mc->indices.size(); i += 3) {
          uint32_t a = mc->indices[i], bb = mc->indices[i + 1], c = mc->indices[i + 2];
          if (a >= mc->vertices.size() || bb >= mc->vertices.size() || c >= mc->vertices.size()) continue;
          for (uint32_t k : {a, bb, c}) {
            Vec3 p = scale(mc->vertices[k] + center, dims);
            b.meshVerts.insert(b.meshVerts.end(), {p.x, p.y, p.z});
          }
        }
        size_t triCount = b.meshVerts.size() / 9;
        b.meshIndices.resize(triCount * 3);
        for (size_t i = 0; i < b.meshIndices.size(); ++i) b.meshIndices[i] = int(i);
        if (triCount == 0) {
          b.meshVerts.clear();
          b.key = key;
          return true;  // nothing to collide with
        }
        b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(triCount), b.meshIndices.data(), int(3 * sizeof(int)), int(b.meshVerts.size() / 3),
            b.meshVerts.data(), int(3 * sizeof(btScalar)));
        b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true, true);
        break;
      }
    }
    b.key = key;
    b.object.setCollisionShape(b.shape.get());
    b.object.setUserPointer(this);
    b.object.setCollisionFlags(b.object.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  if (!b.shape) return true;
  const btTransform pose = worldPose(*this);
  b.version = version;
  b.ownKey = ownKey;
  bool moved = !(pose == b.pose);
  b.pose = pose;
  b.object.setWorldTransform(pose);
  if (!b.inWorld) {
    impl.world.addCollisionObject(&b.object);
    b.inWorld = true;
    moved = true;
  }
  if (moved) {
    // What btCollisionWorld::updateSingleAabb does, with the shape's bounds
    // computed once for the tree and for worldBounds().
    btVector3 mn, mx;
    b.shape->getAabb(pose, mn, mx);
    b.boundsMin = fromBt(mn);
    b.boundsMax = fromBt(mx);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= threshold;
    mx += threshold;
    if ((mx - mn).length2() < btScalar(1e12))  // Bullet leaves absurd bounds alone too
      impl.broadphase.setAabb(b.object.getBroadphaseHandle(), mn, mx, &impl.dispatcher);
  }
  return true;
}

bool Collider::containsPoint(Vec3 p) const {
  if (!body_ || !body_->shape || shape_ == Shape::Mesh) return false;
  btVector3 local = body_->pose.invXform(bt(p));
  Vec3 l = fromBt(local), d = scaledDims();
  switch (shape_) {
    case Shape::Box: return std::fabs(l.x) <= d.x && std::fabs(l.y) <= d.y && std::fabs(l.z) <= d.z;
    case Shape::Sphere: return l.length() <= d.x;
    case Shape::Capsule: {
      float half = std::max(0.0f, d.y * 0.5f - d.x);
      Vec3 axis{0, std::clamp(l.y, -half, half), 0};
      return (l - axis).length() <= d.x;
    }
    case Shape::Mesh: return false;
  }
  return false;
}

// --- shapes -------------------------------------------------------------------------

void BoxCollider::fitTo(const MeshRenderer& r) {
  Vec3 mn, mx;
  r.localBounds(mn, mx);
  if (r.shape == MeshShape::Plane) {  // a plane is flat: a thin slab with its top on the plane
    mn.y = r.offset.y - 0.02f;
    mx.y = r.offset.y;
  }
  size = mx - mn;
  center = (mn + mx) * 0.5f;
}

void BoxCollider::awake() {
  if (!fitRenderer) return;
  if (auto* r = getComponent<MeshRenderer>()) fitTo(*r);
}

uint64_t BoxCollider::geometryKey() const { return hashFloats({size.x, size.y, size.z}); }
Vec3 BoxCollider::scaledDims() const { return scale(absVec(size), absVec(node()->lossyScale())) * 0.5f; }

void BoxCollider::worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
  Mat4 m = Mat4::trs(node()->transformPoint(center), node()->rotation(), Vec3::one());
  boxTriangles(m, scaledDims(), verts, tris);
}

void SphereCollider::awake() {
  if (!fitRenderer) return;
  if (auto* r = getComponent<MeshRenderer>()) {
    Vec3 mn, mx;
    r->localBounds(mn, mx);
    radius = maxComp(mx - mn) * 0.5f;
    center = (mn + mx) * 0.5f;
  }
}

uint64_t SphereCollider::geometryKey() const { return hashFloats({radius}); }
Vec3 SphereCollider::scaledDims() const {
  float r = std::fabs(radius) * maxComp(absVec(node()->lossyScale()));
  return {r, 2 * r, r};
}
void SphereCollider::worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
  Mat4 m = Mat4::trs(node()->transformPoint(center), node()->rotation(), Vec3::one());
  float r = scaledDims().x;
  boxTriangles(m, {r, r, r}, verts, tris);
}

namespace {
Vec3 capsuleDims(const Node* n, float radius, float height) {
  Vec3 s = absVec(n->lossyScale());
  float r = std::fabs(radius) * std::max(s.x, s.z);
  float h = std::max(std::fabs(height) * s.y, 2 * r);
  return {r, h, r};
}
}  // namespace

uint64_t CapsuleCollider::geometryKey() const { return hashFloats({radius, height}); }
Vec3 CapsuleCollider::scaledDims() const { return capsuleDims(node(), radius, height); }
void CapsuleCollider::worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
  Mat4 m = Mat4::trs(node()->transformPoint(center), node()->rotation(), Vec3::one());
  Vec3 d = scaledDims();
  boxTriangles(m, {d.x, d.y * 0.5f, d.x}, verts, tris);
}

uint64_t CharacterController::geometryKey() const { return hashFloats({radius, height, 7}); }
Vec3 CharacterController::scaledDims() const { return capsuleDims(node(), radius, height); }
void CharacterController::worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
  Mat4 m = Mat4::trs(node()->transformPoint(center), node()->rotation(), Vec3::one());
  Vec3 d = scaledDims();
  boxTriangles(m, {d.x, d.y * 0.5f, d.x}, verts, tris);
}

void rendererTriangles(const MeshRenderer& r, std::vector<Vec3>& verts, std::vector<uint32_t>& tris) {
  if (r.shape == MeshShape::Custom) {
    uint32_t base = uint32_t(verts.size());
    verts.insert(verts.end(), r.vertices.begin(), r.vertices.end());
    for (size_t i = 0; i + 2 < r.indices.size(); i += 3) {
      if (r.indices[i] >= r.vertices.size() || r.indices[i + 1] >= r.vertices.size() ||
          r.indices[i + 2] >= r.vertices.size())
        continue;
      tris.insert(tris.end(), {base + r.indices[i], base + r.indices[i + 1], base + r.indices[i + 2]});
    }
    return;
  }
  float ratio = 2;
  if (r.shape == MeshShape::Capsule) ratio = r.size.y / std::max(1e-4f, std::max(r.size.x, r.size.z));
  // Collision needs no fine curves: cap round shapes at 16 segments.
  auto mesh = desk::buildShape(r.shape, std::min(r.segments, 16), ratio);
  Vec3 s = r.size;
  if (r.shape == MeshShape::Plane) s.y = 1;
  uint32_t base = uint32_t(verts.size());
  for (auto& v : mesh) verts.push_back(r.offset + r.rotation * scale({v.px, v.py, v.pz}, s));
  for (uint32_t i = 0; i < mesh.size(); ++i) tris.push_back(base + i);
}

void MeshCollider::setFromRenderer(const MeshRenderer& r) {
  vertices.clear();
  indices.clear();
  rendererTriangles(r, vertices, indices);
  markGeometryChanged();
}

void MeshCollider::awake() {
  if (!fromRenderer) return;
  if (auto* r = getComponent<MeshRenderer>()) setFromRenderer(*r);
}

uint64_t MeshCollider::geometryKey() const {
  return hashFloats({float(vertices.size()), float(indices.size()), float(revision_ & 0xffffff)});
}
Vec3 MeshCollider::scaledDims() const { return node()->lossyScale(); }

void MeshCollider::worldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
  Mat4 m = node()->localToWorld();
  int base = int(verts.size());
  for (Vec3 v : vertices) verts.push_back(m.transformPoint(v + center));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
      continue;
    tris.insert(tris.end(), {base + int(indices[i]), base + int(indices[i + 1]), base + int(indices[i + 2])});
  }
}

// --- the world --------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::of(World& w) { return w.service<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::active() {
  World* w = World::active();
  return w ? &of(*w) : nullptr;
}

PhysicsWorld::PhysicsWorld(World& w) : world_(w), impl_(std::make_unique<Impl>()) {
  hook_ = w.addHook(Phase::Physics, [this](float) { tick(); });
  detail::wakeResting = &PhysicsWorld::wakeBelow;
  shapeClockSeen_ = detail::shapeClock;
}

PhysicsWorld::~PhysicsWorld() {
  world_.removeHook(hook_);
  for (Collider* c : std::vector(colliders_)) remove(c);
}

void PhysicsWorld::add(Collider* c) {
  if (c->physics_ == this) return;
  if (c->physics_) c->physics_->remove(c);
  c->physics_ = this;
  c->order_ = ++order_;
  c->unchanged_ = 0;
  colliders_.push_back(c);
  awake_.push_back(c);  // the newest: the list stays in registration order
  triggersStale_ = true;
  c->syncTransform();
}

void PhysicsWorld::remove(Collider* c) {
  if (c->physics_ != this) return;
  if (c->body_ && c->body_->inWorld) impl_->world.removeCollisionObject(&c->body_->object);
  if (c->body_) c->body_->inWorld = false;
  if (c->resting_) {
    c->resting_ = false;
    if (c->node()) c->node()->addResting(-1);
  } else {
    awake_.erase(std::remove(awake_.begin(), awake_.end(), c), awake_.end());
  }
  c->physics_ = nullptr;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  triggersStale_ = true;
  for (auto it = impl_->pairs.begin(); it != impl_->pairs.end();)
    it = (it->first.first == c || it->first.second == c) ? impl_->pairs.erase(it) : std::next(it);
}

void PhysicsWorld::rest(Collider* c) {
  c->resting_ = true;
  c->node()->addResting(1);
}

void PhysicsWorld::wake(Collider* c) {
  if (!c->resting_) return;
  c->resting_ = false;
  c->unchanged_ = 0;
  c->node()->addResting(-1);
  if (!awake_.empty() && awake_.back()->order_ > c->order_) awakeSorted_ = false;
  awake_.push_back(c);
}

// The hook of Node::wakeResting: every resting collider at or below `n`.
void PhysicsWorld::wakeBelow(Node* n) {
  if (n->restingHere())
    for (auto& comp : n->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->resting_ && c->physics_) c->physics_->wake(c);
  for (auto& ch : n->children())
    if (ch->restingBelow()) wakeBelow(ch.get());
}

namespace {
uint64_t ownKeyOf(const Collider& c, uint64_t geometryKey) {
  return hashFloats({c.center.x, c.center.y, c.center.z}, geometryKey);
}
}  // namespace

// Resting colliders whose own fields changed (after a write to some collider's
// field); debug builds also check that nothing moved one behind its node's back.
void PhysicsWorld::checkResting() {
  bool fields = shapeClockSeen_ != detail::shapeClock;
  shapeClockSeen_ = detail::shapeClock;
#ifdef NDEBUG
  if (!fields) return;
#endif
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    if (!c->resting_) continue;
    const Collider::Body& b = *c->body_;
    if (ownKeyOf(*c, c->geometryKey()) != b.ownKey) {
#ifndef NDEBUG
      if (!fields) logError("PHYSICS", "a field of the resting collider of '", c->node()->name, "' changed unseen; woken");
#endif
      wake(c);
      continue;
    }
#ifndef NDEBUG
    if (c->node()->transformVersion() != b.version || !(worldPose(*c) == b.pose)) {
      logError("PHYSICS", "the resting collider of '", c->node()->name, "' moved without waking; woken");
      wake(c);
    }
#endif
  }
}

void PhysicsWorld::syncTransforms() {
  syncedFrame_ = Time::frameCount;
  checkResting();
  if (!awakeSorted_) {
    // Registration order, as when every collider was visited: Bullet's tree
    // then sees the same updates in the same order, and seeded runs repeat.
    std::sort(awake_.begin(), awake_.end(), [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
    awakeSorted_ = true;
  }
  int n = 0;
  size_t keep = 0;
  for (size_t i = 0; i < awake_.size(); ++i) {
    Collider* c = awake_[i];
    if (c->syncTransform()) {
      ++n;
      c->unchanged_ = 0;
    } else if (++c->unchanged_ >= kRestAfter && c->body_ && c->body_->inWorld) {
      rest(c);
      continue;
    }
    awake_[keep++] = c;
  }
  awake_.resize(keep);
  lastSynced_ = n;
}

void PhysicsWorld::syncIfStale() {
  if (syncedFrame_ != Time::frameCount) syncTransforms();
}

void PhysicsWorld::tick() {
  syncTransforms();
  updateTriggers();
}

namespace {

struct Filter {
  uint32_t mask = kAllLayers;
  bool triggers = false;
  const btCollisionObject* self = nullptr;
  const btCollisionObject* self2 = nullptr;  // a probe standing in for `self`
  // When set, only colliders whose exact bounds (as of their last sync, the
  // pose the narrow phase uses) meet [lo, hi]. The broadphase tree hands over
  // everything near its fattened leaves: the floor under the hero's capsule
  // for a lift or a slide across it, which can never be hit, each costing a
  // full convex test.
  bool bounded = false;
  Vec3 lo, hi;
  bool accepts(const btCollisionObject* o) const {
    if (o == self || o == self2) return false;
    Collider* c = colliderOf(o);
    if (!c || !c->node()) return false;
    if (c->isTrigger && !triggers) return false;
    if (!layerIn(c, mask)) return false;
    if (!bounded) return true;
    Vec3 mn, mx;
    c->worldBounds(mn, mx);
    return mn.x <= hi.x && mx.x >= lo.x && mn.y <= hi.y && mx.y >= lo.y && mn.z <= hi.z && mx.z >= lo.z;
  }
  /// Bounds every candidate must meet [wu]; `grow` > 0 widens, < 0 narrows them.
  void bound(const btVector3& mn, const btVector3& mx, float grow) {
    bounded = true;
    lo = fromBt(mn) - Vec3{grow, grow, grow};
    hi = fromBt(mx) + Vec3{grow, grow, grow};
  }
};

struct RayHits : btCollisionWorld::RayResultCallback {
  Filter filter;
  bool closestOnly = false;
  btVector3 from, to;
  Vec3 origin;
  struct Hit {
    float fraction;
    btVector3 normal;
  };
  std::map<Collider*, Hit> hits;
  std::map<const Collider*, bool> inside;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = colliderOf(r.m_collisionObject);
    auto in = inside.find(c);
    if (in == inside.end()) in = inside.emplace(c, c->containsPoint(origin)).first;
    if (in->second) return m_closestHitFraction;  // a ray leaving a shape does not hit it
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto it = hits.find(c);
    if (it == hits.end() || r.m_hitFraction < it->second.fraction) hits[c] = {float(r.m_hitFraction), n};
    m_collisionObject = r.m_collisionObject;
    if (closestOnly) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
};

struct Contacts : btCollisionWorld::ContactResultCallback {
  Filter filter;
  // Deepest separation that still counts: queries take touching shapes,
  // triggers only shapes that really overlap (a zone resting on the floor
  // does not "contain" the floor).
  float maxDistance = 1e-4f;
  std::set<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > maxDistance) return 0;
    const btCollisionObject* other = a->getCollisionObject() == filter.self ? b->getCollisionObject()
                                                                            : a->getCollisionObject();
    if (Collider* c = colliderOf(other)) found.insert(c);
    return 0;
  }
};

// Bounds every query ray by the world's extent: float fractions along a ray of
// a million units would lose centimetres.
float clampRay(const btDbvtBroadphase& bp, Vec3 origin, float maxDistance) {
  btVector3 mn, mx;
  bp.getBroadphaseAabb(mn, mx);
  Vec3 lo = fromBt(mn), hi = fromBt(mx);
  Vec3 far{std::max(std::fabs(origin.x - lo.x), std::fabs(origin.x - hi.x)),
           std::max(std::fabs(origin.y - lo.y), std::fabs(origin.y - hi.y)),
           std::max(std::fabs(origin.z - lo.z), std::fabs(origin.z - hi.z))};
  return std::min(maxDistance, far.length() + 1);
}

}  // namespace

namespace {

// Rays against boxes, spheres and capsules are solved exactly here; Bullet's
// general convex cast is several times slower and rounds corners by the shape
// margin. Meshes go through Bullet's triangle ray test.
bool rayPrimitive(const Collider& c, Vec3 dims, const btTransform& pose, Vec3 o, Vec3 d, float len, float& t,
                  Vec3& normal) {
  btMatrix3x3 basis = pose.getBasis();
  Vec3 lo = fromBt(pose.invXform(bt(o)));
  Vec3 ld = fromBt(basis.transpose() * bt(d));
  Vec3 ln;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      float tmin = 0, tmax = len;
      int axis = -1;
      const float lo3[3] = {lo.x, lo.y, lo.z}, ld3[3] = {ld.x, ld.y, ld.z}, h3[3] = {dims.x, dims.y, dims.z};
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(ld3[i]) < 1e-12f) {
          if (lo3[i] < -h3[i] || lo3[i] > h3[i]) return false;
          continue;
        }
        float inv = 1 / ld3[i];
        float t0 = (-h3[i] - lo3[i]) * inv, t1 = (h3[i] - lo3[i]) * inv;
        float s = -1;
        if (t0 > t1) {
          std::swap(t0, t1);
          s = 1;
        }
        if (t0 > tmin) {
          tmin = t0;
          axis = i;
          sign = s;
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
      }
      if (axis < 0) return false;  // starts inside
      t = tmin;
      ln = {axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
      break;
    }
    case Collider::Shape::Sphere: {
      float r = dims.x;
      float b = dot(lo, ld), cc = dot(lo, lo) - r * r;
      if (cc <= 0) return false;  // starts inside
      float h = b * b - cc;
      if (h < 0) return false;
      t = -b - std::sqrt(h);
      if (t < 0 || t > len) return false;
      ln = (lo + ld * t) / r;
      break;
    }
    case Collider::Shape::Capsule: {
      float r = dims.x, half = std::max(0.0f, dims.y * 0.5f - r);
      Vec3 pa{0, -half, 0}, pb{0, half, 0};
      Vec3 ba = pb - pa, oa = lo - pa;
      float baba = dot(ba, ba), bard = dot(ba, ld), baoa = dot(ba, oa), rdoa = dot(ld, oa), oaoa = dot(oa, oa);
      float a = baba - bard * bard;
      float bq = baba * rdoa - baoa * bard;
      float cq = baba * oaoa - baoa * baoa - r * r * baba;
      bool found = false;
      float hq = bq * bq - a * cq;
      if (a > 1e-9f && hq >= 0) {
        float tt = (-bq - std::sqrt(hq)) / a;
        float y = baoa + tt * bard;
        if (y > 0 && y < baba) {
          t = tt;
          found = true;
        }
      }
      if (!found) {
        // The caps: the sphere at the end the ray meets first.
        float y = baoa + (a > 1e-9f && hq >= 0 ? (-bq - std::sqrt(hq)) / a : 0) * bard;
        Vec3 oc = (a > 1e-9f ? y <= 0 : bard > 0) ? oa : lo - pb;
        float b2 = dot(ld, oc), c2 = dot(oc, oc) - r * r;
        float h2 = b2 * b2 - c2;
        if (h2 < 0) return false;
        t = -b2 - std::sqrt(h2);
      }
      if (t < 0 || t > len) return false;
      Vec3 p = lo + ld * t;
      Vec3 axisPoint{0, std::clamp(p.y, -half, half), 0};
      ln = (p - axisPoint).normalized();
      break;
    }
    case Collider::Shape::Mesh: return false;
  }
  if (t < 0 || t > len) return false;
  normal = fromBt(basis * bt(ln)).normalized();
  return true;
}

struct RayVisitor : btBroadphaseRayCallback {
  Filter filter;
  bool closestOnly = false;
  Vec3 origin, dir;
  float len = 0;
  struct Hit {
    float t;
    Vec3 normal;
  };
  std::map<Collider*, Hit> hits;
  float best = 1e30f;

  RayVisitor(Vec3 o, Vec3 d, float l) : origin(o), dir(d), len(l) {
    for (int i = 0; i < 3; ++i) {
      float di = i == 0 ? d.x : i == 1 ? d.y : d.z;
      m_rayDirectionInverse[i] = di == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / di;
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = l;
  }
  void record(Collider* c, float t, Vec3 n) {
    auto it = hits.find(c);
    if (it != hits.end() && it->second.t <= t) return;
    hits[c] = {t, n};
    if (closestOnly && t < best) {
      best = t;
      m_lambda_max = t;  // nothing farther can win: prune the tree walk
    }
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter.accepts(obj)) return true;
    Collider* c = colliderOf(obj);
    Collider::Body* b = c->body();
    if (!b || !b->shape) return true;
    float reach = closestOnly ? std::min(len, best) : len;
    if (c->shape() != Collider::Shape::Mesh) {
      float t = 0;
      Vec3 n;
      if (rayPrimitive(*c, c->worldDims(), b->pose, origin, dir, reach, t, n)) record(c, t, n);
      return true;
    }
    RayHits cb;
    cb.filter = filter;
    cb.closestOnly = true;
    cb.origin = origin;
    cb.from = bt(origin);
    cb.to = bt(origin + dir * reach);
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    from.setOrigin(cb.from);
    to.setOrigin(cb.to);
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), b->shape.get(),
                                    obj->getWorldTransform(), cb);
    for (auto& [hc, h] : cb.hits) record(c, h.fraction * reach, fromBt(h.normal).normalized());
    return true;
  }
};

}  // namespace

static std::vector<RaycastHit> castRay(PhysicsWorld::Impl& impl, Vec3 origin, Vec3 dir, float maxDistance,
                                       uint32_t mask, QueryTriggers triggers, bool closestOnly) {
  std::vector<RaycastHit> out;
  Vec3 d = dir.normalized();
  if (d.sqrLength() == 0 || !(maxDistance > 0)) return out;
  float len = clampRay(impl.broadphase, origin, maxDistance);
  RayVisitor v(origin, d, len);
  v.filter.mask = mask;
  v.filter.triggers = triggers == QueryTriggers::Collide;
  v.closestOnly = closestOnly;
  impl.broadphase.rayTest(bt(origin), bt(origin + d * len), v);
  for (auto& [c, h] : v.hits) {
    RaycastHit r;
    r.collider = c;
    r.distance = h.t;
    r.point = origin + d * h.t;
    Vec3 n = h.normal;
    if (dot(n, d) > 0) n = -n;
    r.normal = n;
    out.push_back(r);
  }
  // Ties go by node id, not by the colliders' addresses: a seeded run must repeat exactly.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->node()->id() < b.collider->node()->id();
  });
  return out;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 dir, RaycastHit& hit, float maxDistance, uint32_t mask,
                           QueryTriggers triggers) {
  syncIfStale();
  auto hits = castRay(*impl_, origin, dir, maxDistance, mask, triggers, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                                 QueryTriggers triggers) {
  syncIfStale();
  return castRay(*impl_, origin, dir, maxDistance, mask, triggers, false);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 centre, float radius, uint32_t mask, QueryTriggers triggers) {
  syncIfStale();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  btTransform t = btTransform::getIdentity();
  t.setOrigin(bt(centre));
  probe.setWorldTransform(t);
  Contacts cb;
  cb.filter.mask = mask;
  cb.filter.triggers = triggers == QueryTriggers::Collide;
  cb.filter.self = &probe;
  impl_->world.contactTest(&probe, cb);
  std::vector<Collider*> out;
  for (Collider* c : colliders_)
    if (cb.found.count(c)) out.push_back(c);
  return out;
}

void PhysicsWorld::updateTriggers() {
  struct Event {
    bool enter;
    Ref<Collider> trigger, other;
  };
  std::vector<Event> events;
  std::set<std::pair<Collider*, Collider*>> now;
  if (triggersStale_ || triggersClock_ != detail::shapeClock) {
    // The triggers among the colliders, in registration order; a trigger flag
    // is a ShapeField, so a change to one moves the clock.
    triggers_.clear();
    for (Collider* c : colliders_)
      if (c->isTrigger) triggers_.push_back(c);
    triggersStale_ = false;
    triggersClock_ = detail::shapeClock;
  }
  for (Collider* t : triggers_) {
    if (!t->isTrigger || !t->body_ || !t->body_->inWorld) continue;
    Contacts cb;
    cb.filter.self = &t->body_->object;
    cb.maxDistance = -1e-3f;
    impl_->world.contactTest(&t->body_->object, cb);
    for (Collider* o : cb.found) now.insert({t, o});
  }
  for (auto it = impl_->pairs.begin(); it != impl_->pairs.end();) {
    if (!now.count(it->first)) {
      events.push_back({false, it->second.first, it->second.second});
      it = impl_->pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : now)
    if (!impl_->pairs.count(p)) {
      impl_->pairs[p] = {Ref<Collider>(p.first), Ref<Collider>(p.second)};
      events.push_back({true, p.first, p.second});
    }
  // Exits, then enters, each in the order of the nodes' ids: the pair containers are keyed by
  // address, and a seeded run must call handlers in the same order every time.
  auto id = [](const Ref<Collider>& c) -> uint64_t { return c && c->node() ? c->node()->id() : 0; };
  auto key = [&](const Event& e) { return std::tuple(e.enter, id(e.trigger), id(e.other)); };
  std::sort(events.begin(), events.end(), [&](const Event& a, const Event& b) { return key(a) < key(b); });
  // Handlers run after the pair list is settled: they may move, disable or destroy things.
  auto notify = [](Collider* at, Collider* other, bool enter) {
    std::vector<Ref<Component>> comps;
    for (auto& c : at->node()->components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* c = ref.get();
      auto* h = dynamic_cast<TriggerHandler*>(c);
      if (!h || !c->isActiveAndEnabled()) continue;
      try {
        if (enter) h->onTriggerEnter(*other);
        else h->onTriggerExit(*other);
      } catch (const std::exception& e) {
        logError("PHYSICS", "trigger handler on '", at->node()->name, "' failed: ", e.what());
      }
    }
  };
  for (auto& e : events) {
    Collider* t = e.trigger.get();
    Collider* o = e.other.get();
    if (!t || !o || !t->node() || !o->node()) continue;
    notify(t, o, e.enter);
    if ((t = e.trigger.get()) && (o = e.other.get()) && o->node() != t->node()) notify(o, t, e.enter);
  }
}

// --- character controller ------------------------------------------------------------

namespace {

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
  /// Cosine below which a motion counts as running along a surface (about 0.6 deg).
  static constexpr float kAlongSurface = 0.01f;
  Filter filter;
  btVector3 motion;
  Sweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b), motion(b - a) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are moving away from or along do not block: the capsule often
    // rests touching a wall (a free move may end a hair from it), and the contact
    // normal then comes back a few 1e-5 off square, which must not stop a drop or
    // a slide parallel to that wall.
    if (n.dot(motion) > -kAlongSurface * n.length() * motion.length()) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct Penetrations : btCollisionWorld::ContactResultCallback {
  Filter filter;
  float tolerance = 0;
  btVector3 push{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= -tolerance) return 0;
    btVector3 n = cp.m_normalWorldOnB;
    if (a->getCollisionObject() != filter.self2) n = -n;
    // The deepest push per axis direction, not the sum: two contacts on one wall
    // must not push twice.
    btVector3 p = n * -d;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(p[i]) > std::fabs(push[i])) push[i] = p[i];
    return 0;
  }
};

}  // namespace

namespace {
// Distance within which a sweep or ray may still report a touch [wu]: Bullet's
// conservative advancement stops at a millimetre; ten to spare.
constexpr float kNearMiss = 0.01f;
// A lifted move that got less than this share of the way across is tried
// again without the step lift.
constexpr float kCaughtShare = 0.5f;
}  // namespace

uint32_t CharacterController::move(Vec3 delta) {
  Node* n = node();
  if (!n) return flags_;
  if (delta.length() < minMoveDistance) return flags_;
  if (!physics_ || !body_ || !body_->shape) {
    // Not in a collision world (inactive, or no world): move freely.
    n->translate(delta);
    flags_ = CollidedNone;
    return flags_;
  }
  physics_->syncIfStale();
  syncTransform();
  auto& cw = physics_->impl().world;
  Vec3 d = scaledDims();
  float r = d.x;
  float skin = std::clamp(skinWidth, 0.001f, r * 0.5f);
  // The swept capsule is the body less the skin, so surfaces end up about `skin` away.
  btCapsuleShape capsule(r - skin * 0.5f, std::max(0.0f, d.y - 2 * r));
  btQuaternion rot = body_->pose.getRotation();
  Filter filter;
  filter.mask = collisionMask;
  filter.self = &body_->object;
  const float cosSlope = pmath::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  const Vec3 start = n->transformPoint(center);
  Vec3 pos = start;
  uint32_t flags = CollidedNone;
  Vec3 ground = Vec3::up();

  Vec3 hitPoint;
  bool hitRound = false;  // the last hit was a sphere or a capsule: its normal is the surface's
  auto sweep = [&](Vec3 from, Vec3 to, float& fraction, Vec3& normal) {
    btTransform a(rot, bt(from)), b(rot, bt(to));
    Sweep cb(a.getOrigin(), b.getOrigin());
    cb.filter = filter;
    // What the swept capsule can touch lies in the box round its start and end
    // (with kNearMiss to spare: the sweep reports a hit within a millimetre).
    btVector3 mn0, mx0, mn1, mx1;
    capsule.getAabb(a, mn0, mx0);
    capsule.getAabb(b, mn1, mx1);
    mn0.setMin(mn1);
    mx0.setMax(mx1);
    cb.filter.bound(mn0, mx0, kNearMiss);
    cw.convexSweepTest(&capsule, a, b, cb, 0);
    if (!cb.hasHit()) return false;
    fraction = float(cb.m_closestHitFraction);
    normal = fromBt(cb.m_hitNormalWorld).normalized();
    hitPoint = fromBt(cb.m_hitPointWorld);
    const Collider* hc = colliderOf(cb.m_hitCollisionObject);
    hitRound = hc && hc->shape() != Collider::Shape::Box && hc->shape() != Collider::Shape::Mesh;
    return true;
  };
  // The capsule touches edges at a slant; the slope that matters is that of the
  // surface under the touching point, found with a short ray straight down.
  auto surfaceNormal = [&](Vec3 point, Vec3 axis, Vec3 fallback) {
    Vec3 out{point.x - axis.x, 0, point.z - axis.z};
    Vec3 from = point + out.normalized() * 0.02f + Vec3{0, 0.05f, 0};
    // The same ray as the queries' (boxes, spheres and capsules solved exactly,
    // meshes through Bullet's triangle test), not Bullet's general convex cast.
    constexpr float kReach = 0.15f;
    const Vec3 to = from - Vec3{0, kReach, 0};
    RayVisitor v(from, {0, -1, 0}, kReach);
    v.filter = filter;
    v.closestOnly = true;
    btVector3 mn = bt(from), mx = bt(from);
    mn.setMin(bt(to));
    mx.setMax(bt(to));
    v.filter.bound(mn, mx, kNearMiss);
    physics_->impl().broadphase.rayTest(bt(from), bt(to), v);
    float best = 2 * kReach;
    uint64_t bestId = 0;
    Vec3 n = fallback;
    for (auto& [c, h] : v.hits)
      if (h.t < best || (h.t == best && c->node()->id() < bestId)) {  // ties by id, not address
        best = h.t;
        bestId = c->node()->id();
        n = h.normal.normalized();
        if (n.y < 0) n = -n;
      }
    return n;
  };
  // Moves along `motion`, stopping `skin` short of what blocks it; returns the hit.
  auto advance = [&](Vec3 motion, Vec3& normal) {
    float len = motion.length();
    if (len < 1e-6f) return false;
    float f;
    if (!sweep(pos, pos + motion, f, normal)) {
      pos += motion;
      return false;
    }
    float go = std::max(0.0f, f * len - skin * 0.5f);
    pos += motion * (go / len);
    return true;
  };

  // 0. Out of anything the capsule already overlaps (a door closed on it, a spawn in a wall).
  for (int i = 0; i < 4; ++i) {
    btCollisionObject probe;
    btCapsuleShape full(r, std::max(0.0f, d.y - 2 * r));
    probe.setCollisionShape(&full);
    probe.setWorldTransform(btTransform(rot, bt(pos)));
    Penetrations cb;
    cb.filter = filter;
    cb.filter.self2 = &probe;
    cb.tolerance = skin * 0.5f;
    // A shape whose bounds overlap the capsule's by less than d along some
    // axis is out after a move of d along it: it cannot be `tolerance` deep.
    // So only shapes meeting the capsule's bounds narrowed by half the
    // tolerance are tested (the floor it stands on is not).
    btVector3 mn, mx;
    full.getAabb(probe.getWorldTransform(), mn, mx);
    cb.filter.bound(mn, mx, -cb.tolerance * 0.5f);
    cw.contactTest(&probe, cb);
    if (cb.push.length2() < 1e-8f) break;
    pos += fromBt(cb.push);
  }

  Vec3 horiz{delta.x, 0, delta.z};
  bool moving = horiz.sqrLength() > 1e-10f;
  float stepUp = (moving && (flags_ & CollidedBelow)) ? std::max(0.0f, stepOffset) : 0.0f;
  float rise = std::max(0.0f, delta.y);
  Vec3 hitN;

  // 1. Up: the real rise first, then the temporary step lift.
  float lifted = 0;
  Vec3 risen = pos;  // after the real rise alone: where a move without the lift starts
  if (rise + stepUp > 0) {
    Vec3 before = pos;
    bool hit = advance({0, rise + stepUp, 0}, hitN);
    float up = pos.y - before.y;
    if (hit && rise > 0 && up < rise + 1e-4f) flags |= CollidedAbove;
    lifted = std::max(0.0f, up - rise);
    risen = before + Vec3{0, std::min(up, rise), 0};
  }

  // 2. Across: every contact is a wall (slopes are walked by the lift and the
  // drop), slide along what blocks, at most four contacts.
  auto across = [&]() {
    Vec3 rem = horiz;
    for (int i = 0; i < 4 && rem.sqrLength() > 1e-10f; ++i) {
      Vec3 before = pos;
      if (!advance(rem, hitN)) break;
      Vec3 left = rem - (pos - before);
      left.y = 0;
      Vec3 wall = Vec3{hitN.x, 0, hitN.z}.normalized();
      if (wall.sqrLength() == 0) break;
      if (hitN.y < cosSlope) flags |= CollidedSides;
      rem = left - wall * dot(left, wall);
    }
  };
  Vec3 beforeAcross = pos;
  across();

  // 3. Down: undo the step lift plus the real fall, and probe a little farther for ground.
  const float fall = std::max(0.0f, -delta.y);
  float down = lifted + fall;
  float landHeight = -1e30f;  // height of the point the capsule came to rest on
  auto drop = [&](uint32_t& fl, Vec3& gnd) {
    float probe = down + skin * 2 + (flags_ & CollidedBelow ? std::min(stepOffset, 0.1f) : 0.0f);
    float f;
    Vec3 gn;
    if (!sweep(pos, pos - Vec3{0, probe, 0}, f, gn)) {
      pos.y -= down;
      return;
    }
    float dist = std::max(0.0f, f * probe - skin * 0.5f);
    bool support = gn.y > 0.05f;  // touched by the lower cap
    // A round shape's contact normal is its surface's there (a ray down would
    // find the top of a pet's back, not the flank the capsule touched).
    Vec3 surface = support && !hitRound ? surfaceNormal(hitPoint, pos, gn) : gn;
    bool walkable = surface.y >= cosSlope - 1e-3f;
    if (dist <= down + skin * 2) {
      pos.y -= dist;
      if (support) {
        fl |= CollidedBelow;
        gnd = surface;
        landHeight = hitPoint.y;
      }
    } else if (support && walkable && (flags_ & CollidedBelow) && delta.y <= 0) {
      // Walking down a slope or off a small ledge while grounded: stay on the ground.
      pos.y -= dist;
      fl |= CollidedBelow;
      gnd = surface;
      landHeight = hitPoint.y;
    } else {
      pos.y -= down;
    }
  };
  drop(flags, ground);
  // Ground too steep to stand on, or a ledge higher than a step, reached by
  // climbing: the climb is refused. (The round cap would otherwise rest on an
  // edge above stepOffset and take it the next frame.)
  const float startBottom = start.y - d.y * 0.5f;
  auto refused = [&]() {
    bool tooSteep = ground.y < cosSlope - 1e-3f;
    bool tooHigh = landHeight - startBottom > stepOffset + skin;
    return (flags & CollidedBelow) && (tooSteep || tooHigh) && pos.y > start.y + 1e-3f &&
           (pos - beforeAcross).sqrLength() > 0;
  };
  auto flatGone = [&]() { return Vec3{pos.x - start.x, 0, pos.z - start.z}.length(); };
  // The drop of a lifted move stopped by the flank of something (not ground
  // under it) would leave the capsule hanging at step height.
  const bool hung = lifted > 0 && !(flags & CollidedBelow) && pos.y > risen.y + 1e-3f;
  const bool climbRefused = refused() || hung;
  // The lift is for steps. Against what is not one - a low round back (the
  // pet), a bench's edge, a deck's corner - the lifted capsule runs onto its
  // top, hangs on its flank or catches on it, and a move refused whole would
  // leave the hero running in place: the same move at the height it stands at
  // slides along the thing instead. It is kept when it gets farther.
  if (lifted > 0 && (climbRefused || flatGone() < kCaughtShare * horiz.length())) {
    const Vec3 liftedPos = pos;
    const uint32_t liftedFlags = flags;
    const Vec3 liftedGround = ground;
    const float liftedGone = climbRefused ? -1 : flatGone();
    pos = risen;
    beforeAcross = pos;
    flags &= CollidedAbove;
    ground = Vec3::up();
    landHeight = -1e30f;
    across();
    down = fall;
    drop(flags, ground);
    if (refused() || flatGone() <= liftedGone) {
      pos = liftedPos;
      flags = liftedFlags;
      ground = liftedGround;
    }
  }
  if (refused()) {
    pos = beforeAcross;
    flags = (flags & ~uint32_t(CollidedBelow)) | CollidedSides;
    ground = Vec3::up();
    drop(flags, ground);
  }

  Vec3 moved = pos - start;
  n->setPosition(n->position() + moved);
  syncTransform();
  flags_ = flags;
  groundNormal_ = ground;
  velocity_ = Time::deltaTime > 0 ? moved / Time::deltaTime : Vec3{};
  return flags_;
}

// --- static facade -------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 dir, RaycastHit& hit, float maxDistance, uint32_t mask,
                      QueryTriggers triggers) {
  auto* p = PhysicsWorld::active();
  return p && p->raycast(origin, dir, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                            QueryTriggers triggers) {
  auto* p = PhysicsWorld::active();
  return p ? p->raycastAll(origin, dir, maxDistance, mask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, uint32_t mask, QueryTriggers triggers) {
  auto* p = PhysicsWorld::active();
  return p ? p->overlapSphere(centre, radius, mask, triggers) : std::vector<Collider*>{};
}

void Physics::syncTransforms() {
  if (auto* p = PhysicsWorld::active()) p->syncTransforms();
}

// --- scene readers ----------------------------------------------------------------------

namespace {

void readCommon(Collider& c, const Fields& f) {
  c.center = f.getVec3("center", c.center);
  c.isTrigger = f.getBool("isTrigger", c.isTrigger);
  if (f.has("nav")) {
    std::string s = f.getString("nav");
    if (s == "auto") c.navRole = NavRole::Auto;
    else if (s == "walkable") c.navRole = NavRole::Walkable;
    else if (s == "obstacle") c.navRole = NavRole::Obstacle;
    else if (s == "ignore") c.navRole = NavRole::Ignore;
    else f.fail("nav", "unknown value '" + s + "' (auto, walkable, obstacle, ignore)");
  }
}

float positive(const Fields& f, const char* key, float def) {
  float v = f.getFloat(key, def);
  if (!(v > 0)) f.fail(key, "must be > 0");
  return v;
}

}  // namespace

FC_COMPONENT(BoxCollider, [](BoxCollider& c, const Fields& f) {
  readCommon(c, f);
  if (f.has("size")) {
    c.size = f.getVec3("size");
    if (!(c.size.x > 0 && c.size.y > 0 && c.size.z > 0)) f.fail("size", "every extent must be > 0");
  } else {
    c.fitRenderer = true;
  }
});

FC_COMPONENT(SphereCollider, [](SphereCollider& c, const Fields& f) {
  readCommon(c, f);
  if (f.has("radius")) c.radius = positive(f, "radius", c.radius);
  else c.fitRenderer = true;
});

FC_COMPONENT(CapsuleCollider, [](CapsuleCollider& c, const Fields& f) {
  readCommon(c, f);
  c.radius = positive(f, "radius", c.radius);
  c.height = positive(f, "height", c.height);
  if (c.height < 2 * c.radius) f.fail("height", "must be at least twice the radius");
});

FC_COMPONENT(MeshCollider, [](MeshCollider& c, const Fields& f) {
  readCommon(c, f);
  if (!f.has("vertices")) {
    c.fromRenderer = true;
    return;
  }
  auto v = f.getFloats("vertices");
  if (v.size() % 3) f.fail("vertices", "expected a flat list of x, y, z triples");
  for (size_t i = 0; i + 2 < v.size(); i += 3) c.vertices.push_back({v[i], v[i + 1], v[i + 2]});
  for (int i : f.getInts("indices")) {
    if (i < 0 || size_t(i) >= c.vertices.size()) f.fail("indices", "index out of range");
    c.indices.push_back(uint32_t(i));
  }
  if (c.indices.size() % 3) f.fail("indices", "expected whole triangles");
});

FC_COMPONENT(CharacterController, [](CharacterController& c, const Fields& f) {
  readCommon(c, f);
  c.radius = positive(f, "radius", c.radius);
  c.height = positive(f, "height", c.height);
  if (c.height < 2 * c.radius) f.fail("height", "must be at least twice the radius");
  c.slopeLimit = f.getFloat("slopeLimit", c.slopeLimit);
  if (c.slopeLimit < 0 || c.slopeLimit > 90) f.fail("slopeLimit", "must lie in 0..90 degrees");
  c.stepOffset = f.getFloat("stepOffset", c.stepOffset);
  if (c.stepOffset < 0 || c.stepOffset > c.height) f.fail("stepOffset", "must lie in 0..height");
  c.skinWidth = positive(f, "skinWidth", c.skinWidth);
  c.minMoveDistance = f.getFloat("minMoveDistance", c.minMoveDistance);
  if (f.has("collisionMask")) c.collisionMask = uint32_t(f.getDouble("collisionMask"));
  if (f.has("collisionLayers")) {
    c.collisionMask = 0;
    for (int l : f.getInts("collisionLayers")) {
      if (l < 0 || l > 31) f.fail("collisionLayers", "layers lie in 0..31");
      c.collisionMask |= layerBit(l);
    }
  }
  c.isTrigger = false;  // a controller is always solid
});

void physicsLinkAnchor() {}

}  // namespace eng

/*
 * Builds a tiled Detour navigation mesh from the scene's geometry and walks the NavAgents over it.
 * build() gathers triangles, then adds kept or baked tiles made from the same inputs or rasterises
 * new ones with Recast; finishBuild() creates the query and the crowd and places the agents. Each
 * frame step() applies orders, moves agents between the crowd and a cheaper walk of their own, and
 * copies positions to the nodes. An agent on the mesh either holds a crowdIndex_ or is alone_, and
 * crowdCount_ must follow the indices.
 */
#include "platform/Navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace eng {
namespace {

// Caps the polygons of a path and also its corners. A route through more polygons is cut off there
// and reported as partial, because its last polygon is not the target's.
constexpr int kMaxPathPolys = 512;
// Size of the search's node pool; a search that uses it up returns the best partial path it has.
constexpr int kMaxNodes = 4096;
// The crowd is initialised for this largest radius, so paramsOf() clamps to it and the scene
// reader refuses more.
constexpr float kMaxAgentRadius = 2.5f;
constexpr float kArriveEpsilon = 0.05f;  // the crowd stops this close to a path's end [wu]
constexpr float kWarpTolerance = 1e-3f;  // a node moved farther than this by others is a warp [wu]
// Half-sizes of the box searched around a node when it is placed: 2 to each side, 4 up and down.
const float kPlaceExtents[3] = {2, 4, 2};

// Detour objects come from Detour's own allocator and must go back through its free functions, not
// through delete.
struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Relies on x, y and z of Vec3 being three consecutive floats, the layout Detour reads and writes.
const float* fp(const Vec3& v) { return &v.x; }
Vec3 vec(const float* f) { return {f[0], f[1], f[2]}; }

// The triangles of one build, with an area per triangle and convex footprints
// of obstacles that must carve the ground under them.
struct Geometry {
  // verts holds three floats per point and tris three indices per triangle. areas and triBounds
  // hold one entry per triangle in the same order, so the arrays must grow together.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<std::pair<Vec3, Vec3>> triBounds;
  struct Volume {
    std::vector<float> hull;  // x, y, z triples, convex, on the ground plane
    float hmin, hmax;
    Vec3 bmin, bmax;
  };
  std::vector<Volume> volumes;
  Vec3 bmin{1e30f, 1e30f, 1e30f}, bmax{-1e30f, -1e30f, -1e30f};

  void add(const std::vector<Vec3>& v, const std::vector<int>& t, bool walkable, bool twoSided, float cosSlope) {
    // Indices in t count from the start of v; with eight points already stored, index 0 becomes 8.
    int base = int(verts.size() / 3);
    for (const Vec3& p : v) verts.insert(verts.end(), {p.x, p.y, p.z});
    // The bound i + 2 leaves out an incomplete triangle at the end of the list.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      Vec3 n = cross(b - a, c - a).normalized();
      // The normal's y is the cosine of the slope, 0.707 at 45 degrees. On one-sided shapes a face
      // that looks down has a negative y and is no ground; two-sided ones accept either winding.
      float up = twoSided ? std::fabs(n.y) : n.y;
      tris.insert(tris.end(), {base + t[i], base + t[i + 1], base + t[i + 2]});
      // Unwalkable triangles are kept as null area, since they still block headroom and cover the
      // ground under them.
      areas.push_back(walkable && up >= cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA);
      Vec3 lo{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
      Vec3 hi{std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
      triBounds.push_back({lo, hi});
      bmin = {std::min(bmin.x, lo.x), std::min(bmin.y, lo.y), std::min(bmin.z, lo.z)};
      bmax = {std::max(bmax.x, hi.x), std::max(bmax.y, hi.y), std::max(bmax.z, hi.z)};
    }
  }

  /// A solid's footprint from its bottom (less a climb) up to `top` [wu]:
  /// nothing inside is ground (obstacles: their whole height; walkable solids:
  /// below their top, see build()).
  void addVolume(const std::vector<Vec3>& v, float top = 1e30f) {
    if (v.size() < 3) return;
    // Convex hull of the footprint (monotone chain on x/z).
    std::vector<Vec3> pts = v;
    // The monotone chain needs its points in order of x, then z.
    std::sort(pts.begin(), pts.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto crossXZ = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    std::vector<Vec3> h(pts.size() * 2);
    size_t k = 0;
    // First half of the hull. Points that do not turn left are dropped, with them duplicates and
    // points along an edge, so the eight corners of an upright box end as four.
    for (size_t i = 0; i < pts.size(); ++i) {
      while (k >= 2 && crossXZ(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
      h[k++] = pts[i];
    }
    // Second half, walked backwards. t keeps the loop from removing points of the first half.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
      while (k >= t && crossXZ(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
      h[k++] = pts[i - 1];
    }
    // The chain ends on its starting point, so the last entry repeats the first.
    h.resize(k > 0 ? k - 1 : 0);
    // Points in one line enclose no ground.
    if (h.size() < 3) return;
    Volume vol;
    vol.hmin = 1e30f;
    vol.hmax = -1e30f;
    // Only x and z of these bounds are used, to skip tiles the volume does not touch; its heights
    // are in hmin and hmax.
    vol.bmin = {1e30f, 0, 1e30f};
    vol.bmax = {-1e30f, 0, -1e30f};
    for (const Vec3& p : v) {
      vol.hmin = std::min(vol.hmin, p.y);
      vol.hmax = std::max(vol.hmax, p.y);
    }
    // The default `top` leaves the solid's own height; a lower one keeps the top surface out of
    // the volume.
    vol.hmax = std::min(vol.hmax, top);
    for (const Vec3& p : h) {
      vol.hull.insert(vol.hull.end(), {p.x, p.y, p.z});
      vol.bmin = {std::min(vol.bmin.x, p.x), 0, std::min(vol.bmin.z, p.z)};
      vol.bmax = {std::max(vol.bmax.x, p.x), 0, std::max(vol.bmax.z, p.z)};
    }
    volumes.push_back(std::move(vol));
  }
};

// Owns one Recast object and frees it with F when the scope ends. The tile loop in build() leaves
// by `continue` at many points and depends on this.
template <class T, void (*F)(T*)>
struct Holder {
  T* p;
  explicit Holder(T* x) : p(x) {}
  ~Holder() { F(p); }
  T* operator->() { return p; }
  T& operator*() { return *p; }
};

/// FNV-1a over raw bytes: the key of a mesh build's inputs.
struct InputHash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // The length goes in ahead of the elements, so that moving an element from the end of one list
  // to the start of the next changes the key.
  template <class T>
  void add(const std::vector<T>& v) {
    const uint64_t n = v.size();
    bytes(&n, sizeof n);
    if (!v.empty()) bytes(v.data(), v.size() * sizeof(T));
  }
  // Hashes the object's raw bytes, so T must be a type without padding.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

// The key must cover whatever shapes the tiles: the geometry, the carving volumes and the build
// settings. A setting that is added to the build but not here would let old tiles be reused for
// new values. Floats count by their bits, so even a difference in the last digit means a new
// build. The bounds are left out because they follow from the vertices.
uint64_t inputKey(const Geometry& geo, const NavBuildSettings& s) {
  InputHash k;
  k.add(geo.verts);
  k.add(geo.tris);
  k.add(geo.areas);
  k.value(uint64_t(geo.volumes.size()));
  for (const auto& vol : geo.volumes) {
    k.add(vol.hull);
    k.value(vol.hmin);
    k.value(vol.hmax);
  }
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.minRegionArea})
    k.value(f);
  k.value(s.tileSize);
  return k.h;
}

/// The tiles of a finished build, kept so that loading the same scene again
/// (the hall, the loading screen, a city replayed) adds them instead of
/// building them again: the same inputs give the same tiles.
struct BuiltMesh {
  uint64_t key = 0;
  size_t inputFloats = 0;  // compared too, against a hash collision
  std::vector<std::vector<unsigned char>> tiles;
  int polygons = 0;
};

// A baked mesh file: "FCNAV1\n", then (native byte order) the input key, the
// input float count, the polygon count, the tile count and each tile as its
// byte size and bytes.
constexpr char kBakedMagic[8] = {'F', 'C', 'N', 'A', 'V', '1', '\n', 0};
// 64 MiB. A tile's size is read from the file and checked against this before memory is reserved
// for it.
constexpr uint32_t kMaxBakedTileBytes = 64u << 20;

bool readBaked(const std::filesystem::path& file, BuiltMesh& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char magic[8] = {};
  uint64_t key = 0, floats = 0;
  int32_t polygons = 0;
  uint32_t count = 0;
  in.read(magic, 8);
  in.read(reinterpret_cast<char*>(&key), sizeof key);
  in.read(reinterpret_cast<char*>(&floats), sizeof floats);
  in.read(reinterpret_cast<char*>(&polygons), sizeof polygons);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  // One check covers the five reads above, because a failed stream ignores later reads. The tile
  // count is limited before the loop trusts it.
  if (!in || std::memcmp(magic, kBakedMagic, 8) != 0 || count > 4096) return false;
  BuiltMesh b;
  b.key = key;
  b.inputFloats = size_t(floats);
  b.polygons = polygons;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    if (!in || size == 0 || size > kMaxBakedTileBytes) return false;
    std::vector<unsigned char> tile(size);
    in.read(reinterpret_cast<char*>(tile.data()), std::streamsize(size));
    // A file that ends inside a tile is refused as a whole.
    if (!in) return false;
    b.tiles.push_back(std::move(tile));
  }
  // `out` is touched only once everything has been read, so a failure leaves it as it was.
  out = std::move(b);
  return true;
}

/// Length of the way from `from` through `corners` [wu].
float lengthThrough(Vec3 from, const std::vector<Vec3>& corners) {
  float l = 0;
  for (const Vec3& c : corners) {
    l += distance(from, c);
    from = c;
  }
  return l;
}

}  // namespace

struct NavWorld::Impl {
  // Members are destroyed from last to first, so the crowd and the query go before the mesh they
  // point into. clear() follows the same order by hand.
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::vector<BuiltMesh> built;  ///< most recent first, at most NavWorld::kKeptMeshes
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  bool everBuilt = false;
  // Keeps the message about a full crowd to one per build; finishBuild() resets it.
  bool fullLogged = false;

  dtPolyRef nearest(Vec3 p, float maxDistance, Vec3& out) const {
    if (!query) return 0;
    // Tight first, then wider: a wide box would prefer a roof over the street beside it.
    const float steps[] = {1, 4, 12, NavWorld::kSnapDistance};
    for (float s : steps) {
      float e = std::min(s, maxDistance);
      // The box stays at least 2 high on each side, so a short maxDistance still finds ground
      // below a raised point; the distance test further down has the last word.
      float ext[3] = {e, std::max(e, 2.0f), e};
      dtPolyRef ref = 0;
      float pt[3];
      if (dtStatusSucceed(query->findNearestPoly(fp(p), ext, &filter, &ref, pt)) && ref) {
        out = vec(pt);
        // A box reaches farther at its corners than along its axes, so a find can still lie too
        // far away. `out` holds the answer only when a non-zero reference is returned.
        if ((out - p).length() <= maxDistance + 1e-4f) return ref;
      }
      // With maxDistance 3 the boxes tried are 1 and 3; wider ones would repeat the last search.
      if (e >= maxDistance) break;
    }
    return 0;
  }
};

float NavPath::length() const { return corners.empty() ? 0 : lengthThrough(corners.front(), corners); }

// --- agent -------------------------------------------------------------------------

NavAgent::~NavAgent() {
  if (nav_) nav_->remove(this);
}

void NavAgent::onEnable() {
  if (World* w = world()) NavWorld::of(*w).add(this);
}

void NavAgent::onDisable() {
  // Taking the agent off the mesh can turn its walk into a remembered order in wantsPath_; the
  // lines below drop that too.
  if (nav_) nav_->remove(this);
  // Switching an agent off ends its walk; an order given while it is off is kept.
  wantsPath_ = pending_ = hasPath_ = arrived_ = false;
  remaining_ = 0;
  velocity_ = {};
}

// Returns false only when the agent is on the mesh and the target has no mesh near enough.
// Otherwise the order is accepted, though the path itself is found later and can still turn out
// partial or fail.
bool NavAgent::setDestination(Vec3 target) {
  destination_ = target;
  wantsPath_ = true;
  arrived_ = false;
  if (!nav_ || !isOnNavMesh()) {
    // wantsPath_ stays set, so placeAgent() applies the order as soon as the agent gets onto the
    // mesh.
    pending_ = true;
    return true;  // followed once on the mesh
  }
  nav_->applyOrder(this);
  // status_ may still be Invalid from an earlier order; pending_ shows that this one was accepted.
  return status_ != NavPathStatus::Invalid || pending_;
}

// Drops the order in each form it can have: remembered, requested from the crowd, or planned for a
// walk alone. destination_ and status_ keep their last values.
void NavAgent::resetPath() {
  wantsPath_ = false;
  pending_ = false;
  hasPath_ = false;
  arrived_ = false;
  remaining_ = 0;
  planAlone_ = false;
  aloneCorners_.clear();
  if (nav_ && crowdIndex_ >= 0) nav_->impl_->crowd->resetMoveTarget(crowdIndex_);
}

bool NavAgent::warp(Vec3 pos) {
  // Done first, so that taking the agent off the mesh below does not remember the old order and
  // resume it after the jump.
  resetPath();
  // Without a mesh the node goes exactly where asked, yet false is returned because the agent is
  // on no mesh.
  if (!nav_ || !nav_->impl_->query) {
    if (node()) node()->setPosition(pos);
    written_ = nextPosition_ = pos;
    return false;
  }
  Vec3 p;
  // No ground in reach: the agent stays where it is, but its path is already gone.
  if (!nav_->impl_->nearest(pos, NavWorld::kSnapDistance, p)) return false;
  // placeAgent() returns at once for an agent that still has a crowd index, so the slot is given
  // up first and taken again.
  nav_->unplaceAgent(this);
  if (node() && updatePosition) node()->setPosition(p);
  nextPosition_ = written_ = p;
  nav_->placeAgent(this);
  return isOnNavMesh();
}

// --- world ---------------------------------------------------------------------------

NavWorld& NavWorld::of(World& w) { return w.service<NavWorld>(); }

NavWorld* NavWorld::active() {
  World* w = World::active();
  return w ? &of(*w) : nullptr;
}

NavWorld::NavWorld(World& w) : world_(w), impl_(std::make_unique<Impl>()) {
  hook_ = w.addHook(Phase::Navigation, [this](float dt) { step(dt); });
  // The world keeps this callback for its whole life; the service lives as long.
  w.onSceneLoaded([this](const std::string&) { build(); });
  // The filter passes polygons that share a flag bit with this mask. build() gives ground the flag
  // 1 and anything else 0, so only ground is searched.
  impl_->filter.setIncludeFlags(0xffff);
  impl_->filter.setExcludeFlags(0);
}

NavWorld::~NavWorld() {
  world_.removeHook(hook_);
  // Loops over a copy, because remove() erases from agents_.
  for (NavAgent* a : std::vector(agents_)) remove(a);
}

bool NavWorld::hasMesh() const { return impl_->mesh != nullptr; }

void NavWorld::add(NavAgent* a) {
  if (a->nav_ == this) return;
  // An agent belongs to one world at a time; the old one must free its crowd slot.
  if (a->nav_) a->nav_->remove(a);
  a->nav_ = this;
  agents_.push_back(a);
  // written_ starts at the node's position, so step() does not take the starting place for a warp.
  if (a->node()) a->written_ = a->nextPosition_ = a->node()->position();
  // Without a crowd the agent waits in the list; finishBuild() or step() places it.
  if (impl_->crowd) placeAgent(a);
}

void NavWorld::remove(NavAgent* a) {
  if (a->nav_ != this) return;
  // The crowd slot is given back before the agent is forgotten; otherwise the crowd would keep
  // steering it and crowdCount_ would stay one too high.
  unplaceAgent(a);
  a->nav_ = nullptr;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
}

// Hands the brake speed of an agent to paramsOf(), a free function local to this unit.
struct NavAgentAccess {
  static float brakeSpeed(const NavAgent& a) { return a.brakeSpeed_; }
};

namespace {
// Turns an agent's public fields into crowd parameters, clamping values that code may have set out
// of range. It also adds the current brake, so it can be called again whenever one of them
// changes.
dtCrowdAgentParams paramsOf(const NavAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
  p.height = std::max(a.height, 0.01f);
  p.maxAcceleration = std::max(a.acceleration, 0.01f);
  float speed = std::max(a.speed, 0.0f);
  // A negative brake speed means no brake. With speed 5 and a brake of 2.2 the crowd gets 2.2.
  if (float b = NavAgentAccess::brakeSpeed(a); b >= 0) speed = std::min(speed, b);
  // A stopped agent stays in the crowd with top speed 0, so the others still walk around it.
  p.maxSpeed = a.isStopped ? 0.0f : speed;
  // Both ranges grow with the agent: radius 0.5 looks 6 wu around for neighbours and 15 wu ahead
  // for shortcuts.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = std::max(a.separationWeight, 0.0f);
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
  // A paused agent keeps its corridor as it is: shortcuts and replans wait
  // until it walks again.
  if (!a.isStopped) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Sampling at zero speed only finds zero again (or, without a target, a
  // drift a paused agent must not make); quality 0 steers straight.
  const int quality = std::clamp(a.avoidanceQuality, 0, 3);
  if (quality > 0 && p.maxSpeed > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  // Quality 1..3 maps to the slots 0..2 that finishBuild() fills. Quality 0 also gives slot 0,
  // which has no effect without the avoidance flag.
  p.obstacleAvoidanceType = (unsigned char)(std::max(quality, 1) - 1);
  p.queryFilterType = 0;
  return p;
}
}  // namespace

// Puts an agent onto the mesh at its node's place, in the crowd if there is room and alone if not.
// Afterwards it carries out an order that was waiting. An agent that already has a slot, or has no
// node, is left alone.
void NavWorld::placeAgent(NavAgent* a) {
  if (a->crowdIndex_ >= 0 || !impl_->crowd || !a->node()) return;
  Vec3 p;
  dtPolyRef ref = 0;
  float pt[3];
  if (!dtStatusSucceed(impl_->query->findNearestPoly(fp(a->node()->position()), kPlaceExtents, &impl_->filter, &ref,
                                                     pt)) ||
      !ref) {
    return;  // off the mesh: tried again every step
  }
  p = vec(pt);
  dtCrowdAgentParams params = paramsOf(*a);
  int idx = crowdCount_ < kMaxAgents ? impl_->crowd->addAgent(pt, &params) : -1;
  if (idx < 0) {
    // A full crowd: the agent walks the mesh on its own, as one no camera is
    // near does, and takes a place in the crowd when one frees.
    if (!impl_->fullLogged)
      log("NAV", "crowd full (", kMaxAgents, " agents); '", a->node()->name, "' and any more walk the mesh alone until a place frees");
    impl_->fullLogged = true;
    a->alone_ = true;
    a->planAlone_ = false;
    a->aloneCorners_.clear();
    // steeredAt_ starts here as well, so the first drift is not measured from an old place.
    a->nextPosition_ = a->steeredAt_ = p;
    a->velocity_ = a->drift_ = {};
    if (a->updatePosition) a->node()->setPosition(p);
    // Read back from the node instead of copied from p: with updatePosition off the node has not
    // moved, and step() compares against where it really is.
    a->written_ = a->node()->position();
    if (a->wantsPath_) applyOrder(a);
    return;
  }
  // Counts slots in use; each addAgent() that succeeds needs one removeAgent() with a decrement.
  ++crowdCount_;
  a->crowdIndex_ = idx;
  // A copy of what the crowd was told. step() compares the public fields with it and updates the
  // crowd only after a change.
  a->appliedSpeed_ = a->speed;
  a->appliedAccel_ = a->acceleration;
  a->appliedRadius_ = a->radius;
  a->appliedHeight_ = a->height;
  a->appliedStopped_ = a->isStopped;
  a->appliedAvoidance_ = a->avoidanceQuality;
  a->appliedSeparation_ = a->separationWeight;
  a->nextPosition_ = a->steeredAt_ = p;
  // A new crowd agent starts at rest; joinCrowd() puts its velocity back afterwards.
  a->velocity_ = a->drift_ = {};
  if (a->updatePosition) a->node()->setPosition(p);
  a->written_ = a->node()->position();
  if (a->wantsPath_) applyOrder(a);
}

// Takes an agent off the mesh, whether it was in the crowd or alone, and remembers a walk in
// progress. The crowd must still exist, which is why clear() calls this before freeing it.
void NavWorld::unplaceAgent(NavAgent* a) {
  if (!a->isOnNavMesh()) return;
  if (a->crowdIndex_ >= 0 && impl_->crowd) {
    impl_->crowd->removeAgent(a->crowdIndex_);
    --crowdCount_;
  }
  a->crowdIndex_ = -1;
  a->alone_ = a->planAlone_ = false;
  a->aloneCorners_.clear();
  // A path in progress is asked for again when the agent is back on a mesh.
  if (a->hasPath_ || a->pending_) a->wantsPath_ = !a->arrived_;
}

// Turns destination_ into a path request: a crowd agent asks the crowd, an agent alone marks
// itself for planning in walkAlone(). An agent off the mesh keeps its wantsPath_ for later.
void NavWorld::applyOrder(NavAgent* a) {
  if (!a->isOnNavMesh()) return;
  // Cleared before anything can fail, so that an unreachable target is not tried again each frame.
  a->wantsPath_ = false;
  Vec3 target;
  dtPolyRef ref = impl_->nearest(a->destination_, kSnapDistance, target);
  // No mesh near the target: the order ends as Invalid and the agent stops, including a walk begun
  // under an earlier order.
  if (!ref) {
    a->pending_ = false;
    a->hasPath_ = false;
    a->status_ = NavPathStatus::Invalid;
    a->remaining_ = 0;
    a->planAlone_ = false;
    a->aloneCorners_.clear();
    if (a->crowdIndex_ >= 0) impl_->crowd->resetMoveTarget(a->crowdIndex_);
    return;
  }
  a->snappedTarget_ = target;
  a->arrived_ = false;
  if (a->alone_) {
    // Planned at the next step, as the crowd would.
    a->planAlone_ = true;
    a->pending_ = true;
    a->remaining_ = distance(a->nextPosition_, target);
    return;
  }
  // The brake belonged to the previous target; without lifting it the agent would set out at a
  // crawl.
  if (a->brakeSpeed_ >= 0) {
    a->brakeSpeed_ = -1;
    dtCrowdAgentParams p = paramsOf(*a);
    impl_->crowd->updateAgentParameters(a->crowdIndex_, &p);
  }
  a->pending_ = true;
  // The straight distance stands in until the path is known.
  a->remaining_ = distance(a->nextPosition_, target);
  // The crowd searches over its next updates; step() picks up the result from targetState.
  impl_->crowd->requestMoveTarget(a->crowdIndex_, ref, fp(target));
}

// One frame of navigation. It first settles for each agent whether it is placed, has been warped,
// and belongs in the crowd or alone. Then the agents alone walk, and the crowd is either updated
// or coasts on its last velocities. Last, crowd results are copied to the agents and their nodes.
// The order matters: orders and parameters must reach the crowd before its update.
void NavWorld::step(float dt) {
  if (!impl_->everBuilt && !agents_.empty()) build();  // scenes made in code
  // Without a mesh there is no crowd; agents keep their orders until a build succeeds.
  if (!impl_->crowd) return;
  dtCrowd& crowd = *impl_->crowd;
  // Who is near a camera is judged in the frames the crowd steers.
  const int interval = std::clamp(steerInterval, 1, 4);
  // True in the frames where the counter below reaches the interval. With interval 3, two frames
  // coast and the third steers.
  const bool steers = framesSinceSteer_ + 1 >= interval;
  // An empty list in a steering frame means that everyone belongs in the crowd. That is the case
  // with a negative crowdRange and also when no camera is enabled.
  views_.clear();
  if (crowdRange >= 0 && steers) {
    const RenderSettings& rs = RenderSettings::current;
    // Behind full linear fog nothing can be seen, so sight ends there if that is nearer than the
    // far plane.
    const bool linearFog = rs.fog && rs.fogEnd > rs.fogStart;
    for (const Camera* c : Camera::enabledCameras())
      if (c->world() == &world_ && c->node())
        views_.push_back({Frustum(c->viewProjection()), c->node()->position(),
                          linearFog ? std::min(c->farClip, rs.fogEnd) : c->farClip, c->cullingMask});
  }
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i];
    if (!a->node()) continue;
    if (!a->isOnNavMesh()) {
      // Tried again each frame, so an agent that is moved near the mesh gets onto it.
      placeAgent(a);
      continue;
    }
    // Someone else moved the node: take it as a warp (the path is kept).
    if (distance(a->node()->position(), a->written_) > kWarpTolerance) {
      // Noted before unplaceAgent(), which changes wantsPath_. An agent that had arrived gets no
      // new walk from being moved.
      bool hadOrder = a->hasPath_ || a->pending_ || a->wantsPath_;
      bool arrived = a->arrived_;
      unplaceAgent(a);
      a->wantsPath_ = hadOrder && !arrived;
      placeAgent(a);
      // Now off the mesh, or alone because the crowd is full; either way there are no crowd
      // parameters to update.
      if (a->crowdIndex_ < 0) continue;
    }
    // Between steering frames nobody changes sides: those in the crowd count as near, those alone
    // as far.
    const bool near = !steers ? !a->alone_ : views_.empty() || wantsCrowd(*a);
    if (a->alone_) {
      // An agent alone stays so while it is far or the crowd has no free slot, but its new orders
      // are still taken.
      if (!near || crowdCount_ >= kMaxAgents) {
        if (a->wantsPath_) applyOrder(a);
        continue;
      }
      joinCrowd(a);
      // Placing can fail even with a slot free, for instance when the node is too far from the
      // mesh.
      if (a->crowdIndex_ < 0) continue;
    } else if (!near) {
      leaveCrowd(a);
      if (a->wantsPath_) applyOrder(a);
      continue;
    }
    // The brake is not compared here, because changes to brakeSpeed_ are sent to the crowd where
    // they are made.
    if (a->speed != a->appliedSpeed_ || a->acceleration != a->appliedAccel_ || a->radius != a->appliedRadius_ ||
        a->height != a->appliedHeight_ || a->isStopped != a->appliedStopped_ ||
        a->avoidanceQuality != a->appliedAvoidance_ || a->separationWeight != a->appliedSeparation_) {
      dtCrowdAgentParams p = paramsOf(*a);
      crowd.updateAgentParameters(a->crowdIndex_, &p);
      a->appliedSpeed_ = a->speed;
      a->appliedAccel_ = a->acceleration;
      a->appliedRadius_ = a->radius;
      a->appliedHeight_ = a->height;
      a->appliedStopped_ = a->isStopped;
      a->appliedAvoidance_ = a->avoidanceQuality;
      a->appliedSeparation_ = a->separationWeight;
    }
    if (a->wantsPath_) applyOrder(a);
  }
  // Agents alone walk every frame with the frame's own dt; the steering interval applies to the
  // crowd only.
  for (NavAgent* a : agents_)
    if (a->alone_ && a->node()) walkAlone(a, dt);
  // Time of the skipped frames is saved up: at interval 3 and 0.016 s a frame, the crowd is
  // updated by 0.048 s.
  unsteeredTime_ += std::max(dt, 0.0f);
  if (++framesSinceSteer_ < interval) {
    coast(dt);
    return;
  }
  framesSinceSteer_ = 0;
  const float steerDt = unsteeredTime_;
  unsteeredTime_ = 0;
  // Neighbours can push a paused agent during the update, so the place of those that hold their
  // ground is noted first.
  held_.clear();
  for (NavAgent* a : agents_)
    if (a->crowdIndex_ >= 0 && a->isStopped && a->holdsGround) held_.push_back({a, a->nextPosition_});
  // With no time passed the crowd is not updated, but its state is still read below.
  if (steerDt > 0) crowd.update(steerDt, nullptr);
  for (auto& [a, at] : held_)
    if (dtCrowdAgent* ag = crowd.getEditableAgent(a->crowdIndex_); ag && ag->active) {
      // Back along the mesh to where it stood, keeping its path.
      ag->corridor.movePosition(fp(at), impl_->query.get(), &impl_->filter);
      std::memcpy(ag->npos, ag->corridor.getPos(), sizeof ag->npos);
      // Without this, speed picked up from being pushed would carry into the next update.
      std::memset(ag->vel, 0, sizeof ag->vel);
      std::memset(ag->nvel, 0, sizeof ag->nvel);
      std::memset(ag->dvel, 0, sizeof ag->dvel);
    }
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i];
    if (a->crowdIndex_ < 0 || !a->node()) continue;
    const dtCrowdAgent* ag = crowd.getAgent(a->crowdIndex_);
    if (!ag || !ag->active) continue;
    a->nextPosition_ = vec(ag->npos);
    a->velocity_ = vec(ag->vel);
    // The real movement per second since the last update: 0.1 wu in 0.05 s is 2 wu/s. coast() uses
    // it between updates.
    a->drift_ = steerDt > 0 ? (a->nextPosition_ - a->steeredAt_) / steerDt : Vec3{};
    // Height is left out, so coasting is level and the next update sets the height again.
    a->drift_.y = 0;
    a->steeredAt_ = a->nextPosition_;
    switch (ag->targetState) {
      // The path is still being searched, which can take several updates.
      case DT_CROWDAGENT_TARGET_REQUESTING:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        a->pending_ = true;
        a->remaining_ = distance(a->nextPosition_, a->snappedTarget_);
        break;
      case DT_CROWDAGENT_TARGET_VALID: {
        a->pending_ = false;
        a->hasPath_ = true;
        // Partial means that the path ends at the reachable place nearest to the target.
        a->status_ = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        float rem = 0;
        Vec3 prev = a->nextPosition_;
        bool reachesEnd = false;
        for (int c = 0; c < ag->ncorners; ++c) {
          Vec3 corner = vec(&ag->cornerVerts[c * 3]);
          rem += distance(prev, corner);
          prev = corner;
          // Only a corner with this flag is the end of the path; without it the list merely stops
          // short.
          if (ag->cornerFlags[c] & DT_STRAIGHTPATH_END) reachesEnd = true;
        }
        // Corners only look a few turns ahead; estimate the rest as a straight line.
        if (!reachesEnd) rem += distance(prev, vec(ag->targetPos));
        a->remaining_ = rem;
        // The next corner the agent heads for, or its own place when there is none.
        a->steering_ = ag->ncorners > 0 ? vec(ag->cornerVerts) : a->nextPosition_;
        // kArriveEpsilon is the least arrival distance, because the crowd itself stops a little
        // before the end and a stoppingDistance of 0 might never be met.
        if (!a->arrived_ && rem <= std::max(a->stoppingDistance, kArriveEpsilon)) {
          a->arrived_ = true;
          // The crowd then reports no target, which leads to the default case from now on;
          // arrived_ keeps hasPath_ set there.
          crowd.resetMoveTarget(a->crowdIndex_);
          // Back to full speed, so the brake does not carry over to the next walk.
          if (a->brakeSpeed_ >= 0) {
            a->brakeSpeed_ = -1;
            dtCrowdAgentParams p = paramsOf(*a);
            crowd.updateAgentParameters(a->crowdIndex_, &p);
          }
          if (a->stoppingDistance > 0) {
            // Braking already brought it down to a crawl; stop on the spot.
            dtCrowdAgent* e = crowd.getEditableAgent(a->crowdIndex_);
            for (int k = 0; k < 3; ++k) e->vel[k] = e->dvel[k] = e->nvel[k] = 0;
            a->velocity_ = a->drift_ = {};
          }
        } else if (!a->arrived_ && a->autoBraking && a->stoppingDistance > 0) {
          // The crowd only slows down at the very end of a path; brake so that
          // the agent comes to rest at the stopping distance instead (v = sqrt(2 a d)).
          float left = rem - a->stoppingDistance;
          // Arrival was ruled out above, so `left` is positive. With acceleration 8 and 1 wu left
          // the cap is 4 + 0.2 = 4.2, which brakes a speed of 5; with 4 wu left it is 8.2 and
          // there is no brake. The 0.2 keeps the agent moving until it arrives.
          float cap = std::sqrt(2 * std::max(a->acceleration, 0.01f) * left) + 0.2f;
          float brake = cap < a->speed ? cap : -1.0f;
          // Tiny changes are not worth a parameter update; going between -1 and a real brake
          // always exceeds the limit.
          if (std::fabs(brake - a->brakeSpeed_) > 1e-3f) {
            a->brakeSpeed_ = brake;
            dtCrowdAgentParams p = paramsOf(*a);
            crowd.updateAgentParameters(a->crowdIndex_, &p);
          }
        }
        break;
      }
      // The search found nothing. The order is dropped, not repeated, and the caller sees Invalid.
      case DT_CROWDAGENT_TARGET_FAILED:
        a->pending_ = false;
        a->hasPath_ = false;
        a->status_ = NavPathStatus::Invalid;
        a->remaining_ = 0;
        break;
      default:  // none: no order, or stopped on arrival
        // An order still waiting to be applied counts as pending; otherwise nothing is under way.
        a->pending_ = a->wantsPath_;
        if (!a->arrived_) a->hasPath_ = false;
        break;
    }
    // Gets the frame's dt and not steerDt, because coast() has already turned the node in the
    // frames between.
    moveNode(a, dt);
  }
}

// Writes an agent's position and heading to its node. It serves crowd, coasting and lone agents
// alike, so that written_ is kept up in one place.
void NavWorld::moveNode(NavAgent* a, float dt) {
  Node* n = a->node();
  if (a->updatePosition) n->setPosition(a->nextPosition_);
  // Without this the next step() would take our own move for a warp.
  a->written_ = n->position();
  // Height is dropped so that an agent on a slope stays upright.
  const Vec3 flat{a->velocity_.x, 0, a->velocity_.z};
  // At a near standstill the direction of the velocity is mostly noise and would make the agent
  // twitch.
  if (a->updateRotation && dt > 0 && flat.length() > 0.05f) {
    Quat want = Quat::lookRotation(flat.normalized());
    // At 120 degrees per second and dt 0.05 it turns by at most 6 degrees.
    n->setRotation(rotateTowards(n->rotation(), want, a->angularSpeed * dt));
  }
}

// Moves crowd agents in the frames between two crowd updates, along their last drift and without
// asking the mesh. The error stays small because the next update overwrites nextPosition_ with the
// crowd's own place.
void NavWorld::coast(float dt) {
  if (dt <= 0) return;
  for (NavAgent* a : agents_) {
    if (a->crowdIndex_ < 0 || !a->node()) continue;
    // A paused or just placed agent stays put; the crowd brings it up to speed.
    if (a->isStopped || a->speed <= 0) continue;
    // The velocity is the crowd's wish to walk; without one, drift is only the remains of being
    // pushed.
    if (Vec3{a->velocity_.x, 0, a->velocity_.z}.length() <= 1e-4f) continue;
    // On along the way it really went at the last update: an agent sliding
    // along a wall wants into the wall, but moved along it.
    a->nextPosition_ += a->drift_ * dt;
    // Counted down as an estimate and not below zero. Arrival is judged only after a crowd update,
    // from the real corners.
    a->remaining_ = std::max(0.0f, a->remaining_ - a->drift_.length() * dt);
    moveNode(a, dt);
  }
}

// Tells whether an agent is near enough to some camera, or in its view, to be worth steering in
// the crowd.
bool NavWorld::wantsCrowd(const NavAgent& a) const {
  // Leaving takes kAloneSlack more than joining, so an agent at the edge does not flicker.
  const float slack = a.alone_ ? 0.0f : kAloneSlack;
  const Vec3 p = a.nextPosition_;
  const uint32_t layer = 1u << a.node()->layer();
  // Compared as squares to save a root. With crowdRange 30 and a slack of 5, for instance, an
  // agent joins within 30 wu and leaves beyond 35.
  const float range2 = (crowdRange + slack) * (crowdRange + slack);
  for (const View& v : views_) {
    // A camera that does not draw the agent's layer does not count.
    if (!(v.mask & layer)) continue;
    const float d2 = (p - v.at).sqrLength();
    if (d2 <= range2) return true;
    const float r = a.radius + kViewMargin + slack;
    // The cheap distance test comes first and the six planes only for those that pass it. The
    // margin in r lets agents join shortly before they come into view.
    if (d2 <= (v.sight + r) * (v.sight + r) && v.frustum.sees(p, r)) return true;
  }
  return false;
}

// Moves an agent from the crowd to walking alone. It stays on the mesh at the same place, and
// snappedTarget_ remains valid for the new plan.
void NavWorld::leaveCrowd(NavAgent* a) {
  const bool walking = (a->hasPath_ || a->pending_) && !a->arrived_;
  impl_->crowd->removeAgent(a->crowdIndex_);
  --crowdCount_;
  a->crowdIndex_ = -1;
  a->alone_ = true;
  a->aloneCorners_.clear();
  // The same order, planned again from here as a path of its own.
  if (walking) {
    a->planAlone_ = true;
    a->pending_ = true;
  }
}

// Moves an agent from walking alone into the crowd, through placeAgent(), with its order and its
// pace carried over.
void NavWorld::joinCrowd(NavAgent* a) {
  // Worked out before placing, along with the velocity, which placeAgent() resets.
  const bool walking = (a->hasPath_ || a->pending_) && !a->arrived_;
  const Vec3 velocity = a->velocity_;
  a->alone_ = a->planAlone_ = false;
  a->aloneCorners_.clear();
  // With wantsPath_ set, placeAgent() asks the crowd for a path to the same destination.
  a->wantsPath_ = a->wantsPath_ || walking;
  placeAgent(a);
  // Off the mesh, or alone again; the order is kept in the agent.
  if (a->crowdIndex_ < 0) return;
  // It keeps its pace: the crowd starts it at the velocity it walked alone.
  if (dtCrowdAgent* e = impl_->crowd->getEditableAgent(a->crowdIndex_))
    for (int k = 0; k < 3; ++k) e->vel[k] = e->dvel[k] = e->nvel[k] = fp(velocity)[k];
  a->velocity_ = velocity;
  // coast() needs a drift before the crowd's first update has measured one.
  a->drift_ = {velocity.x, 0, velocity.z};
}

// Walks an agent along the corners of its own path, at full speed, without acceleration or
// avoidance. This costs no crowd slot and only one path search per order.
void NavWorld::walkAlone(NavAgent* a, float dt) {
  if (a->planAlone_) {
    // Cleared first, so that a failed plan is not repeated each frame.
    a->planAlone_ = false;
    NavPath path = calculatePath(a->nextPosition_, a->snappedTarget_);
    a->pending_ = false;
    a->status_ = path.status;
    a->hasPath_ = path.status != NavPathStatus::Invalid;
    a->aloneCorners_.clear();
    // The first corner is the starting point, so it is left out.
    if (path.corners.size() > 1) a->aloneCorners_.assign(path.corners.begin() + 1, path.corners.end());
    if (!a->hasPath_) a->remaining_ = 0;
  }
  Vec3 p = a->nextPosition_;
  float rem = lengthThrough(p, a->aloneCorners_);
  if (a->hasPath_ && !a->arrived_) a->remaining_ = rem;
  const bool walking = a->hasPath_ && !a->arrived_ && !a->pending_;
  // While planning, arrived, paused or without time it stands still, and the velocity must say so.
  if (!walking || a->isStopped || a->speed <= 0 || dt <= 0) {
    a->velocity_ = {};
    // Covers an agent that is already close enough, which would not move and so never reach the
    // test at the end.
    if (walking && rem <= std::max(a->stoppingDistance, kArriveEpsilon)) a->arrived_ = true;
    return;
  }
  // Top speed along the corners, up to the stopping distance.
  float budget = std::min(a->speed * dt, std::max(0.0f, rem - a->stoppingDistance));
  size_t next = 0;
  // Spends the frame's distance corner by corner. With a budget of 1 and legs of 0.4 and 2, it
  // passes the first corner and goes 0.6 into the second leg.
  while (budget > 0 && next < a->aloneCorners_.size()) {
    Vec3 to = a->aloneCorners_[next] - p;
    float len = to.length();
    // This case also takes legs of zero length, so the division below has a positive len.
    if (len <= budget) {
      p = a->aloneCorners_[next++];
      budget -= len;
    } else {
      p += to * (budget / len);
      budget = 0;
    }
  }
  // Passed corners are removed; the front is always the next one to walk to.
  a->aloneCorners_.erase(a->aloneCorners_.begin(), a->aloneCorners_.begin() + long(next));
  // Taken from the real movement, so a frame that ends at the stopping distance reports a lower
  // speed.
  a->velocity_ = (p - a->nextPosition_) / dt;
  a->nextPosition_ = p;
  a->steering_ = a->aloneCorners_.empty() ? p : a->aloneCorners_.front();
  rem = lengthThrough(p, a->aloneCorners_);
  a->remaining_ = rem;
  // The budget ends right at the stopping distance; the extra 1e-4 keeps rounding from leaving the
  // agent just short of arrival for good.
  if (rem <= std::max(a->stoppingDistance, kArriveEpsilon) + 1e-4f) {
    a->arrived_ = true;
    a->velocity_ = {};
  }
  moveNode(a, dt);
}

void NavWorld::clear() {
  // Agents leave while the crowd still exists. Those on their way remember the order and resume it
  // on the next mesh.
  for (NavAgent* a : agents_) unplaceAgent(a);
  // The crowd and the query point into the mesh, so it is freed last.
  impl_->crowd.reset();
  crowdCount_ = 0;
  impl_->query.reset();
  impl_->mesh.reset();
}

namespace {
constexpr float kLevelTop = 0.999f;  ///< cosine: a box this upright has a level top
constexpr float kBelowTop = 2;       ///< the inside of a walkable solid ends this many cells below its top
}  // namespace

// Replaces the mesh with one of the scene as it is now. It gathers the triangles, looks for tiles
// already built from the same inputs, and otherwise builds each tile with Recast. Returns false,
// with no mesh left, when there is nothing to walk on. Agents are taken off at the start and
// placed again by finishBuild().
bool NavWorld::build() {
  auto t0 = std::chrono::steady_clock::now();
  // Set even if the build fails; step() would otherwise try again each frame in a scene without
  // ground.
  impl_->everBuilt = true;
  clear();
  stats_ = {};
  const NavBuildSettings s = settings;
  // pmath gives the same bits on each platform. The slope test decides the areas, which are part
  // of the key, so a baked mesh can match elsewhere.
  const float cosSlope = pmath::cos(std::clamp(s.maxSlope, 0.0f, 90.0f) * kDeg2Rad);

  // Gather the geometry.
  bool anySurface = false;
  // One active surface changes what Auto means: without any, each Auto collider is ground; with
  // one, only those at or below an enabled surface are.
  for (NavSurface* ns : world_.findObjectsOfType<NavSurface>())
    if (ns->isActiveAndEnabled()) anySurface = true;
  Geometry geo;
  std::vector<Vec3> v;
  std::vector<int> t;
  for (Collider* c : world_.findObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled() || c->isTrigger || c->navRole == NavRole::Ignore) continue;
    // Characters and agents move about; built in, they would leave holes where they happened to
    // stand.
    if (dynamic_cast<CharacterController*>(c)) continue;
    if (c->node()->getComponentInParent<NavAgent>()) continue;
    NavSurface* surface = c->node()->getComponentInParent<NavSurface>();
    bool walkable = c->navRole == NavRole::Walkable ||
                    (c->navRole == NavRole::Auto && (!anySurface || (surface && surface->enabled())));
    v.clear();
    t.clear();
    c->worldTriangles(v, t);
    bool twoSided = c->shape() == Collider::Shape::Mesh;
    geo.add(v, t, walkable, twoSided, cosSlope);
    // Solid shapes carve their whole footprint. A mesh collider may be hollow or bent, as an arch
    // is, and its hull would close the passage, so it blocks only with its triangles.
    if (!walkable && c->shape() != Collider::Shape::Mesh) geo.addVolume(v);
    // A walkable solid taller than an agent (a raised deck) is rasterised as its
    // faces: the floor inside it would be open ground under its top, a hidden
    // island agents could be snapped onto. Its inside, below the top, is solid.
    if (walkable && c->shape() == Collider::Shape::Box && !v.empty()) {
      float lo = 1e30f, hi = -1e30f;
      for (const Vec3& p : v) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
      const Vec3 up = c->node()->up();
      // Only a box with a level top has its ground at one height. With its top at 3 and cells 0.2
      // high, the volume ends at 2.6 and leaves the deck itself walkable.
      if (up.y > kLevelTop && hi - lo > s.agentHeight) geo.addVolume(v, hi - kBelowTop * s.cellHeight);
    }
  }
  for (NavSurface* ns : world_.findObjectsOfType<NavSurface>()) {
    if (!ns->isActiveAndEnabled()) continue;
    for (MeshRenderer* r : ns->node()->getComponentsInChildren<MeshRenderer>()) {
      // An object with a collider was dealt with above and would be counted twice.
      if (!r->enabled() || r->getComponent<Collider>()) continue;
      if (r->node()->getComponentInParent<NavAgent>()) continue;
      std::vector<Vec3> lv;
      std::vector<uint32_t> lt;
      rendererTriangles(*r, lv, lt);
      Mat4 m = r->node()->localToWorld();
      v.clear();
      t.clear();
      // The renderer's points are local to its node, while the mesh is built in world space.
      for (Vec3 p : lv) v.push_back(m.transformPoint(p));
      for (uint32_t i : lt) t.push_back(int(i));
      // Geometry under a surface is always offered as ground. Custom meshes and planes count from
      // both sides, closed shapes only from above.
      geo.add(v, t, true, r->shape == MeshShape::Custom || r->shape == MeshShape::Plane, cosSlope);
    }
  }
  stats_.triangles = int(geo.tris.size() / 3);
  bool anyWalkable = std::any_of(geo.areas.begin(), geo.areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; });
  // clear() has already run, so the scene is left without a mesh, not with the old one.
  if (!anyWalkable) {
    log("NAV", "no walkable geometry in scene '", world_.sceneName(), "'; no mesh");
    return false;
  }
  stats_.boundsMin = geo.bmin;
  stats_.boundsMax = geo.bmax;

  // Tiles.
  const float cs = std::max(s.cellSize, 0.01f), ch = std::max(s.cellHeight, 0.01f);
  const int tileCells = std::clamp(s.tileSize, 16, 256);
  // 64 cells of 0.25 wu, for instance, make tiles of 16 wu.
  const float tileWorld = float(tileCells) * cs;
  // A cell of margin on each side keeps geometry off the very edge; the agent's height on top
  // leaves headroom above the highest ground.
  Vec3 bmin = geo.bmin - Vec3{cs, ch, cs}, bmax = geo.bmax + Vec3{cs, ch + s.agentHeight, cs};
  int tw = std::max(1, int(std::ceil((bmax.x - bmin.x) / tileWorld)));
  int th = std::max(1, int(std::ceil((bmax.z - bmin.z) / tileWorld)));
  // Rounds up to the next power of two: 5 tiles need 3 bits.
  auto ilog2 = [](unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
  };
  // A 32-bit polygon reference holds a salt, a tile and a polygon. 22 bits go to the last two,
  // which leaves the 10 that Detour needs for the salt. 12 tiles take 4 bits, so there is room for
  // 16 tiles of 262144 polygons each.
  int tileBits = std::min(ilog2(unsigned(tw * th)), 14);
  int polyBits = 22 - tileBits;
  dtNavMeshParams mp{};
  std::memcpy(mp.orig, fp(bmin), sizeof(mp.orig));
  mp.tileWidth = tileWorld;
  mp.tileHeight = tileWorld;
  mp.maxTiles = 1 << tileBits;
  mp.maxPolys = 1 << polyBits;
  impl_->mesh.reset(dtAllocNavMesh());
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&mp))) {
    logError("NAV", "could not set up a mesh of ", tw, " x ", th, " tiles");
    impl_->mesh.reset();
    return false;
  }

  // The same inputs as a recent build: add its tiles again.
  const uint64_t key = inputKey(geo, s);
  auto kept = std::find_if(impl_->built.begin(), impl_->built.end(), [&](const BuiltMesh& b) {
    return b.key == key && b.inputFloats == geo.verts.size();
  });
  // Not built lately: the mesh baked for this scene when the game was built,
  // when it was made from these very inputs.
  if (kept == impl_->built.end() && useBaked && !world_.sceneName().empty()) {
    BuiltMesh baked;
    const auto file = Resources::builtRoot() / "navmesh" / (world_.sceneName() + ".nav");
    // A file baked from other geometry or settings does not match and is passed over; the mesh is
    // then built here.
    if (readBaked(file, baked) && baked.key == key && baked.inputFloats == geo.verts.size()) {
      log("NAV", "mesh of scene '", world_.sceneName(), "' baked with the game");
      impl_->built.insert(impl_->built.begin(), std::move(baked));
      // New entries go in front, so cutting the end drops the one used longest ago.
      if (impl_->built.size() > size_t(kKeptMeshes)) impl_->built.resize(size_t(kKeptMeshes));
      kept = impl_->built.begin();
    }
  }
  if (kept != impl_->built.end()) {
    // Moves the entry used to the front and keeps the order of the others: A, B, C with C used
    // becomes C, A, B. saveLastBuild() relies on the front being the current mesh.
    std::rotate(impl_->built.begin(), kept, kept + 1);
    const BuiltMesh& b = impl_->built.front();
    for (const auto& tile : b.tiles) {
      // The mesh takes ownership of this buffer and frees it with dtFree, so it gets a copy from
      // Detour's allocator and the kept tile stays intact.
      auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
      if (!data) continue;
      std::memcpy(data, tile.data(), tile.size());
      // A tile that is refused still belongs to us.
      if (dtStatusFailed(impl_->mesh->addTile(data, int(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        continue;
      }
      ++stats_.tiles;
    }
    stats_.polygons = b.polygons;
    return finishBuild(t0, true);
  }
  BuiltMesh fresh;
  fresh.key = key;
  fresh.inputFloats = geo.verts.size();

  // False turns off Recast's own log and timers.
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Recast counts in cells. Height and radius round up and climb rounds down, so an agent is never
  // promised more than fits: with cells 0.2 high, a height of 1.9 takes 10 cells and a climb of
  // 0.5 only 2.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / ch));
  cfg.walkableClimb = int(std::floor(s.maxClimb / ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cs));
  // Long border edges are split at about 12 wu.
  cfg.maxEdgeLen = int(12 / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = int(s.minRegionArea);
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = tileCells;
  // Each tile is built with a rim of its neighbours' ground, wider than the erosion. Otherwise the
  // tile's edge would be eroded like a wall and neighbouring tiles would not join.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = cs * 6;
  cfg.detailSampleMaxError = ch;

  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) {
      rcConfig tc = cfg;
      // The box of this tile, widened by the rim on both sides in x and z; heights span the whole
      // scene.
      tc.bmin[0] = bmin.x + float(tx) * tileWorld - float(cfg.borderSize) * cs;
      tc.bmin[1] = bmin.y;
      tc.bmin[2] = bmin.z + float(ty) * tileWorld - float(cfg.borderSize) * cs;
      tc.bmax[0] = bmin.x + float(tx + 1) * tileWorld + float(cfg.borderSize) * cs;
      tc.bmax[1] = bmax.y;
      tc.bmax[2] = bmin.z + float(ty + 1) * tileWorld + float(cfg.borderSize) * cs;
      tileTris.clear();
      tileAreas.clear();
      for (size_t i = 0; i < geo.triBounds.size(); ++i) {
        auto& [lo, hi] = geo.triBounds[i];
        // Tested by bounds in x and z only, so a few triangles too many may come along, which
        // Recast clips.
        if (hi.x < tc.bmin[0] || lo.x > tc.bmax[0] || hi.z < tc.bmin[2] || lo.z > tc.bmax[2]) continue;
        // The indices still refer to the full vertex list, which is passed as it is below.
        tileTris.insert(tileTris.end(), {geo.tris[i * 3], geo.tris[i * 3 + 1], geo.tris[i * 3 + 2]});
        tileAreas.push_back(geo.areas[i]);
      }
      // Also true of a tile without triangles; none of these can hold ground.
      if (std::none_of(tileAreas.begin(), tileAreas.end(), [](unsigned char a) { return a != RC_NULL_AREA; }))
        continue;
      Holder<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
      if (!rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch)) continue;
      rcRasterizeTriangles(&ctx, geo.verts.data(), int(geo.verts.size() / 3), tileTris.data(), tileAreas.data(),
                           int(tileAreas.size()), *solid, tc.walkableClimb);
      // The three filters work on the solid spans and must run before the compact field is made
      // from them: low steps become walkable, then ledges and places without headroom are taken
      // out.
      rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);
      Holder<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
      if (!rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf)) continue;
      // Obstacles are solid: nothing inside their footprint is ground.
      for (auto& vol : geo.volumes) {
        if (vol.bmax.x < tc.bmin[0] || vol.bmin.x > tc.bmax[0] || vol.bmax.z < tc.bmin[2] || vol.bmin.z > tc.bmax[2])
          continue;
        // Starts a climb below the bottom, so that ground slightly under the solid is taken too.
        // This comes before the erosion, which then keeps the agent's radius from obstacles as
        // well.
        rcMarkConvexPolyArea(&ctx, vol.hull.data(), int(vol.hull.size() / 3), vol.hmin - s.maxClimb, vol.hmax,
                             RC_NULL_AREA, *chf);
      }
      if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf)) continue;
      // Splitting into regions needs the distance field, so this order is fixed.
      if (!rcBuildDistanceField(&ctx, *chf)) continue;
      if (!rcBuildRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea)) continue;
      Holder<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
      if (!rcBuildContours(&ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *cset)) continue;
      if (cset->nconts == 0) continue;
      Holder<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
      if (!rcBuildPolyMesh(&ctx, *cset, tc.maxVertsPerPoly, *pmesh)) continue;
      Holder<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
      if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, tc.detailSampleDist, tc.detailSampleMaxError, *dmesh)) continue;
      if (pmesh->npolys == 0) continue;
      // The flag that the query filter looks for; polygons with 0 are never walked.
      for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
      dtNavMeshCreateParams p{};
      p.verts = pmesh->verts;
      p.vertCount = pmesh->nverts;
      p.polys = pmesh->polys;
      p.polyAreas = pmesh->areas;
      p.polyFlags = pmesh->flags;
      p.polyCount = pmesh->npolys;
      p.nvp = pmesh->nvp;
      p.detailMeshes = dmesh->meshes;
      p.detailVerts = dmesh->verts;
      p.detailVertsCount = dmesh->nverts;
      p.detailTris = dmesh->tris;
      p.detailTriCount = dmesh->ntris;
      // Given in world units, unlike the cell counts in cfg.
      p.walkableHeight = s.agentHeight;
      p.walkableRadius = s.agentRadius;
      p.walkableClimb = s.maxClimb;
      p.tileX = tx;
      p.tileY = ty;
      p.tileLayer = 0;
      std::memcpy(p.bmin, pmesh->bmin, sizeof(p.bmin));
      std::memcpy(p.bmax, pmesh->bmax, sizeof(p.bmax));
      p.cs = tc.cs;
      p.ch = tc.ch;
      // Lets nearest-polygon searches skip most of a tile.
      p.buildBvTree = true;
      unsigned char* data = nullptr;
      int size = 0;
      if (!dtCreateNavMeshData(&p, &data, &size)) continue;
      // Copied before addTile(), which takes the buffer over and writes its links into it.
      std::vector<unsigned char> copy(data, data + size);
      if (dtStatusFailed(impl_->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        continue;
      }
      ++stats_.tiles;
      stats_.polygons += pmesh->npolys;
      fresh.tiles.push_back(std::move(copy));
    }

  // A build without tiles is not kept, so the front entry always stands for a real mesh.
  if (stats_.tiles > 0) {
    fresh.polygons = stats_.polygons;
    impl_->built.insert(impl_->built.begin(), std::move(fresh));
    if (impl_->built.size() > size_t(kKeptMeshes)) impl_->built.resize(size_t(kKeptMeshes));
  }
  return finishBuild(t0, false);
}

// Writes the tiles of the current mesh in the layout readBaked() expects. It needs a mesh in
// place, because the front entry alone could come from an earlier scene.
bool NavWorld::saveLastBuild(const std::filesystem::path& file) const {
  if (impl_->built.empty() || !impl_->mesh) {
    logError("NAV", "no mesh of scene '", world_.sceneName(), "' to write to ", file.string());
    return false;
  }
  const BuiltMesh& b = impl_->built.front();
  std::error_code ec;
  // The error code is not looked at here; a missing directory shows when the stream cannot be
  // written.
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto partial = std::filesystem::path(file.string() + ".part");
  {
    // The inner block closes the file before it is renamed.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const uint64_t floats = b.inputFloats;
    const int32_t polygons = b.polygons;
    const uint32_t count = uint32_t(b.tiles.size());
    // Order and integer widths must match readBaked() exactly.
    out.write(kBakedMagic, 8);
    out.write(reinterpret_cast<const char*>(&b.key), sizeof b.key);
    out.write(reinterpret_cast<const char*>(&floats), sizeof floats);
    out.write(reinterpret_cast<const char*>(&polygons), sizeof polygons);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (const auto& tile : b.tiles) {
      const uint32_t size = uint32_t(tile.size());
      out.write(reinterpret_cast<const char*>(&size), sizeof size);
      out.write(reinterpret_cast<const char*>(tile.data()), std::streamsize(size));
    }
    // A stream remembers earlier failures, so this one test covers the opening and each write.
    if (!out.flush()) {
      logError("NAV", "cannot write ", partial.string());
      return false;
    }
  }
  // Whole or not at all: a build stopped half-way leaves no torn file behind.
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    logError("NAV", "cannot write ", file.string(), ": ", ec.message());
    return false;
  }
  return true;
}

// Shared end of both ways to build: makes the query and the crowd for the new tiles and puts the
// agents back.
bool NavWorld::finishBuild(std::chrono::steady_clock::time_point t0, bool reused) {
  if (stats_.tiles == 0) {
    log("NAV", "scene '", world_.sceneName(), "' has no ground wide enough to walk; no mesh");
    // An empty mesh is dropped, so hasMesh() says false and no crowd is made.
    impl_->mesh.reset();
    return false;
  }
  impl_->query.reset(dtAllocNavMeshQuery());
  impl_->query->init(impl_->mesh.get(), kMaxNodes);
  impl_->crowd.reset(dtAllocCrowd());
  impl_->crowd->init(kMaxAgents, kMaxAgentRadius, impl_->mesh.get());
  // Avoidance quality presets 1..3 (low .. high) in slots 0..2, as the crowd's
  // own samples tune them (NavAgent::avoidanceQuality).
  dtObstacleAvoidanceParams ap;
  // Starts from the crowd's defaults, so the fields not set below keep sensible values.
  std::memcpy(&ap, impl_->crowd->getObstacleAvoidanceParams(0), sizeof(ap));
  const unsigned char divs[3] = {5, 5, 7}, rings[3] = {2, 2, 2}, depth[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    ap.velBias = 0.5f;
    ap.adaptiveDivs = divs[i];
    ap.adaptiveRings = rings[i];
    ap.adaptiveDepth = depth[i];
    impl_->crowd->setObstacleAvoidanceParams(i, &ap);
  }
  stats_.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  stats_.reused = reused;
  log("NAV", reused ? "reused " : "built ", stats_.tiles, " tiles, ", stats_.polygons, " polys from ", stats_.triangles,
      " triangles in ", int(stats_.milliseconds + 0.5), " ms");
  impl_->fullLogged = false;
  // Comes last, since placing needs the query and the crowd. Agents that were walking before the
  // build ask for their path again here.
  for (NavAgent* a : agents_) placeAgent(a);
  return true;
}

// --- queries --------------------------------------------------------------------------

bool NavWorld::samplePosition(Vec3 p, NavHit& hit, float maxDistance) const {
  hit = {};
  Vec3 out;
  if (!impl_->nearest(p, std::max(maxDistance, 0.0f), out)) return false;
  hit.position = out;
  hit.distance = distance(p, out);
  hit.hit = true;
  return true;
}

// Finds a path at once, without the crowd. Both ends are moved onto the mesh first; if either has
// none near, an empty path comes back.
NavPath NavWorld::calculatePath(Vec3 from, Vec3 to) const {
  NavPath path;
  if (!impl_->query) return path;
  Vec3 a, b;
  dtPolyRef ra = impl_->nearest(from, kSnapDistance, a), rb = impl_->nearest(to, kSnapDistance, b);
  if (!ra || !rb) return path;
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  dtStatus st = impl_->query->findPath(ra, rb, fp(a), fp(b), &impl_->filter, polys, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return path;
  // The search also succeeds when it gets only part of the way, so the last polygon is compared
  // with the target's as well.
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[n - 1] != rb;
  Vec3 end = b;
  if (partial) {
    float c[3];
    // The target is not on this polygon, so the path ends at the point of it nearest to the
    // target.
    impl_->query->closestPointOnPoly(polys[n - 1], fp(b), c, nullptr);
    end = vec(c);
  }
  float straight[kMaxPathPolys * 3];
  unsigned char flags[kMaxPathPolys];
  dtPolyRef refs[kMaxPathPolys];
  int ns = 0;
  // Pulls the chain of polygons tight into corners; the first is the start and the last the end.
  impl_->query->findStraightPath(fp(a), fp(end), polys, n, straight, flags, refs, &ns, kMaxPathPolys);
  for (int i = 0; i < ns; ++i) path.corners.push_back(vec(&straight[i * 3]));
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

// Stricter than calculatePath(): both ends must lie within maxSnap of the mesh, and a partial path
// counts as none.
bool NavWorld::pathExists(Vec3 from, Vec3 to, float maxSnap) const {
  NavHit ha, hb;
  if (!samplePosition(from, ha, maxSnap) || !samplePosition(to, hb, maxSnap)) return false;
  return calculatePath(ha.position, hb.position).status == NavPathStatus::Complete;
}

// Slides straight over the mesh from `from` to `to` and returns true when a border is in the way.
// False means either a free way, with hit.position at `to`, or no answer at all, with `hit` left
// empty.
bool NavWorld::raycast(Vec3 from, Vec3 to, NavHit& hit) const {
  hit = {};
  if (!impl_->query) return false;
  Vec3 a;
  dtPolyRef ra = impl_->nearest(from, 2, a);
  if (!ra) return false;
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  if (dtStatusFailed(impl_->query->raycast(ra, fp(a), fp(to), &impl_->filter, &t, normal, polys, &n, kMaxPathPolys)))
    return false;
  // Detour reports a huge t when the ray reaches its end without meeting a border.
  if (t > 1) {
    hit.position = to;
    hit.distance = distance(a, to);
    return false;
  }
  hit.hit = true;
  // t is a fraction of the way: 0.25 of 8 wu is 2 wu from the start. The height is interpolated
  // too and need not lie on the ground.
  hit.position = lerp(a, to, t);
  hit.distance = distance(a, hit.position);
  hit.normal = vec(normal);
  return true;
}

// Lists the outer borders of the ground, each with a level direction that points to the walkable
// side.
std::vector<NavEdge> NavWorld::boundaryEdges() const {
  std::vector<NavEdge> out;
  const dtNavMesh* m = impl_->mesh.get();
  if (!m) return out;
  for (int t = 0; t < m->getMaxTiles(); ++t) {
    const dtMeshTile* tile = m->getTile(t);
    // The tile table has room for more tiles than were added, so empty slots are normal.
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() != DT_POLYTYPE_GROUND) continue;
      Vec3 middle;
      // The average of the corners, which lies inside a convex polygon.
      for (int j = 0; j < p.vertCount; ++j) middle += vec(&tile->verts[p.verts[j] * 3]);
      middle = middle / float(p.vertCount);
      for (int j = 0; j < p.vertCount; ++j) {
        // An edge with a neighbour inside the tile, or a link to the next tile, is a portal.
        if (p.neis[j] != 0) continue;
        const Vec3 a = vec(&tile->verts[p.verts[j] * 3]);
        const Vec3 b = vec(&tile->verts[p.verts[(j + 1) % p.vertCount] * 3]);
        Vec3 along{b.x - a.x, 0, b.z - a.z};
        // An edge without length seen from above has no direction to stand at right angles to.
        if (along.sqrLength() < 1e-8f) continue;
        along = along.normalized();
        // The polygon is convex: its middle lies on the inner side of every edge.
        Vec3 in{-along.z, 0, along.x};
        // The first guess may point either way, depending on the winding; the middle decides.
        if (dot(in, Vec3{middle.x - a.x, 0, middle.z - a.z}) < 0) in = -in;
        out.push_back({a, b, in});
      }
    }
  }
  return out;
}

// --- facade ---------------------------------------------------------------------------

bool NavMesh::build() {
  // These calls go to the navigation of the active world. Without one they answer false or with an
  // empty path, so callers need no check of their own.
  auto* n = NavWorld::active();
  return n && n->build();
}
bool NavMesh::samplePosition(Vec3 p, NavHit& hit, float maxDistance) {
  auto* n = NavWorld::active();
  return n && n->samplePosition(p, hit, maxDistance);
}
NavPath NavMesh::calculatePath(Vec3 from, Vec3 to) {
  auto* n = NavWorld::active();
  return n ? n->calculatePath(from, to) : NavPath{};
}
bool NavMesh::pathExists(Vec3 from, Vec3 to, float maxSnap) {
  auto* n = NavWorld::active();
  return n && n->pathExists(from, to, maxSnap);
}
bool NavMesh::raycast(Vec3 from, Vec3 to, NavHit& hit) {
  auto* n = NavWorld::active();
  return n && n->raycast(from, to, hit);
}

// --- scene readers --------------------------------------------------------------------

void NavSurface::awake() {
  // The navigation service must exist before the scene-loaded callbacks run.
  if (World* w = world()) NavWorld::of(*w);
}

FC_COMPONENT(NavSurface);

FC_COMPONENT(NavAgent, [](NavAgent& a, const Fields& f) {
  auto nonNegative = [&](const char* key, float& v) {
    // The current value is passed as the default, so a key that is absent leaves the agent as it
    // was.
    v = f.getFloat(key, v);
    if (v < 0) f.fail(key, "must be >= 0");
  };
  nonNegative("speed", a.speed);
  nonNegative("angularSpeed", a.angularSpeed);
  nonNegative("stoppingDistance", a.stoppingDistance);
  a.acceleration = f.getFloat("acceleration", a.acceleration);
  // Written as a negated test so that NaN is refused as well.
  if (!(a.acceleration > 0)) f.fail("acceleration", "must be > 0");
  a.radius = f.getFloat("radius", a.radius);
  // The message spells out kMaxAgentRadius and must be changed along with it.
  if (!(a.radius > 0) || a.radius > kMaxAgentRadius) f.fail("radius", "must lie in (0, 2.5] wu");
  a.height = f.getFloat("height", a.height);
  if (!(a.height > 0)) f.fail("height", "must be > 0");
  a.autoBraking = f.getBool("autoBraking", a.autoBraking);
  a.updatePosition = f.getBool("updatePosition", a.updatePosition);
  a.updateRotation = f.getBool("updateRotation", a.updateRotation);
  a.avoidanceQuality = f.getInt("avoidanceQuality", a.avoidanceQuality);
  if (a.avoidanceQuality < 0 || a.avoidanceQuality > 3) f.fail("avoidanceQuality", "must lie in 0..3");
});

// Does nothing itself: a call from elsewhere makes the linker take this object out of a static
// library, and with it the component lines above.
void navigationLinkAnchor() {}

}  // namespace eng

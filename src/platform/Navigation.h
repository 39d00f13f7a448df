#pragma once
// Navigation: a navigation mesh built from the scene's walkable geometry and
// crowd-steered agents that walk on it (avoiding each other).
//
// Building: when a scene loads (World::onSceneLoaded) the mesh is rebuilt from
// the active colliders and renderers of the world (see NavRole in Physics.h):
//   - under a NavSurface node: colliders, and renderers of nodes without a
//     collider, are walkable ground (still filtered by slope and climb);
//   - other colliders are obstacles: they carve the ground and are never walked on;
//   - when the scene has no NavSurface at all, every collider is walkable ground;
//   - a collider's "nav" role (walkable, obstacle, ignore) overrides the above;
//   - triggers, character controllers and nodes with a NavAgent are ignored.
// Scenes built in code call NavMesh::build() (or NavWorld::build) themselves;
// so does code that shows or hides obstacles after the load (a build of a
// 100 x 100 wu city takes some tens of ms). A world whose mesh was never built
// builds it at its first navigation step that has agents.
// Build settings are NavWorld::settings (cell size, agent radius, climb, slope).
//
// Agents: a NavAgent node's position is its feet on the mesh. Agents steer
// round one another (crowd avoidance); character controllers are not in the
// crowd, so agents do not steer round the hero. Each frame's
// Phase::Navigation hook moves every active agent, writes node position and
// turns it towards its motion at angularSpeed. A node moved by other code while
// its agent is on is taken as a warp to that point.
// Agents no camera is near (NavWorld::crowdRange) walk alone: out of the crowd,
// along their planned path's corners, without steering round others. They join
// the crowd again as a camera comes near, before it can see them. So do agents
// beyond a full crowd (NavWorld::kMaxAgents), until a place frees.
//
// Scene/template fields:
//   [NavSurface]  (no fields) marks its subtree as walkable ground.
//   [NavAgent]    "speed" (wu/s), "angularSpeed" (deg/s), "acceleration" (wu/s^2),
//                 "stoppingDistance" (wu), "radius" (wu), "height" (wu),
//                 "autoBraking" (bool), "updatePosition", "updateRotation" (bool),
//                 "avoidanceQuality" (0..3)
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

class World;
class NavWorld;

/// Marks a subtree as walkable ground for the mesh build.
class NavSurface : public Component {
 public:
  void awake() override;
};

enum class NavPathStatus {
  Complete,  ///< reaches the destination (or the nearest mesh point to it)
  Partial,   ///< ends at the reachable point nearest the destination
  Invalid,   ///< no path: no mesh, or start or destination has no mesh near it
};

/// A point on the mesh found by a query.
struct NavHit {
  Vec3 position;      ///< on the mesh [wu]
  float distance = 0; ///< from the query point (raycast: from the start) [wu]
  bool hit = false;   ///< sample: found a point; raycast: the segment left the mesh
  Vec3 normal;        ///< raycast: wall normal (horizontal) where it left the mesh
};

/// A boundary edge of the mesh: walkable on one side, nothing (a wall, a
/// drop, the end of the ground) on the other.
struct NavEdge {
  Vec3 a, b;      ///< end points on the mesh [wu, world]
  Vec3 inward;    ///< horizontal unit normal pointing onto the mesh
};

/// A computed path: corner points from start to end.
struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  ///< [wu], first = start on the mesh, last = end point
  float length() const;
};

class NavAgent : public Component {
 public:
  ~NavAgent() override;
  // --- settings (may change at any time; read every frame) ---------------
  float speed = 3.5f;           ///< top speed [wu/s, >= 0]
  float angularSpeed = 120;     ///< turn rate of the node towards its motion [deg/s, >= 0]
  float acceleration = 8;       ///< [wu/s^2, > 0]
  float stoppingDistance = 0;   ///< stops when the path left is this short [wu, >= 0]
  float radius = 0.4f;          ///< for avoidance between agents [wu, > 0]
  float height = 1.8f;          ///< [wu, > 0]
  bool autoBraking = true;      ///< slow down before the end of the path
  bool updatePosition = true;   ///< write the simulated position to the node
  bool updateRotation = true;   ///< turn the node towards its motion
  /// Paused in place (keeps its path); false resumes. A paused agent does not
  /// sample avoidance velocities (it has no speed to sidestep with).
  bool isStopped = false;
  /// How hard the agent looks for a velocity that keeps clear of its neighbours
  /// [0..3, clamped]: 0 none (it steers straight along its path; separation and
  /// the crowd's overlap pushes still apply; two such agents meeting exactly
  /// head-on can stall), 1 low (5 directions, 2 rings,
  /// 1 refinement), 2 medium (5/2/2), 3 high (7/2/3, about 45 samples a frame).
  /// Sampling is most of a crowd's cost; far or unhurried agents can use less.
  int avoidanceQuality = kAvoidanceHigh;
  /// How hard the agent keeps its distance from the neighbours within 12
  /// radii [>= 0; 0 none]: a push away from each, stronger the nearer it is,
  /// added to its steering. It spreads a group out on the way, but near a
  /// shared goal it outweighs the braked approach and holds the agents short
  /// of it (agents that must close in on a point lower it; they still never
  /// overlap).
  float separationWeight = kSeparationDefault;
  /// While paused (isStopped), others do not push it aside: the crowd's
  /// overlap pushes leave it where it stands and move only them (an attacker
  /// keeps its place; the ones coming after find room round it).
  bool holdsGround = false;
  static constexpr float kSeparationDefault = 2;
  static constexpr int kAvoidanceNone = 0;
  static constexpr int kAvoidanceLow = 1;
  static constexpr int kAvoidanceHigh = 3;

  // --- orders --------------------------------------------------------------
  /// Asks for a path to `target` [wu]; a point off the mesh goes to the nearest
  /// reachable mesh point. False (and pathStatus Invalid) when no mesh point is
  /// near enough [NavWorld::kSnapDistance]. The path is planned at the next
  /// navigation step (pathPending until then). Disabling an agent ends its
  /// walk; an order given while it is disabled is followed once it is enabled.
  bool setDestination(Vec3 target);
  /// Forgets the path; the agent brakes to a stop.
  void resetPath();
  /// Moves the agent (and node) to the mesh point nearest `pos` at once and
  /// forgets its path. False when no mesh is near.
  bool warp(Vec3 pos);

  // --- state ---------------------------------------------------------------
  Vec3 destination() const { return destination_; }  ///< as set (before snapping)
  /// The simulated position [wu] (equals the node position with updatePosition).
  Vec3 nextPosition() const { return nextPosition_; }
  Vec3 velocity() const { return velocity_; }          ///< [wu/s]
  /// Path length left to the end of the path [wu]; 0 without a path.
  float remainingDistance() const { return remaining_; }
  bool pathPending() const { return pending_; }
  bool hasPath() const { return hasPath_; }
  NavPathStatus pathStatus() const { return status_; }
  /// On the mesh (in the crowd, or walking alone out of every camera's range).
  bool isOnNavMesh() const { return crowdIndex_ >= 0 || alone_; }
  /// Out of the crowd: no camera near, it walks its path alone (see NavWorld::crowdRange).
  bool walksAlone() const { return alone_; }
  /// Next corner the agent steers to [wu].
  Vec3 steeringTarget() const { return steering_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavWorld;
  friend struct NavAgentAccess;
  NavWorld* nav_ = nullptr;
  int crowdIndex_ = -1;
  bool alone_ = false;        // on the mesh, out of the crowd, walking aloneCorners_
  bool planAlone_ = false;    // alone: plan the path at the next step
  std::vector<Vec3> aloneCorners_;  // alone: corners still ahead, the last is the end
  bool wantsPath_ = false;    // an order waiting for the crowd
  bool pending_ = false;
  bool hasPath_ = false;
  bool arrived_ = false;
  NavPathStatus status_ = NavPathStatus::Invalid;
  Vec3 destination_;
  Vec3 snappedTarget_;
  Vec3 nextPosition_;
  Vec3 velocity_;
  Vec3 steering_;
  Vec3 written_;              // node position written last step (detects warps)
  Vec3 steeredAt_;            // crowd position after the last crowd update
  Vec3 drift_;                // how it really moved over that update (walls slid along) [wu/s]
  float remaining_ = 0;
  float brakeSpeed_ = -1;     // speed cap while braking towards stoppingDistance (< 0: none)
  float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  bool appliedStopped_ = false;
  int appliedAvoidance_ = -1;
  float appliedSeparation_ = -1;
};

/// Settings of a mesh build. Cells are the voxel grid; the agent values decide
/// which ground is walkable. [Limits: all > 0; maxSlope 0..90]
struct NavBuildSettings {
  float cellSize = 0.3f;      ///< [wu]
  float cellHeight = 0.1f;    ///< [wu]
  float agentRadius = 0.3f;   ///< ground this close to walls is cut away [wu]
  float agentHeight = 1.8f;   ///< clearance needed [wu]
  float maxClimb = 0.5f;      ///< highest ledge walked up [wu]
  float maxSlope = 45;        ///< steepest ground [deg]
  int tileSize = 64;          ///< tile edge [cells, 16..256]
  float minRegionArea = 4;    ///< islands of fewer cells than this are dropped [cells]
};

struct NavBuildStats {
  int tiles = 0;
  int polygons = 0;
  int triangles = 0;   ///< input triangles
  double milliseconds = 0;
  bool reused = false;  ///< the tiles of an earlier build with the same inputs (see kKeptMeshes)
  Vec3 boundsMin, boundsMax;
};

/// The navigation mesh and crowd of one World (World::service, gone with it).
class NavWorld {
 public:
  /// Farthest a destination/warp/sample is snapped onto the mesh [wu].
  static constexpr float kSnapDistance = 50;
  /// Agents the crowd simulates at once. A city has at most 39 enemies (its
  /// tables: 7 birth points times denEnemy 5, 3 elites and a boss) besides the
  /// hero's pet and the hall's NPCs, so the shipped game never fills it; past it
  /// an agent walks the mesh alone (as one no camera is near) until a place
  /// frees (logged once a build).
  static constexpr int kMaxAgents = 256;
  /// Recent builds whose tiles are kept: a scene loaded again with the same
  /// geometry and settings gets them back instead of a rebuild (the loading
  /// screen, the hall and a city between them).
  static constexpr int kKeptMeshes = 4;

  static NavWorld& of(World& w);
  static NavWorld* active();
  explicit NavWorld(World& w);
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  NavBuildSettings settings;
  /// Frames per crowd update [1..4, clamped]. The crowd steers (paths, avoidance,
  /// collisions with the mesh) once in this many frames with their summed time;
  /// in the frames between, each walking agent moves on the way it really moved
  /// over the last update (along a wall it slid on, not into it) and turns as
  /// usual. Steering at a third of the frame rate (18 Hz) cuts the crowd's cost,
  /// most of a busy city frame, to a third and does not show at walking speeds.
  int steerInterval = 3;
  /// Agents farther than this from every camera of the world that draws their
  /// layer, and out of each such camera's view (as far as it shows anything: its
  /// far clip, or where linear fog is whole), walk alone [wu; < 0: all in the
  /// crowd]. Walking alone follows the planned corners at top speed and costs
  /// nearly nothing; agents out of sight need not steer round each other. They
  /// join the crowd within this range or kViewMargin of a view, and leave it
  /// kAloneSlack beyond both. A world without cameras keeps all in the crowd.
  float crowdRange = 30;
  /// Meshes baked with the game are looked for (see saveLastBuild); off while baking.
  static inline bool useBaked = true;
  static constexpr float kViewMargin = 6;   ///< [wu] added to the agent's radius for the view test
  static constexpr float kAloneSlack = 5;   ///< [wu] hysteresis between joining and leaving

  /// Rebuilds the mesh from the world's geometry (see top); agents are re-placed.
  /// False (and an empty mesh, logged) when there is no walkable geometry.
  /// Inputs equal to one of the last kKeptMeshes builds reuse its tiles.
  bool build();
  /// Writes the last build with the key of its inputs to `file`, to be shipped
  /// as <built assets>/navmesh/<scene>.nav: a scene loaded later from exactly
  /// the same inputs takes the tiles from there instead of building them (the
  /// build of a city is most of its loading time). False, logged, on failure.
  bool saveLastBuild(const std::filesystem::path& file) const;
  /// Drops the mesh; agents wait off the mesh until the next build.
  void clear();
  bool hasMesh() const;
  const NavBuildStats& lastBuild() const { return stats_; }

  // --- queries (all positions world, wu) ------------------------------------
  /// Nearest mesh point within maxDistance of p.
  bool samplePosition(Vec3 p, NavHit& hit, float maxDistance = 2) const;
  /// Path between two points (each snapped to the mesh within kSnapDistance).
  NavPath calculatePath(Vec3 from, Vec3 to) const;
  /// A complete path links the two points (each within maxSnap of the mesh).
  bool pathExists(Vec3 from, Vec3 to, float maxSnap = 2) const;
  /// Walks the mesh surface from `from` towards `to`; true (hit filled) when it
  /// leaves the mesh on the way (a wall), false when `to` is reached.
  bool raycast(Vec3 from, Vec3 to, NavHit& hit) const;
  /// Every boundary edge of the mesh's polygons (none without a mesh), in tile
  /// and polygon order, so a seeded sample of them repeats.
  std::vector<NavEdge> boundaryEdges() const;

  /// Runs the crowd for dt seconds (the Phase::Navigation hook calls it).
  void step(float dt);
  int agentCount() const { return int(agents_.size()); }
  /// Of those, the agents in the crowd [0..kMaxAgents].
  int crowdCount() const { return crowdCount_; }

  // used by NavAgent
  void add(NavAgent* a);
  void remove(NavAgent* a);
  struct Impl;

 private:
  friend class NavAgent;
  void placeAgent(NavAgent* a);
  void unplaceAgent(NavAgent* a);
  void applyOrder(NavAgent* a);
  /// A frame between crowd updates: walking agents move on along their velocity.
  void coast(float dt);
  /// Writes the agent's position to its node and turns the node towards its motion.
  void moveNode(NavAgent* a, float dt);
  /// Whether a camera is near enough for the agent to be in the crowd (see crowdRange).
  bool wantsCrowd(const NavAgent& a) const;
  void leaveCrowd(NavAgent* a);
  void joinCrowd(NavAgent* a);
  /// One frame of an agent walking alone: plans a waiting order, walks its corners.
  void walkAlone(NavAgent* a, float dt);
  /// The query, the crowd and the agents on the mesh just filled; logs the build.
  bool finishBuild(std::chrono::steady_clock::time_point t0, bool reused);
  World& world_;
  std::unique_ptr<Impl> impl_;
  std::vector<NavAgent*> agents_;
  NavBuildStats stats_;
  uint64_t hook_ = 0;
  int crowdCount_ = 0;  // agents with a crowd slot
  int framesSinceSteer_ = 0;
  struct View {
    Frustum frustum;
    Vec3 at;        // camera position [wu]
    float sight;    // farthest it shows anything: far clip, or the end of linear fog [wu]
    uint32_t mask;  // layers it draws
  };
  std::vector<View> views_;  // this step's cameras (crowdRange)
  float unsteeredTime_ = 0;  // game time since the last crowd update [s]
  std::vector<std::pair<NavAgent*, Vec3>> held_;  // this update's agents holding their ground, and where
};

/// Queries and build on the active world's navigation (empty answers without one).
struct NavMesh {
  static bool build();
  static bool samplePosition(Vec3 p, NavHit& hit, float maxDistance = 2);
  static NavPath calculatePath(Vec3 from, Vec3 to);
  static bool pathExists(Vec3 from, Vec3 to, float maxSnap = 2);
  static bool raycast(Vec3 from, Vec3 to, NavHit& hit);
};

}  // namespace eng

#pragma once
// The world: root nodes of the loaded scene and of persistent objects, the
// frame driver, timed routines and deferred structural changes.
//
// Frame order (World::step), written down once:
//   1. Phase::Input hooks (device events, UI pointer events)
//   2. fixed steps: while the accumulator holds a physics tick (0.02 s of game
//      time, at most kMaxFixedSteps per frame): Phase::Physics hooks, then
//      fixedUpdate of every active behaviour
//   3. start of behaviours that have not started, then update of every active behaviour
//   4. timed routines that are due (game time)
//   5. Phase::Navigation hooks, then Phase::Animation hooks (sampling, events)
//   6. lateUpdate of every active behaviour
//   7. Phase::Audio hooks
//   8. deferred destroys, then a requested scene load (old non-persistent roots
//      destroyed, new scene built, awake/onEnable of its components)
//   9. Phase::Render hooks (3D cameras by depth, UI, present)
//
// Lifecycle of a component: awake (once, when first on an active node in a
// world) -> onEnable -> start (before its first update) -> update/fixedUpdate/
// lateUpdate while active and enabled -> onDisable -> onDestroy (once) -> deleted
// at the end of the frame in which destroy was requested. A Ref to it reads
// empty from then on.
//
// An exception thrown by one behaviour's callback is logged and the frame goes on.
#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Node.h"

namespace eng {

enum class Phase { Input, Physics, Navigation, Animation, Audio, Render, Count };

class World {
 public:
  static constexpr int kMaxFixedSteps = 10;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of this run: the most recently constructed one still alive.
  static World* active();

  // --- nodes ----------------------------------------------------------------
  /// A new root node in the current scene.
  Node* createNode(std::string name);
  /// Takes ownership of a tree as a new root (awakes its components).
  Node* addRoot(std::unique_ptr<Node> n);
  /// Destroys the node and its subtree at the end of the frame.
  void destroy(Node* n);
  /// Destroys one component at the end of the frame.
  void destroy(Component* c);
  /// Keeps `n`'s root alive across scene loads.
  void dontDestroyOnLoad(Node* n);
  std::vector<Node*> roots() const;
  /// "a/b/c" starting at a root named "a".
  Node* find(std::string_view path) const;
  Node* findWithTag(std::string_view tag) const;
  std::vector<Node*> findAllWithTag(std::string_view tag) const;
  /// A live node by identity, or nullptr.
  Node* findById(uint64_t id) const;
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (auto& r : roots_) {
      auto v = r->getComponentsInChildren<T>(false);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  template <class T>
  T* findObjectOfType() const {
    for (auto& r : roots_)
      if (auto* t = r->getComponentInChildren<T>(false)) return t;
    return nullptr;
  }
  size_t nodeCount() const { return byId_.size(); }

  // --- templates and scenes ---------------------------------------------------
  /// Instantiates the object template at resource path (e.g. "Prefabs/Hero/1").
  /// Throws ResourceError/DataError naming the path when it cannot be read.
  Node* instantiate(std::string_view templatePath, Node* parent = nullptr);
  Node* instantiate(std::string_view templatePath, Vec3 pos, Quat rot, Node* parent = nullptr);
  /// Requests loading scene `name` at the end of this frame (or of the first
  /// frame its package is in: see platform/Packs.h).
  void loadScene(std::string name);
  /// Loads a scene immediately (boot and tests; not from inside a frame).
  void loadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  /// Called after each scene load with the scene name.
  void onSceneLoaded(std::function<void(const std::string&)> fn) { sceneLoaded_.push_back(std::move(fn)); }

  // --- frame ----------------------------------------------------------------
  /// Runs one frame of `dt` real seconds (scaled by Time::timeScale).
  void step(float dt);
  /// Adds a hook for a phase; returns an id for removeHook.
  uint64_t addHook(Phase p, std::function<void(float dt)> fn);
  void removeHook(uint64_t id);
  /// Applies deferred destroys now (tests and shutdown).
  void flushDestroys();

  // --- routines (used by Component::every/after) --------------------------------
  uint64_t startRoutine(Component* owner, double firstDelay, double interval, bool repeat, std::function<void()> fn);
  void cancelRoutine(uint64_t id);

  // --- per-world engine services -------------------------------------------------
  /// The world's instance of an engine service (collision world, navigation),
  /// made with T(World&) on first use. Services are destroyed with the world,
  /// after its nodes, so hooks and callbacks holding them never outlive it.
  template <class T>
  T& service() {
    auto& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }
  /// The service if it already exists, else nullptr.
  template <class T>
  T* findService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // --- internals used by Node/Component --------------------------------------
  void registerNode(Node* n);
  void unregisterNode(Node* n);
  void componentAwoken(Component* c);
  void componentGone(Component* c);
  /// Takes a root node out of the world (its caller re-homes it).
  std::unique_ptr<Node> detachRoot(Node* n);
  bool building() const { return buildDepth_ > 0; }
  struct BuildScope {
    explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
    ~BuildScope() { --w_.buildDepth_; }
    World& w_;
  };
  /// Awakes and enables every component of an attached, active subtree.
  void activateTree(Node* n);

 private:
  struct Routine {
    uint64_t id;
    Ref<Component> owner;
    double next;
    double interval;
    bool repeat;
    std::function<void()> fn;
  };
  struct Hook {
    uint64_t id;
    std::function<void(float)> fn;
  };
  void runHooks(Phase p, float dt);
  void runRoutines();
  void applyDestroys();
  void destroyNow(Node* n);
  void callDestroyCallbacks(Node* n);
  void doLoadScene(const std::string& name);
  template <class F>
  void forBehaviours(F&& f);

  std::vector<std::unique_ptr<Node>> roots_;
  std::unordered_map<uint64_t, Node*> byId_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Ref<Node>> destroyNodes_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<Routine> routines_;
  std::vector<Hook> hooks_[size_t(Phase::Count)];
  std::vector<std::function<void(const std::string&)>> sceneLoaded_;
  std::string sceneName_;
  std::string pendingScene_;
  double fixedAccumulator_ = 0;
  uint64_t nextId_ = 1;
  int buildDepth_ = 0;
  bool behavioursDirty_ = false;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace eng

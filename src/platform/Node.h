#pragma once
// Scene objects. A Node has a transform, name, tag, layer, active flag, an
// owned list of children and an owned list of components. Identities are
// stable and never reused within a run.
//
// Ownership: the World owns root nodes, a node owns its children and its
// components. Everything else refers to them through Ref<T> or by id.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace eng {

class World;
class Component;
class Behaviour;

class Node;

namespace detail {
inline uint64_t transformClock = 0;  // engine-wide, only ever counts up
/// Called with a node whose world pose is about to change or has just changed
/// while it or a node below it has resting watchers (Node::restingBelow() > 0).
/// The collision world installs it to wake its resting colliders.
inline void (*wakeResting)(Node*) = nullptr;
}
/// A fresh transform version, later than every one handed out before.
inline uint64_t nextTransformVersion() { return ++detail::transformClock; }

/// A local transform value (Vec3 or Quat) that stamps a fresh version on every
/// write through it: assignment and the compound operators. Reads are the
/// value itself. A write to one coordinate (`localPosition.x = 1`) is NOT
/// seen; write a whole value (`localPosition = {1, y, z}`) instead.
template <class T>
class TransformField : public T {
 public:
  TransformField() = default;
  TransformField(const T& v) : T(v), version_(nextTransformVersion()) {}
  TransformField(const TransformField& o) : T(o), version_(nextTransformVersion()) {}
  TransformField& operator=(const T& v);  // defined after Node
  TransformField& operator=(const TransformField& v) { return *this = static_cast<const T&>(v); }
  template <class U>
  TransformField& operator+=(const U& u) {
    return *this = static_cast<const T&>(*this) + u;
  }
  template <class U>
  TransformField& operator-=(const U& u) {
    return *this = static_cast<const T&>(*this) - u;
  }
  template <class U>
  TransformField& operator*=(const U& u) {
    return *this = static_cast<const T&>(*this) * u;
  }
  /// When this value was last written (0: never since construction).
  uint64_t version() const { return version_; }

 private:
  friend class Node;
  uint64_t version_ = 0;
  Node* owner_ = nullptr;  // the node whose field this is (set by Node)
};

class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  /// Stable identity [> 0], never reused within the run.
  uint64_t id() const { return id_; }
  /// While set (this thread), every node made is appended to `log`, in the
  /// order made; nullptr stops. A template built ahead of its use records
  /// its nodes so they can take their ids when the instance is used.
  static void logCreations(std::vector<Node*>* log);
  /// Gives each node the next fresh id, in the order given: the ids the nodes
  /// would have had had they been made now.
  static void reissueIds(const std::vector<Node*>& inCreationOrder);
  std::string name;
  std::string tag;

  int layer() const { return layer_; }
  /// Rendering/physics layer [Limit: 0..31]; out-of-range values are clamped.
  void setLayer(int layer);

  // --- transform (local fields; world accessors walk the parents) --------
  // Write whole values (see TransformField): every write stamps the version
  // that transformVersion() reports and caches of world poses rely on.
  TransformField<Vec3> localPosition;
  TransformField<Quat> localRotation;
  TransformField<Vec3> localScale = Vec3::one();
  /// Changes whenever the world pose of this node may have changed: a write
  /// to the local transform of this node or of any parent, or a new parent
  /// anywhere up the chain. Equal values mean the same world pose. [counter]
  uint64_t transformVersion() const;

  // --- resting watchers ---------------------------------------------------
  // Engine parts that cache something of this node's world pose may sleep
  // instead of polling transformVersion() every frame (the collision world's
  // resting colliders). They count themselves here; any transform write to
  // this node or a parent, and any change of parent of either, then calls
  // detail::wakeResting once with the written node, before the count drops.
  /// Watchers on this node itself [count].
  uint32_t restingHere() const { return restingHere_; }
  /// Watchers on this node and everything below it [count].
  uint32_t restingBelow() const { return restingBelow_; }
  /// Adds (delta > 0) or drops (< 0) watchers on this node; keeps the counts
  /// of the parents up to date.
  void addResting(int delta);

  Vec3 position() const;
  void setPosition(Vec3 worldPos);
  Quat rotation() const;
  void setRotation(Quat worldRot);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { localRotation = Quat::euler(deg); }
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverseAffine(); }
  Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
  Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().transformPoint(world); }
  void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());
  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  void rotateY(float degrees) { localRotation = localRotation * Quat::angleAxis(degrees, Vec3::up()); }

  // --- hierarchy ------------------------------------------------------------
  Node* parent() const { return parent_; }
  Node* root();
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  /// Creates a child (active, identity transform) and returns it.
  Node* createChild(std::string childName);
  /// Takes ownership of `n` as the last child (keeps its local transform).
  Node* addChild(std::unique_ptr<Node> n);
  /// Moves this node under `newParent` (nullptr = a root of its world).
  /// With worldPositionStays the world pose is kept.
  void setParent(Node* newParent, bool worldPositionStays = true);
  /// "a/b/c" below this node; nullptr when absent.
  Node* find(std::string_view path) const;
  /// First node named `n` in this subtree (depth first, this node included).
  Node* findDeep(std::string_view n);
  int siblingIndex() const;
  bool isChildOf(const Node* ancestor) const;

  // --- activity ---------------------------------------------------------
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // --- components ---------------------------------------------------------
  template <class T, class... A>
  T* addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  /// Takes ownership of a component built elsewhere (the template reader).
  Component* addComponentPtr(std::unique_ptr<Component> c) { return attach(std::move(c)); }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() {
    for (Node* n = this; n; n = n->parent_)
      if (auto* t = n->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World* world() const { return world_; }
  /// Requested destroy (applied at the end of the frame).
  bool destroying() const { return destroying_; }
  /// Survives scene loads (set on a root node; a child's root decides).
  bool persistent() const { return persistent_; }

 private:
  friend class World;
  friend class Component;
  Component* attach(std::unique_ptr<Component> c);
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeSelf()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->collect<T>(out, includeInactive);
  }
  void setWorldRecursive(World* w);
  void propagateActive(bool becameActive);
  std::unique_ptr<Node> detach(Node* child);

  template <class T>
  friend class TransformField;
  /// Wakes the resting watchers at and below this node (their pose changes).
  void wakeResting() {
    if (restingBelow_ && detail::wakeResting) detail::wakeResting(this);
  }
  void setParentPointer(Node* p);

  uint64_t id_;
  uint64_t parentVersion_ = 0;  // stamped when this node gets a new parent
  uint32_t restingHere_ = 0;
  uint32_t restingBelow_ = 0;
  // activeInHierarchy() is asked for every behaviour several times a frame; its
  // answer is kept until any node's activity or parent changes anywhere (rare).
  static inline uint64_t hierarchyEpoch_ = 1;
  mutable uint64_t activeEpoch_ = 0;
  mutable bool activeCached_ = false;
  int layer_ = 0;
  bool active_ = true;
  bool destroying_ = false;
  bool persistent_ = false;
  Node* parent_ = nullptr;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
TransformField<T>& TransformField<T>::operator=(const T& v) {
  T::operator=(v);
  version_ = nextTransformVersion();
  if (owner_ && owner_->restingBelow_) owner_->wakeResting();
  return *this;
}

/// Base of everything attached to a node. Lifecycle (see World.h for the order):
/// awake once, onEnable/onDisable as it becomes active and enabled or stops being so,
/// onDestroy once before deletion.
class Component : public Object {
 public:
  ~Component() override = default;
  Node* node() const { return node_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and on an active node.
  bool isActiveAndEnabled() const;
  World* world() const { return node_ ? node_->world() : nullptr; }
  template <class T>
  T* getComponent() const { return node_ ? node_->getComponent<T>() : nullptr; }
  /// Type name used in scene files (set by the registry; empty for code-only components).
  const std::string& typeName() const { return typeName_; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  /// The part a component plays when the UI is laid out: the layout pass runs
  /// over every element on every pointer event and every drawn frame, and asks
  /// this instead of trying a cast for each kind.
  enum class UiRole : uint8_t { None, Rect, Graphic, Selectable, Slider, Layout, Group, Mask, Canvas };
  virtual UiRole uiRole() const { return UiRole::None; }

  /// Runs fn every `interval` seconds of game time, the first time at the next
  /// routine pass (runNow) or after one interval. Paused while the node is
  /// inactive; ends when this component is destroyed. [interval: s, > 0]
  uint64_t every(double interval, std::function<void()> fn, bool runNow = true);
  /// Runs fn once after `delay` seconds of game time [s, >= 0].
  uint64_t after(double delay, std::function<void()> fn);
  void cancelRoutine(uint64_t id);

 private:
  friend class Node;
  friend class World;
  friend class ComponentRegistry;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool liveEnabled_ = false;  // onEnable delivered and onDisable not yet
  bool destroying_ = false;
  std::string typeName_;
};

/// A component that the frame driver updates.
class Behaviour : public Component {
 public:
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  /// An animation event by name; return true when handled.
  virtual bool onAnimationEvent(std::string_view /*name*/) { return false; }


 private:
  friend class World;
  bool started_ = false;
  bool registered_ = false;
};

}  // namespace eng

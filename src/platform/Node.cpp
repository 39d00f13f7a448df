/*
 * Implements the scene tree: nodes own their children and components, combine local transforms up
 * the parent chain, and run component callbacks as parts of the tree turn on or off. Parent
 * changes go through setParentPointer, which refreshes the transform version and the epoch behind
 * the cached active state. Attaching, reparenting and setActive compare or test activeInHierarchy,
 * then either hand activation to the World or send onDisable down the subtree. While the world is
 * building, these paths run no callbacks. A component's liveEnabled_ records whether its last
 * notification was onEnable, which keeps the two callbacks paired.
 */
#include "platform/Node.h"

#include "platform/Guarded.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "platform/Log.h"
#include "platform/World.h"

namespace eng {
namespace {
std::atomic<uint64_t> gNextNodeId{0};
thread_local std::vector<Node*>* gCreationLog = nullptr;

template <class F>
void guarded(Component* c, const char* what, F&& f) {
  detail::guardedCall(c, what, std::forward<F>(f));
}
}  // namespace

// The pre-increment makes 1 the first id handed out. The three local transform fields get a
// pointer back to their node.
Node::Node(std::string n) : name(std::move(n)), id_(++gNextNodeId) {
  localPosition.owner_ = this;
  localRotation.owner_ = this;
  localScale.owner_ = this;
  if (gCreationLog) gCreationLog->push_back(this);
}

void Node::logCreations(std::vector<Node*>* log) { gCreationLog = log; }

// Gives the listed nodes new ids that rise in list order and are higher than those issued before.
void Node::reissueIds(const std::vector<Node*>& inCreationOrder) {
  for (Node* n : inCreationOrder) n->id_ = ++gNextNodeId;
}

// Both counters are unsigned, so the sum is done in int64_t to let a negative delta subtract. The
// walk starts at this node, so restingBelow_ includes the node's own count.
void Node::addResting(int delta) {
  restingHere_ = uint32_t(int64_t(restingHere_) + delta);
  for (Node* n = this; n; n = n->parent_) n->restingBelow_ = uint32_t(int64_t(n->restingBelow_) + delta);
}

// Every change of parent goes through here: the watchers below learn of it
// while the old chain still holds their counts.
void Node::setParentPointer(Node* p) {
  wakeResting();
  parent_ = p;
  parentVersion_ = nextTransformVersion();
  ++hierarchyEpoch_;
}

// Children go first, while this node and its components still exist. The world hears of each
// component before it is destroyed, and drops the node last.
Node::~Node() {
  children_.clear();
  if (world_)
    for (auto& c : components_) world_->componentGone(c.get());
  components_.clear();
  if (world_) world_->unregisterNode(this);
}

void Node::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

// The newest version on the chain up to the root. parentVersion_ matters when moving to an older
// parent: with local version 5, going from a parent at 9 to one at 3 would otherwise lower the
// result from 9 to 5.
uint64_t Node::transformVersion() const {
  uint64_t v = 0;
  for (const Node* n = this; n; n = n->parent_)
    v = std::max({v, n->localPosition.version(), n->localRotation.version(), n->localScale.version(),
                  n->parentVersion_});
  return v;
}

Mat4 Node::localToWorld() const {
  Mat4 m = Mat4::trs(localPosition, localRotation, localScale);
  for (const Node* p = parent_; p; p = p->parent_) m = Mat4::trs(p->localPosition, p->localRotation, p->localScale) * m;
  return m;
}

Vec3 Node::position() const { return parent_ ? parent_->transformPoint(localPosition) : Vec3(localPosition); }

void Node::setPosition(Vec3 p) { localPosition = parent_ ? parent_->inverseTransformPoint(p) : p; }

Quat Node::rotation() const {
  Quat q = localRotation;
  for (const Node* p = parent_; p; p = p->parent_) q = p->localRotation * q;
  return q;
}

void Node::setRotation(Quat r) { localRotation = parent_ ? (parent_->rotation().inverse() * r).normalized() : r; }

// Multiplies scales per axis and ignores rotation, so skew from a rotated child under an uneven
// scale is not represented.
Vec3 Node::lossyScale() const {
  Vec3 s = localScale;
  for (const Node* p = parent_; p; p = p->parent_) s = scale(s, p->localScale);
  return s;
}

void Node::lookAt(Vec3 target, Vec3 upDir) {
  Vec3 d = target - position();
  // The limit is on squared length: targets within about 0.00001 units give no usable direction,
  // so the rotation stays.
  if (d.sqrLength() < 1e-10f) return;
  setRotation(Quat::lookRotation(d, upDir));
}

Node* Node::createChild(std::string childName) { return addChild(std::make_unique<Node>(std::move(childName))); }

Node* Node::addChild(std::unique_ptr<Node> n) {
  Node* raw = n.get();
  raw->setParentPointer(this);
  children_.push_back(std::move(n));
  if (world_) {
    raw->setWorldRecursive(world_);
    if (!world_->building() && activeInHierarchy()) world_->activateTree(raw);
  }
  return raw;
}

// Ownership passes to the caller. The child keeps its world_ and registration, and no callbacks
// run; returns null if it is not a direct child.
std::unique_ptr<Node> Node::detach(Node* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      child->setParentPointer(nullptr);
      auto out = std::move(*it);
      children_.erase(it);
      return out;
    }
  }
  return nullptr;
}

void Node::setParent(Node* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->isChildOf(this)) {
    logError("ENGINE", "cannot move '", name, "' under its own descendant '", newParent->name, "'");
    return;
  }
  // The world transform and active state must be read before detaching, because they depend on the
  // old parent chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();
  World* w = world_;
  std::unique_ptr<Node> self = parent_ ? parent_->detach(this) : (w ? w->detachRoot(this) : nullptr);
  if (!self) {
    logError("ENGINE", "setParent: '", name, "' is not owned by a parent or a world");
    return;
  }
  if (newParent) {
    self->setParentPointer(newParent);
    newParent->children_.push_back(std::move(self));
    if (newParent->world_ && newParent->world_ != world_) setWorldRecursive(newParent->world_);
  } else if (w) {
    w->addRoot(std::move(self));
  }
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // Divides out the new parent's scale: world scale 6 under a parent of 2 becomes local 3. An
    // axis where the parent is 0 takes the world value undivided.
    localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) propagateActive(nowActive);
}

// Resolves one segment per pass without backtracking: the first child with a matching name is
// taken even if the rest of the path fails below it. Empty segments are skipped, so "a//b" equals
// "a/b"; an empty path returns this node, and ".." above the root gives null.
Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<Node*>(cur);
}

Node* Node::findDeep(std::string_view n) {
  if (name == n) return this;
  for (auto& c : children_)
    if (Node* f = c->findDeep(n)) return f;
  return nullptr;
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

bool Node::isChildOf(const Node* ancestor) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

// The recursion also refreshes the ancestors' caches, so further queries in the same epoch return
// at once.
bool Node::activeInHierarchy() const {
  if (activeEpoch_ == hierarchyEpoch_) return activeCached_;
  activeCached_ = active_ && (!parent_ || parent_->activeInHierarchy());
  activeEpoch_ = hierarchyEpoch_;
  return activeCached_;
}

// Under an inactive parent only the flag changes, since the effective state is the same before and
// after.
void Node::setActive(bool on) {
  if (active_ == on) return;
  bool was = activeInHierarchy();
  active_ = on;
  ++hierarchyEpoch_;
  bool now = activeInHierarchy();
  if (was != now) propagateActive(now);
}

void Node::propagateActive(bool becameActive) {
  if (!world_ || world_->building()) return;
  if (becameActive) {
    world_->activateTree(this);
    return;
  }
  for (auto& c : components_)
    if (c->liveEnabled_) {
      // Cleared before the call, so code reached from onDisable that turns things off again does
      // not notify this component twice.
      c->liveEnabled_ = false;
      guarded(c.get(), "onDisable", [&] { c->onDisable(); });
    }
  // Children switched off themselves were already inactive, so their subtrees need no notice.
  for (auto& ch : children_)
    if (ch->active_) ch->propagateActive(false);
}

void Node::setWorldRecursive(World* w) {
  if (world_ != w) {
    if (world_) world_->unregisterNode(this);
    world_ = w;
    if (w) w->registerNode(this);
  }
  for (auto& c : children_) c->setWorldRecursive(w);
}

Component* Node::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  if (world_ && !world_->building() && activeInHierarchy()) {
    if (!raw->awoken_) {
      raw->awoken_ = true;
      world_->componentAwoken(raw);
      guarded(raw, "awake", [&] { raw->awake(); });
    }
    // Tested again because awake may have disabled the component, enabled it already or
    // deactivated the node.
    if (raw->enabled_ && !raw->liveEnabled_ && activeInHierarchy()) {
      raw->liveEnabled_ = true;
      guarded(raw, "onEnable", [&] { raw->onEnable(); });
    }
  }
  return raw;
}

// Before awake, or on an inactive node, only the flag is stored and no callback runs.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!node_ || !awoken_ || !node_->activeInHierarchy()) return;
  if (on && !liveEnabled_) {
    liveEnabled_ = true;
    guarded(this, "onEnable", [&] { onEnable(); });
  } else if (!on && liveEnabled_) {
    liveEnabled_ = false;
    guarded(this, "onDisable", [&] { onDisable(); });
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

// Without a world of its own the component uses the active one; 0 means nothing was started.
// runNow makes the first delay 0 instead of a full interval.
uint64_t Component::every(double interval, std::function<void()> fn, bool runNow) {
  World* w = world() ? world() : World::active();
  if (!w) return 0;
  return w->startRoutine(this, runNow ? 0.0 : interval, interval, true, std::move(fn));
}

uint64_t Component::after(double delay, std::function<void()> fn) {
  World* w = world() ? world() : World::active();
  if (!w) return 0;
  return w->startRoutine(this, delay, 0, false, std::move(fn));
}

void Component::cancelRoutine(uint64_t id) {
  if (World* w = world() ? world() : World::active()) w->cancelRoutine(id);
}

}  // namespace eng

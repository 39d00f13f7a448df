/*
 * Owns the root nodes of a world and drives them frame by frame. Nodes enter through addRoot,
 * activateTree wakes their components and puts behaviours on a flat list, and step walks that list
 * between the hook phases. Removal is deferred: destroy only marks and queues, and applyDestroys
 * later runs the callbacks and frees the objects. Scene changes wait for the end of a step too,
 * unless loadSceneNow is used. Much of the code runs while callbacks add or cancel things, hence
 * the index loops, nulled slots and copied functions.
 */
#include "platform/World.h"

#include "platform/Guarded.h"

#include <algorithm>
#include <typeinfo>

#include "platform/Log.h"
#include "platform/Packs.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"

namespace eng {
namespace {
World* gActive = nullptr;

using detail::guardedCall;
}  // namespace

// Live worlds in the order they were made: the active one is the newest, so a
// world destroyed out of order never leaves a dangling active pointer.
std::vector<World*>& liveWorlds() {
  static std::vector<World*> v;
  return v;
}

World::World() {
  liveWorlds().push_back(this);
  gActive = this;
}

World::~World() {
  // Emptied before the callbacks, so componentGone has no list entries left to look up during
  // teardown.
  behaviours_.clear();
  routines_.clear();
  for (auto& r : roots_) {
    // Deliver onDestroy so components release what they hold outside the tree.
    callDestroyCallbacks(r.get());
  }
  behaviours_.clear();
  roots_.clear();
  services_.clear();  // after the nodes: their onDestroy may still reach a service
  auto& live = liveWorlds();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  gActive = live.empty() ? nullptr : live.back();
}

World* World::active() { return gActive; }

Node* World::createNode(std::string name) { return addRoot(std::make_unique<Node>(std::move(name))); }

Node* World::addRoot(std::unique_ptr<Node> n) {
  if (!n) return nullptr;
  Node* raw = n.get();
  if (raw->parent_) raw->setParentPointer(nullptr);  // also moves the activity epoch
  roots_.push_back(std::move(n));
  raw->setWorldRecursive(this);
  // While building() holds, nothing is woken here, so the tree needs a later activateTree call to
  // get its awake and onEnable.
  if (!building()) activateTree(raw);
  return raw;
}

std::unique_ptr<Node> World::detachRoot(Node* n) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == n) {
      auto out = std::move(*it);
      roots_.erase(it);
      return out;
    }
  return nullptr;
}

// Safe to repeat on a live tree: awoken_ and liveEnabled_ let only newcomers through. Parents come
// before children, and an inactive node holds back its whole subtree. Sizes are read anew on each
// pass because awake and onEnable may add components or children.
void World::activateTree(Node* n) {
  if (!n || !n->activeSelf() || n->destroying_) return;
  for (size_t i = 0; i < n->components_.size(); ++i) {
    Component* c = n->components_[i].get();
    if (!c->awoken_) {
      // Set before the call, so a nested activateTree from within awake does not wake the
      // component twice.
      c->awoken_ = true;
      componentAwoken(c);
      guardedCall(c, "awake", [&] { c->awake(); });
    }
    // awake may have deactivated the node.
    if (c->enabled_ && !c->liveEnabled_ && n->activeInHierarchy()) {
      c->liveEnabled_ = true;
      guardedCall(c, "onEnable", [&] { c->onEnable(); });
    }
  }
  for (size_t i = 0; i < n->children_.size(); ++i) activateTree(n->children_[i].get());
}

void World::componentAwoken(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->registered_) {
    b->registered_ = true;
    behaviours_.push_back(b);
  }
}

void World::componentGone(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c); b && b->registered_) {
    b->registered_ = false;
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    // The slot is nulled rather than erased, so indexes held by the loops in step stay valid.
    // applyDestroys compacts the list later.
    if (it != behaviours_.end()) *it = nullptr;
    behavioursDirty_ = true;
  }
}

void World::registerNode(Node* n) { byId_[n->id()] = n; }
void World::unregisterNode(Node* n) { byId_.erase(n->id()); }

// The node stays in the tree until applyDestroys runs. The flag makes a second call do nothing and
// keeps activateTree from waking the node meanwhile.
void World::destroy(Node* n) {
  if (!n || n->destroying_) return;
  n->destroying_ = true;
  destroyNodes_.push_back(n);
}

void World::destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  destroyComponents_.push_back(c);
}

void World::dontDestroyOnLoad(Node* n) {
  // The mark goes on the root because doLoadScene looks at roots only, so the entire tree around n
  // survives.
  if (n) n->root()->persistent_ = true;
}

std::vector<Node*> World::roots() const {
  std::vector<Node*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

// For "HUD/SkillBar" the root "HUD" is matched first and "SkillBar" is searched below it. Only the
// first root of that name is tried, even when the rest of the path is not found there.
Node* World::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->name == first) return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
  return nullptr;
}

Node* World::findWithTag(std::string_view tag) const {
  for (auto& [id, n] : byId_)
    if (n->tag == tag && n->activeInHierarchy()) return n;
  return nullptr;
}

std::vector<Node*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Node*> out;
  for (auto& [id, n] : byId_)
    if (n->tag == tag && n->activeInHierarchy()) out.push_back(n);
  std::sort(out.begin(), out.end(), [](Node* a, Node* b) { return a->id() < b->id(); });
  return out;
}

Node* World::findById(uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

Node* World::instantiate(std::string_view templatePath, Node* parent) {
  return SceneIO::instantiate(*this, templatePath, parent, nullptr, nullptr);
}

Node* World::instantiate(std::string_view templatePath, Vec3 pos, Quat rot, Node* parent) {
  return SceneIO::instantiate(*this, templatePath, parent, &pos, &rot);
}

// Only records the name; step makes the switch. A second call before then replaces the first.
void World::loadScene(std::string name) { pendingScene_ = std::move(name); }

void World::loadSceneNow(const std::string& name) {
  pendingScene_.clear();
  doLoadScene(name);
}

void World::doLoadScene(const std::string& name) {
  // Old scene first: every root that is not persistent goes.
  std::vector<Node*> old;
  for (auto& r : roots_)
    if (!r->persistent_) old.push_back(r.get());
  for (Node* n : old) destroyNow(n);
  // Carries out what the onDestroy callbacks of the old scene queued, before the new scene is
  // built.
  applyDestroys();
  sceneName_ = name;
  SceneIO::buildScene(*this, name);
  for (auto& fn : std::vector(sceneLoaded_)) fn(name);
}

uint64_t World::addHook(Phase p, std::function<void(float)> fn) {
  uint64_t id = nextId_++;
  hooks_[size_t(p)].push_back({id, std::move(fn)});
  return id;
}

void World::removeHook(uint64_t id) {
  for (auto& list : hooks_)
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Hook& h) { return h.id == id; }), list.end());
}

void World::runHooks(Phase p, float dt) {
  auto& list = hooks_[size_t(p)];
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy, because the hook may add another to this phase and so reallocate the list it is
    // stored in.
    auto fn = list[i].fn;
    try {
      fn(dt);
    } catch (const std::exception& e) {
      logError("ENGINE", "frame hook failed: ", e.what());
    }
  }
}

uint64_t World::startRoutine(Component* owner, double firstDelay, double interval, bool repeat,
                             std::function<void()> fn) {
  uint64_t id = nextId_++;
  routines_.push_back({id, owner, Time::time + firstDelay, interval, repeat, std::move(fn)});
  return id;
}

void World::cancelRoutine(uint64_t id) {
  // Clearing fn instead of erasing keeps runRoutines' indexes valid when a routine cancels itself
  // or another; the entry is dropped at the end of that pass.
  for (auto& r : routines_)
    if (r.id == id) r.fn = nullptr;
}

void World::runRoutines() {
  // The count is fixed up front, so routines started by a routine wait for the next frame.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!routines_[i].fn) continue;
    Component* owner = routines_[i].owner.get();
    if (!owner || owner->destroying_) {
      routines_[i].fn = nullptr;
      continue;
    }
    // The routine is kept while its owner's node is inactive, but its due time does not move, so
    // an overdue one fires on the first pass after the node is active again.
    if (!owner->node() || !owner->node()->activeInHierarchy()) continue;
    if (Time::time + 1e-9 < routines_[i].next) continue;
    auto fn = routines_[i].fn;
    // Counted from now, not from the due time: with interval 0.5, a call due at 1.0 but run at 1.2
    // comes next at 1.7. Missed repeats are not made up.
    if (routines_[i].repeat) routines_[i].next = Time::time + routines_[i].interval;
    else routines_[i].fn = nullptr;
    try {
      fn();
    } catch (const std::exception& e) {
      logError("ENGINE", "routine of '", owner->node()->name, "' failed: ", e.what());
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.fn; }),
                  routines_.end());
}

template <class F>
void World::forBehaviours(F&& f) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
    f(b);
  }
}

void World::step(float dt) {
  if (dt < 0) dt = 0;
  Time::unscaledDeltaTime = dt;
  Time::unscaledTime += dt;
  Time::realtimeSinceStartup += dt;
  Time::deltaTime = dt * std::max(0.0f, Time::timeScale);
  Time::time += Time::deltaTime;
  ++Time::frameCount;
  // Kept aside because the fixed steps below overwrite Time::deltaTime.
  const float frameDelta = Time::deltaTime;

  runHooks(Phase::Input, dt);

  // Scaled time is saved up and spent in fixed slices: with a slice of 0.02, a frame of 0.05 runs
  // two steps and carries 0.01 over. At time scale 0 nothing is added.
  fixedAccumulator_ += frameDelta;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= Time::fixedDeltaTime && steps < kMaxFixedSteps) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    ++steps;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    runHooks(Phase::Physics, Time::fixedDeltaTime);
    forBehaviours([](Behaviour* b) { guardedCall(b, "fixedUpdate", [&] { b->fixedUpdate(); }); });
    Time::inFixedStep = false;
  }
  if (steps == kMaxFixedSteps) fixedAccumulator_ = 0;  // a long stall: drop the backlog
  Time::deltaTime = frameDelta;

  // The size is read anew, so behaviours woken by another's start also start in this frame. Since
  // this follows the fixed steps, a behaviour's first fixedUpdate comes in a later frame.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    guardedCall(b, "start", [&] { b->start(); });
  }
  forBehaviours([](Behaviour* b) { guardedCall(b, "update", [&] { b->update(); }); });
  runRoutines();
  runHooks(Phase::Navigation, frameDelta);
  runHooks(Phase::Animation, frameDelta);
  forBehaviours([](Behaviour* b) { guardedCall(b, "lateUpdate", [&] { b->lateUpdate(); }); });
  runHooks(Phase::Audio, frameDelta);

  applyDestroys();
  // A scene whose package is still on its way (browser build) waits: the
  // current scene (the loading screen) goes on and shows the download.
  if (!pendingScene_.empty() && packs::forScene(pendingScene_).ready) {
    std::string name = std::move(pendingScene_);
    // Cleared before loading, so a loadScene call made while the new scene is being built stays
    // pending for the next step.
    pendingScene_.clear();
    doLoadScene(name);
  }
  runHooks(Phase::Render, dt);
}

void World::flushDestroys() { applyDestroys(); }

void World::callDestroyCallbacks(Node* n) {
  for (auto& c : n->components_) {
    Component* comp = c.get();
    if (comp->liveEnabled_) {
      comp->liveEnabled_ = false;
      guardedCall(comp, "onDisable", [&] { comp->onDisable(); });
    }
    if (comp->awoken_) guardedCall(comp, "onDestroy", [&] { comp->onDestroy(); });
    comp->awoken_ = false;  // onDestroy only once
    componentGone(comp);
  }
  for (size_t i = 0; i < n->children_.size(); ++i) callDestroyCallbacks(n->children_[i].get());
}

void World::destroyNow(Node* n) {
  n->destroying_ = true;
  // Runs while the node is still attached, so onDestroy can reach its parent and siblings.
  // Detaching and freeing follow.
  callDestroyCallbacks(n);
  std::unique_ptr<Node> owned = n->parent_ ? n->parent_->detach(n) : detachRoot(n);
  owned.reset();
}

void World::applyDestroys() {
  // Callbacks may destroy more; loop until nothing is queued.
  while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
    // The queue is moved out first, since callbacks may push to it during the loop; the outer loop
    // picks up those additions.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      if (c->liveEnabled_) {
        c->liveEnabled_ = false;
        guardedCall(c, "onDisable", [&] { c->onDisable(); });
      }
      if (c->awoken_) guardedCall(c, "onDestroy", [&] { c->onDestroy(); });
      componentGone(c);
      Node* n = c->node_;
      auto& list = n->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
    }
    auto nodes = std::move(destroyNodes_);
    destroyNodes_.clear();
    for (auto& ref : nodes)
      if (Node* n = ref.get()) destroyNow(n);
  }
  if (behavioursDirty_) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    behavioursDirty_ = false;
  }
}

}  // namespace eng

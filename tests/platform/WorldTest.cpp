/*
 * Builds small node trees in a world, advances it by hand with step, frames or run, and compares
 * what the behaviours recorded with what the engine promises. Tracer, Thrower, Counter and Linker
 * are the probes: they log callbacks, throw, count ticks and hold references read from JSON.
 * Destroying a node and loadScene take effect at the end of a frame, so those tests check once
 * before the step and once after it. The later tests load scenes and templates through Resources
 * and SceneIO, and check caching, preloading and the text of errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/TempDir.h"
#include "platform/Log.h"
#include "platform/Animation.h"
#include "platform/Render.h"
#include "platform/Registry.h"

using namespace eng;

namespace {
// Points at the trace vector of the running WorldLifecycle test and is null outside one, so a
// Tracer elsewhere records nothing. The fixture owns the vector.
std::vector<std::string>* gTrace = nullptr;

// Appends one entry per callback in call order, prefixed with tagName, so awake on a default
// instance gives "t:awake".
struct Tracer : Behaviour {
  std::string tagName = "t";
  void note(const char* what) {
    if (gTrace) gTrace->push_back(tagName + ":" + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }
};

// Counts before throwing, so updates holds the number of calls made even though each one ends in
// an exception.
struct Thrower : Behaviour {
  int updates = 0;
  void update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

// Keeps frame updates and fixed ticks apart, because their rates differ. It is registered below so
// that template JSON can name it as a component type.
struct Counter : Behaviour {
  int updates = 0, fixed = 0;
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixed; }
};

// Holds one reference to a node, one to a component and a plain number, which covers the kinds of
// field the loading tests resolve.
struct Linker : Behaviour {
  Ref<Node> target;
  Ref<Counter> counter;
  float speed = 0;
};
FC_COMPONENT(Counter);
// The field names here are the keys the test assets use. A speed that is not a number makes
// instantiate throw, which FileErrorsNameTheFileAndTheFix relies on.
FC_COMPONENT(Linker, [](Linker& l, const Fields& f) {
  l.speed = f.getFloat("speed", l.speed);
  f.ref("target", l.target);
  f.ref("counter", l.counter);
});
}  // namespace

class WorldLifecycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Set after the base set-up, so the trace starts with nothing from the fixture's own
    // preparation.
    gTrace = &trace;
  }
  void TearDown() override {
    // The base tear-down runs while gTrace still points at a live vector, so callbacks fired
    // during it have somewhere to write. The pointer is cleared afterwards, before the fixture and
    // its vector go away.
    EngineTest::TearDown();
    gTrace = nullptr;
  }
  std::vector<std::string> trace;
};

TEST_F(WorldLifecycle, CallbacksRunInTheWrittenOrder) {
  Node* n = world->createNode("a");
  n->addComponent<Tracer>();
  // awake and onEnable have run by the time addComponent returns; start waits for the first step.
  EXPECT_EQ(trace, (std::vector<std::string>{"t:awake", "t:onEnable"}));
  trace.clear();
  world->step(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"t:start", "t:update", "t:lateUpdate"}));
  trace.clear();
  world->destroy(n);
  EXPECT_TRUE(trace.empty()) << "destroy is deferred to the end of the frame";
  // The node still gets its full update and lateUpdate in the frame that destroys it, and
  // onDisable comes before onDestroy. start does not appear again.
  world->step(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"t:update", "t:lateUpdate", "t:onDisable", "t:onDestroy"}));
}

TEST_F(WorldLifecycle, InactiveNodeDefersAwakeUntilActivated) {
  Node* n = world->createNode("a");
  n->setActive(false);
  n->addComponent<Tracer>();
  world->step(0.02f);
  EXPECT_TRUE(trace.empty());
  n->setActive(true);
  // The trace is read after the step, so this fixes the order of the callbacks but not whether
  // awake runs inside setActive or in the step.
  world->step(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"t:awake", "t:onEnable", "t:start", "t:update", "t:lateUpdate"}));
  trace.clear();
  // Switching off reports onDisable at once, with no step in between, and the node lives on, so no
  // onDestroy follows.
  n->setActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"t:onDisable"}));
}

TEST_F(WorldLifecycle, ParentDeactivationStopsChildBehaviours) {
  Node* p = world->createNode("p");
  Node* c = p->createChild("c");
  auto* counter = c->addComponent<Counter>();
  frames(2);
  p->setActive(false);
  // Two frames were counted before the parent went off, and these three must add none, so the
  // count stays at 2. The child's own switch is untouched, hence activeSelf stays true.
  frames(3);
  EXPECT_EQ(counter->updates, 2);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
}

TEST_F(WorldLifecycle, ActivityFollowsEveryMoveAndSwitchUpTheTree) {
  // Each step changes what a deep node reads, after it was read (and kept) before.
  Node* on = world->createNode("on");
  Node* off = world->createNode("off");
  off->setActive(false);
  Node* mid = on->createChild("mid");
  Node* leaf = mid->createChild("leaf");
  auto* counter = leaf->addComponent<Counter>();
  frames(1);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool active;
  };
  // The steps build on each other, so their order matters. The last one expects true because "on"
  // was switched back on in the third step, while mid, the parent being left, is still off.
  const Step steps[] = {
      {"as built", [] {}, true},
      {"grandparent off", [&] { on->setActive(false); }, false},
      {"grandparent on", [&] { on->setActive(true); }, true},
      {"moved under an inactive root", [&] { mid->setParent(off); }, false},
      {"that root switched on", [&] { off->setActive(true); }, true},
      {"own switch off", [&] { leaf->setActive(false); }, false},
      {"own switch on, its parent made a root", [&] { leaf->setActive(true); mid->setParent(nullptr); }, true},
      {"parent off", [&] { mid->setActive(false); }, false},
      {"moved out to an active parent", [&] { leaf->setParent(on); }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(leaf->activeInHierarchy(), s.active);
    EXPECT_EQ(counter->isActiveAndEnabled(), s.active);
    // Compared with a fresh count in each step, so an active leaf must gain exactly one update in
    // the frame and an inactive one none.
    const int before = counter->updates;
    frames(1);
    EXPECT_EQ(counter->updates, before + (s.active ? 1 : 0));
  }
}

TEST_F(EngineTest, RefsReadEmptyAfterTheFrameOfDestroy) {
  Node* n = world->createNode("a");
  Node* child = n->createChild("b");
  auto* counter = child->addComponent<Counter>();
  Ref<Node> rn = n, rc = child;
  Ref<Counter> rcount = counter;
  // Copied as a number while the child is alive, since the raw pointer must not be followed after
  // the step that frees it.
  uint64_t id = child->id();
  world->destroy(n);
  EXPECT_TRUE(rn && rc && rcount) << "still alive during the frame";
  world->step(0.02f);
  // Destroying the parent empties the references to its child and to the child's component too,
  // though neither was named in the destroy call.
  EXPECT_FALSE(rn);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rcount);
  EXPECT_EQ(world->findById(id), nullptr);
}

TEST_F(EngineTest, IdentitiesAreNeverReused) {
  std::vector<uint64_t> ids;
  for (int i = 0; i < 5; ++i) {
    Node* n = world->createNode("n");
    ids.push_back(n->id());
    world->destroy(n);
    // Stepping inside the loop completes each destruction before the next node is made, so a world
    // that recycled ids would have a free one to hand out.
    world->step(0.02f);
  }
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
}

TEST_F(EngineTest, ThrowingBehaviourIsLoggedAndOthersStillRun) {
  LogCapture logs;
  auto* bad = world->createNode("bad")->addComponent<Thrower>();
  auto* good = world->createNode("good")->addComponent<Counter>();
  frames(3);
  // A count of 3 shows that the throwing behaviour keeps being called in later frames, and the
  // equal count below shows that its exception does not cut the frame short for others.
  EXPECT_EQ(bad->updates, 3);
  EXPECT_EQ(good->updates, 3);
  EXPECT_TRUE(logs.contains("update of"));
  EXPECT_TRUE(logs.contains("boom"));
}

TEST_F(EngineTest, FixedStepsFollowGameTimeAndTimeScale) {
  auto* c = world->createNode("c")->addComponent<Counter>();
  world->step(0.0f);  // start
  run(1.0, 0.01f);
  // 50 ticks in one second of game time means a tick of 0.02 s; the margin of 1 absorbs rounding
  // as 0.01 s frames add up.
  EXPECT_NEAR(c->fixed, 50, 1);
  Time::timeScale = 0;
  int before = c->fixed;
  // These frames span 20 * 0.05 = 1 s, which at normal scale would bring about 50 more ticks.
  frames(20, 0.05f);
  EXPECT_EQ(c->fixed, before) << "paused game time runs no physics ticks";
}

TEST_F(EngineTest, RoutinesRunOnScaledTimeAndStopWithTheirOwner) {
  Node* n = world->createNode("r");
  auto* b = n->addComponent<Counter>();
  int every = 0, once = 0;
  b->every(0.3, [&] { ++every; });
  b->after(0.5, [&] { ++once; });
  world->step(1.0f / 55);
  EXPECT_EQ(every, 1) << "a repeating routine runs at once, then waits";
  run(1.0);
  EXPECT_EQ(once, 1);
  // With runs at 0, 0.3, 0.6 and 0.9 s, about one second gives 4; the upper bound of 5 leaves room
  // for frame rounding.
  EXPECT_GE(every, 4);
  EXPECT_LE(every, 5);
  Time::timeScale = 0;
  int paused = every;
  frames(100);
  EXPECT_EQ(every, paused);
  // Time must flow again before the owner is destroyed, or the silence checked below could come
  // from the pause instead of the missing owner.
  Time::timeScale = 1;
  world->destroy(n);
  // Lets the deferred destruction finish before the count is taken as final.
  frames(2);
  int gone = every;
  run(1.0);
  EXPECT_EQ(every, gone);
}

TEST_F(EngineTest, ReparentKeepsWorldPose) {
  Node* a = world->createNode("a");
  a->localPosition = {10, 0, 0};
  a->setLocalEulerAngles({0, 90, 0});
  Node* b = world->createNode("b");
  b->localPosition = {1, 2, 3};
  // The true asks to keep the world pose: b must still read (1, 2, 3) although its new parent sits
  // at x = 10 and is turned by 90 degrees. The tolerance covers rounding in the conversion to
  // local values.
  b->setParent(a, true);
  Vec3 p = b->position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_EQ(a->childCount(), 1u);
  // b has left the list of roots by becoming a child; setParent(nullptr) below puts it back.
  EXPECT_EQ(world->roots().size(), 1u);
  b->setParent(nullptr);
  EXPECT_EQ(world->roots().size(), 2u);
}

TEST_F(EngineTest, TransformVersionMovesWithEveryPoseChangeUpTheChainOnly) {
  // root -> arm -> hand, and a sibling of arm; each case changes one thing and
  // says which of the three versions must move.
  Node* root = world->createNode("root");
  Node* arm = root->createChild("arm");
  Node* hand = arm->createChild("hand");
  Node* other = root->createChild("other");
  Node* elsewhere = world->createNode("elsewhere");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool arm, hand, other;
  };
  // Cases run in order on the same tree. By the time other moves under elsewhere, hand is already
  // a root, so its version stays put; and the last case moves other because elsewhere has become
  // its parent.
  const Case cases[] = {
      {"read the pose", [&] { (void)hand->position(), (void)arm->rotation(), (void)hand->lossyScale(); }, false, false, false},
      {"root position", [&] { root->localPosition = {1, 2, 3}; }, true, true, true},
      {"arm rotation", [&] { arm->localRotation = Quat::euler({0, 30, 0}); }, true, true, false},
      {"arm += offset", [&] { arm->localPosition += Vec3{0, 1, 0}; }, true, true, false},
      {"hand scale", [&] { hand->localScale = {2, 2, 2}; }, false, true, false},
      {"hand *= scale", [&] { hand->localScale *= 0.5f; }, false, true, false},
      {"setPosition", [&] { hand->setPosition({5, 0, 0}); }, false, true, false},
      {"rotateY", [&] { other->rotateY(10); }, false, false, true},
      {"setEulerAngles", [&] { arm->setLocalEulerAngles({0, 0, 15}); }, true, true, false},
      {"reparent keeping the pose", [&] { hand->setParent(other); }, false, true, false},
      {"reparent to a root", [&] { hand->setParent(nullptr); }, false, true, false},
      {"reparent a subtree", [&] { other->setParent(elsewhere, false); }, false, false, true},
      {"move an unrelated root", [&] { elsewhere->localPosition = {9, 9, 9}; }, false, false, true},
  };
  for (const Case& c : cases) {
    // Read anew for each case and compared for inequality alone, so a change may advance a version
    // by any amount.
    const uint64_t a0 = arm->transformVersion(), h0 = hand->transformVersion(), o0 = other->transformVersion();
    c.change();
    EXPECT_EQ(arm->transformVersion() != a0, c.arm) << c.what;
    EXPECT_EQ(hand->transformVersion() != h0, c.hand) << c.what;
    EXPECT_EQ(other->transformVersion() != o0, c.other) << c.what;
  }
}

TEST_F(EngineTest, SceneLoadKeepsPersistentRootsAndBuildsTheScene) {
  Node* keep = world->createNode("Keep");
  world->dontDestroyOnLoad(keep);
  // Held as a Ref, not a pointer, because the load destroys this node and the test must be able to
  // ask about it afterwards.
  Ref<Node> dropped = world->createNode("Drop");
  std::vector<std::string> loaded;
  world->onSceneLoaded([&](const std::string& n) { loaded.push_back(n); });
  world->loadScene("two");
  EXPECT_TRUE(dropped) << "a scene load waits for the end of the frame";
  world->step(0.02f);
  EXPECT_FALSE(dropped);
  EXPECT_NE(world->find("Keep"), nullptr);
  ASSERT_NE(world->find("Ground/Marker"), nullptr);
  EXPECT_EQ(world->sceneName(), "two");
  EXPECT_EQ(loaded, (std::vector<std::string>{"two"}));
  auto* linker = world->find("Mover")->getComponent<Linker>();
  ASSERT_NE(linker, nullptr);
  EXPECT_EQ(linker->target.get(), world->find("Ground/Marker"));
  // Differs from the default of 0, so it shows that the value came from the scene file.
  EXPECT_EQ(linker->speed, 2.5f);
  EXPECT_TRUE(RenderSettings::current.fog);
}

TEST_F(EngineTest, AReloadedSceneIsParsedAgainOnlyWhenItsFileChanged) {
  // A scene in a scratch asset tree: loaded, loaded again unchanged, then
  // rewritten (another size) and loaded: the new contents show.
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  const auto file = dir.path() / "scenes" / "room.json";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next load. "Armchair" makes it three bytes longer than "Chair", a difference that shows even
  // if both writes get the same timestamp.
  auto write = [&](const char* name) {
    std::ofstream(file, std::ios::trunc) << R"({"name": "room", "nodes": [{"name": ")" << name << R"("}]})";
  };
  Resources::setRoots(dir.path(), dir.path() / "built");
  write("Chair");
  world->loadSceneNow("room");
  EXPECT_NE(world->find("Chair"), nullptr);
  world->loadSceneNow("room");
  EXPECT_NE(world->find("Chair"), nullptr);
  write("Armchair");
  world->loadSceneNow("room");
  EXPECT_EQ(world->find("Chair"), nullptr);
  EXPECT_NE(world->find("Armchair"), nullptr);
}

TEST_F(EngineTest, TemplateReferencesResolveInsideTheInstance) {
  Node* a = world->instantiate("Prefabs/Test/creature", {1, 0, 2}, Quat::euler(0, 90, 0));
  Node* b = world->instantiate("Prefabs/Test/creature");
  auto* la = a->getComponent<Linker>();
  auto* lb = b->getComponent<Linker>();
  ASSERT_TRUE(la && lb);
  // Each instance must point at its own head; a reference resolved once for the template would
  // make both instances share a target.
  EXPECT_EQ(la->target.get(), a->find("Body/Head"));
  EXPECT_EQ(lb->target.get(), b->find("Body/Head"));
  EXPECT_EQ(la->counter.get(), a->find("Body")->getComponent<Counter>());
  EXPECT_EQ(a->position(), Vec3(1, 0, 2));
  EXPECT_NE(a->id(), b->id());
}

TEST_F(EngineTest, InstancesOfOnePrototypeAreIndependentAndShareOnlyWhatTheirFieldsMake) {
  // Built from the prototype compiled at the first instance, each instance is its own tree.
  Node* a = world->instantiate("Prefabs/Test/creature");
  Node* b = world->instantiate("Prefabs/Test/creature", {3, 0, 0}, Quat::identity());
  // Renaming in one tree would break the path lookup in the other if nodes were shared, which is
  // what the check on b looks for.
  a->find("Body/Head")->name = "Renamed";
  a->find("Body")->getComponent<MeshRenderer>()->material.color = Color(0, 0, 1, 1);
  ASSERT_NE(b->find("Body/Head"), nullptr);
  EXPECT_EQ(b->find("Body/Head")->localPosition, Vec3(0, 1, 0));
  // b keeps the template's colour, with green at 136 / 255, about 0.533, although a was painted
  // blue.
  EXPECT_EQ(b->find("Body")->getComponent<MeshRenderer>()->material.color, Color(1, 136 / 255.0f, 0, 1));
  EXPECT_EQ(b->getComponent<Linker>()->target.get(), b->find("Body/Head"));

  // Inline clips are read once per template: both instances play the same set,
  // and a template rewritten after clearCache shows its new contents.
  auto* m1 = world->instantiate("Prefabs/Test/animated")->getComponent<Animator>();
  auto* m2 = world->instantiate("Prefabs/Test/animated")->getComponent<Animator>();
  ASSERT_TRUE(m1 && m2 && m1->animationSet());
  // Compares the handles, so it asks for one shared set and not for two with equal contents.
  EXPECT_EQ(m1->animationSet(), m2->animationSet());
  EXPECT_GE(m1->animationSet()->findState("hello"), 0);

  TempDir dir;
  std::filesystem::create_directories(dir.path() / "prefabs" / "T");
  auto write = [&](const char* name) {
    std::ofstream(dir.path() / "prefabs" / "T" / "box.json", std::ios::trunc)
        << R"({"name": ")" << name << R"(", "components": [{"type": "Counter", "enabled": false}]})";
  };
  Resources::setRoots(dir.path(), dir.path() / "built");
  write("Crate");
  Node* c = world->instantiate("Prefabs/T/box");
  EXPECT_EQ(c->name, "Crate");
  EXPECT_FALSE(c->getComponent<Counter>()->enabled());
  write("Barrel");
  // The file already says Barrel here; the old name shows that the template is served from memory.
  EXPECT_EQ(world->instantiate("Prefabs/T/box")->name, "Crate") << "kept until clearCache";
  SceneIO::clearCache();
  EXPECT_EQ(world->instantiate("Prefabs/T/box")->name, "Barrel");
}

TEST_F(EngineTest, PreloadReadsATemplateAheadWithoutBuildingAnythingInTheWorld) {
  const size_t before = world->nodeCount();
  SceneIO::preload("Prefabs/Test/animated");
  SceneIO::preload("Prefabs/Test/creature");
  EXPECT_EQ(world->nodeCount(), before);
  frames(2);
  Node* n = world->instantiate("Prefabs/Test/creature");
  EXPECT_EQ(n->getComponent<Linker>()->target.get(), n->find("Body/Head"));
  // Bad templates fail as their instances would.
  for (auto [path, expect] : {std::pair{"Prefabs/Test/missing", "not found"}, {"Prefabs/Test/badref", "does not exist"},
                              {"Prefabs/Test/badtype", "unknown component type 'NoSuchThing'"}}) {
    try {
      SceneIO::preload(path);
      // Reached when preload returns normally, so a bad template that loads without an exception
      // fails the test.
      ADD_FAILURE() << path << " read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << path << ": " << e.what();
    }
  }
}

TEST_F(EngineTest, AnInstanceKeptAheadIsTheNextInstanceAsAFreshBuildWouldBe) {
  // Preorder of a tree: its nodes' names and ids.
  auto tree = [](Node* root) {
    std::vector<std::pair<std::string, uint64_t>> out;
    // A std::function, because the lambda has to call itself by name. A parent is listed before
    // its children, which fixes the order the id checks compare.
    std::function<void(Node*)> walk = [&](Node* n) {
      out.emplace_back(n->name, n->id());
      for (const auto& c : n->children()) walk(c.get());
    };
    walk(root);
    return out;
  };
  Node* fresh = world->instantiate("Prefabs/Test/creature");
  const auto freshTree = tree(fresh);
  const size_t before = world->nodeCount();
  SceneIO::preload("Prefabs/Test/creature", true);
  SceneIO::preload("Prefabs/Test/creature", true);
  EXPECT_EQ(world->nodeCount(), before);  // kept outside the world
  // Takes an id after the two instances were kept, so any id they had been given at preload time
  // would be lower than the marker's and fail the check below.
  Node* marker = world->createNode("Marker");
  std::vector<Node*> made;
  for (int i = 0; i < 3; ++i) made.push_back(world->instantiate("Prefabs/Test/creature"));  // two kept, one built
  uint64_t last = marker->id();
  for (Node* n : made) {
    const auto t = tree(n);
    ASSERT_EQ(t.size(), freshTree.size());
    // Ids are compared as offsets from the root: if the fresh tree had 10, 11, 12, an instance
    // whose root is 20 must have 20, 21, 22. Each must also exceed the last id of the tree taken
    // before it.
    for (size_t k = 0; k < t.size(); ++k) {
      EXPECT_EQ(t[k].first, freshTree[k].first);
      // Ids as a build at this moment gives them: after everything made before, in the same pattern.
      EXPECT_EQ(t[k].second - t[0].second, freshTree[k].second - freshTree[0].second);
      EXPECT_GT(t[k].second, last);
    }
    last = t.back().second;
    // References point into its own tree; it wakes only now, in the world.
    auto* l = n->getComponent<Linker>();
    EXPECT_EQ(l->target.get(), n->find("Body/Head"));
    EXPECT_EQ(l->counter.get(), n->find("Body")->getComponent<Counter>());
    EXPECT_EQ(n->world(), world.get());
  }
  frames(2);
  // Exactly the two frames above; time spent kept aside adds no updates.
  for (Node* n : made) EXPECT_EQ(n->getComponent<Linker>()->counter->updates, 2);
  // Kept instances nobody takes are let go a few at a time, or all at once.
  SceneIO::preload("Prefabs/Test/creature", true);
  SceneIO::preload("Prefabs/Test/creature", true);
  SceneIO::preload("Prefabs/Test/creature", true);
  // The argument is how many to let go and the result is how many remain: 3 - 1 = 2. Without an
  // argument, all go.
  EXPECT_EQ(SceneIO::dropPreloaded(1), 2u);
  EXPECT_EQ(SceneIO::dropPreloaded(), 0u);
  EXPECT_EQ(world->nodeCount(), before + 1 + 3 * freshTree.size());  // the marker and the three taken
}

TEST_F(EngineTest, FileErrorsNameTheFileAndTheFix) {
  // Each expected text is a fragment of the message, enough to show that it names the template,
  // the file and line, or the field at fault.
  struct Case {
    const char* path;
    const char* expect;
  } cases[] = {
      {"Prefabs/Test/missing", "object template 'Prefabs/Test/missing' not found (looked for"},
      {"Prefabs/Test/badjson", "badjson.json:3:"},
      {"Prefabs/Test/badref", "refers to 'Body/Nose', which does not exist"},
      {"Prefabs/Test/badtype", "unknown component type 'NoSuchThing'"},
      {"Prefabs/Test/badfield", "field 'speed': expected a number"},
  };
  for (auto& c : cases) {
    try {
      world->instantiate(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << c.path << ": " << e.what();
    }
  }
}

// Uses no fixture, so these two worlds are the ones that compete to be active. The newest takes
// over, destroying the older one leaves that alone, and destroying the active one clears the
// pointer.
TEST(WorldActive, DestroyingWorldsOutOfOrderNeverLeavesADanglingActiveWorld) {
  auto a = std::make_unique<eng::World>();
  auto b = std::make_unique<eng::World>();
  EXPECT_EQ(eng::World::active(), b.get());
  a.reset();  // the older one goes first
  EXPECT_EQ(eng::World::active(), b.get());
  b.reset();
  EXPECT_EQ(eng::World::active(), nullptr);
}

// Node::activeInHierarchy is kept as flags and parents change; it must always
// equal the walk up the chain, and components must hear the same callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"

using namespace eng;

namespace {

// The reference answer: climbs from the node to the root and fails at the first flag that is off.
// It reads the own flags alone, so it cannot repeat a mistake in the kept value.
bool walked(const Node* n) {
  for (; n; n = n->parent())
    if (!n->activeSelf()) return false;
  return true;
}

// Checks the node and its whole subtree, since a change high up has to reach all descendants.
void expectAgrees(Node* n, const std::string& step) {
  EXPECT_EQ(n->activeInHierarchy(), walked(n)) << n->name << " after " << step;
  for (auto& c : n->children()) expectAgrees(c.get(), step);
}

// Counts the callbacks, so that a missing or doubled one shows even when the final state is right.
struct Counter : Behaviour {
  int enables = 0, disables = 0;
  void onEnable() override { ++enables; }
  void onDisable() override { ++disables; }
};

}  // namespace

TEST_F(EngineTest, ActiveInHierarchyFollowsFlagsAndParents) {
  // a - b - c - d, and a second root e with child f.
  Node* a = world->createNode("a");
  Node* b = a->createChild("b");
  Node* c = b->createChild("c");
  Node* d = c->createChild("d");
  Node* e = world->createNode("e");
  Node* f = e->createChild("f");
  auto* probe = d->addComponent<Counter>();
  // The first frame accounts for the first onEnable, the 1 in the sum at the end.
  frames(1);
  struct Step {
    const char* what;
    std::function<void()> apply;
    bool dActive;
  };
  // The steps run in order on one tree, each starting from the state the last one left. d goes off
  // at "c off", "c moved under the inactive f" and "b off, d under b", and comes back at "a on",
  // "e on" and "b on", which makes three changes each way.
  const std::vector<Step> steps = {
      {"c off", [&] { c->setActive(false); }, false},
      {"a off while c is off", [&] { a->setActive(false); }, false},
      {"c on while a is off", [&] { c->setActive(true); }, false},
      {"a on", [&] { a->setActive(true); }, true},
      {"e off", [&] { e->setActive(false); }, true},
      {"c moved under the inactive f", [&] { c->setParent(f); }, false},
      {"e on", [&] { e->setActive(true); }, true},
      {"d moved to the top level", [&] { d->setParent(nullptr); }, true},
      {"b off, d under b", [&] {
         // d is active at the top level here, so it is the move under b that turns it off.
         b->setActive(false);
         d->setParent(b);
       }, false},
      {"a new inactive subtree added under d", [&] {
         // The subtree is switched off before it is attached. Its ownership passes to d, which is
         // why the nodes are looked up by path afterwards.
         auto sub = std::make_unique<Node>("sub");
         sub->setActive(false);
         sub->createChild("leaf");
         d->addChild(std::move(sub));
       }, false},
      {"b on", [&] { b->setActive(true); }, true},
  };
  for (const Step& s : steps) {
    s.apply();
    // d's own root is included because d is for a while at the top level, out of reach from a and
    // e.
    for (Node* r : {a, e, d->root()}) expectAgrees(r, s.what);
    EXPECT_EQ(d->activeInHierarchy(), s.dActive) << s.what;
    EXPECT_EQ(probe->isActiveAndEnabled(), s.dActive) << s.what;
  }
  // Each change of d's state came with exactly one callback.
  EXPECT_EQ(probe->enables, 1 + 3);
  EXPECT_EQ(probe->disables, 3);
  Node* leaf = d->find("sub/leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(leaf->activeInHierarchy());
  // The leaf's own flag was never off, so switching its parent on is enough.
  d->find("sub")->setActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
}

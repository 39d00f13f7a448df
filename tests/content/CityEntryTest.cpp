// Every city entered through the real game: the level map places the hero and
// the pet at a born point and spawns the city's enemies from the shipped
// templates, and the first second of play logs no error. Headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "tables/DataTableManager.h"

namespace {

using CityEntry = GameTest;

struct Layouts {
  int river = 0, ring = 0;
} layouts;

/// A landmark's kind, read from its pieces: their names without the numbers of repeated parts
/// (a market's stalls, a stadium's masts), so every city of a chapter gives the same set. The
/// floodlight a stadium has at night is not a piece.
std::set<std::string> landmarkKind(eng::Node* landmark) {
  std::set<std::string> kind;
  for (size_t i = 0; i < landmark->childCount(); ++i) {
    if (landmark->child(i)->getComponent<eng::Light>()) continue;
    std::string n = landmark->child(i)->name;
    n.erase(std::remove_if(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }), n.end());
    kind.insert(n);
  }
  return kind;
}

/// What makes a city a place, on its loaded scene and navigation mesh: the chapter's landmark
/// stands solid in the first view; a boss city's boss comes out of the gateway of its arena; a
/// river is carved out of the mesh while its bridges carry the streets over; the canal's
/// footbridge is walked on.
void placesOf(const ModelCity& c, eng::World& w, eng::NavWorld& nav, eng::Vec3 start) {
  constexpr float kLandmarkInView = 14;  ///< the landmark's pieces stand this near the start [wu]
  eng::Node* landmark = w.find("Environment/Buildings/Landmark");
  ASSERT_NE(landmark, nullptr) << "no landmark";
  // Its pieces, at any depth (the water tower hangs its legs and tank under one node).
  std::vector<eng::Node*> pieces;
  std::function<void(eng::Node*)> collect = [&](eng::Node* n) {
    for (size_t i = 0; i < n->childCount(); ++i) {
      pieces.push_back(n->child(i));
      collect(n->child(i));
    }
  };
  collect(landmark);
  ASSERT_GT(pieces.size(), 2u) << "a landmark is a set piece of several pieces";
  bool solid = false, near = false;
  for (eng::Node* p : pieces) {
    if (p->getComponent<eng::BoxCollider>() || p->getComponent<eng::CapsuleCollider>()) solid = true;
    const eng::Vec3 d = p->position() - start;
    if (std::hypot(d.x, d.z) < kLandmarkInView) near = true;
  }
  EXPECT_TRUE(solid) << "the landmark has nothing one bumps into";
  EXPECT_TRUE(near) << "the landmark is out of the first view";

  eng::NavHit hit;
  eng::Node* arena = w.find("Environment/Arena");
  EXPECT_EQ(arena != nullptr, c.isboss != 0) << "an arena is a boss city's";
  if (arena) {
    eng::Node* gate = arena->findDeep("Gate");
    ASSERT_NE(gate, nullptr);
    eng::Node* gateway = gate->findDeep("gateway");
    ASSERT_NE(gateway, nullptr);
    const int point = std::atoi(c.boss.c_str());  // "point,id,mode,poison"
    eng::Node* born = w.find("EnemyBornRoot/BornPoint" + std::to_string(point));
    ASSERT_NE(born, nullptr) << "the boss's birth point " << point;
    const eng::Vec3 d = born->position() - gateway->position();
    EXPECT_LT(std::hypot(d.x, d.z), 5.0f) << "the boss does not come out of its gateway";
    EXPECT_TRUE(nav.samplePosition(born->position(), hit, 0.5f)) << "the gateway is off the mesh";
  }
  if (eng::Node* river = w.find("Environment/River")) {
    int waters = 0, bridges = 0;
    for (size_t i = 0; i < river->childCount(); ++i) {
      eng::Node* p = river->child(i);
      if (p->name.rfind("water", 0) == 0) {
        ++waters;
        EXPECT_FALSE(nav.samplePosition(p->position(), hit, 0.5f)) << p->name << " is walkable";
      } else if (p->name.rfind("bridge", 0) == 0) {
        ++bridges;
        const eng::Vec3 south = p->position() - eng::Vec3{0, 0, 4}, north = p->position() + eng::Vec3{0, 0, 4};
        EXPECT_TRUE(nav.pathExists(south, north, 1)) << p->name << " does not carry its street over";
      }
    }
    EXPECT_GT(waters, 0);
    EXPECT_GT(bridges, 0);
  }
  if (eng::Node* deck = landmark->findDeep("landmark_deck")) {
    ASSERT_TRUE(nav.samplePosition(deck->position() + eng::Vec3{0, 1.0f, 0}, hit, 0.3f)) << "the footbridge is off the mesh";
    EXPECT_GT(hit.position.y, 0.7f) << "the footbridge's deck is not walked on";
  }
}

TEST_F(CityEntry, EveryCitySpawnsTheHeroThePetAndItsEnemies) {
  ASSERT_NO_FATAL_FAILURE(start(options(11)));
  ASSERT_TRUE(runUntilScene("story", 5));
  ASSERT_NE(Root::inst, nullptr);

  std::map<int, std::set<std::set<std::string>>> landmarksOfChapter;
  std::map<int, int> arenasOfChapter;
  for (const ModelCity& c : DataTableManager::cityTable) {
    SCOPED_TRACE("city " + std::to_string(c.id) + " scene " + c.scene);
    eng::LogCapture log;
    // What the loading screen does at its end, without its seconds of fade.
    SceneManager::curCity = &c;
    Root::inst->nextScene = c.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(c.scene, 1));
    frames(30);

    ASSERT_NE(SceneMap::inst, nullptr);
    GameActor* hero = Root::actor.get();
    ASSERT_NE(hero, nullptr) << "no hero";
    EXPECT_NE(Root::pet.get(), nullptr) << "no pet";
    bool nearBorn = false;
    for (auto& b : SceneMap::inst->bornPoints)
      if (b && (b->position() - hero->node()->position()).length() < 3) nearBorn = true;
    EXPECT_TRUE(nearBorn) << "the hero is not at a born point";

    bool anyList = !c.elite.empty() || !c.boss.empty();
    for (int n = 1; n <= 7; ++n) anyList = anyList || !c.pList(n).empty();
    if (anyList) {
      EXPECT_GT(SceneMap::inst->enemyMap.size(), 0u) << "no enemy spawned";
    }
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;

    // On the city's navigation mesh every born and birth point, and the raised floor
    // with its marker, reach the exit; obstacles are carved out of it.
    eng::World& w = app->world();
    eng::NavWorld& nav = eng::NavWorld::of(w);
    ASSERT_TRUE(nav.hasMesh());
    eng::Node* exit = w.find("Markers/endPostion");
    ASSERT_NE(exit, nullptr);
    std::vector<eng::Node*> starts;
    for (eng::Node* root : {w.find("BornPoints"), w.find("EnemyBornRoot")}) {
      ASSERT_NE(root, nullptr);
      for (size_t i = 0; i < root->childCount(); ++i) starts.push_back(root->child(i));
    }
    eng::Node* buildings = w.find("Environment/Buildings");
    ASSERT_NE(buildings, nullptr);
    eng::Node* marker = buildings->findDeep("floorMarker");
    if (marker) starts.push_back(marker);   // gone once the hero has stood on it
    for (eng::Node* s : starts) {
      // Each end within 1.5 of the mesh: a point inside a building would not count.
      EXPECT_TRUE(nav.pathExists(s->position(), exit->position(), 1.5f))
          << s->parent()->name << "/" << s->name << " at (" << s->position().x << ", " << s->position().y << ", "
          << s->position().z << ") does not reach the exit";
    }
    eng::NavHit hit;
    if (eng::Node* wallN = w.find("Environment/Edge/wallN")) {
      EXPECT_FALSE(nav.samplePosition(wallN->position() + eng::Vec3{0, 5.2f, 0}, hit, 0.3f))
          << "the top of the back wall is walkable";
    }
    placesOf(c, w, nav, hero->node()->position());
    if (eng::Node* landmark = w.find("Environment/Buildings/Landmark")) landmarksOfChapter[c.chapter].insert(landmarkKind(landmark));
    if (c.isboss && w.find("Environment/Arena")) ++arenasOfChapter[c.chapter];
    if (w.find("Environment/River")) ++layouts.river;
    if (w.find("Environment/Park")) ++layouts.ring;
  }

  // Each chapter has one landmark of its own, the same in all its cities, and its boss city an arena.
  ASSERT_EQ(landmarksOfChapter.size(), 10u) << "chapters with a landmark";
  std::set<std::set<std::string>> kinds;
  for (const auto& [chapter, seen] : landmarksOfChapter) {
    EXPECT_EQ(seen.size(), 1u) << "chapter " << chapter << " shows " << seen.size() << " kinds of landmark";
    EXPECT_TRUE(kinds.insert(*seen.begin()).second) << "chapter " << chapter << " repeats another chapter's landmark";
    EXPECT_EQ(arenasOfChapter[chapter], 1) << "chapter " << chapter << " boss arenas";
  }

  EXPECT_GE(layouts.river, 3) << "cities along a river";
  EXPECT_GE(layouts.ring, 3) << "cities round a park";

  // Back to the hall: its creatures, boats and NPCs run for a few seconds without an error.
  eng::LogCapture log;
  SceneManager::curCity = nullptr;
  Root::inst->nextScene = "base";
  Root::inst->showLoadingFinished();
  ASSERT_TRUE(runUntilScene("base", 1));
  frames(3 * 55);
  ASSERT_NE(Root::actor.get(), nullptr);
  EXPECT_LT((Root::actor->node()->position() - eng::Vec3{-53, 1.787f, -28.54f}).length(), 3.0f) << "hero not at the hall's born point";
  for (const auto& l : log.lines())
    if (l.level == eng::LogLevel::Error) ADD_FAILURE() << "hall: " << l.text;
}

}  // namespace

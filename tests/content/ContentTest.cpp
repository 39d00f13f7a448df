// The shipped content against the shipped tables: every scene loads, every
// template a table row or the game's fixed resource paths can name builds, the
// scene references the level code follows point at real nodes, every city has
// the birth points its enemy lists use, and the sprites named exist. Each
// failure names the first missing thing and where it was wanted.
#include <gtest/gtest.h>

#include "ShippedAssets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "combat/SceneMap.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "tables/DataTableManager.h"

#include "platform/Navigation.h"

#if __has_include("platform/Animation.h")
#include "platform/Animation.h"
#define FC_HAVE_ANIMATION 1
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(FC_SOURCE_DIR) / "assets";

std::string readText(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

eng::Json readJson(const fs::path& p) {
  eng::Json j;
  auto r = eng::Json::parse(readText(p), j);
  EXPECT_TRUE(r.ok) << p << ": " << r.error;
  return j;
}

std::vector<int> splitInts(const std::string& s, char sep) {
  std::vector<int> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep))
    if (!part.empty()) out.push_back(std::stoi(part));
  return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep)) out.push_back(part);
  return out;
}

class Content : public ShippedAssetsTest {
 protected:
  void SetUp() override {
    eng::Time::reset();
    eng::Random::seed(99);
    eng::Resources::setRoots(kAssets, kAssets / "built");
    world = std::make_unique<eng::World>();
  }
  void TearDown() override { world.reset(); }

  /// Builds a template and returns an error text, empty when it built.
  std::string tryTemplate(const std::string& path) {
    try {
      eng::SceneIO::validateTemplate(*world, path);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  /// The component object of `type` in a node's JSON, null Json when absent.
  static eng::Json component(const eng::Json& node, const std::string& type) {
    auto comps = node.get("components");
    if (!comps) return {};
    for (size_t i = 0; i < comps->size(); ++i) {
      auto c = comps->at(i);
      std::string t;
      if (c && c->read("type", t) == eng::JsonRead::Ok && t == type) return *c;
    }
    return {};
  }

  /// Depth-first walk over a node JSON tree.
  static void walk(const eng::Json& n, const std::function<void(const eng::Json&)>& f) {
    f(n);
    if (auto ch = n.get("children"))
      for (size_t i = 0; i < ch->size(); ++i) walk(*ch->at(i), f);
  }

  std::unique_ptr<eng::World> world;
};

// Every enemy template path Part of the level map's creation rule can produce
// for the enemy ids of the city lists: id 1 becomes 1 or 2, ids 1 and 2 draw
// one of ten models, 11 and 21 one of three.
std::set<std::string> enemyTemplates() {
  std::set<std::string> out;
  auto ordinary = [&](int id) {
    if (id < 1) return;
    std::vector<int> ids = {id};
    if (id == 1) ids = {1, 2};
    for (int i : ids) {
      if (i == 1 || i == 2) {
        for (int m = 1; m <= 10; ++m) out.insert("Prefabs/Monster/" + std::to_string(i) + "/" + std::to_string(m));
      } else if (i == 11 || i == 21) {
        for (int m = i; m < i + 3; ++m) out.insert("Prefabs/Monster/" + std::to_string(m));
      } else if (const ModelEnemy* e = DataTableManager::enemyTable.find(i)) {
        out.insert("Prefabs/Monster/" + std::to_string(e->model));
      } else {
        out.insert("<unknown enemy id " + std::to_string(i) + ">");
      }
    }
  };
  for (const ModelCity& c : DataTableManager::cityTable) {
    for (int n = 1; n <= 7; ++n)
      for (const auto& entry : split(c.pList(n), '#'))
        if (!entry.empty()) ordinary(splitInts(entry, ',').at(0));
    for (const auto& entry : split(c.elite, '#'))
      if (!entry.empty()) out.insert("Prefabs/Monster/elite/" + std::to_string(splitInts(entry, ',').at(0)));
    for (const auto& entry : split(c.boss, '#')) {
      if (entry.empty()) continue;
      int id = splitInts(entry, ',').at(1);
      const ModelEnemy* e = DataTableManager::enemyTable.find(id);
      out.insert(e ? "Prefabs/Monster/boss/" + std::to_string(e->model) : "<unknown boss id " + std::to_string(id) + ">");
    }
  }
  return out;
}

TEST_F(Content, EveryTemplateTheTablesAndTheGameNameBuilds) {
  std::set<std::string> paths = enemyTemplates();
  // The loading screen reads ahead just what the cities' spawns can pick.
  std::set<std::string> ahead;
  for (const ModelCity& c : DataTableManager::cityTable)
    for (const std::string& t : SceneMap::templatesOf(c)) ahead.insert(t);
  EXPECT_EQ(ahead, paths);
  // The instances it keeps for a city's first frame: only templates a draw can
  // pick, on average enough for the whole spawn, and within what SceneIO keeps
  // (each enemy with its ring, the elites' and bosses' trails, the hero, pet and gun).
  for (const ModelCity& c : DataTableManager::cityTable) {
    const std::vector<std::string> pickable = SceneMap::templatesOf(c);
    const SceneMap::SpawnCounts counts = SceneMap::spawnCounts(c);
    int kept = 0;
    for (const auto& [t, n] : counts.templates) {
      EXPECT_NE(std::find(pickable.begin(), pickable.end(), t), pickable.end()) << "city " << c.id << " keeps " << t;
      EXPECT_GE(n, 1) << "city " << c.id << ": " << t;
      kept += n;
    }
    EXPECT_GE(kept, counts.ordinary + counts.elites + counts.bosses) << "city " << c.id;
    const int tails = counts.tails[0] + counts.tails[1] + counts.tails[2] + counts.tails[3];
    EXPECT_EQ(tails, counts.elites + counts.bosses) << "city " << c.id << ": one trail each";
    EXPECT_LE(size_t(kept + counts.ordinary + counts.elites + counts.bosses + tails + 3), eng::SceneIO::kMaxKept)
        << "city " << c.id;
  }
  for (const ModelHero& h : DataTableManager::heroTable) paths.insert("Prefabs/Hero/" + std::to_string(h.id));
  for (const ModelPet& p : DataTableManager::petTable) paths.insert("Prefabs/Pet/" + std::to_string(p.id));
  for (const ModelGun& g : DataTableManager::gunTable) paths.insert("Prefabs/Gun/" + std::to_string(g.modelID));
  for (const char* fixed : {"Prefabs/Scenes/Npc/5", "Prefabs/Scenes/Enemy/boss/102", "Prefabs/UI/NpcName"})
    paths.insert(fixed);
  // The level manager's template references (tracers, hits, projectiles, rings, trails, skills).
  eng::Json mainScene = readJson(kAssets / "scenes/main.json");
  eng::Json mgr;
  walk(*mainScene.get("nodes")->at(0), [&](const eng::Json& n) {
    if (auto c = component(n, "SceneManager"); !c.isNull()) mgr = c;
  });
  ASSERT_FALSE(mgr.isNull()) << "main.json has no SceneManager";
  for (const std::string key : {"bulletPref", "bulletHitPref", "skillEffectPref"}) {
    auto arr = mgr.get(key);
    ASSERT_TRUE(arr && arr->isArray()) << "SceneManager." << key;
    for (size_t i = 0; i < arr->size(); ++i) {
      std::string p;
      arr->at(i)->read(p);
      if (!p.empty()) paths.insert(p);
    }
  }
  for (const std::string key : {"bulletNormal", "bulletIce", "bulletPoison", "autoObjRingPref", "autoObjRingElitePref",
                                "autoObjRingBossPref", "tailBluePref", "tailGreenPref", "tailYellowPref",
                                "tailRedPref"}) {
    std::string p;
    ASSERT_EQ(mgr.read(key, p), eng::JsonRead::Ok) << "SceneManager." << key;
    paths.insert(p);
  }
  // Every gun's bullet id has a tracer, and a hit entry (possibly empty) exists for it.
  size_t tracers = mgr.get("bulletPref")->size();
  for (const ModelGun& g : DataTableManager::gunTable) {
    EXPECT_GE(g.bullet, 1) << "gun " << g.id;
    EXPECT_LE(size_t(g.bullet), tracers) << "gun " << g.id << " fires bullet " << g.bullet << " with no tracer";
    EXPECT_LE(size_t(g.bullet), mgr.get("bulletHitPref")->size()) << "gun " << g.id;
  }
  EXPECT_GE(mgr.get("skillEffectPref")->size(), 4u) << "skills 1 and 4 wear effects";

  for (const auto& p : paths) {
    std::string err = p.front() == '<' ? p : tryTemplate(p);
    EXPECT_EQ(err, "") << "template " << p;
  }
}

// Per rig, the clips and states the game plays by name.
TEST_F(Content, CreaturesAndTheHeroCarryTheirClipsStatesAndEvents) {
  std::set<std::string> creatures = enemyTemplates();
  for (const ModelPet& p : DataTableManager::petTable) creatures.insert("Prefabs/Pet/" + std::to_string(p.id));
  std::set<int> gunTypes;
  for (const ModelGun& g : DataTableManager::gunTable) gunTypes.insert(g.type);
#ifdef FC_HAVE_ANIMATION
  for (const auto& p : creatures) {
    if (p.front() == '<') continue;
    eng::Node* n = eng::SceneIO::instantiate(*world, p, nullptr, nullptr, nullptr);
    auto* a = n->getComponent<eng::Animator>();
    ASSERT_NE(a, nullptr) << p << " has no Animator (regenerate the content: python3 tools/contentgen/gen.py)";
    for (const char* s : {"idle", "walk", "run", "attack1", "attack2", "dead"})
      EXPECT_TRUE(a->hasState(s)) << p << " lacks state " << s;
    world->destroy(n);
    world->flushDestroys();
  }
  for (int t : gunTypes) {
    std::string path = "Prefabs/Hero/hero_" + std::to_string(t);
    auto set = eng::AnimationSet::load(path);
    ASSERT_NE(set, nullptr) << path;
    for (const char* s : {"idle", "run", "runFire", "backFire", "standFire", "grenade", "roll", "dead"})
      EXPECT_GE(set->findState(s), 0) << path << " lacks state " << s;
    auto events = [&](const char* clip) {
      std::set<std::string> out;
      int c = set->findClip(clip);
      if (c >= 0)
        for (const auto& e : set->clips[size_t(c)].events) out.insert(e.name);
      return out;
    };
    EXPECT_EQ(events("grenade"), (std::set<std::string>{"throwGrenade", "throwGrenadeEnd"})) << path;
    EXPECT_EQ(events("roll"), (std::set<std::string>{"RollEnd"})) << path;
    for (const char* run : {"run", "runFire", "backFire"})
      EXPECT_EQ(events(run), (std::set<std::string>{"footBob1", "footBob2"})) << path << " clip " << run;
  }
#else
  // Without the animation player the sets are still data: read them as JSON.
  for (int t : gunTypes) {
    fs::path f = kAssets / ("prefabs/Hero/hero_" + std::to_string(t) + ".json");
    ASSERT_TRUE(fs::exists(f)) << f;
    eng::Json set = readJson(f);
    std::map<std::string, std::set<std::string>> clips;
    auto arr = set.get("clips");
    ASSERT_TRUE(arr) << f;
    for (size_t i = 0; i < arr->size(); ++i) {
      auto c = arr->at(i);
      std::string name;
      c->read("name", name);
      auto& ev = clips[name];
      if (auto e = c->get("events"))
        for (size_t k = 0; k < e->size(); ++k) {
          std::string en;
          e->at(k)->read("name", en);
          ev.insert(en);
        }
    }
    for (const char* s : {"idle", "run", "runFire", "backFire", "standFire", "grenade", "roll", "dead"})
      EXPECT_TRUE(clips.count(s)) << f << " lacks clip " << s;
    EXPECT_EQ(clips["grenade"], (std::set<std::string>{"throwGrenade", "throwGrenadeEnd"})) << f;
    EXPECT_EQ(clips["roll"], (std::set<std::string>{"RollEnd"})) << f;
  }
#endif
}

// The references the level map follows, per scene, and the birth points the lists use.
TEST_F(Content, EveryCitySceneLoadsWithItsMarkersAndBirthPoints) {
  ASSERT_EQ(DataTableManager::cityTable.size(), 44u);
  for (const ModelCity& c : DataTableManager::cityTable) {
    SCOPED_TRACE("city " + std::to_string(c.id) + " scene " + c.scene);
    world = std::make_unique<eng::World>();
    try {
      eng::SceneIO::buildScene(*world, c.scene);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    eng::Json scene = readJson(kAssets / ("scenes/" + c.scene + ".json"));
    eng::Json map;
    auto nodes = scene.get("nodes");
    for (size_t i = 0; i < nodes->size() && map.isNull(); ++i) map = component(*nodes->at(i), "SceneMap");
    ASSERT_FALSE(map.isNull()) << "no SceneMap";
    auto node = [&](const std::string& field) -> eng::Node* {
      std::string path;
      if (map.read(field, path) != eng::JsonRead::Ok) return nullptr;
      return world->find(path);
    };
    for (const char* field : {"enemyBornRoot", "treeRoot", "buildingRoot", "sun", "endPostion", "startArraw"})
      ASSERT_NE(node(field), nullptr) << "SceneMap." << field << " names no node";
    EXPECT_NE(node("endPostion")->getComponent<eng::MeshRenderer>(), nullptr) << "the exit marker shows its colour";
    auto born = map.get("bornPoints");
    ASSERT_TRUE(born && born->size() > 0) << "no hero born points";
    for (size_t i = 0; i < born->size(); ++i) {
      std::string p;
      born->at(i)->read(p);
      EXPECT_NE(world->find(p), nullptr) << "born point " << p;
    }
    bool randomTrees = false;
    EXPECT_EQ(map.read("isRandomTree", randomTrees), eng::JsonRead::Ok);
    EXPECT_TRUE(randomTrees);

    // Birth points: list n needs n of them; a boss needs its numbered point; elites need one.
    size_t need = 0;
    for (int n = 1; n <= 7; ++n)
      if (!c.pList(n).empty()) need = size_t(n);
    for (const auto& e : split(c.boss, '#'))
      if (!e.empty()) need = std::max(need, size_t(splitInts(e, ',').at(0)));
    if (!c.elite.empty()) need = std::max<size_t>(need, 1);
    eng::Node* root = node("enemyBornRoot");
    EXPECT_GE(root->childCount(), need) << "enemy lists use " << need << " birth points";
    for (size_t i = 0; i < root->childCount(); ++i) {
      eng::Node* b = root->child(i);
      EXPECT_GT(b->localScale.x, 0.5f) << b->name << " spawn rectangle";
      EXPECT_GT(b->localScale.z, 0.5f) << b->name << " spawn rectangle";
    }

    // See-through walls, a floor marker and trigger points exist.
    size_t seeThrough = 0, markers = 0, triggers = 0;
    for (size_t i = 0; i < nodes->size(); ++i)
      walk(*nodes->at(i), [&](const eng::Json& n) {
        int layer = 0;
        if (n.read("layer", layer) == eng::JsonRead::Ok && layer == 9) ++seeThrough;
        if (!component(n, "DropedItem").isNull()) ++markers;
        if (!component(n, "SceneEntry").isNull()) ++triggers;
      });
    EXPECT_GT(seeThrough, 0u) << "no wall on the see-through layer";
    if (eng::ComponentRegistry::has("DropedItem")) {
      EXPECT_GT(markers, 0u) << "no floor marker";
    }
    if (eng::ComponentRegistry::has("SceneEntry")) {
      EXPECT_GT(triggers, 0u) << "no trigger point";
    }
    world.reset();
  }
}

TEST_F(Content, FixedScenesLoadAndTheHallCarriesItsCutscenePlaces) {
  for (const char* name : {"main", "loading", "story", "base"}) {
    world = std::make_unique<eng::World>();
    try {
      eng::SceneIO::buildScene(*world, name);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "scene " << name << ": " << e.what();
    }
    if (std::string(name) == "main") {
      for (const char* p : {"Root/gameUI", "Root/gunCamera", "Root/camera", "Root/loadingRoot", "Root/Managers"})
        EXPECT_NE(world->find(p), nullptr) << p;
    }
    if (std::string(name) == "base") {
      eng::Node* bp = world->find("BornPoints/BornPoint1");
      ASSERT_NE(bp, nullptr);
      // The cutscene places the hero at (-53, 1.787, -28.54): the hall's floor is there.
      EXPECT_NEAR(bp->position().y, 1.787f, 1e-3f);
      for (const char* p : {"Speakers/npcDr", "Speakers/npcTrder", "Speakers/npcThief", "Speakers/npcGuide",
                            "Speakers/npcDeathGuide", "Doors/doorOfDeathCave", "Doors/doorOfArena", "Doors/doorOfMaze",
                            "Flags/drEventFlag", "Flags/trderEventFlag", "Guide/guideRoad", "Guide/guideRoad1",
                            "tombCover", "sun"})
        EXPECT_NE(world->find(p), nullptr) << "hall node " << p;
      // The cutscene walks: the hero to the doctor, the assistant and the creature out of the west gate.
      eng::NavWorld& nav = eng::NavWorld::of(*world);
      ASSERT_TRUE(nav.build());
      struct Walk {
        const char* who;
        eng::Vec3 from, to;
      };
      for (const Walk& w : {Walk{"hero", {-53, 1.787f, -28.54f}, {-54.75f, 1.787f, -40.23f}},
                            Walk{"assistant", {-63.92f, 1.77f, -46.76f}, {-82, 1.787f, -45}},
                            Walk{"creature", {-58.84f, 1.787f, -45.72f}, {-82, 1.787f, -45}}}) {
        EXPECT_TRUE(nav.pathExists(w.from, w.to, 1.0f)) << "the " << w.who << "'s cutscene walk";
      }
    }
    world.reset();
  }
}

// Every sprite path a scene or template names is a source picture.
TEST_F(Content, EverySpriteNamedExists) {
  // Every quoted string starting "image/ (a plain scan: the files are generated, one string per path).
  auto sprites = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find("\"image/"); at != std::string::npos; at = text.find("\"image/", at + 1)) {
      size_t end = text.find('"', at + 1);
      if (end != std::string::npos) out.push_back(text.substr(at + 1, end - at - 1));
    }
    return out;
  };
  size_t seen = 0;
  for (const char* dir : {"scenes", "prefabs"})
    for (const auto& e : fs::recursive_directory_iterator(kAssets / dir)) {
      if (e.path().extension() != ".json") continue;
      for (const std::string& path : sprites(readText(e.path()))) {
        ++seen;
        fs::path svg = kAssets / (path + ".svg");
        EXPECT_TRUE(fs::exists(svg)) << e.path().filename() << " names sprite " << path << " (no " << svg << ")";
      }
    }
  if (eng::ComponentRegistry::has("Image")) {
    EXPECT_GT(seen, 0u);
  }
}

}  // namespace

namespace {

// The checked-in files are what the generator writes from the current sources
// (a component class that lands later changes the output: rerun the generator).
TEST(ContentGenerator, CheckedInOutputIsCurrent) {
  if (std::system("python3 -c 'import json' > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  std::string cmd = "python3 '" FC_SOURCE_DIR "/tools/contentgen/gen.py' --check 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int rc = pclose(p);
  EXPECT_EQ(rc, 0) << out
                   << "scenes and templates are generated: change tools/contentgen/*.py (not the JSON), then run "
                      "python3 tools/contentgen/gen.py";
}

}  // namespace

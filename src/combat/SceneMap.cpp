/*
 * Fills a level with enemies, runs them and decides when it is passed. start places the hero,
 * registers the map with SceneManager and spawns the current city's ordinary, elite and boss
 * enemies into enemyMap; in the hall, where there is no city, it spawns none. After that updateMap
 * drives the enemies and, at intervals, the NPC check and the pass sequence, while updateDeadEnemy
 * is a separate pass that removes the dead. spawnCounts predicts from the same city lists what a
 * spawn will need, so its choices and those of initEnemyPrefab have to change together.
 */
#include "combat/SceneMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/CombatEvents.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/LevelProps.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {
constexpr int kEliteRow = 3;          // every elite fights with this enemy row
constexpr float kSwapAngle = 10;      // birth points turned this far swap width and depth [deg]
constexpr int kRowOneKeep = 30;       // percent of id-1 draws that stay row 1
// The upper bound is exclusive: variants 1 to 10, ten in all, as the loop in spawnCounts counts
// them.
constexpr int kVariantFrom = 1, kVariantTo = 11;  // model variants of rows 1 and 2
constexpr eng::Color kExitFighting = eng::Color::white();
constexpr eng::Color kExitCleared{1, 0, 0, 1};

// \"a#b\" gives two entries, \"a#\" gives \"a\" and an empty one, and an empty string gives none.
// getline drops the empty piece after a final separator, so it is added by hand: in a spawn list
// an empty entry is a draw that produces nothing.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

/// Whole numbers of a "a,b,c" entry; false when one is missing or not a number.
bool numbers(const std::string& entry, int* out, size_t n) {
  // Values beyond the first n are ignored. When the answer is false, out may already be partly
  // filled and must not be used.
  std::vector<std::string> parts = split(entry, ',');
  if (parts.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    try {
      size_t used = 0;
      out[i] = std::stoi(parts[i], &used);
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

double now() { return eng::Time::time; }
}  // namespace

void SceneMap::awake() { inst = this; }

void SceneMap::onDestroy() {
  // Clears the pointers only if they still name this map, since the next scene's map may have
  // registered before this one is destroyed.
  if (inst == this) inst = nullptr;
  if (SceneManager::inst && SceneManager::inst->sceneMap.get() == this) SceneManager::inst->sceneMap = nullptr;
}

// --- level start ----------------------------------------------------------------------

void SceneMap::start() {
  if (eng::Node* b = npcBuff.get()) b->setActive(StoreManager::actorInfo.city > 1);
  inst = this;
  // The temporary UI of the previous scene was emptied by the loading screen:
  // clearing it here would sweep the name labels this scene's NPCs may already
  // have made at their own start.
  initActor();
  // Every child is drawn on its own, so each visit shows a different selection. Hidden ones are
  // only switched off and stay in the scene.
  if (isRandomTree) {
    for (eng::Node* root : {treeRoot.get(), buildingRoot.get()}) {
      if (!root) continue;
      int chance = root == treeRoot.get() ? kTreeHideChance : kBuildingHideChance;
      for (size_t i = 0; i < root->childCount(); ++i)
        if (DEF::randomInt(0, 100) < chance) root->child(i)->setActive(false);
    }
  }
  if (SceneManager* sm = SceneManager::inst) {
    sm->clearRings();
    sm->unFocusNPC(npc.get());
  }
  // Must come before initEnemy is set below: with that flag on and enemyMap still empty, the pass
  // check would take the city as cleared.
  initFightMap();
  BORN_SCENE_NAME = DEF::getLLStr(TEXT_HALL);
  combat::showFightItem();
  if (SceneManager::curCity) {
    combat::sceneChange(DEF::getLLStr(TEXT_LEVEL) + " " + std::to_string(SceneManager::curLevel), 1);
    checkGuide();
  } else {
    combat::sceneChange(BORN_SCENE_NAME, 0);
    combat::gobackHall();
  }
  initEnemy = true;
  // Starts the check interval now, so the first NPC and pass check comes a full period after the
  // start.
  lastNpcTIme = now();
  colourExit(false);
  combat::playFightMusic();
}

void SceneMap::initActor() {
  if (bornPoints.empty()) {
    eng::logError("LEVEL", "scene has no hero start point; the hero cannot enter (add one to SceneMap.bornPoints)");
    return;
  }
  size_t i = size_t(DEF::randomInt(0, float(bornPoints.size())));
  // The index is checked and the reference may be empty, so a start point that no longer exists is
  // logged instead of used.
  eng::Node* bp = i < bornPoints.size() ? bornPoints[i].get() : nullptr;
  if (!bp) {
    eng::logError("LEVEL", "hero start point ", i + 1, " is gone");
    return;
  }
  combat::levelEntered(bp, startArraw.get());
}

// Starts the guide once, for a player whose hero, gun and pet are all at rank 0 and who owns more
// than 280 coins.
void SceneMap::checkGuide() {
  ActorInfo& ai = StoreManager::actorInfo;
  if (ai.g1) return;
  if (ai.hero.rank() + ai.gun.rank() + ai.pet.rank() != 0) return;
  if (ai.coin <= 280) return;
  // The flag is set and saved before the guide begins, so a guide broken off midway does not start
  // again.
  ai.g1 = true;
  StoreManager::save();
  combat::startGuide();
}

// --- spawning ----------------------------------------------------------------------------

void SceneMap::initFightMap() {
  // Registering comes first: SceneManager's enemy queries answer none without a map.
  if (SceneManager* sm = SceneManager::inst) sm->sceneMap = this;
  eng::Node* root = enemyBornRoot.get();
  if (!root) return;
  // The order of the children numbers the birth points. Children without a BornPoint are skipped
  // and do not count, so rearranging the scene changes which list and which boss belong to which
  // point.
  enemyGroupBornPoints.clear();
  for (size_t i = 0; i < root->childCount(); ++i)
    if (BornPoint* bp = root->child(i)->getComponent<BornPoint>()) enemyGroupBornPoints.push_back(bp);
  SceneManager::caveBornPoint = enemyGroupBornPoints;
  const ModelCity* city = SceneManager::curCity;
  // In the hall the birth points are collected and published, but no enemies are made.
  if (!city) return;
  for (size_t i = 0; i < enemyGroupBornPoints.size(); ++i)
    spawnList(city->pList(int(i) + 1), enemyGroupBornPoints[i].get(), city->denEnemy);

  if (!city->elite.empty()) {
    if (enemyGroupBornPoints.empty()) {
      eng::logError("LEVEL", "city ", city->id, " has elites but its scene has no enemy birth point; elites skipped");
    } else {
      for (const std::string& entry : split(city->elite, '#')) {
        // The birth point is drawn before the entry is read, so a faulty entry still uses up one
        // random number.
        size_t at = size_t(DEF::randomInt(0, float(enemyGroupBornPoints.size())));
        int v[3];
        if (!numbers(entry, v, 3)) {
          eng::logError("LEVEL", "city ", city->id, ": elite entry '", entry, "' is not model,atkMode,poison");
          continue;
        }
        // The entry's order is model, atkMode, poison, while the call takes poison before atkMode.
        // \"4,2,1\" gives elite model 4 with atkMode 2 and poison 1.
        initEnemyPrefab(v[0], enemyGroupBornPoints[at].get(), true, false, v[2], v[1]);
      }
    }
  }
  if (!city->boss.empty()) {
    for (const std::string& entry : split(city->boss, '#')) {
      int v[4];
      if (!numbers(entry, v, 4)) {
        eng::logError("LEVEL", "city ", city->id, ": boss entry '", entry, "' is not bornPoint,id,atkMode,poison");
        continue;
      }
      // Boss entries count birth points from 1. \"2,7,3,1\" puts enemy 7 at the second point with
      // atkMode 3 and poison 1.
      if (v[0] < 1 || size_t(v[0]) > enemyGroupBornPoints.size()) {
        eng::logError("LEVEL", "city ", city->id, ": boss birth point ", v[0], " does not exist (the scene has ",
                      enemyGroupBornPoints.size(), "); boss skipped");
        continue;
      }
      initEnemyPrefab(v[1], enemyGroupBornPoints[size_t(v[0] - 1)].get(), false, true, v[3], v[2]);
    }
  }
}

// Makes the given number of draws from the list, and the same entry can come up repeatedly. The
// number is an upper limit: with one real and one empty entry, about half the draws produce no
// enemy.
void SceneMap::spawnList(const std::string& list, BornPoint* g, int draws) {
  std::vector<std::string> entries = split(list, '#');
  // An empty list becomes a single empty entry, so the index below stays valid and every draw
  // yields nothing.
  if (entries.empty()) entries.emplace_back();
  for (int d = 0; d < draws; ++d) {
    const std::string& entry = entries[size_t(DEF::randomInt(0, float(entries.size())))];
    if (entry.empty()) continue;
    int v[3];
    if (!numbers(entry, v, 3)) {
      eng::logError("LEVEL", "enemy entry '", entry, "' is not id,atkMode,poison; skipped");
      continue;
    }
    initEnemyPrefab(v[0], g, false, false, v[2], v[1]);
  }
}

// Chooses a template path and a table row, creates the enemy at a random place in the birth area
// and enters it in enemyMap. Returns null without an entry when the id, the row or the template is
// not usable.
Enemy* SceneMap::initEnemyPrefab(int eid, BornPoint* g, bool isElite, bool isBoss, int poison, int atkMode) {
  if (eid < 1 || !g) return nullptr;
  eng::Node* gn = g->node();
  eng::Vec3 sc = gn->localScale;
  // Half of the scale on each side, so that the offset drawn from -xx to xx covers the whole
  // width.
  float xx = 0.5f * sc.x, zz = 0.5f * sc.z;
  // Rounding removes float noise before the remainder is taken: 179.9999 would leave nearly 180
  // and swap the sides, while the rounded 180 leaves 0 and does not.
  float yaw = std::round(gn->eulerAngles().y * 1000) / 1000;
  // The offsets are applied along the world axes, so a point turned by 90 degrees needs its width
  // and depth exchanged. At 0 or 180 degrees they stay.
  if (std::fabs(std::fmod(yaw, 180.0f)) >= kSwapAngle) std::swap(xx, zz);

  std::string path;
  int row = eid;
  auto modelOf = [](int id) -> int {
    const ModelEnemy* m = DataTableManager::enemyTable.find(id);
    return m ? m->model : -1;
  };
  if (isElite) {
    // For an elite the id only picks the model; its figures come from the shared elite row.
    path = "Prefabs/Monster/elite/" + std::to_string(eid);
    row = kEliteRow;
  } else if (isBoss) {
    int model = modelOf(eid);
    if (model < 0) {
      eng::logError("ENEMY", "Invalid enemy id ", eid);
      return nullptr;
    }
    path = "Prefabs/Monster/boss/" + std::to_string(model);
  } else {
    // Id 1 stands for a mix: 30% of the draws stay row 1, the rest become row 2, which changes the
    // figures as well as the model.
    if (eid == 1) row = DEF::randomInt(0, 100) < kRowOneKeep ? 1 : 2;
    if (row == 1 || row == 2) {
      path = "Prefabs/Monster/" + std::to_string(row) + "/" + std::to_string(DEF::randomInt(kVariantFrom, kVariantTo));
    } else if (row == 11 || row == 21) {
      // Picks one of three neighbouring templates, 11 to 13 or 21 to 23, while row stays 11 or 21
      // for the figures.
      path = "Prefabs/Monster/" + std::to_string(DEF::randomInt(float(row), float(row + 3)));
    } else {
      int model = modelOf(row);
      if (model < 0) {
        eng::logError("ENEMY", "Invalid enemy id ", row);
        return nullptr;
      }
      path = "Prefabs/Monster/" + std::to_string(model);
    }
  }
  eng::log("LEVEL", "path ", path);
  // The row is checked before anything is created, so a bad id leaves no half-made enemy in the
  // scene.
  if (!DataTableManager::enemyTable.find(row)) {
    eng::logError("ENEMY", "Invalid enemy id ", row);
    return nullptr;
  }
  eng::World* w = world();
  if (!w) return nullptr;
  eng::Node* n = nullptr;
  try {
    n = w->instantiate(path);
  } catch (const std::exception& ex) {
    // One missing template costs one enemy, not the level: the pass check still works.
    eng::logError("LEVEL", "enemy template ", path, " cannot be created (", ex.what(), "); enemy skipped");
    return nullptr;
  }
  // Shots tell enemies from obstacles by this tag on the object's root.
  if (n->tag.empty()) n->tag = "enemy";
  auto* e = n->addComponent<Enemy>();
  // init has to run before addEnemyRing below, which chooses the ring by the boss and elite flags.
  e->init(row, isElite, isBoss, poison, atkMode);
  eng::Vec3 bp = gn->position();
  // z is drawn before x on every compiler (the arguments of one call are in no set order).
  const float oz = DEF::random(-zz, zz);
  const float ox = DEF::random(-xx, xx);
  n->setPosition(bp + eng::Vec3(ox, 0, oz));
  // The node id is the enemy's identity. SceneManager::getOneNearTarget compares its exclusion
  // list with these keys.
  enemyMap[n->id()] = e;
  // The enemy receives the centre of the area and the half sizes after the swap, not its own
  // random position.
  e->setBornPoint(bp, xx, zz);
  if (SceneManager* sm = SceneManager::inst) sm->addEnemyRing(e);
  return e;
}

std::vector<std::string> SceneMap::templatesOf(const ModelCity& city) {
  // spawnCounts keeps at least one instance of every template a draw can pick.
  std::vector<std::string> out;
  // The temporary result lives until the loop ends, so its paths can be moved out instead of
  // copied.
  for (auto& [path, n] : spawnCounts(city).templates) out.push_back(std::move(path));
  return out;
}

// Estimates how many instances of each template a spawn will need. It adds up expected draws by
// path and then rounds up with a margin that grows with the square root: an expectation of 4
// becomes 4 plus twice kKeptSpread.
SceneMap::SpawnCounts SceneMap::spawnCounts(const ModelCity& city) {
  std::vector<std::pair<std::string, double>> expected;
  auto add = [&](std::string path, double n) {
    for (auto& [p, e] : expected)
      if (p == path) {
        e += n;
        return;
      }
    expected.emplace_back(std::move(path), n);
  };
  auto model = [](int id) {
    const ModelEnemy* m = DataTableManager::enemyTable.find(id);
    return m ? m->model : -1;
  };
  // initEnemyPrefab's choices, each weighted by its chance.
  auto ordinary = [&](int row, double n) {
    if (row == 1 || row == 2) {
      // Spreads the expectation evenly: 2.8 draws of row 2 make 0.28 for each of its ten variants.
      for (int v = kVariantFrom; v < kVariantTo; ++v)
        add("Prefabs/Monster/" + std::to_string(row) + "/" + std::to_string(v), n / (kVariantTo - kVariantFrom));
    } else if (row == 11 || row == 21) {
      for (int v = row; v < row + 3; ++v) add("Prefabs/Monster/" + std::to_string(v), n / 3);
    } else if (int m = model(row); m >= 0) {
      add("Prefabs/Monster/" + std::to_string(m), n);
    }
  };
  SpawnCounts out;
  // The scene is not known here, so lists for birth points it may not have are counted too.
  for (int p = 1; p <= 7; ++p) {
    const std::vector<std::string> entries = split(city.pList(p), '#');
    if (entries.empty()) continue;
    // With 12 draws and 3 entries each entry expects 4. Empty entries take their share as well,
    // although they add no template.
    const double share = double(city.denEnemy) / double(entries.size());  // draws of each entry
    out.ordinary += city.denEnemy;  // at most every draw of the point
    for (const std::string& entry : entries) {
      int v[3];
      if (!numbers(entry, v, 3) || v[0] < 1) continue;
      if (v[0] == 1) {
        // The same split as in initEnemyPrefab: 4 expected draws of id 1 become 1.2 of row 1 and
        // 2.8 of row 2.
        ordinary(1, share * kRowOneKeep / 100);
        ordinary(2, share * (100 - kRowOneKeep) / 100);
      } else {
        ordinary(v[0], share);
      }
    }
  }
  for (const std::string& entry : split(city.elite, '#')) {
    int v[3];
    if (!numbers(entry, v, 3) || v[0] < 1) continue;
    add("Prefabs/Monster/elite/" + std::to_string(v[0]), 1);
    ++out.elites;
    // The index is the trail type of SceneManager::addTailEffect, where 0 falls to yellow; bosses
    // are counted under 3, red.
    ++out.tails[v[2] == 1 ? 1 : v[2] == 2 ? 2 : 0];  // Enemy::init's trail of an elite
  }
  for (const std::string& entry : split(city.boss, '#')) {
    int v[4];
    if (!numbers(entry, v, 4) || v[1] < 1) continue;
    if (int m = model(v[1]); m >= 0) add("Prefabs/Monster/boss/" + std::to_string(m), 1);
    ++out.bosses;
    ++out.tails[3];
  }
  // The draws of a template scatter round their expectation (binomially): one
  // standard deviation more covers most visits without keeping every variant
  // as often as it could possibly be drawn.
  for (auto& [path, n] : expected)
    out.templates.emplace_back(path, std::max(1, int(std::ceil(n + kKeptSpread * std::sqrt(n) - 1e-9))));
  return out;
}

// --- running ---------------------------------------------------------------------------------

void SceneMap::updateMap() {
  // Instances the loading screen built that the spawn did not take (variants
  // not drawn) are let go, one a frame: all at once, their teardown would cost
  // the spawn frame about a million instructions.
  if (initEnemy) eng::SceneIO::dropPreloaded(1);
  // Once the move to the next city has begun, neither checks nor enemies run on this map any more.
  if (passed) return;
  if (now() - lastNpcTIme > kCheckPeriod) {
    lastNpcTIme = now();
    checkNPC();
    checkLevelPass();
  }
  for (auto& [k, r] : enemyMap)
    if (Enemy* e = r.get()) e->update();
}

// Enemies that are dead but not yet removed do not count, so the pass can begin while the last
// bodies are still fading.
int SceneMap::livingCount() const {
  int n = 0;
  for (auto& [k, r] : enemyMap)
    if (Enemy* e = r.get(); e && !e->isDead) ++n;
  return n;
}

// Moves through the pass one state per call: 0 fighting, 1 waiting to show the panel, 2 waiting
// for the reward, 3 waiting for the hero at the exit, 4 leaving. It waits for initEnemy because a
// map not yet filled looks cleared.
void SceneMap::checkLevelPass() {
  const ModelCity* city = SceneManager::curCity;
  if (!city || !initEnemy) return;
  switch (passState) {
    case 0: {
      if (livingCount() > 0) return;
      passedTime = now();
      ActorInfo& ai = StoreManager::actorInfo;
      // ai.city is the city the player has reached. With ai.city 5, clearing city 3 is a repeat
      // with reward mode 1; clearing city 5 is a first pass, raises ai.city to 6 and uses mode 0.
      if (ai.city > city->id) {
        combat::logEvent("pass_" + std::to_string(city->id));
        rewardMode = 1;
      } else {
        combat::logEvent("firstPass_" + std::to_string(ai.city));
        ai.city += 1;
        // Saved at once, so the progress is kept even if the player leaves before the panel
        // appears.
        StoreManager::save();
        rewardMode = 0;
      }
      rewarded = false;
      passState = 1;
      colourExit(true);
      return;
    }
    case 1:
      if (now() - passedTime <= kPanelDelay) return;
      combat::showStageClearPanel(rewardMode);
      combat::playTongGuan();
      passState = 2;
      return;
    case 2:
      // Nothing in this class's sequence sets rewarded to true; the state holds until it is set
      // from outside.
      if (!rewarded) return;
      // The time is taken again, so the exit delay runs from the reward and not from the last
      // kill.
      passedTime = now();
      passState = 3;
      return;
    case 3: {
      // In a boss city the sequence stays in this state, and walking to the exit does not lead on.
      if (now() - passedTime <= kExitDelay || city->isboss != 0) return;
      GameActor* a = GameSession::actor.get();
      eng::Node* exit = endPostion ? endPostion->node() : nullptr;
      if (!a || !exit || eng::distance(a->position(), exit->position()) >= kExitRange) return;
      // After the last city there is no next one: stay, the HUD offers the hall.
      const ModelCity* next = DataTableManager::cityTable.find(city->id + 1);
      if (!next) return;
      // Set before the city change, so no further update of this map can start a second one.
      passed = true;
      passState = 4;
      if (SceneManager* sm = SceneManager::inst) sm->gotoCity(next);
      return;
    }
    default:
      return;
  }
}

void SceneMap::colourExit(bool cleared) {
  if (eng::MeshRenderer* r = endPostion.get()) r->material.setColor("_Color", cleared ? kExitCleared : kExitFighting);
}

// Handles a dead enemy in two steps: the first pass that finds it runs deadLogic once, and a later
// pass removes it when its flash has run down. The small tolerance absorbs float error in that
// timer.
void SceneMap::updateDeadEnemy() {
  remList.clear();
  for (auto& [k, r] : enemyMap) {
    Enemy* e = r.get();
    if (!e) {
      // The object is already gone, so only its entry is left to remove.
      remList.push_back(k);
      continue;
    }
    if (!e->isDead) continue;
    if (!e->hadeDrop) {
      // The flag is set before deadLogic, so the drops cannot be given twice.
      e->hadeDrop = true;
      e->deadLogic();
    } else if (e->flashDealy <= Enemy::kFlashShrink + 1e-6f) {
      remList.push_back(k);
    }
  }
  // Removal waits until the walk is over, because erasing an entry inside the loop would
  // invalidate its iterator.
  for (uint64_t k : remList) {
    auto it = enemyMap.find(k);
    if (it == enemyMap.end()) continue;
    if (Enemy* e = it->second.get())
      if (eng::World* w = e->world()) w->destroy(e->node());
    enemyMap.erase(it);
  }
  remList.clear();
}

// --- NPCs and scene settings ---------------------------------------------------------------------

void SceneMap::checkNPC() {
  GameActor* a = GameSession::actor.get();
  if (npcList.empty() || !a) return;
  eng::Vec3 hp = a->position();
  for (auto& r : npcList) {
    eng::Node* n = r.get();
    if (!n || !n->activeInHierarchy()) continue;
    if (eng::distance(n->position(), hp) >= kNpcRange) continue;
    // The focus call is made only when the NPC changes, so standing beside one does not reopen its
    // talk on every check.
    if (npc.get() != n) {
      if (SceneManager* sm = SceneManager::inst) sm->focusNPC(n);
      npc = n;
    }
    return;
  }
  if (SceneManager* sm = SceneManager::inst) sm->unFocusNPC(npc.get());
  npc = nullptr;
}

bool SceneMap::pointNpc() {
  eng::Node* n = npc.get();
  // False tells the caller that no NPC was in focus and the click was not used.
  if (!n) return false;
  combat::npcClick(n);
  return true;
}

void SceneMap::checkNpcMission() {
  if (npcList.empty() || !GameSession::actor) return;
  for (auto& r : npcList)
    if (eng::Node* n = r.get()) combat::npcCheckMission(n);
}

void SceneMap::resetNpcName() {
  for (auto& r : npcList)
    if (eng::Node* n = r.get()) combat::npcResetName(n);
}

void SceneMap::setNight(bool s) {
  if (eng::Node* n = sun.get()) n->setActive(!s);
}

FC_COMPONENT(SceneMap, [](SceneMap& m, const eng::Fields& f) {
  // Scene data may use either key for the start points; bornPoints is taken when both are present.
  f.refs(f.has("bornPoints") ? "bornPoints" : "bornPoint", m.bornPoints);
  f.ref("enemyBornRoot", m.enemyBornRoot);
  f.ref("treeRoot", m.treeRoot);
  f.ref("buildingRoot", m.buildingRoot);
  // Without the key the member's own default stays in force.
  m.isRandomTree = f.getBool("isRandomTree", m.isRandomTree);
  f.ref("sun", m.sun);
  f.refs("npcList", m.npcList);
  f.ref("npcBuff", m.npcBuff);
  f.ref("endPostion", m.endPostion);
  f.ref("startArraw", m.startArraw);
});

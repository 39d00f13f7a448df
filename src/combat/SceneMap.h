#pragma once
// The level map of a playable scene (the hall or a city). At start it places
// the hero, thins the scenery, registers with the level manager, turns the
// city row into enemies at the birth points and announces the level. Then the
// level manager drives it: every frame it updates every enemy, every 0.3 s it
// checks the NPC near the hero and the pass condition, every 0.1 s it retires
// dead enemies. The pass states lead from the last kill to the stage-clear
// panel, the reward and the walk to the exit marker.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Node.h"

class Enemy;
class BornPoint;
class ModelCity;
namespace eng {
class MeshRenderer;
}

class SceneMap : public eng::Behaviour {
 public:
  static inline SceneMap* inst = nullptr;
  /// The hall's title: empty until a level map starts, then text 2004.
  static inline std::string BORN_SCENE_NAME;

  static constexpr double kCheckPeriod = 0.3;   ///< NPC focus and pass check [s]
  static constexpr float kNpcRange = 5.0f;      ///< NPC focus distance [wu]
  static constexpr double kPanelDelay = 1.0;    ///< last kill to the stage-clear panel [s]
  static constexpr double kExitDelay = 1.5;     ///< reward to an open exit [s]
  static constexpr float kExitRange = 4.0f;     ///< hero to exit marker [wu]
  static constexpr int kTreeHideChance = 20;    ///< percent of trees hidden
  static constexpr int kBuildingHideChance = 40;
  static constexpr int TEXT_HALL = 2004, TEXT_LEVEL = 2003;

  // --- scene references ---------------------------------------------------
  std::vector<eng::Ref<eng::Node>> bornPoints;  ///< hero start candidates
  eng::Ref<eng::Node> enemyBornRoot;            ///< parent of the birth points (none in the hall)
  eng::Ref<eng::Node> treeRoot, buildingRoot;
  bool isRandomTree = false;
  eng::Ref<eng::Node> sun;
  std::vector<eng::Ref<eng::Node>> npcList;     ///< NPC objects of the scene
  eng::Ref<eng::Node> npcBuff;
  eng::Ref<eng::MeshRenderer> endPostion;       ///< exit marker: white fighting, red cleared
  eng::Ref<eng::Node> startArraw;

  // --- runtime --------------------------------------------------------------
  /// Every enemy of the level by node identity; this order is the order of
  /// every enemy query.
  std::map<uint64_t, eng::Ref<Enemy>> enemyMap;
  std::vector<eng::Ref<BornPoint>> enemyGroupBornPoints;
  bool initEnemy = false;
  double lastNpcTIme = 0;
  eng::Ref<eng::Node> npc;
  std::vector<uint64_t> remList;
  bool passed = false;
  double passedTime = 0;
  bool rewarded = false;
  int passState = 0;
  int rewardMode = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void initActor();
  void initFightMap();
  /// Creates one enemy; nullptr when nothing was created (id < 1, no
  /// template, no row: logged).
  Enemy* initEnemyPrefab(int eid, BornPoint* g, bool isElite, bool isBoss, int poison, int atkMode);
  void updateMap();
  void updateDeadEnemy();
  void checkLevelPass();
  void checkNPC();
  bool pointNpc();
  void checkNpcMission();
  void resetNpcName();
  void setNight(bool s);
  void checkGuide();
  /// Number of enemies not yet dead.
  int livingCount() const;
  /// Every template initFightMap may build for `city` (each model variant a
  /// draw can pick), for the loading screen to read ahead of the fight.
  static std::vector<std::string> templatesOf(const ModelCity& city);
  /// How many instances of each template the loading screen keeps for
  /// initFightMap in `city` (the draws' expected count plus kKeptSpread
  /// standard deviations, rounded up, at least 1), and how many ordinary
  /// enemies, elites and bosses it builds at most.
  struct SpawnCounts {
    std::vector<std::pair<std::string, int>> templates;
    int ordinary = 0, elites = 0, bosses = 0;
    /// Trails of the elites and bosses, by SceneManager::addTailEffect's type
    /// (0 yellow, 1 blue, 2 green, 3 red).
    int tails[4] = {0, 0, 0, 0};
  };
  /// Instances kept beyond a template's expected count, in standard deviations
  /// of its number of draws (SceneMap::spawnCounts).
  static constexpr double kKeptSpread = 1.0;
  static SpawnCounts spawnCounts(const ModelCity& city);

  /// Clears class-wide state (tests).
  static void resetStatics() {
    inst = nullptr;
    BORN_SCENE_NAME.clear();
  }

 private:
  void spawnList(const std::string& list, BornPoint* g, int draws);
  void colourExit(bool cleared);
};

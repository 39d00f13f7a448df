#pragma once
// The automatic player behind --autoplay. It plays only through the input a
// person has: the gamepad stick to walk, the fire and skill buttons, taps on
// characters and on panel buttons (injected into the same input queue the
// desktop fills). Each frame it looks at the screen state and picks one
// action. It prints one progress line per city and ends the run when the
// target city is passed (exit 0) or when nothing has progressed for too long
// (exit 3, with the reason).
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

class Enemy;
class GameActor;
class Npc;

class AutoPlayer : public eng::Behaviour {
 public:
  static inline AutoPlayer* inst = nullptr;
  /// Exit code the run ends with (set when the bot finishes or gives up).
  static inline int exitCode = 0;

  static constexpr double kStuckSeconds = 900;   ///< game time without progress before giving up [s]
  static constexpr float kArrive = 1.2f;         ///< close enough to a waypoint [wu]
  static constexpr float kEngageShare = 0.75f;   ///< walk until the enemy is within this share of the gun range
  static constexpr float kBackOffShare = 0.35f;  ///< step back when an enemy is closer than this share
  static constexpr double kTapGap = 0.35;        ///< between two taps [s]
  static constexpr double kRepathSeconds = 1.0;  ///< path refresh [s]
  static constexpr float kTalkRange = 3.0f;      ///< close enough to tap a character [wu]
  static constexpr float kTalkCloser = 1.2f;     ///< nearest it walks to one shown under the HUD [wu]
  static constexpr float kRestUntil = 0.95f;     ///< share of hit points and energy to leave the hall with
  static constexpr double kSkillGap = 1.5;       ///< between two skill taps [s]
  static constexpr double kMaxRest = 60;         ///< longest rest in the hall per visit [s]
  static constexpr float kEdge = 90;             ///< a cell this close to the screen edge is dragged in [px]
  static constexpr int kDragFrames = 8;          ///< frames of one drag
  static constexpr double kNoHarmSeconds = 4;    ///< firing without harm this long: go round [s]
  static constexpr int kDeathsBeforeFarming = 2; ///< deaths at the frontier before a replay for coins
  static constexpr double kCloseInSeconds = 2.5; ///< how long to walk at the enemy then [s]
  static constexpr float kMovedEnough = 0.3f;    ///< moved at least this far counts as moving [wu]
  static constexpr double kBlockedSeconds = 1.5; ///< not moving this long while walking: blocked [s]
  static constexpr double kDetourSeconds = 1.0;  ///< a sideways step around the block [s]
  static constexpr double kGiveUpSeconds = 180;  ///< no enemy harmed this long in a city: back to the hall [s]
  static constexpr int kPotionReserve = 10;      ///< potions kept for evolutions and the pet
  static constexpr float kPotionBelow = 40;      ///< drink a potion for stamina below this (of 100)
  static constexpr float kNearRadius = 15;       ///< enemies this close count for kiting and death notes [wu]
  static constexpr float kKiteRadius = 3.5f;     ///< a melee enemy this close is walked away from [wu]
  static constexpr float kKiteStep = 4.0f;       ///< how far ahead a way out is judged [wu]
  /// A way out is judged again this often while kiting (a player's reaction time) [s].
  static constexpr double kKiteRethinkSeconds = 0.1;
  static constexpr float kShieldBelow = 0.5f;
  static constexpr float kDryUntil = 0.3f;       ///< out of gun energy: hold fire until this share is back    ///< share of hit points under which the shield comes first

  int untilCity = 44;  ///< stop once this city is passed
  // Progress.
  int deaths = 0;
  int lastCity = 0;        ///< the profile's frontier last seen
  double lastProgress = 0; ///< game time of the last progress
  std::vector<std::string> lines;  ///< progress lines printed

  void awake() override;
  void onDestroy() override;
  void update() override;

  // --- input, as a person gives it --------------------------------------------
  /// Taps screen point `p` [px] (down this frame, up the next); ignored while a tap is in flight.
  void tapScreen(eng::Vec2 p);
  /// Taps a UI node at its centre.
  void tapUI(eng::Node* n);
  /// Drags a finger from `from` to `to` over a few frames [px].
  void drag(eng::Vec2 from, eng::Vec2 to);
  /// Taps the screen point of a world position.
  void tapWorld(eng::Vec3 p);
  /// Walks in world direction `dir` (y ignored) through the gamepad stick; zero stops.
  void walk(eng::Vec3 dir);
  /// Holds or releases a named input button ("Fire", "Skill1", ...).
  void hold(const char* button, bool down);

 private:
  void releaseFire();
  void playHall();
  void playCity();
  /// Leaves the city through the exit-to-hall button (its question is answered yes).
  void leaveCity();
  /// Casts the next skill, or drinks a potion for stamina; called while firing.
  void useSkills(GameActor* hero);
  bool handleOverlays();
  bool walkTo(eng::Vec3 goal);
  Enemy* nearestEnemy() const;
  /// The way out from melee enemies close by, to open ground on the mesh; false when none is close.
  bool kiteDirection(GameActor* hero, eng::Vec3& dir, float radius = kKiteRadius, bool anyEnemy = false);
  void noteProgress(const std::string& why);
  void finish(int code, const std::string& why);
  void noteDeath() const;
  /// Follows the city visit under way; prints its line when it ends (a scene change or the end of the run).
  void trackVisit();
  void endVisit();
  void trace();
  /// Collects chapter bonuses and bounties from the officer; true while busy.
  bool collect();
  /// Spends coins and potions in the hall; true while it is busy doing so.
  bool spend();
  bool bestTalent(int& mode, int& t) const;
  bool approachAndTap(Npc* n);
  /// The active NPC with this id in the scene, or null. The scene's NPCs are
  /// found once a scene (walking the whole tree on every decision was a tenth
  /// of a long run).
  Npc* npc(int npcId);
  /// Rests in the hall until hit points and energy are back; true while resting.
  bool recover();
  /// Picks the next city on the open city map; false when the map is not open.
  bool pickCity();
  int targetCity() const;

  double lastTap_ = -1;
  bool tapUp_ = false;
  eng::Vec2 tapAt_;
  bool fireHeld_ = false;
  bool padConnected_ = false;
  std::vector<eng::Vec3> path_;
  size_t pathAt_ = 0;
  eng::Vec3 pathGoal_;
  double pathTime_ = -10;
  std::string sceneSeen_;
  bool done_ = false;
  double lastSkill_ = 0;
  std::vector<eng::Vec2> dragSteps_;
  int detours_ = 0;
  bool submitDown_ = false;
  int deathsAtFrontier_ = 0;
  int lastPower_ = -1;
  bool farmNext_ = false;  ///< the next city run replays the last cleared city
  /// The enemy last aimed at, by node id: an address could be a new enemy's
  /// once the old one is gone (and where depends on the allocator).
  uint64_t lastTargetId_ = 0;
  float lastTargetHp_ = 0;
  double lastHarm_ = 0, closeInUntil_ = -1;
  double restStart_ = -1;
  eng::Vec3 lastPos_, detourDir_;
  double lastMoved_ = 0, detourUntil_ = -1;
  int nextSkill_ = 0;
  double lastTrace_ = -1;
  double lastHarmAny_ = 0;  ///< game time an enemy last lost hit points or died
  int livingSeen_ = -1;
  float hpSumSeen_ = 0;
  int coinSeen_ = -1;
  int coinPeak_ = 0;       ///< most coins held since the last upgrade (saving up is progress)
  eng::Vec3 kiteDir_;
  std::vector<eng::Ref<Npc>> npcs_;
  std::string npcScene_;  // scene the NPC list was made for
  double npcScanTime_ = 0;  // game time of that list [s]
  static constexpr double kNpcRescanSeconds = 1;  ///< a missing NPC is looked for again this often [s]
  double kiteTime_ = -1;  // game time the heading was last judged [s]
  bool dry_ = false;       ///< the gun ran out of energy; it refills only while not firing      ///< the profile's coins last frame
  long earned_ = 0, spent_ = 0;  ///< coins gained and paid since the last progress line
  // The city visit under way (scripts/campaign reads its line).
  int visitCity_ = 0;           ///< city of the visit; 0 outside a city
  std::string visitScene_;      ///< scene of the visit
  int visitFrontier_ = 0;       ///< the profile's frontier when the visit began
  double visitStart_ = 0;       ///< game time the visit began [s]
  int visitDeaths_ = 0;         ///< `deaths` when the visit began
  int visitPetDeaths_ = 0;      ///< times the pet went down in the visit
  bool visitPetDown_ = false;   ///< the pet was down last frame
  bool visitCleared_ = false;   ///< the city's reward was paid in the visit
};

#pragma once
// The player's saved profile and the small records that travel with it.
// Members are listed in stored order: the JSON writer emits them in exactly
// this order (see StoreManager.cpp), so keep the order when adding fields.
#include <vector>

/// One upgradeable thing (hero, gun or pet): its stage and five talent ranks.
struct Hero {
  int id = 1;  ///< stage; also the row id in the hero/gun/pet table [1..10]
  int s1 = 0;  ///< rank of talent 1 [0..DEF::MAX_TALENT_RANK]
  int s2 = 0;
  int s3 = 0;
  int s4 = 0;
  int s5 = 0;

  /// Rank of talent n [1..5]; other n read as 0.
  int s(int n) const {
    switch (n) {
      case 1: return s1;
      case 2: return s2;
      case 3: return s3;
      case 4: return s4;
      case 5: return s5;
      default: return 0;
    }
  }
  /// The total rank shown as "R": the sum of the five talent ranks.
  int rank() const { return s1 + s2 + s3 + s4 + s5; }
  bool operator==(const Hero&) const = default;
};

/// The whole saved state of the player. Defaults are those of a record made
/// by construction; StoreManager::initUserInfo makes a new player's profile.
struct ActorInfo {
  int lan = 0;              ///< interface language [1..11]; 0 = not chosen yet
  int mapH = 1;             ///< camera height step [0..2]
  int coin = 300;           ///< coins [0..199,999,999]
  int diamond = 0;          ///< diamonds [>= 0]
  bool p = true;            ///< pet fight mode
  bool sh = true;           ///< evolutions need no potions; false for new players
  bool rt = false;          ///< rating prompt accepted
  int stn = 5;              ///< stamina potions
  int logDays = 0;          ///< stored, no behaviour
  int adtime = 0;           ///< rewarded videos watched
  double addelay = 0;       ///< seconds before the next rewarded video may be offered
  int city = 1;             ///< id of the first city not yet passed [1..DEF::MAX_CITY + 1]
  double m_hp = 100;        ///< hero hit points [0..hero maxHp]
  double m_pet_hp = 200;    ///< pet hit points [0..pet maxHp]
  double m_eng = 200;       ///< gun energy [0..hero m_max_engry]
  double m_str = 100;       ///< stamina [0..100]
  bool soundOn = true;      ///< sound effects on
  bool musicOn = true;      ///< background music on
  bool g1 = false;          ///< guided tour started
  int qh = 2;               ///< graphics quality [0..3]
  int day = -1;             ///< stored, no behaviour
  int dgt = 0;              ///< stored, no behaviour
  int dgt1 = 0;             ///< stored, no behaviour
  double lrt = 0;           ///< stored, no behaviour
  double lrt_99 = 0;        ///< stored, no behaviour
  int dgt_99 = 0;           ///< stored, no behaviour
  bool isNew = true;        ///< never left boot; cleared when the first story starts
  std::vector<int> storyList;  ///< story events seen, in order seen (may repeat)
  std::vector<int> crList;     ///< chapters whose completion reward was claimed
  int cm = 1;               ///< current bounty target (row id of the kill table)
  bool cmf = false;         ///< bounty target killed, reward waiting
  bool isGoogle = false;    ///< games-services user found signed in at a boot
  double loadCloudTime1 = -1;  ///< stored, no behaviour
  int tg1 = -1;             ///< stored, no behaviour
  // The three records are always present in memory: a stored profile that lacks
  // one is repaired with a default record on load (see StoreManager::loadActor).
  Hero hero;                ///< the hero's stage and talent ranks
  Hero gun;                 ///< the gun's stage and talent ranks
  Hero pet;                 ///< the pet's stage and talent ranks

  bool operator==(const ActorInfo&) const = default;
};

/// An item and a count, handed to the popup manager's reward queue.
struct Item {
  int id = 0;
  int num = 0;
  int p0 = 0;            ///< spare parameter
  double endure = -1;    ///< durability; -1 = not applicable

  Item() = default;
  Item(int id_, int num_) : id(id_), num(num_) {}
  bool operator==(const Item&) const = default;
};

/// One entry of the popup manager's reward slide-in queue.
struct PopItem {
  static constexpr int MODE_ITEM = 1;
  static constexpr int MODE_PET = 2;
  static constexpr int MODE_GUN = 3;
  static constexpr int MODE_DIAMOND = 4;
  static constexpr int MODE_BULLET = 5;
  static constexpr int MODE_COIN = 6;

  int mode = 0;
  int id = 0;
  int num = 0;
  bool operator==(const PopItem&) const = default;
};

// DataTableManager::validate: the checks that look across rows, tables and
// assets, run by the boot and by --check-data alike. Each finding that would
// stop, hang or soft-lock the game is an error; a missing text only a warning.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "core/DEF.h"
#include "core/TextIds.h"
#include "tables/DataTableManager.h"

namespace {

namespace fs = std::filesystem;
using M = DataTableManager;

constexpr int kHeroStages = 5;
constexpr int kPetStages = 10;
constexpr int kGunStages = 10;
constexpr int kHeroSkills = 5;
constexpr int kTalents = 5;
constexpr int kMaxTalentRank = 20;
constexpr int kListCount = 7;
// Enemy rows whose templates the spawner picks itself (the zombie variants).
constexpr int kOwnTemplateRows[] = {1, 2, 11, 21};
constexpr size_t kMaxSceneName = 64;

void error(const std::string& file, int line, int column, const std::string& what) {
  M::errors.emplace_back(file, line, column, what);
}
void warning(const std::string& file, int line, const std::string& what) { M::warnings.push_back({file, line, 0, what}); }

/// Whether files exist, asked of a few asset folders about a hundred and
/// fifty times: each folder is listed once per validate() (its entries' types
/// come with the listing, a link is followed), rather than one look-up of a
/// whole path per file. Never throws: a loop of links or a missing
/// permission reads as absent.
class Files {
 public:
  /// True when `dir`/`name` is a regular file.
  bool has(const std::string& dir, std::string_view name) {
    auto it = folders_.find(dir);
    if (it == folders_.end()) {
      it = folders_.emplace(dir, Folder{}).first;
      list(dir.empty() ? std::string("/") : dir, it->second);
    }
    const Folder& f = it->second;
    if (!f.listed) return statFile(dir + "/" + std::string(name));
    auto e = std::lower_bound(f.entries.begin(), f.entries.end(), name,
                              [](const Entry& a, std::string_view n) { return a.first < n; });
    if (e == f.entries.end() || e->first != name) return false;
    // A link (or a file system that gives no types) is followed as the look-up would.
    return e->second == DT_REG ||
           ((e->second == DT_LNK || e->second == DT_UNKNOWN) && statFile(dir + "/" + std::string(name)));
  }

 private:
  using Entry = std::pair<std::string, unsigned char>;  ///< name, d_type
  struct Folder {
    bool listed = false;  ///< false: the listing failed; each file is looked up alone
    std::vector<Entry> entries;  ///< sorted by name
  };
  static bool statFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
  }
  static void list(const std::string& dir, Folder& f) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
      // A folder that is not there holds nothing; any other failure is left to each file's own look-up.
      f.listed = errno == ENOENT || errno == ENOTDIR;
      return;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) f.entries.emplace_back(e->d_name, e->d_type);
    f.listed = errno == 0;
    if (!f.listed) f.entries.clear();
    ::closedir(d);
    std::sort(f.entries.begin(), f.entries.end());
  }
  std::map<std::string, Folder, std::less<>> folders_;
};

/// The files of one kind the tables name by a number or a name (the
/// templates of a folder, the scenes): where they are found, each asked
/// about once.
class Named {
 public:
  /// `probe` is the file of the name "0" (its folder and ending are those of every name).
  Named(Files& files, std::string folder, const fs::path& probe)
      : files_(files), folder_(std::move(folder)), dir_(probe.parent_path().string()) {
    suffix_ = probe.filename().string().substr(1);
  }
  static Named templates(Files& files, const std::string& folder) {
    return Named(files, folder, eng::Resources::templateFile(folder + "/0"));
  }
  bool has(std::string_view name) {
    std::string file(name);
    file += suffix_;
    return files_.has(dir_, file);
  }
  bool has(int id) {
    auto [it, fresh] = known_.try_emplace(id, false);
    if (fresh) it->second = has(std::to_string(id));
    return it->second;
  }
  /// "Prefabs/Monster/boss/7", as messages name a template.
  std::string path(int id) const { return folder_ + "/" + std::to_string(id); }

 private:
  Files& files_;
  std::string folder_, dir_, suffix_;
  std::map<int, bool> known_;
};

/// The folders of the running validate().
struct Assets {
  Files files;
  Named bosses = Named::templates(files, "Prefabs/Monster/boss");
  Named elites = Named::templates(files, "Prefabs/Monster/elite");
  Named monsters = Named::templates(files, "Prefabs/Monster");
  Named heroes = Named::templates(files, "Prefabs/Hero");
  Named pets = Named::templates(files, "Prefabs/Pet");
  Named guns = Named::templates(files, "Prefabs/Gun");
  Named scenes{files, "", eng::Resources::sceneFile("0")};
};
Assets* gAssets = nullptr;

template <class Row>
int columnOf(const char* name) {
  const auto& head = Row::TableHead;
  for (size_t i = 0; i < head.size(); ++i)
    if (head[i] == name) return int(i) + 1;
  return 0;
}

template <class Row>
void stages(const DataTable<Row>& t, int count, const char* what) {
  for (int id = 1; id <= count; ++id)
    if (!t.contains(id))
      error(t.file(), 0, 0,
            "no row " + std::to_string(id) + " (" + what + " 1 to " + std::to_string(count) + " each need a row)");
}

// The talent lookup scans for the first row of a talent at a rank: a gap
// leaves that rank without a bonus and a price, and the panel cannot raise it.
template <class Row>
void talents(const DataTable<Row>& t) {
  bool have[kTalents + 1][kMaxTalentRank + 1] = {};
  for (const Row& row : t)
    if (row.tid >= 1 && row.tid <= kTalents && row.level >= 0 && row.level <= kMaxTalentRank) have[row.tid][row.level] = true;
  for (int tid = 1; tid <= kTalents; ++tid)
    for (int rank = 0; rank <= kMaxTalentRank; ++rank)
      if (!have[tid][rank])
        error(t.file(), 0, 0,
              "no row for talent " + std::to_string(tid) + " at rank " + std::to_string(rank) +
                  " (every talent 1 to 5 needs ranks 0 to 20)");
}

// Every text the game shows needs a row with an English text (the other
// languages fall back to it); a missing one shows as an empty label.
void texts() {
  const auto& t = M::localTable;
  for (int id : TextIds::ALL) {
    const ModelLocal* row = t.find(id);
    if (!row)
      warning(t.file(), 0, "no row for text " + std::to_string(id) + ", which the game shows (see src/core/TextIds.h)");
    else if (row->en.empty())
      warning(t.file(), t.lineOf(id), "text " + std::to_string(id) + " has no en text (the fallback of every language)");
  }
  std::set<int> chapters;
  if (M::cityTable.loaded())
    for (const ModelCity& c : M::cityTable)
      if (chapters.insert(c.chapter).second && !t.contains(TextIds::chapterName(c.chapter)))
        warning(t.file(), 0,
                "no row for text " + std::to_string(TextIds::chapterName(c.chapter)) + ", the name of chapter " +
                    std::to_string(c.chapter));
}

/// The cities' enemy lists of the running validate().
const M::CityLists* gLists = nullptr;

/// Calls fn(values) for each well-formed entry (`values` whole numbers) of
/// list `k` (0 boss, 1 elite, 2 to 8 p1 to p7) of the city in row `row`
/// (malformed ones are reported by DataTableManager::check).
template <class F>
void forEachEntry(size_t row, int k, uint32_t values, F&& fn) {
  for (const tables::ListEntry* e = gLists->begin(row, k); e != gLists->end(row, k); ++e)
    if (e->holds(values)) fn(e->v);
}

// Calls fn(id) for each enemy id that the city in row `row` can spawn
// (ordinary lists and bosses; an id may come more than once).
template <class F>
void forEachEnemy(size_t row, F&& fn) {
  forEachEntry(row, 0, 4, [&](const int* v) { fn(v[1]); });
  for (int n = 1; n <= kListCount; ++n) forEachEntry(row, n + 1, 3, [&](const int* v) { fn(v[0]); });
}

bool ownTemplateRow(int id) {
  for (int r : kOwnTemplateRows)
    if (r == id) return true;
  return false;
}

// Scene names are plain file names of the scenes folder.
bool plainName(const std::string& s) {
  if (s.empty() || s.size() > kMaxSceneName) return false;
  for (char ch : s)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'))
      return false;
  return true;
}

void cities() {
  const auto& t = M::cityTable;
  stages(t, DEF::MAX_CITY, "cities");
  for (const ModelCity& c : t)
    if (c.id > DEF::MAX_CITY)
      error(t.file(), t.lineOf(c.id), 1,
            "city " + std::to_string(c.id) + " is beyond the last city " + std::to_string(DEF::MAX_CITY) +
                " (the city map has no place for it)");
  std::set<int> chapters, bossChapters;
  for (const ModelCity& c : t) {
    chapters.insert(c.chapter);
    if (c.isboss) bossChapters.insert(c.chapter);
  }
  for (int ch : chapters)
    if (!bossChapters.count(ch)) warning(t.file(), 0, "chapter " + std::to_string(ch) + " has no boss city (isboss 1)");
  const int sceneColumn = columnOf<ModelCity>("scene");
  for (const ModelCity& c : t) {
    const int line = t.lineOf(c.id);
    if (!plainName(c.scene)) {
      error(t.file(), line, sceneColumn,
            "city " + std::to_string(c.id) + ": scene '" + c.scene.substr(0, 80) +
                "' is not a scene name (letters, digits, '_' and '-', at most 64)");
      continue;
    }
    if (!gAssets->scenes.has(c.scene))
      error(t.file(), line, sceneColumn,
            "city " + std::to_string(c.id) + ": scene '" + c.scene + "' does not exist (expected " +
                eng::Resources::displayPath(eng::Resources::sceneFile(c.scene)) + ")");
  }
}

// Templates the cities' enemies are built from: a missing one would stop the
// game when the city is entered.
void enemyTemplates() {
  const auto& t = M::cityTable;
  std::set<std::string> reported;
  auto need = [&](const ModelCity& c, const char* column, Named& kind, int model, int enemyId) {
    if (kind.has(model)) return;
    const std::string path = kind.path(model);
    if (!reported.insert(path + "/" + column).second) return;
    error(t.file(), t.lineOf(c.id), columnOf<ModelCity>(column),
          "city " + std::to_string(c.id) + ": enemy " + std::to_string(enemyId) + " needs the template " + path +
              ", which does not exist (check the enemy's model column)");
  };
  constexpr const char* kLists[kListCount] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
  size_t row = 0;
  for (const ModelCity& c : t) {
    const size_t i = row++;
    forEachEntry(i, 0, 4, [&](const int* v) {
      if (const ModelEnemy* e = M::enemyTable.find(v[1])) need(c, "boss", gAssets->bosses, e->model, v[1]);
    });
    forEachEntry(i, 1, 3, [&](const int* v) {
      if (v[0] >= 1 && v[0] <= 18) need(c, "elite", gAssets->elites, v[0], v[0]);
    });
    for (int n = 1; n <= kListCount; ++n)
      forEachEntry(i, n + 1, 3, [&](const int* v) {
        const ModelEnemy* e = M::enemyTable.find(v[0]);
        if (e && !ownTemplateRow(v[0])) need(c, kLists[n - 1], gAssets->monsters, e->model, v[0]);
      });
  }
}

// Bounties are offered one after another (the profile's cm counts up), so the
// ids run 1, 2, 3 ... and every target must be one the player can meet.
void bounties() {
  const auto& k = M::killTable;
  // The (chapter, enemy) pairs the bounties ask for, each marked when a city
  // of that chapter can spawn the enemy: one walk over the lists, and a
  // look-up among the few bounties' pairs for each entry.
  std::vector<std::pair<int, int>> wanted;
  for (const ModelKill& b : k) wanted.emplace_back(b.chapter, b.mid);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<char> met(wanted.size(), 0);
  if (gLists) {
    size_t row = 0;
    for (const ModelCity& c : M::cityTable) {
      const size_t i = row++;
      auto first = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(c.chapter, INT_MIN));
      if (first == wanted.end() || first->first != c.chapter) continue;  // no bounty in this chapter
      forEachEnemy(i, [&](int id) {
        auto it = std::lower_bound(first, wanted.end(), std::make_pair(c.chapter, id));
        if (it != wanted.end() && *it == std::make_pair(c.chapter, id)) met[size_t(it - wanted.begin())] = 1;
      });
    }
  }
  auto spawns = [&](int chapter, int id) {
    auto it = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(chapter, id));
    return it != wanted.end() && *it == std::make_pair(chapter, id) && met[size_t(it - wanted.begin())];
  };
  for (int id = 1; id <= int(k.size()); ++id)
    if (!k.contains(id))
      error(k.file(), 0, 0,
            "no row " + std::to_string(id) + " (bounty ids run 1 to " + std::to_string(k.size()) +
                " without a gap; the wanted panel would stop there)");
  const int midColumn = columnOf<ModelKill>("mid");
  for (const ModelKill& b : k) {
    const int line = k.lineOf(b.id);
    if (M::enemyTable.loaded() && !M::enemyTable.contains(b.mid)) {
      error(k.file(), line, midColumn,
            "bounty " + std::to_string(b.id) + ": enemy " + std::to_string(b.mid) + " is not in the enemy table");
      continue;
    }
    if (M::cityTable.loaded()) {
      if (!spawns(b.chapter, b.mid)) {
        error(k.file(), line, midColumn,
              "bounty " + std::to_string(b.id) + ": enemy " + std::to_string(b.mid) + " occurs in no city of chapter " +
                  std::to_string(b.chapter) + ", so it can never be collected");
        continue;
      }
    }
    // The wanted panel shows the target in the boss look of its model.
    if (const ModelEnemy* e = M::enemyTable.find(b.mid); e && !gAssets->bosses.has(e->model))
      error(k.file(), line, midColumn,
            "bounty " + std::to_string(b.id) + ": enemy " + std::to_string(b.mid) + " has model " +
                std::to_string(e->model) + ", but the wanted panel needs the template Prefabs/Monster/boss/" +
                std::to_string(e->model) + ", which does not exist");
  }
}

// A shot that needs more energy than the gun holds never fires; a hit chance
// at or below the city's evasion never hits: either way the city cannot be passed.
void hitsAndShots() {
  const auto& g = M::gunTable;
  const int costColumn = columnOf<ModelGun>("cost"), hitColumn = columnOf<ModelGun>("hit");
  for (const ModelGun& gun : g)
    if (gun.cost > float(gun.energy))
      error(g.file(), g.lineOf(gun.id), costColumn,
            "gun " + std::to_string(gun.id) + ": cost " + tables::formatNumber(gun.cost) + " is above its energy " +
                std::to_string(gun.energy) + ", so it could never fire");
  if (!M::cityTable.loaded()) return;
  const int evdColumn = columnOf<ModelCity>("evd");
  for (const ModelCity& c : M::cityTable) {
    for (const ModelGun& gun : g)
      if (gun.hit <= c.evd) {
        error(M::cityTable.file(), M::cityTable.lineOf(c.id), evdColumn,
              "city " + std::to_string(c.id) + ": evd " + tables::formatNumber(c.evd) + " is not below the hit " +
                  tables::formatNumber(gun.hit) + " of gun " + std::to_string(gun.id) + " (" + g.file() + ":" +
                  std::to_string(g.lineOf(gun.id)) + ":" + std::to_string(hitColumn) +
                  "), so the hero could never hit there");
        break;
      }
    for (const ModelPet& pet : M::petTable)
      if (float(pet.hit) <= c.evd) {
        error(M::cityTable.file(), M::cityTable.lineOf(c.id), evdColumn,
              "city " + std::to_string(c.id) + ": evd " + tables::formatNumber(c.evd) + " is not below the hit " +
                  std::to_string(pet.hit) + " of pet " + std::to_string(pet.id) + ", so the pet could never hit there");
        break;
      }
  }
}

// The templates the hero, the gun and the pet of each stage are built from.
void stageTemplates() {
  for (const ModelHero& h : M::heroTable)
    if (h.id <= kHeroStages && !gAssets->heroes.has(h.id))
      error(M::heroTable.file(), M::heroTable.lineOf(h.id), 1,
            "hero stage " + std::to_string(h.id) + " needs the template " + gAssets->heroes.path(h.id) +
                ", which does not exist");
  for (const ModelPet& p : M::petTable)
    if (p.id <= kPetStages && !gAssets->pets.has(p.id))
      error(M::petTable.file(), M::petTable.lineOf(p.id), 1,
            "pet stage " + std::to_string(p.id) + " needs the template " + gAssets->pets.path(p.id) +
                ", which does not exist");
  for (const ModelGun& g : M::gunTable)
    if (!gAssets->guns.has(g.modelID))
      error(M::gunTable.file(), M::gunTable.lineOf(g.id), columnOf<ModelGun>("modelID"),
            "gun " + std::to_string(g.id) + ": model " + std::to_string(g.modelID) + " needs the template " +
                gAssets->guns.path(g.modelID) + ", which does not exist");
}

}  // namespace

void DataTableManager::validate() {
  if (!cityTable.loaded()) return validateWith(nullptr);
  const CityLists lists = readCityLists();
  validateWith(&lists);
}

void DataTableManager::validateWith(const CityLists* lists) {
  Assets assets;
  gAssets = &assets;
  gLists = lists;
  struct Done {
    ~Done() {
      gAssets = nullptr;
      gLists = nullptr;
    }
  } done;
  if (heroTable.loaded()) {
    stages(heroTable, kHeroStages, "hero stages");
    stages(heroTable, kHeroSkills, "skill costs");
  }
  if (petTable.loaded()) stages(petTable, kPetStages, "pet stages");
  if (gunTable.loaded()) stages(gunTable, kGunStages, "gun stages");
  if (talentHeroTable.loaded()) talents(talentHeroTable);
  if (talentPetTable.loaded()) talents(talentPetTable);
  if (talentGunTable.loaded()) talents(talentGunTable);
  if (localTable.loaded() && !localTable.contains(1))
    error(localTable.file(), 0, 0, "no row 1 (it holds each language's own name for the language chooser)");
  if (localTable.loaded()) texts();
  if (cityTable.loaded()) cities();
  if (killTable.loaded()) bounties();
  if (lists && enemyTable.loaded()) enemyTemplates();
  if (gunTable.loaded()) hitsAndShots();
  stageTemplates();
}

#include "tables/CheckData.h"

#include <functional>
#include <iostream>
#include <set>

#include "core/TextIds.h"
#include "tables/DataTableManager.h"

namespace {

constexpr int kHeroStages = 5;
constexpr int kPetStages = 10;
constexpr int kGunStages = 10;
constexpr int kTalents = 5;
constexpr int kMaxTalentRank = 20;  // kMaxTalentRank
constexpr int kMaxCity = 44;        // DEF::MAX_CITY
constexpr int kHeroSkills = 5;

struct Checker {
  CheckDataResult& r;
  void error(const std::string& file, int line, const std::string& what) {
    r.errors.push_back(DataWarning{file, line, 0, what}.where());
  }
  void warning(const std::string& file, int line, const std::string& what) {
    r.warnings.push_back(DataWarning{file, line, 0, what}.where());
  }

  template <class Row>
  void stages(const DataTable<Row>& t, int count, const char* what) {
    for (int id = 1; id <= count; ++id)
      if (!t.contains(id))
        error(t.file(), 0, std::string("no row ") + std::to_string(id) + " (" + what + " 1 to " +
                               std::to_string(count) + " each need a row)");
  }

  template <class Row>
  void talents(const DataTable<Row>& t) {
    for (int tid = 1; tid <= kTalents; ++tid)
      for (int rank = 0; rank <= kMaxTalentRank; ++rank) {
        bool found = false;
        for (const Row& row : t)
          if (row.tid == tid && row.level == rank) {
            found = true;
            break;
          }
        if (!found)
          error(t.file(), 0, "no row for talent " + std::to_string(tid) + " at rank " + std::to_string(rank) +
                                 " (every talent 1 to 5 needs ranks 0 to 20)");
      }
  }

  // Every text the game shows needs a row with an English text (the other
  // languages fall back to it); a missing one shows as an empty label.
  void texts() {
    const auto& t = DataTableManager::localTable;
    for (int id : TextIds::ALL) {
      const ModelLocal* row = t.find(id);
      if (!row)
        warning(t.file(), 0, "no row for text " + std::to_string(id) + ", which the game shows (see src/core/TextIds.h)");
      else if (row->en.empty())
        warning(t.file(), t.lineOf(id), "text " + std::to_string(id) + " has no en text (the fallback of every language)");
    }
    std::set<int> chapters;
    if (DataTableManager::cityTable.loaded())
      for (const ModelCity& c : DataTableManager::cityTable)
        if (chapters.insert(c.chapter).second && !t.contains(TextIds::chapterName(c.chapter)))
          warning(t.file(), 0, "no row for text " + std::to_string(TextIds::chapterName(c.chapter)) + ", the name of chapter " +
                                   std::to_string(c.chapter));
  }

  // The enemy ids that city `c` can spawn (ordinary lists and bosses).
  static std::set<int> enemiesOf(const ModelCity& c) {
    std::set<int> ids;
    auto add = [&](const std::string& list, size_t k) {
      for (std::string_view e : tables::split(list, '#')) {
        auto v = tables::split(e, ',');
        int id = 0;
        if (v.size() > k && tables::tryParseInt(v[k], id)) ids.insert(id);
      }
    };
    add(c.boss, 1);
    for (int n = 1; n <= 7; ++n) add(c.pList(n), 0);
    return ids;
  }

  void content() {
    using M = DataTableManager;
    if (M::heroTable.loaded()) {
      stages(M::heroTable, kHeroStages, "hero stages");
      stages(M::heroTable, kHeroSkills, "skill costs");
    }
    if (M::petTable.loaded()) stages(M::petTable, kPetStages, "pet stages");
    if (M::gunTable.loaded()) stages(M::gunTable, kGunStages, "gun stages");
    if (M::talentHeroTable.loaded()) talents(M::talentHeroTable);
    if (M::talentPetTable.loaded()) talents(M::talentPetTable);
    if (M::talentGunTable.loaded()) talents(M::talentGunTable);
    if (M::localTable.loaded() && !M::localTable.contains(1))
      error(M::localTable.file(), 0, "no row 1 (it holds each language's own name for the language chooser)");
    if (M::localTable.loaded()) texts();
    if (M::cityTable.loaded()) {
      stages(M::cityTable, kMaxCity, "cities");
      std::set<int> chapters, bossChapters;
      for (const ModelCity& c : M::cityTable) {
        chapters.insert(c.chapter);
        if (c.isboss) bossChapters.insert(c.chapter);
      }
      for (int ch : chapters)
        if (!bossChapters.count(ch))
          warning(M::cityTable.file(), 0, "chapter " + std::to_string(ch) + " has no boss city (isboss 1)");
    }
    if (M::killTable.loaded() && M::cityTable.loaded()) {
      for (const ModelKill& k : M::killTable) {
        bool found = false;
        for (const ModelCity& c : M::cityTable)
          if (c.chapter == k.chapter && enemiesOf(c).count(k.mid)) found = true;
        if (!found)
          warning(M::killTable.file(), M::killTable.lineOf(k.id),
                  "bounty " + std::to_string(k.id) + ": enemy " + std::to_string(k.mid) +
                      " occurs in no city of chapter " + std::to_string(k.chapter) + ", so it can never be collected");
      }
    }
  }
};

template <class Row>
void loadOne(DataTable<Row>& into, const char* name) {
  try {
    into = DataTableManager::makeTable<Row>(name);
  } catch (const eng::DataError&) {
    // already recorded in DataTableManager::errors
  }
}

}  // namespace

CheckDataResult checkData(const std::string& dir) {
  using M = DataTableManager;
  CheckDataResult r;
  M::reset();
  M::setSourceDir(dir);
  M::collectErrors = true;
  loadOne(M::localTable, "local");
  loadOne(M::gunTable, "gun");
  loadOne(M::enemyTable, "enemy");
  loadOne(M::petTable, "pet");
  loadOne(M::talentPetTable, "talentPet");
  loadOne(M::talentGunTable, "talentGun");
  loadOne(M::talentHeroTable, "talentHero");
  loadOne(M::heroTable, "hero");
  loadOne(M::cityTable, "city");
  loadOne(M::killTable, "kill");
  if (M::enemyTable.loaded() && M::cityTable.loaded()) {
    try {
      M::check();
    } catch (const eng::DataError& e) {
      M::errors.push_back(e);
    }
  }
  for (const eng::DataError& e : M::errors) r.errors.push_back(e.what());
  for (const DataWarning& w : M::warnings) r.warnings.push_back(w.where());
  Checker{r}.content();
  M::collectErrors = false;
  M::setSourceDir({});
  r.exitCode = r.errors.empty() ? 0 : 2;
  return r;
}

int runCheckData(const std::string& dir, std::ostream& out) {
  CheckDataResult r = checkData(dir);
  for (const std::string& e : r.errors) out << "error: " << e << "\n";
  for (const std::string& w : r.warnings) out << "warning: " << w << "\n";
  out << "check-data " << dir << ": " << r.errors.size() << " error(s), " << r.warnings.size() << " warning(s)\n";
  return r.exitCode;
}

int runCheckData(const std::string& dir) { return runCheckData(dir, std::cout); }

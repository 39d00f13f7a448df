#include "tables/DataTableManager.h"

#include <algorithm>

#include "platform/Log.h"

namespace {
std::filesystem::path gSourceDir;
constexpr int kEliteModelMin = 1;
constexpr int kEliteModelMax = 18;
constexpr int kEliteStatsRow = 3;  // every elite fights with enemy row 3
constexpr int kAtkModeMax = 3;
constexpr int kPoisonMax = 2;
constexpr float kHpOffset = 8;  // enemy max hp = (hp x bossLife - 8) x DIFFCULT

int headColumn(const std::vector<std::string>& head, const std::string& name) {
  auto it = std::find(head.begin(), head.end(), name);
  return it == head.end() ? 0 : int(it - head.begin()) + 1;
}
}  // namespace

std::string DataWarning::where() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  return s + ": " + text;
}

void DataTableManager::setSourceDir(std::filesystem::path dir) { gSourceDir = std::move(dir); }
const std::filesystem::path& DataTableManager::sourceDir() { return gSourceDir; }

std::string DataTableManager::tableText(const std::string& tableName, std::string& file) {
  if (!gSourceDir.empty()) {
    std::filesystem::path p = gSourceDir / (tableName + ".txt");
    file = p.string();
    try {
      return eng::Resources::readFile(p, "table '" + tableName + "'");
    } catch (const eng::ResourceError&) {
      if (std::filesystem::exists(p)) throw;  // there but unreadable: the read error says so
      throw eng::DataError(file, 0, 0, "table '" + tableName + "' not found (expected this file)");
    }
  }
  std::string asset = "data/" + tableName;
  file = eng::Resources::displayPath(eng::Resources::textFile(asset));
  if (!eng::Resources::textExists(asset))
    throw eng::DataError(file, 0, 0, "text asset '" + asset + "' not found (expected this file)");
  return eng::Resources::loadText(asset);
}

void DataTableManager::warn(const std::string& file, int line, int column, const std::string& text) {
  warnings.push_back({file, line, column, text});
  eng::logWarn("DATA", warnings.back().where());
}

void DataTableManager::init() {
  localTable = makeTable<ModelLocal>("local");
  gunTable = makeTable<ModelGun>("gun");
  enemyTable = makeTable<ModelEnemy>("enemy");
  petTable = makeTable<ModelPet>("pet");
  talentPetTable = makeTable<ModelTalentPet>("talentPet");
  talentGunTable = makeTable<ModelTalentGun>("talentGun");
  talentHeroTable = makeTable<ModelTalentHero>("talentHero");
  heroTable = makeTable<ModelHero>("hero");
  cityTable = makeTable<ModelCity>("city");
  killTable = makeTable<ModelKill>("kill");
  check();
  eng::log("DATA", "loaded ", localTable.size(), " texts, ", gunTable.size(), " guns, ", enemyTable.size(),
           " enemies, ", cityTable.size(), " cities, ", killTable.size(), " bounties");
}

namespace {
// Calls fn(part) for every part of `s` cut at `sep` (empty parts included),
// without building a list.
template <class F>
void forEachPart(std::string_view s, char sep, F&& fn) {
  size_t start = 0;
  for (;;) {
    size_t t = s.find(sep, start);
    fn(s.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
    if (t == std::string_view::npos) return;
    start = t + 1;
  }
}
constexpr const char* kListColumns[] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
}  // namespace

void DataTableManager::check() {
  const auto& head = ModelCity::TableHead;
  // Column numbers of the lists, found once (the header is the same for every row).
  const int bossColumn = headColumn(head, "boss"), eliteColumn = headColumn(head, "elite");
  int listColumn[7];
  for (int n = 0; n < 7; ++n) listColumn[n] = headColumn(head, kListColumns[n]);
  const std::string& file = cityTable.file();
  for (const ModelCity& c : cityTable) {
    const int line = cityTable.lineOf(c.id);
    auto at = [&](const char* col, int column) { return Where{file, line, column, col}; };
    // An enemy whose hit points come out at 0 or below here could never be
    // killed (hits on an enemy without hit points are ignored), so the city
    // could never be passed.
    const Where* where = nullptr;
    const std::function<void(int)> lifeCheck = [&](int enemyId) {
      const ModelEnemy* e = enemyTable.find(enemyId);
      if (!e || e->hp * c.bossLife > kHpOffset) return;
      warn(std::string(where->file), where->line, where->column,
           "enemy " + std::to_string(enemyId) + " has no hit points in city " + std::to_string(c.id) +
               " (hp x bossLife must be above 8); it could never be killed");
    };
    const Where boss = at("boss", bossColumn), elite = at("elite", eliteColumn);
    where = &boss;
    checkEnemyAt(c.boss, true, false, boss, lifeCheck);
    checkEnemyAt(c.elite, false, true, elite);
    if (!c.elite.empty() && c.elite.find_first_not_of('#') != std::string::npos) {
      where = &elite;
      lifeCheck(kEliteStatsRow);  // every elite fights with the statistics of this row
    }
    for (int n = 1; n <= 7; ++n) {
      const Where list = at(kListColumns[n - 1], listColumn[n - 1]);
      where = &list;
      checkEnemyAt(c.pList(n), false, false, list, lifeCheck);
    }
  }
}

void DataTableManager::checkEnemy(const std::string& enemyStr, bool isBoss, bool isElite) {
  const std::string& file = cityTable.file();
  checkEnemyAt(enemyStr, isBoss, isElite, Where{file.empty() ? std::string_view("city") : std::string_view(file), 0, 0, ""});
}

void DataTableManager::checkEnemyAt(const std::string& enemyStr, bool isBoss, bool isElite, const Where& at,
                                    const std::function<void(int)>& onEnemy) {
  if (enemyStr.empty()) return;
  const size_t expected = isBoss ? 4 : 3;
  const char* shape = isBoss ? "birth point, enemy id, attack mode, poison type"
                             : (isElite ? "elite model, attack mode, poison type" : "enemy id, attack mode, poison type");
  auto col = [&] { return at.columnName.empty() ? std::string() : "column '" + std::string(at.columnName) + "' "; };
  auto report = [&](const std::string& text) {
    eng::logError("DATA", text);
    warnings.push_back({std::string(at.file), at.line, at.column, text});
  };
  forEachPart(enemyStr, '#', [&](std::string_view entry) {
    if (entry.empty()) return;
    int v[4] = {0, 0, 0, 0};
    size_t count = 0;
    forEachPart(entry, ',', [&](std::string_view p) {
      int x = 0;
      if (!tables::tryParseInt(p, x))
        throw eng::DataError(std::string(at.file), at.line, at.column,
                             col() + "entry '" + std::string(entry) + "': '" + std::string(p) +
                                 "' is not a whole number (each entry is " + shape + ")");
      if (count < 4) v[count] = x;
      ++count;
    });
    if (count != expected)
      throw eng::DataError(std::string(at.file), at.line, at.column,
                           col() + "entry '" + std::string(entry) + "' has " + std::to_string(count) +
                               " values, expected " + std::to_string(expected) + " (" + shape + ")");
    size_t k = 0;
    if (isBoss) {
      if (v[0] < 1) {
        eng::logError("DATA", "Invalid boss birth point ", v[0]);
        warnings.push_back({std::string(at.file), at.line, at.column, "Invalid boss birth point " + std::to_string(v[0])});
      }
      k = 1;  // the born point number is not checked against the enemy table
    }
    const int id = v[k], mode = v[k + 1], poison = v[k + 2];
    bool idOk = isElite ? (id >= kEliteModelMin && id <= kEliteModelMax) : enemyTable.contains(id);
    if (!idOk) report("Invalid enemy id " + std::to_string(id));
    if (mode < 0 || mode > kAtkModeMax) report(std::to_string(id) + " Invalid atkMode " + std::to_string(mode));
    if (poison < 0 || poison > kPoisonMax) report(std::to_string(id) + " Invalid atkP   " + std::to_string(poison));
    if (onEnemy && !isElite) onEnemy(id);
  });
}

void DataTableManager::reset() {
  localTable.clear();
  gunTable.clear();
  enemyTable.clear();
  petTable.clear();
  talentPetTable.clear();
  talentGunTable.clear();
  talentHeroTable.clear();
  heroTable.clear();
  cityTable.clear();
  killTable.clear();
  ModelLocal::resetHeaders();
  ModelGun::resetHeaders();
  ModelEnemy::resetHeaders();
  ModelPet::resetHeaders();
  ModelTalentPet::resetHeaders();
  ModelTalentGun::resetHeaders();
  ModelTalentHero::resetHeaders();
  ModelHero::resetHeaders();
  ModelCity::resetHeaders();
  ModelKill::resetHeaders();
  warnings.clear();
  errors.clear();
  collectErrors = false;
  gSourceDir.clear();
}

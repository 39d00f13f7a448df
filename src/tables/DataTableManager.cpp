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
    if (!std::filesystem::exists(p))
      throw eng::DataError(file, 0, 0, "table '" + tableName + "' not found (expected this file)");
    return eng::Resources::readFile(p, "table '" + tableName + "'");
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

void DataTableManager::check() {
  const auto& head = ModelCity::TableHead;
  for (const ModelCity& c : cityTable) {
    Where w{cityTable.file(), cityTable.lineOf(c.id), 0, ""};
    auto at = [&](const char* col) {
      Where x = w;
      x.columnName = col;
      x.column = headColumn(head, col);
      return x;
    };
    checkEnemyAt(c.boss, true, false, at("boss"));
    checkEnemyAt(c.elite, false, true, at("elite"));
    for (int n = 1; n <= 7; ++n) {
      std::string col = "p" + std::to_string(n);
      checkEnemyAt(c.pList(n), false, false, at(col.c_str()));
    }

    // An enemy whose hit points come out at 0 or below here could never be
    // killed (hits on an enemy without hit points are ignored), so the city
    // could never be passed.
    auto lifeCheck = [&](int enemyId, const char* col) {
      const ModelEnemy* e = enemyTable.find(enemyId);
      if (!e || e->hp * c.bossLife > kHpOffset) return;
      Where x = at(col);
      warn(x.file, x.line, x.column,
           "enemy " + std::to_string(enemyId) + " has no hit points in city " + std::to_string(c.id) +
               " (hp x bossLife must be above 8); it could never be killed");
    };
    auto eachEntry = [&](const std::string& list, bool boss, auto&& fn) {
      for (std::string_view entry : tables::split(list, '#')) {
        if (entry.empty()) continue;
        auto v = tables::split(entry, ',');
        size_t k = boss ? 1 : 0;
        int id = 0;
        if (v.size() > k && tables::tryParseInt(v[k], id)) fn(id);
      }
    };
    eachEntry(c.boss, true, [&](int id) { lifeCheck(id, "boss"); });
    if (!c.elite.empty() && c.elite.find_first_not_of('#') != std::string::npos) lifeCheck(kEliteStatsRow, "elite");
    for (int n = 1; n <= 7; ++n) {
      std::string col = "p" + std::to_string(n);
      eachEntry(c.pList(n), false, [&](int id) { lifeCheck(id, col.c_str()); });
    }
  }
}

void DataTableManager::checkEnemy(const std::string& enemyStr, bool isBoss, bool isElite) {
  checkEnemyAt(enemyStr, isBoss, isElite, Where{cityTable.file().empty() ? "city" : cityTable.file(), 0, 0, ""});
}

void DataTableManager::checkEnemyAt(const std::string& enemyStr, bool isBoss, bool isElite, const Where& at) {
  if (enemyStr.empty()) return;
  const std::string col = at.columnName.empty() ? std::string() : "column '" + at.columnName + "' ";
  const size_t expected = isBoss ? 4 : 3;
  const char* shape = isBoss ? "birth point, enemy id, attack mode, poison type"
                             : (isElite ? "elite model, attack mode, poison type" : "enemy id, attack mode, poison type");
  for (std::string_view entry : tables::split(enemyStr, '#')) {
    if (entry.empty()) continue;
    std::vector<std::string_view> parts = tables::split(entry, ',');
    std::vector<int> v;
    for (std::string_view p : parts) {
      int x = 0;
      if (!tables::tryParseInt(p, x))
        throw eng::DataError(at.file, at.line, at.column,
                             col + "entry '" + std::string(entry) + "': '" + std::string(p) +
                                 "' is not a whole number (each entry is " + shape + ")");
      v.push_back(x);
    }
    if (v.size() != expected)
      throw eng::DataError(at.file, at.line, at.column,
                           col + "entry '" + std::string(entry) + "' has " + std::to_string(v.size()) +
                               " values, expected " + std::to_string(expected) + " (" + shape + ")");
    size_t k = 0;
    if (isBoss) {
      if (v[0] < 1) {
        eng::logError("DATA", "Invalid boss birth point ", v[0]);
        warnings.push_back({at.file, at.line, at.column, "Invalid boss birth point " + std::to_string(v[0])});
      }
      k = 1;  // the born point number is not checked against the enemy table
    }
    const int id = v[k], mode = v[k + 1], poison = v[k + 2];
    auto report = [&](const std::string& text) {
      eng::logError("DATA", text);
      warnings.push_back({at.file, at.line, at.column, text});
    };
    bool idOk = isElite ? (id >= kEliteModelMin && id <= kEliteModelMax) : enemyTable.contains(id);
    if (!idOk) report("Invalid enemy id " + std::to_string(id));
    if (mode < 0 || mode > kAtkModeMax) report(std::to_string(id) + " Invalid atkMode " + std::to_string(mode));
    if (poison < 0 || poison > kPoisonMax) report(std::to_string(id) + " Invalid atkP   " + std::to_string(poison));
  }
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

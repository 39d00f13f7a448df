#include "tables/DataTableManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/Log.h"

namespace {
std::filesystem::path gSourceDir;
constexpr int kEliteModelMin = 1;
constexpr int kEliteModelMax = 18;
constexpr int kEliteStatsRow = 3;  // every elite fights with enemy row 3
constexpr int kAtkModeMax = 3;
constexpr int kPoisonMax = 2;
constexpr float kHpOffset = 8;  // enemy max hp = (hp x bossLife - 8) x DIFFCULT

// A table file as messages name it: by its spelling relative to the asset
// root's parent ("assets/data/gun.txt"), never through the links it resolves
// to (which may loop, or lead to /dev).
std::string shownPath(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  // The ten tables of a load share one folder: its spelling is worked out
  // once (a path split into parts, normalised and made relative costs more
  // than reading a small table) while the folder and the asset root are the
  // same. Both absolute, so the working folder does not change the answer.
  struct Seen {
    fs::path folder, root;
    bool under = false;  ///< the folder is inside the root's parent
    std::string shown;   ///< then its spelling, with a trailing '/' (empty for the parent itself)
  };
  thread_local Seen seen;
  const fs::path& root = eng::Resources::assetRoot();
  const fs::path folder = p.parent_path();
  if (folder.is_absolute() && root.is_absolute() && p.has_filename()) {
    if (folder.native() != seen.folder.native() || root.native() != seen.root.native()) {
      const auto rel = folder.lexically_normal().lexically_relative(root.parent_path().lexically_normal());
      seen = {folder, root, !rel.empty() && rel.native().rfind("..", 0) != 0, ""};
      if (seen.under && rel != ".") seen.shown = rel.string() + "/";
    }
    return seen.under ? seen.shown + p.filename().string() : p.string();
  }
  std::error_code ec;
  const auto base = fs::absolute(root.parent_path(), ec).lexically_normal();
  const auto rel = fs::absolute(p, ec).lexically_normal().lexically_relative(base);
  if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
  return p.string();
}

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
  namespace fs = std::filesystem;
  const fs::path p =
      gSourceDir.empty() ? eng::Resources::textFile("data/" + tableName) : gSourceDir / (tableName + ".txt");
  file = shownPath(p);
  // Every filesystem failure is a data error naming the file: a missing
  // table, a loop of links, a directory without permission, a directory or a
  // pipe in place of the file (a pipe would block the read for ever). One
  // look at the file, then one open and reads of its whole size: a table is
  // read as few times as the system allows.
  const std::string what = "table '" + tableName + "'";
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw eng::DataError(file, 0, 0, what + " not found (expected this file)");
    throw eng::DataError(file, 0, 0, what + " cannot be read: " + std::error_code(err, std::generic_category()).message());
  }
  if (S_ISDIR(st.st_mode)) throw eng::DataError(file, 0, 0, what + " is a directory (expected a text file)");
  if (!S_ISREG(st.st_mode)) throw eng::DataError(file, 0, 0, what + " is not a regular file (expected a text file)");
  if (uintmax_t(st.st_size) > kMaxFileBytes)
    throw eng::DataError(file, 0, 0,
                         what + " is " + std::to_string(st.st_size) + " bytes; a table holds at most " +
                             std::to_string(kMaxFileBytes) + " bytes");
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw eng::DataError(file, 0, 0, what + " cannot be read (check its permissions)");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // One byte more than the size is asked for: a read that stops at the size
  // has met the end (no second read to hear it); a file grown since its
  // size was read is read on, up to the bound.
  const size_t size = size_t(st.st_size);
  std::string text(size + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > kMaxFileBytes)
        throw eng::DataError(file, 0, 0, what + " is larger than " + std::to_string(kMaxFileBytes) + " bytes");
      text.resize(std::min(text.size() * 2, kMaxFileBytes + 1));
    }
    const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw eng::DataError(file, 0, 0, what + " cannot be read (check its permissions)");
    if (r == 0) break;
    got += size_t(r);
    if (got == size && text.size() == size + 1) break;
  }
  text.resize(got);
  return text;
}

namespace {
constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
/// True when one of the 8 bytes of `x` is 0.
constexpr bool anyZeroByte(uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; }

/// True when `s` is well-formed UTF-8 without a NUL byte (the faults the
/// exact pass below looks for, but without their place): plain ASCII a word
/// of eight bytes at a time, then each run of multi-byte sequences whole.
/// Most of the text table is translated text, so the runs matter.
bool cleanUtf8(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    if constexpr (std::endian::native == std::endian::little) {
      if (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        if (anyZeroByte(w)) return false;
        const uint64_t high = w & kHighs;
        if (high == 0) {
          i += 8;
          continue;
        }
        i += size_t(std::countr_zero(high)) / 8;  // to the first byte over 0x7F
      }
    }
    if (s[i] < 0x80) {  // the last few bytes, or any byte where words are not read
      if (s[i] == 0) return false;
      ++i;
      continue;
    }
    // A run of multi-byte sequences (a word of CJK or Cyrillic text); where
    // four bytes can be read, a sequence is checked on them at once.
    if constexpr (std::endian::native == std::endian::little) {
      while (i + 4 <= n && s[i] >= 0x80) {
        uint32_t q;
        std::memcpy(&q, s + i, sizeof q);
        const unsigned b = q & 0xFF, b1 = (q >> 8) & 0xFF;
        if ((q & 0xC0E0) == 0x80C0 && b >= 0xC2) {
          i += 2;
        } else if ((q & 0xC0C0F0) == 0x8080E0 && !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0)) {
          i += 3;
        } else {
          break;  // four bytes, or a fault: the exact steps below
        }
      }
    }
    while (i < n && s[i] >= 0x80) {
      const unsigned b = s[i];
      auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
      if (b < 0xC2) return false;  // a stray continuation byte, or an overlong lead
      if (b < 0xE0) {
        if (!cont(1)) return false;
        i += 2;
      } else if (b < 0xF0) {
        if (!cont(1) || !cont(2) || (b == 0xE0 && s[i + 1] < 0xA0) || (b == 0xED && s[i + 1] >= 0xA0)) return false;
        i += 3;
      } else {
        if (b > 0xF4 || !cont(1) || !cont(2) || !cont(3) || (b == 0xF0 && s[i + 1] < 0x90) ||
            (b == 0xF4 && s[i + 1] >= 0x90))
          return false;
        i += 4;
      }
    }
  }
  return true;
}

/// True when no line of `text` (cut at LF; a CR only shortens it) is longer
/// than `bound` bytes.
bool linesWithin(std::string_view text, size_t bound) {
  if (text.size() <= bound) return true;
  for (size_t start = 0;;) {
    const size_t lf = text.find('\n', start);
    if ((lf == std::string_view::npos ? text.size() : lf) - start > bound) return false;
    if (lf == std::string_view::npos) return true;
    start = lf + 1;
  }
}

/// True when none of the 8 bytes at `p` is NUL, CR, LF or above 0x7F.
bool plainAscii8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & kHighs) == 0 && !anyZeroByte(w) && !anyZeroByte(w ^ (kOnes * '\n')) && !anyZeroByte(w ^ (kOnes * '\r'));
}
}  // namespace

std::string DataTableManager::textFault(std::string_view text, int& line, int& column) {
  line = 1;
  column = 1;
  auto starts = [&](std::string_view p) { return text.substr(0, p.size()) == p; };
  if (starts("\xFF\xFE") || starts("\xFE\xFF"))
    return "the file is UTF-16 (it starts with a UTF-16 byte order mark); save it as UTF-8";
  if (starts("\xEF\xBB\xBF")) return "the file starts with a byte order mark; save it as UTF-8 without one";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // A clean text (every shipped table) is told apart quickly; a fault is
  // then looked for byte by byte, to name its line and column.
  if (cleanUtf8(s, n) && linesWithin(text, kMaxLineBytes)) {
    line = 0;
    column = 0;
    return "";
  }
  size_t lineStart = 0;
  for (size_t i = 0; i < n;) {
    // Runs of plain ASCII (no NUL, CR, LF or byte over 0x7F) eight bytes at a
    // time while the line stays within its bound; anything else byte by byte.
    while (i + 8 <= n && i + 7 - lineStart < kMaxLineBytes && plainAscii8(s + i)) i += 8;
    // Then plain ASCII and well-formed two- and three-byte sequences (most
    // translated text) in one tight loop; the rest goes the exact way below.
    while (i < n && i - lineStart < kMaxLineBytes) {
      const unsigned char b = s[i];
      if (b < 0x80) {
        if (b < 0x20 && b != '\t') break;
        ++i;
      } else if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
        i += 2;
      } else if (b >= 0xE0 && b < 0xF0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
                 !(b == 0xE0 && s[i + 1] < 0xA0) && !(b == 0xED && s[i + 1] >= 0xA0)) {
        i += 3;
      } else {
        break;
      }
    }
    if (i >= n) break;
    const unsigned char c = s[i];
    column = int(i - lineStart) + 1;
    if (c == '\n' || c == '\r') {
      // The CR of a CR LF pair does not count as a line of its own.
      if (!(c == '\r' && i + 1 < n && s[i + 1] == '\n')) ++line;
      lineStart = i + 1;
      ++i;
      continue;
    }
    if (i - lineStart >= kMaxLineBytes) {
      column = 0;
      return "line is longer than " + std::to_string(kMaxLineBytes) + " bytes (a table line holds a row of cells)";
    }
    if (c == 0) return "holds a NUL byte (binary data, or UTF-16 text); a table is UTF-8 text";
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    if (ok && len == 2) ok = c >= 0xC2;                                            // overlong
    if (ok && len == 3) ok = !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0);  // overlong, surrogate
    if (ok && len == 4) ok = !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90) && c <= 0xF4;
    if (!ok) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return std::string("byte ") + hex + " is not UTF-8 text; save the file as UTF-8";
    }
    i += len;
  }
  line = 0;
  column = 0;
  return "";
}

void DataTableManager::warn(const std::string& file, int line, int column, const std::string& text) {
  warnings.push_back({file, line, column, text});
  eng::logWarn("DATA", warnings.back().where());
}

void DataTableManager::init() {
  loadAndValidate();
  if (!errors.empty()) throw errors.front();
  eng::log("DATA", "loaded ", localTable.size(), " texts, ", gunTable.size(), " guns, ", enemyTable.size(),
           " enemies, ", cityTable.size(), " cities, ", killTable.size(), " bounties");
}

template <class Row>
void DataTableManager::loadTable(DataTable<Row>& into, const char* name) {
  const size_t before = errors.size();
  std::string file = std::string("data/") + name;
  try {
    into = makeTable<Row>(name);
    return;
  } catch (const eng::DataError& e) {
    // Row errors are recorded as they are found; reading errors are not yet.
    if (errors.size() == before) errors.push_back(e);
    return;
  } catch (const std::bad_alloc&) {
    errors.emplace_back(file, 0, 0, "table '" + std::string(name) + "' does not fit in memory");
  } catch (const std::exception& e) {  // a filesystem error the checks above did not foresee
    errors.emplace_back(file, 0, 0, "table '" + std::string(name) + "' cannot be read: " + e.what());
  }
  into.clear();
}

void DataTableManager::loadAndValidate() {
  const bool collect = collectErrors;
  collectErrors = true;
  errors.clear();
  warnings.clear();
  loadTable(localTable, "local");
  loadTable(gunTable, "gun");
  loadTable(enemyTable, "enemy");
  loadTable(petTable, "pet");
  loadTable(talentPetTable, "talentPet");
  loadTable(talentGunTable, "talentGun");
  loadTable(talentHeroTable, "talentHero");
  loadTable(heroTable, "hero");
  loadTable(cityTable, "city");
  loadTable(killTable, "kill");
  // The cities' lists are read once, for their own check and for the checks across tables.
  const CityLists lists = cityTable.loaded() ? readCityLists() : CityLists{};
  if (enemyTable.loaded() && cityTable.loaded()) {
    try {
      checkLists(lists);
    } catch (const eng::DataError& e) {
      errors.push_back(e);
    }
  }
  validateWith(cityTable.loaded() ? &lists : nullptr);
  collectErrors = collect;
}

namespace {
constexpr const char* kListColumns[] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
}  // namespace

DataTableManager::CityLists DataTableManager::readCityLists() {
  CityLists lists;
  lists.starts.reserve(cityTable.size() * CityLists::kLists + 1);
  lists.entries.reserve(cityTable.size() * 32);
  for (const ModelCity& c : cityTable) {
    auto read = [&](const std::string& list) {
      lists.starts.push_back(uint32_t(lists.entries.size()));
      tables::readEnemyList(list, lists.entries);
    };
    read(c.boss);
    read(c.elite);
    for (int n = 1; n <= 7; ++n) read(c.pList(n));
  }
  lists.starts.push_back(uint32_t(lists.entries.size()));
  return lists;
}

void DataTableManager::check() { checkLists(readCityLists()); }

void DataTableManager::checkLists(const CityLists& lists) {
  const auto& head = ModelCity::TableHead;
  // Column numbers of the lists, found once (the header is the same for every row).
  const int bossColumn = headColumn(head, "boss"), eliteColumn = headColumn(head, "elite");
  int listColumn[7];
  for (int n = 0; n < 7; ++n) listColumn[n] = headColumn(head, kListColumns[n]);
  const std::string& file = cityTable.file();
  // A malformed list stops the check at once, unless every error is collected.
  auto guarded = [](auto&& f) {
    try {
      f();
    } catch (const eng::DataError& e) {
      if (!collectErrors) throw;
      errors.push_back(e);
    }
  };
  size_t row = 0;
  for (const ModelCity& c : cityTable) {
    const size_t i = row++;
    const int line = cityTable.lineOf(c.id);
    auto at = [&](const char* col, int column) { return Where{file, line, column, col}; };
    // An enemy whose hit points come out at 0 or below here could never be
    // killed (hits on an enemy without hit points are ignored), so the city
    // could never be passed.
    const Where* where = nullptr;
    const std::function<void(int)> lifeCheck = [&](int enemyId) {
      const ModelEnemy* e = enemyTable.find(enemyId);
      if (!e || double(e->hp) * c.bossLife > kHpOffset) return;
      errors.emplace_back(std::string(where->file), where->line, where->column,
                          "enemy " + std::to_string(enemyId) + " has no hit points in city " + std::to_string(c.id) +
                              " (hp x bossLife must be above 8); it could never be killed");
    };
    const Where boss = at("boss", bossColumn), elite = at("elite", eliteColumn);
    where = &boss;
    guarded([&] { checkEnemyAt(lists.begin(i, 0), lists.end(i, 0), c.boss, true, false, boss, lifeCheck); });
    guarded([&] { checkEnemyAt(lists.begin(i, 1), lists.end(i, 1), c.elite, false, true, elite); });
    if (!c.elite.empty() && c.elite.find_first_not_of('#') != std::string::npos) {
      where = &elite;
      if (!enemyTable.contains(kEliteStatsRow))
        errors.emplace_back(std::string(file), line, eliteColumn,
                            "city " + std::to_string(c.id) + " has elites, which fight with enemy row " +
                                std::to_string(kEliteStatsRow) + ", but the enemy table has no row " +
                                std::to_string(kEliteStatsRow));
      lifeCheck(kEliteStatsRow);  // every elite fights with the statistics of this row
    }
    for (int n = 1; n <= 7; ++n) {
      const Where list = at(kListColumns[n - 1], listColumn[n - 1]);
      where = &list;
      guarded([&] {
        checkEnemyAt(lists.begin(i, n + 1), lists.end(i, n + 1), c.pList(n), false, false, list, lifeCheck);
      });
    }
  }
}

void DataTableManager::checkEnemy(const std::string& enemyStr, bool isBoss, bool isElite) {
  const std::string& file = cityTable.file();
  std::vector<tables::ListEntry> entries;
  tables::readEnemyList(enemyStr, entries);
  checkEnemyAt(entries.data(), entries.data() + entries.size(), enemyStr, isBoss, isElite,
               Where{file.empty() ? std::string_view("city") : std::string_view(file), 0, 0, ""});
}

void DataTableManager::checkEnemyAt(const tables::ListEntry* first, const tables::ListEntry* last,
                                    std::string_view enemyStr, bool isBoss, bool isElite, const Where& at,
                                    const std::function<void(int)>& onEnemy) {
  if (first == last) return;
  const size_t expected = isBoss ? 4 : 3;
  const char* shape = isBoss ? "birth point, enemy id, attack mode, poison type"
                             : (isElite ? "elite model, attack mode, poison type" : "enemy id, attack mode, poison type");
  auto col = [&] { return at.columnName.empty() ? std::string() : "column '" + std::string(at.columnName) + "' "; };
  // Logged in these words; kept as an error too, since the game cannot play
  // a list that names an enemy it does not have (an empty city, a boss that
  // never comes) or an attack it does not know.
  auto report = [&](const std::string& text) {
    eng::logError("DATA", text);
    std::string where = at.columnName.empty() ? std::string()
                                              : " (column '" + std::string(at.columnName) + "': '" +
                                                    std::string(enemyStr.substr(0, 80)) +
                                                    (enemyStr.size() > 80 ? "...')" : "')");
    errors.emplace_back(std::string(at.file), at.line, at.column, text + where);
  };
  for (const tables::ListEntry* e = first; e != last; ++e) {
    if (!e->whole())
      throw eng::DataError(std::string(at.file), at.line, at.column,
                           col() + "entry '" + std::string(e->text) + "': '" + std::string(e->badPart) +
                               "' is not a whole number (each entry is " + shape + ")");
    if (e->count != expected)
      throw eng::DataError(std::string(at.file), at.line, at.column,
                           col() + "entry '" + std::string(e->text) + "' has " + std::to_string(e->count) + " values, expected " +
                               std::to_string(expected) + " (" + shape + ")");
    const int* v = e->v;
    size_t k = 0;
    if (isBoss) {
      if (v[0] < 1) report("Invalid boss birth point " + std::to_string(v[0]) + " (birth points count from 1)");
      k = 1;  // the born point number is not checked against the enemy table
    }
    const int id = v[k], mode = v[k + 1], poison = v[k + 2];
    bool idOk = isElite ? (id >= kEliteModelMin && id <= kEliteModelMax) : enemyTable.contains(id);
    if (!idOk) report("Invalid enemy id " + std::to_string(id));
    if (mode < 0 || mode > kAtkModeMax) report(std::to_string(id) + " Invalid atkMode " + std::to_string(mode));
    if (poison < 0 || poison > kPoisonMax) report(std::to_string(id) + " Invalid atkP   " + std::to_string(poison));
    if (onEnemy && !isElite) onEnemy(id);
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

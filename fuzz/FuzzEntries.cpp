/*
 * Feeds arbitrary bytes to the readers of data tables, table directories, stored profiles, scenes
 * and templates, and aborts when a rule that must hold for any input is broken. For a single
 * table, profile or scene the first byte picks the mode and the rest is the text; the multi-file
 * entries cut the input into several files instead. Data errors are an accepted outcome, though
 * the table entries also check what they name. The entries share process-wide state (static
 * tables, asset roots, scratch directory), so each sets up what it depends on before reading the
 * input.
 */
#include "fuzz/FuzzEntries.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "tables/CheckData.h"
#include "tables/DataTableManager.h"

namespace fs = std::filesystem;

namespace fuzzentry {

// Aborts instead of throwing, so no catch block in the entries can swallow a fault.
void fail(const std::string& what) {
  std::fprintf(stderr, "FUZZ FAULT: %s\n", what.c_str());
  std::abort();
}

namespace {

// Inputs longer than this are cut: the readers are linear and big inputs only slow the search.
constexpr size_t kMaxInput = 256 * 1024;
// Passed to the parser as the file name, so an error about the fuzzed text can be recognised by
// it.
const std::string kTableFile = "fuzz.txt";

// Skips the mode byte and returns a view into the caller's buffer, which must outlive it. One byte
// or none gives an empty text; the test also keeps size - 1 from wrapping at 0.
std::string_view body(const uint8_t* data, size_t size) {
  if (size <= 1) return {};
  return {reinterpret_cast<const char*>(data + 1), std::min(size - 1, kMaxInput)};
}

/// A scratch directory for this process, removed at exit.
const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side out of each other's files.
    fs::path d = base / ("fc-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch(), ec);
    });
    return d;
  }();
  return dir;
}

void quietOnce() {
  // The static's initialiser runs on the first call only. The variable just has to exist, whatever
  // its value, to keep the log on.
  static bool done = [] {
    if (!std::getenv("FC_FUZZ_VERBOSE")) eng::setLogToStderr(false);
    return true;
  }();
  (void)done;
}

// --- tables -------------------------------------------------------------------

struct ShippedTables {
  DataTable<ModelCity> city;
  DataTable<ModelEnemy> enemy;
};

/// The shipped city and enemy tables, so a fuzzed one is checked against the real other half.
const ShippedTables& shippedTables() {
  // Loads through the manager, copies two tables out and empties the manager again. The copies
  // survive later resets, but the first call wipes whatever the manager held, so it has to come
  // before an entry fills it.
  static const ShippedTables t = [] {
    ShippedTables s;
    eng::Resources::useDefaultRoots();
    DataTableManager::reset();
    DataTableManager::init();
    s.city = DataTableManager::cityTable;
    s.enemy = DataTableManager::enemyTable;
    DataTableManager::reset();
    return s;
  }();
  return t;
}

template <class Row>
void parseOnly(std::string_view text) {
  (void)DataTableManager::parseTable<Row>(text, kTableFile);
}

// Every error names a file a reader can open: the fuzzed table, or the
// shipped city table when the enemy references are checked against it.
void checkDataError(const eng::DataError& e) {
  const std::string& f = e.file();
  // Only the last 8 characters are compared, so the directory in front doesn't matter. The length
  // test comes first because size() - 8 would wrap on a shorter name.
  bool shippedCity = f.size() >= 8 && f.compare(f.size() - 8, 8, "city.txt") == 0;
  if (f != kTableFile && !shippedCity) fail("data error names '" + e.file() + "', not the table read: " + e.what());
}

}  // namespace

int table(const uint8_t* data, size_t size) {
  quietOnce();
  const ShippedTables& shipped = shippedTables();
  if (size == 0) return 0;
  std::string_view text = body(data, size);
  DataTableManager::reset();
  // The top bit picks the reporting mode and the whole byte modulo 10 picks the table, so both
  // modes reach all ten. For example, 0x02 parses enemies without collecting, while 0x82 (130)
  // parses the local table and collects.
  DataTableManager::collectErrors = (data[0] & 0x80) != 0;  // both reporting modes
  try {
    switch (data[0] % 10) {
      case 0: parseOnly<ModelLocal>(text); break;
      case 1: parseOnly<ModelGun>(text); break;
      case 2:
        // The cross-check needs both tables, so the fuzzed enemies are paired with the shipped
        // cities; case 8 does the reverse. If the parse throws, the check is skipped.
        DataTableManager::enemyTable = DataTableManager::parseTable<ModelEnemy>(text, kTableFile);
        DataTableManager::cityTable = shipped.city;
        DataTableManager::check();
        break;
      case 3: parseOnly<ModelPet>(text); break;
      case 4: parseOnly<ModelTalentPet>(text); break;
      case 5: parseOnly<ModelTalentGun>(text); break;
      case 6: parseOnly<ModelTalentHero>(text); break;
      case 7: parseOnly<ModelHero>(text); break;
      case 8:
        DataTableManager::cityTable = DataTableManager::parseTable<ModelCity>(text, kTableFile);
        DataTableManager::enemyTable = shipped.enemy;
        DataTableManager::check();
        break;
      case 9: parseOnly<ModelKill>(text); break;
    }
  } catch (const eng::DataError& e) {
    checkDataError(e);
  }
  // Errors may arrive as an exception or in this list, depending on the mode, so both routes get
  // the same check.
  for (const eng::DataError& e : DataTableManager::errors) checkDataError(e);
  DataTableManager::reset();
  return 0;
}

// --- a whole data directory ----------------------------------------------------

namespace {

// The order matters: the position here links a piece of the input, its file name and its shipped
// text in dataDir.
constexpr const char* kTableNames[] = {"local",      "gun",       "enemy",      "pet",  "talentPet",
                                       "talentGun",  "talentHero", "hero",      "city", "kill"};
constexpr char kPieceEnd = '\x1e';

/// Cuts `in` at every 0x1E (at most `most` pieces; the last takes the rest).
std::vector<std::string_view> pieces(std::string_view in, size_t most) {
  std::vector<std::string_view> out;
  // Stops one short of the limit so that the last piece keeps any further separators: three parts
  // with a limit of 2 give the first part and then the other two, still joined. There is always at
  // least one piece, even for empty input.
  while (out.size() + 1 < most) {
    size_t at = in.find(kPieceEnd);
    if (at == std::string_view::npos) break;
    out.push_back(in.substr(0, at));
    in.remove_prefix(at + 1);
  }
  out.push_back(in);
  return out;
}

std::string readAll(const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) fail("cannot read " + p.string());
  std::string s;
  char buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
  std::fclose(f);
  return s;
}

/// The shipped tables, read once.
const std::vector<std::string>& shippedTexts() {
  static const std::vector<std::string> t = [] {
    eng::Resources::useDefaultRoots();
    std::vector<std::string> out;
    for (const char* n : kTableNames) out.push_back(readAll(eng::Resources::textFile(std::string("data/") + n)));
    return out;
  }();
  return t;
}

// Declared early because dataDir needs it before its definition further down.
void writeFile(const fs::path& p, std::string_view text);

}  // namespace

int dataDir(const uint8_t* data, size_t size) {
  quietOnce();
  const std::vector<std::string>& shipped = shippedTexts();
  // Set on each run because the scene entries point the roots at their own directory.
  eng::Resources::useDefaultRoots();  // scene names and templates as shipped
  const fs::path dir = scratch() / "data";
  std::error_code ec;
  // An earlier input may have left a directory or a link under a table's name, so the whole
  // directory is rebuilt.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::string_view in(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
  std::vector<std::string_view> parts = pieces(in, 10);
  for (size_t k = 0; k < 10; ++k) {
    const fs::path f = dir / (std::string(kTableNames[k]) + ".txt");
    // Tables without a piece count as "=", so a short input changes only the first ones.
    std::string_view piece = k < parts.size() ? parts[k] : std::string_view("=");
    // "=" writes the shipped text. Byte 0x1F followed by M leaves the file missing, by D puts a
    // directory in its place, and by L makes a link to itself that can't be opened. Anything else
    // is the file's content.
    if (piece == "=") writeFile(f, shipped[k]);
    else if (piece == "\x1fM") continue;
    else if (piece == "\x1f" "D") fs::create_directories(f);
    else if (piece == "\x1fL") fs::create_symlink(f, f);
    else writeFile(f, piece);
  }
  // --check-data's pass ...
  CheckDataResult r = checkData(dir.string());
  if ((r.exitCode == 0) != r.errors.empty()) fail("check-data exit code does not follow its errors");
  for (const std::string& e : r.errors)
    if (e.rfind(dir.string(), 0) != 0) fail("check-data error names no table of the directory: " + e);
  // ... and the boot's: the same verdict and the same first error.
  DataTableManager::reset();
  DataTableManager::setSourceDir(dir);
  std::string bootError;
  try {
    DataTableManager::init();
  } catch (const eng::DataError& e) {
    bootError = e.what();
  }
  if (r.errors.empty() != bootError.empty())
    fail("boot and check-data disagree: boot '" + bootError + "', check-data " + std::to_string(r.errors.size()) +
         " error(s)" + (r.errors.empty() ? "" : ", first '" + r.errors.front() + "'"));
  // The boot stops at its first error, so that message must equal the first one the checker lists.
  // The list can't be empty here, since the test above has already aborted on that disagreement.
  if (!bootError.empty() && bootError != r.errors.front())
    fail("boot stops on '" + bootError + "' but check-data's first error is '" + r.errors.front() + "'");
  DataTableManager::reset();
  return 0;
}

// --- stored profile -------------------------------------------------------------

namespace {

eng::Prefs& profileStore() {
  // One store is opened on first use and shared by all inputs of the process, so profile has to
  // empty it after each one.
  static eng::Prefs* p = [] {
    auto* s = new eng::Prefs();
    if (s->open((scratch() / "prefs.db").string()) != eng::PrefsStatus::Ok) fail("cannot open a scratch store");
    return s;
  }();
  return *p;
}

void checkRanges(const ActorInfo& a) {
  auto in = [](int v, int lo, int hi, const char* what) {
    if (v < lo || v > hi) fail(std::string("loaded ") + what + " " + std::to_string(v) + " outside its range");
  };
  in(a.mapH, 0, 2, "mapH");
  const Hero* parts[] = {&a.hero, &a.gun, &a.pet};
  // Runs parallel to the array above: the same index gives a part and its highest stage. Both ends
  // of each range are allowed; stages start at 1 and talent ranks at 0.
  const int maxStage[] = {StoreManager::MAX_HERO_STAGE, StoreManager::MAX_GUN_STAGE, StoreManager::MAX_PET_STAGE};
  for (int i = 0; i < 3; ++i) {
    in(parts[i]->id, 1, maxStage[i], "stage");
    for (int r : {parts[i]->s1, parts[i]->s2, parts[i]->s3, parts[i]->s4, parts[i]->s5})
      in(r, 0, StoreManager::MAX_TALENT_RANK, "talent rank");
  }
}

}  // namespace

int profile(const uint8_t* data, size_t size) {
  quietOnce();
  if (size == 0) return 0;
  std::string_view in = body(data, size);
  eng::Prefs& st = profileStore();
  StoreManager::reset();
  StoreManager::useStore(&st);
  // With the low bit set the text is stored encrypted, so mutations can reach the code behind
  // decryption; otherwise the raw bytes are stored as they are.
  std::string stored = (data[0] & 1) ? StoreManager::EncryptDES(std::string(in), StoreManager::MD5_KEY)
                                     : std::string(in);
  st.set(StoreManager::STORE_KEY_ACTOR, stored);
  StoreManager::load();
  checkRanges(StoreManager::actorInfo);
  // What was loaded (and clamped) must come back unchanged from a save.
  const std::string first = StoreManager::toJson(StoreManager::actorInfo);
  if (!StoreManager::saveActor()) fail("saving a loaded profile failed");
  // Dropping the state in memory makes the second load take the profile from the store, so the
  // comparison covers what was really written.
  StoreManager::reset();
  StoreManager::useStore(&st);
  StoreManager::load();
  // Checked only after the second load: the first reads fuzzed data and may rightly complain,
  // while this one reads what saveActor wrote.
  if (!StoreManager::pendingUnreadableNotice.empty()) fail("a profile the game wrote does not load cleanly");
  const std::string second = StoreManager::toJson(StoreManager::actorInfo);
  if (first != second) fail("profile changed across save and load:\n" + first + "\n" + second);
  // Leaves the shared store without keys, so the next input doesn't see this one's profile.
  for (const std::string& k : st.keys()) st.remove(k);
  StoreManager::reset();
  return 0;
}

// --- scenes and templates --------------------------------------------------------

namespace {

/// An asset root that shows the shipped assets plus one writable scene and one
/// writable template, so fuzzed files can refer to the shipped templates.
struct SceneRoot {
  fs::path root;
  fs::path sceneFile;
  fs::path templateFile;
};

const SceneRoot& sceneRoot() {
  static const SceneRoot r = [] {
    eng::Resources::useDefaultRoots();
    // Read before setRoots below replaces it, as this is the directory the links point to.
    fs::path real = eng::Resources::assetRoot();
    SceneRoot s;
    s.root = scratch() / "assets";
    fs::create_directories(s.root / "scenes");
    fs::create_directories(s.root / "prefabs" / "Fuzz");
    for (const auto& e : fs::directory_iterator(real)) {
      std::string n = e.path().filename().string();
      if (n == "scenes" || n == "prefabs") {
        // These two directories are real and only their entries are links, so new files can be
        // added beside the shipped ones. The names written later must not match a linked entry,
        // because a write would follow the link into the shipped file.
        for (const auto& f : fs::directory_iterator(e.path())) fs::create_symlink(f.path(), s.root / n / f.path().filename());
      } else {
        fs::create_symlink(e.path(), s.root / n);
      }
    }
    s.sceneFile = s.root / "scenes" / "fuzz.json";
    s.templateFile = s.root / "prefabs" / "Fuzz" / "input.json";
    eng::Resources::setRoots(s.root, eng::Resources::builtRoot());
    return s;
  }();
  return r;
}

void writeFile(const fs::path& p, std::string_view text) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) fail("cannot write " + p.string());
  // An empty view may have a null data pointer, so nothing is written for it and the file is just
  // left empty.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) fail("short write " + p.string());
  std::fclose(f);
}

}  // namespace

// The scene entries' common start: assets from the fuzz root, the shipped tables (game
// components read them when they wake; another entry may have emptied them), no kept
// scene, time and randomness from zero.
namespace {
void startFromScratch(const SceneRoot& r) {
  eng::Resources::setRoots(r.root, eng::Resources::builtRoot());
  if (DataTableManager::cityTable.size() == 0) DataTableManager::init();
  // Inputs reuse the same file names, so a scene kept from an earlier one could be served in place
  // of the file just written.
  eng::SceneIO::clearCache();
  eng::Time::reset();
  eng::Random::seed(1);
}
}  // namespace

int scene(const uint8_t* data, size_t size) {
  quietOnce();
  const SceneRoot& r = sceneRoot();
  if (size == 0) return 0;
  // An even first byte loads the text as a scene, an odd one as a template.
  const bool isScene = (data[0] & 1) == 0;
  writeFile(isScene ? r.sceneFile : r.templateFile, body(data, size));
  startFromScratch(r);
  {
    // The inner block destroys the world before the cache is cleared. Only data and resource
    // errors are caught; any other exception leaves the function.
    auto world = std::make_unique<eng::World>();
    try {
      if (isScene) eng::SceneIO::buildScene(*world, "fuzz");
      else eng::SceneIO::instantiate(*world, "Prefabs/Fuzz/input", nullptr, nullptr, nullptr);
      // A few frames are run so that the built objects are also stepped, not only read.
      for (int i = 0; i < 3; ++i) world->step(1.0f / 55);
    } catch (const eng::DataError&) {
    } catch (const eng::ResourceError&) {
    }
  }
  eng::SceneIO::clearCache();
  return 0;
}

int sceneFiles(const uint8_t* data, size_t size) {
  quietOnce();
  const SceneRoot& r = sceneRoot();
  constexpr size_t kTemplates = 4;
  std::string_view in(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
  std::vector<std::string_view> parts = pieces(in, 1 + kTemplates);
  const fs::path scene = r.root / "scenes" / "fuzzfiles.json";
  // The first piece always exists, so an empty input writes an empty scene file.
  writeFile(scene, parts[0]);
  // Files 1 to 4 take the remaining pieces, and those without one are removed, so a scene can't
  // pick up a template left by an earlier input.
  for (size_t k = 1; k <= kTemplates; ++k) {
    const fs::path t = r.root / "prefabs" / "Fuzz" / (std::to_string(k) + ".json");
    if (k < parts.size()) writeFile(t, parts[k]);
    else fs::remove(t);
  }
  startFromScratch(r);
  {
    auto world = std::make_unique<eng::World>();
    try {
      world->loadSceneNow("fuzzfiles");
      // Each supplied template is also built directly, so it is exercised even when the scene
      // doesn't refer to it.
      for (size_t k = 1; k < parts.size(); ++k) world->instantiate("Prefabs/Fuzz/" + std::to_string(k), {}, {}, nullptr);
      for (int i = 0; i < 3; ++i) world->step(1.0f / 55);
    } catch (const eng::DataError&) {
    } catch (const eng::ResourceError&) {
    }
  }
  eng::SceneIO::clearCache();
  return 0;
}

}  // namespace fuzzentry

// Replays, through the same entry points as the fuzz targets, every input the
// fuzzers found faults with (tests/fixtures/fuzz/<target>/) and the seed
// corpora made from the shipped files (fuzz/corpus/<target>/). An entry aborts
// on a fault, so a returning call is a pass. Then checks the fixed behaviour
// of those inputs directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "platform/Json.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "support/TempDir.h"
#include "tables/DataTableManager.h"
#include "tables/TableText.h"

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> inputs(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
  const char* name;
  Entry entry;
};
const Target kTargets[] = {
    {"table", fuzzentry::table},
    {"profile", fuzzentry::profile},
    {"scene", fuzzentry::scene},
    {"datadir", fuzzentry::dataDir},
    {"scenefiles", fuzzentry::sceneFiles},
};

class FuzzRegress : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    DataTableManager::reset();
    StoreManager::reset();
    eng::SceneIO::clearCache();
    eng::Resources::useDefaultRoots();
    eng::Time::reset();
  }
};

}  // namespace

// Every saved fault input and every seed goes through its reader without a fault.
TEST_F(FuzzRegress, SavedInputsAndSeedsReplayCleanly) {
  size_t faults = 0;
  for (const Target& t : kTargets) {
    for (const fs::path& dir : {fs::path(FC_TEST_FIXTURES) / "fuzz" / t.name, fs::path(FC_SOURCE_DIR) / "fuzz/corpus" / t.name}) {
      std::vector<fs::path> files = inputs(dir);
      EXPECT_FALSE(files.empty() && dir.parent_path().filename() == "corpus") << "no seeds in " << dir;
      for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        std::string bytes = readBytes(f);
        EXPECT_EQ(t.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        if (dir.parent_path().filename() == "fuzz") ++faults;
      }
      resetAll();
    }
  }
  EXPECT_GT(faults, 0u) << "the saved fault inputs are missing";
}

// A number beyond a double fails as a located parse error, in every JSON reader.
TEST_F(FuzzRegress, NumberBeyondADoubleIsALocatedParseError) {
  struct Case {
    const char* text;
    int line, column;
  };
  const Case cases[] = {
      {"{\"coin\":1e3001}", 1, 9},
      {"[1,\n -2e400]", 2, 2},
      {"{\"s\":\"9e999\",\"n\":1e999}", 1, 18},  // the one inside a string is not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Json j;
    eng::Json::ParseResult r = eng::Json::parse(c.text, j);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
    EXPECT_NE(r.error.find("out of range"), std::string::npos) << r.error;
  }
  eng::Json j;
  EXPECT_TRUE(eng::Json::parse("{\"tiny\":1e-999,\"big\":1e308}", j).ok);  // underflow reads as 0; 1e308 fits
}

// A stored profile whose JSON holds such a number: kept aside, a new profile is played.
TEST_F(FuzzRegress, StoredProfileWithAnOverflowingNumberStartsANewProfile) {
  TempDir dir;
  eng::Prefs prefs;
  ASSERT_EQ(prefs.open(dir.file("prefs.db")), eng::PrefsStatus::Ok);
  StoreManager::useStore(&prefs);
  prefs.set(StoreManager::STORE_KEY_ACTOR,
            StoreManager::EncryptDES("{\"coin\":5,\"m_hp\":1e3001,\"city\":9}", StoreManager::MD5_KEY));
  StoreManager::load();
  EXPECT_FALSE(StoreManager::pendingUnreadableNotice.empty());
  EXPECT_EQ(StoreManager::actorInfo.city, 1);
  EXPECT_EQ(StoreManager::actorInfo.coin, ActorInfo{}.coin);
  EXPECT_EQ(prefs.keys(StoreManager::STORE_KEY_ACTOR + ".unreadable.").size(), 1u);
}

// A scene file with such a number stops with file, line and column.
TEST_F(FuzzRegress, SceneWithAnOverflowingNumberIsADataError) {
  TempDir dir;
  fs::create_directories(fs::path(dir.file("assets")) / "scenes");
  std::ofstream(fs::path(dir.file("assets")) / "scenes" / "big.json") << "{\"name\":\"big\",\n\"nodes\":[{\"position\":[0,1e999,0]}]}";
  eng::Resources::setRoots(dir.file("assets"), dir.file("assets"));
  eng::World w;
  try {
    eng::SceneIO::buildScene(w, "big");
    FAIL() << "no error";
  } catch (const eng::DataError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.column(), 25);
    EXPECT_NE(std::string(e.what()).find("scenes/big.json"), std::string::npos) << e.what();
  }
}

// Scene render settings of the wrong type stop with the file and the member, not a crash.
TEST_F(FuzzRegress, SceneRenderSettingsOfTheWrongTypeAreDataErrors) {
  struct Case {
    const char* render;
    const char* member;
  };
  const Case cases[] = {
      {"{\"ambient\":[\"a\",1,1]}", "render.ambient"},
      {"{\"skyColor\":[1,1]}", "render.skyColor"},
      {"{\"fog\":\"yes\"}", "render.fog"},
      {"{\"fogEnd\":null}", "render.fogEnd"},
      {"7", "render"},
  };
  TempDir dir;
  fs::path scenes = fs::path(dir.file("assets")) / "scenes";
  fs::create_directories(scenes);
  eng::Resources::setRoots(dir.file("assets"), dir.file("assets"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.render);
    std::ofstream(scenes / "r.json") << "{\"name\":\"r\",\"render\":" << c.render << ",\"nodes\":[]}";
    eng::SceneIO::clearCache();
    eng::World w;
    try {
      eng::SceneIO::buildScene(w, "r");
      ADD_FAILURE() << "no error";
    } catch (const eng::DataError& e) {
      EXPECT_NE(std::string(e.what()).find("scenes/r.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.member), std::string::npos) << e.what();
    }
  }
  // Well-typed settings still build.
  std::ofstream(scenes / "r.json") << "{\"name\":\"r\",\"render\":{\"ambient\":[0.1,0.2,0.3],\"fog\":true,"
                                      "\"fogEnd\":50,\"skyColor\":[1,1,1,0.5]},\"nodes\":[]}";
  eng::SceneIO::clearCache();
  eng::World w;
  EXPECT_NO_THROW(eng::SceneIO::buildScene(w, "r"));
}

// A 1-byte table input leaves an empty text, which the line cutter must not hand to memchr.
TEST_F(FuzzRegress, AnEmptyTableTextIsAnEmptyTableError) {
  EXPECT_TRUE(tables::cutLines(std::string_view()).empty());
  EXPECT_TRUE(tables::cutLines(std::string_view("\r\n\n")).empty());
  try {
    DataTableManager::parseTable<ModelGun>(std::string_view(), "gun.txt");
    FAIL() << "no error";
  } catch (const eng::DataError& e) {
    EXPECT_EQ(std::string(e.what()), "gun.txt: table is empty (expected three header lines: column names, types, keys)");
  }
}

// The tables shipped in assets/data: they load cleanly, hold every text the
// game shows in all eleven languages, and fit the scenes and the campaign.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/TextIds.h"
#include "platform/Json.h"
#include "tables/DataTableManager.h"

namespace {

// FC_SOURCE_DIR must be a string literal macro, since it is joined to the text after it at compile
// time; the same holds where script paths are built below.
const std::string kData = FC_SOURCE_DIR "/assets/data";

/// Runs a shell command, returns its exit status and standard output.
int run(const std::string& cmd, std::string& out) {
  // Returns -1 when the command could not be started or did not exit normally, for instance when a
  // signal ended it. A program the shell cannot find gives the shell's own status, 127.
  out.clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the command, so it comes after the loop has emptied the pipe; a command with
  // much output would otherwise block on a full pipe.
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Loads the shipped tables anew for each TEST_F, because DataTableManager keeps them in static
// state. Tests that only run an outside program use TEST with suite names of their own, as
// GoogleTest does not allow TEST and TEST_F in one suite.
class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override {
    DataTableManager::reset();
    DataTableManager::setSourceDir(kData);
    DataTableManager::init();
  }
  // Drops both the source directory and the tables, so that later tests in the same binary do not
  // start with the shipped data.
  void TearDown() override {
    DataTableManager::setSourceDir({});
    DataTableManager::reset();
  }
};

TEST(ShippedData_CheckData, LoadsWithExitZeroAndNoWarning) {
  std::string out;
  // Standard error is merged into the output so the searches below see messages from both streams.
  // The quotes keep paths with spaces whole.
  int code = run(std::string("'") + FC_GAME_BINARY + "' --check-data '" + kData + "' 2>&1", out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  // The two searches before this also pass on empty output; requiring the summary line shows that
  // the check ran to its end.
  EXPECT_NE(out.find("0 error(s), 0 warning(s)"), std::string::npos) << out;
}

TEST(ShippedData_Generator, FilesMatchTheirSources) {
  std::string out;
  if (run("command -v python3 >/dev/null 2>&1", out) != 0) GTEST_SKIP() << "python3 not installed";
  int code = run("python3 '" FC_SOURCE_DIR "/tools/tables/gen_tables.py' --check 2>&1", out);
  EXPECT_EQ(code, 0) << "assets/data or src/core/TextIds.h edited by hand? " << out;
}

TEST(ShippedData_Balance, ASensibleSpenderFinishesAllCities) {
  std::string out;
  if (run("command -v python3 >/dev/null 2>&1", out) != 0) GTEST_SKIP() << "python3 not installed";
  int code = run("python3 '" FC_SOURCE_DIR "/tools/tables/balance.py' '" + kData + "' 2>&1", out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("all 44 cities finishable"), std::string::npos) << out;
}

// Each language's cell of `row`, in language id order 1..11.
std::vector<std::string_view> cells(const ModelLocal& row) {
  // The views point into the row's text, so use them only while the table stays loaded.
  std::vector<std::string_view> v;
  for (int lan = 1; lan <= 11; ++lan) v.push_back(row.text(lan));
  return v;
}

// Counts matches that do not overlap: the search resumes after each match, so "aa" occurs once in
// "aaa". `what` must not be empty, or the search would never advance.
size_t count(std::string_view s, std::string_view what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string_view::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

TEST_F(ShippedData, Texts_EveryIdTheGameUsesHasItsTextInAllElevenLanguages) {
  const auto& local = DataTableManager::localTable;
  for (int id : TextIds::ALL) {
    const ModelLocal* row = local.find(id);
    ASSERT_NE(row, nullptr) << "text " << id;
    const std::string_view en = row->en;
    int lan = 1;
    for (std::string_view t : cells(*row)) {
      EXPECT_FALSE(t.empty()) << "text " << id << " language " << lan;
      // A translation keeps the value slot and the colour tags of the English text.
      EXPECT_EQ(count(t, "S%"), count(en, "S%")) << "text " << id << " language " << lan;
      EXPECT_EQ(count(t, "<color="), count(en, "<color=")) << "text " << id << " language " << lan;
      // Compares numbers of tags only, not their order. "<color=" does not match inside
      // "</color>", so the two counts stay separate.
      EXPECT_EQ(count(t, "<color="), count(t, "</color>")) << "text " << id << " language " << lan;
      ++lan;
    }
  }
  // Every row of the table is one the game uses (no stray or misnumbered rows).
  std::set<int> used(std::begin(TextIds::ALL), std::end(TextIds::ALL));
  for (const ModelLocal& row : local) EXPECT_TRUE(used.count(row.id)) << "row " << row.id << " is not in TextIds::ALL";
}

TEST_F(ShippedData, Texts_RowOneNamesEachLanguageInItself) {
  const ModelLocal& names = DataTableManager::localTable.at(TextIds::LANGUAGE_NAME);
  const char* expected[] = {"English",  "简体中文", "繁體中文", "日本語",   "Русский", "Español",
                            "Português", "Deutsch", "Italiano", "Français", "Türkçe"};
  for (int lan = 1; lan <= 11; ++lan) EXPECT_EQ(names.text(lan), expected[lan - 1]) << "language " << lan;
}

TEST_F(ShippedData, Texts_NumberedRulesCoverTheTables) {
  const auto& local = DataTableManager::localTable;
  for (const ModelCity& c : DataTableManager::cityTable)
    EXPECT_TRUE(local.contains(TextIds::chapterName(c.chapter))) << "chapter " << c.chapter;
  for (const ModelHero& h : DataTableManager::heroTable)
    EXPECT_TRUE(local.contains(TextIds::heroStageName(h.id))) << "hero stage " << h.id;
  for (const ModelPet& p : DataTableManager::petTable)
    EXPECT_TRUE(local.contains(TextIds::petStageName(p.id))) << "pet stage " << p.id;
  // Talents are numbered 1 to 5 for heroes, pets and guns alike, while the characters below start
  // at 0.
  for (int t = 1; t <= 5; ++t) {
    EXPECT_TRUE(local.contains(TextIds::heroTalentName(t)));
    EXPECT_TRUE(local.contains(TextIds::petTalentName(t)));
    EXPECT_TRUE(local.contains(TextIds::gunTalentName(t)));
  }
  for (int npc = 0; npc <= 9; ++npc) EXPECT_TRUE(local.contains(TextIds::characterName(npc))) << "character " << npc;
}

// Enemy ids of a city's ordinary lists and boss list.
std::set<int> enemiesOf(const ModelCity& c) {
  std::set<int> ids;
  // `k` is the position of the enemy id within an entry. Ordinary entries start with it:
  // "3,0,1#15,2,0" with k = 0 adds 3 and 15. Boss entries have the birth point first, so "2,15,1"
  // with k = 1 adds 15.
  auto add = [&](const std::string& list, size_t k) {
    std::stringstream entries(list);
    for (std::string e; std::getline(entries, e, '#');) {
      std::stringstream values(e);
      std::vector<int> v;
      for (std::string x; std::getline(values, x, ',');) v.push_back(std::stoi(x));
      // Empty or short entries add nothing, whereas a part that is not a number makes std::stoi
      // throw and fails the test.
      if (v.size() > k) ids.insert(v[k]);
    }
  };
  add(c.boss, 1);
  for (int n = 1; n <= 7; ++n) add(c.pList(n), 0);
  return ids;
}

TEST_F(ShippedData, Campaign_ChaptersEndInTheirBossAndBountiesLiveThere) {
  const auto& cities = DataTableManager::cityTable;
  ASSERT_EQ(cities.size(), 44u);
  std::map<int, std::vector<const ModelCity*>> chapters;
  int lastId = 0;
  for (const ModelCity& c : cities) {
    // Comparing with the previous id, not a running count, makes a single gap fail once instead of
    // at each later city.
    EXPECT_EQ(c.id, lastId + 1) << "cities in order of progress";
    lastId = c.id;
    // The lists hold pointers into cityTable, which must not be reloaded while they are in use.
    chapters[c.chapter].push_back(&c);
  }
  for (auto& [ch, list] : chapters) {
    int bosses = 0;
    for (const ModelCity* c : list) bosses += c->isboss;
    EXPECT_EQ(bosses, 1) << "chapter " << ch;
    EXPECT_EQ(list.back()->isboss, 1) << "chapter " << ch << " ends in its boss city";
    EXPECT_FALSE(list.back()->boss.empty()) << "chapter " << ch;
    EXPECT_GT(list.back()->rewardCoin, 0) << "chapter " << ch;
  }
  // A boss city is a spike: tougher than the city after it, which opens the next chapter.
  for (const ModelCity& c : cities)
    if (c.isboss && c.id < 44) {
      // The factor leaves a margin of just under 1%: if the next city has 1000, 991 still passes
      // and 990 does not.
      EXPECT_GT(c.bossLife, cities.at(c.id + 1).bossLife * 0.99) << "city " << c.id;
    }

  for (const ModelKill& k : DataTableManager::killTable) {
    bool found = false;
    // An unknown chapter gets an empty list here, so its bounty is reported as not found. This
    // must stay after the chapter loop, whose list.back() needs at least one city.
    for (const ModelCity* c : chapters[k.chapter]) found = found || enemiesOf(*c).count(k.mid);
    EXPECT_TRUE(found) << "bounty " << k.id << ": enemy " << k.mid << " is in no city of chapter " << k.chapter;
    EXPECT_TRUE(DataTableManager::enemyTable.contains(k.mid));
  }
}

// Birth points a city row names: the last non-empty ordinary list, or a boss's point.
int birthPointsNeeded(const ModelCity& c) {
  // With lists 1 and 3 filled and the boss "5,12,1", the lists need 3 points and the boss needs
  // point 5, so the result is 5. Gaps between lists still count, since the list number is what
  // matters.
  int n = 0;
  for (int k = 1; k <= 7; ++k)
    if (!c.pList(k).empty()) n = k;
  std::stringstream entries(c.boss);
  for (std::string e; std::getline(entries, e, '#');)
    if (!e.empty()) n = std::max(n, std::stoi(e.substr(0, e.find(','))));
  return std::max(n, 1);
}

// Children of the node at `path` ("EnemyBornRoot") among a scene file's root nodes.
int childCount(const eng::Json& scene, const std::string& path) {
  // Returns -1 when the scene has no nodes or no root of that name, and 0 when the root has no
  // children. Both are below the minimum of 1 from birthPointsNeeded, so either fails the scene
  // test.
  auto nodes = scene.get("nodes");
  if (!nodes) return -1;
  for (size_t i = 0; i < nodes->size(); ++i) {
    eng::Json n = *nodes->at(i);
    std::string name;
    n.read("name", name);
    if (name != path) continue;
    auto children = n.get("children");
    return children ? int(children->size()) : 0;
  }
  return -1;
}

TEST_F(ShippedData, Scenes_EveryBirthPointAListNamesExists) {
  int checked = 0;
  for (const ModelCity& c : DataTableManager::cityTable) {
    std::filesystem::path file = std::filesystem::path(FC_SOURCE_DIR) / "assets/scenes" / (c.scene + ".json");
    // Cities whose scene file does not exist are passed over; `checked` makes the test report a
    // skip, not a pass, when that is true of all of them.
    if (!std::filesystem::exists(file)) continue;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    eng::Json scene;
    ASSERT_TRUE(eng::Json::parse(text.str(), scene).ok) << file;
    int points = childCount(scene, "EnemyBornRoot");
    EXPECT_GE(points, birthPointsNeeded(c)) << c.scene << " (city " << c.id << ") has too few enemy birth points";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no city scenes in assets/scenes yet";
}

}  // namespace

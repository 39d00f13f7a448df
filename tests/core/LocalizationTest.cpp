/*
 * Checks the way from the device's language code to the text shown. Localization::deviceLanguage
 * takes the code from the override or the environment, languageIdFor turns it into an id from 1 to
 * 11, and DEF::setLanguage stores that id in an undecided profile and fills the chooser.
 * DEF::getLLStr then looks up a text in the profile's language and can fill in its placeholders.
 * Profile, table, chooser and environment are shared by the whole process, so the fixture clears
 * them first and puts the environment back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Localization.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

// id, zh, en, zh_ft, ja, ru, sp, pt, de, it, fr, tk
const char* kLocal =
    "id\tzh\ten\tzh_ft\tja\tru\tsp\tpt\tde\tit\tfr\ttk\n"
    "int\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\n"
    "key\t\t\t\t\t\t\t\t\t\t\t\n"
    "1\tZH\tEnglish\tZHFT\tJA\tRU\tEspanol\tPortugues\tNederlands\tItaliano\tFrancais\tTurkce\n"
    "14\tzh14\tNot enough coins\tzhft14\tja14\tru14\tsp14\tpt14\tde14\tit14\t\ttk14\n"
    "50\tzh50\tS% of S% left\t\t\t\t\t\tnog S% van S%\t\t\t\n";

class Localization_ : public ::testing::Test {
 protected:
  void SetUp() override {
    DataTableManager::reset();
    StoreManager::actorInfo = ActorInfo{};
    DEF::localSuportDic.clear();
    Localization::setDeviceLanguage("");
    // The machine's own locale must not decide a result. Each value is copied before unsetenv,
    // since the pointer from getenv need not outlive the change. An unset variable is kept as
    // nullopt, apart from one set to an empty string, so TearDown can restore either state.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = std::getenv(v);
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (auto& [k, v] : saved) v ? (void)setenv(k.c_str(), v->c_str(), 1) : (void)unsetenv(k.c_str());
    Localization::setDeviceLanguage("");
    DataTableManager::reset();
    StoreManager::actorInfo = ActorInfo{};
    DEF::localSuportDic.clear();
  }
  // Not part of SetUp, because one test needs the lookup to run with no table.
  void loadTable() { DataTableManager::localTable = DataTableManager::parseTable<ModelLocal>(kLocal, "local.txt"); }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(Localization_, DeviceLanguage_MapsByTheLanguageTable) {
  struct Case {
    const char* code;
    int lan;
  };
  // Encoding and modifier suffixes do not affect the result, and both underscore and hyphen
  // separate the parts. Chinese gives 3 for TW, HK or Hant and otherwise 2. Language 8 reads the
  // de column, whose texts here are Dutch, so nl maps to 8 while German, like other unlisted
  // languages, gets English.
  const Case cases[] = {
      {"nl", 8},          {"nl_BE.UTF-8", 8}, {"de_DE.UTF-8", 1}, {"de", 1},      {"zh_CN.UTF-8", 2},
      {"zh", 2},          {"zh-Hans", 2},     {"zh_TW", 3},       {"zh-Hant", 3}, {"zh_HK.UTF-8", 3},
      {"zh_Hant_TW", 3},  {"ja_JP", 4},       {"ru_RU", 5},       {"es_ES", 6},   {"pt_BR", 7},
      {"it_IT@euro", 9},  {"fr_CA", 10},      {"tr_TR.UTF-8", 11}, {"en_US", 1},  {"sv_SE", 1},
      {"C", 1},           {"POSIX", 1},       {"", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Localization::languageIdFor(c.code), c.lan) << c.code;
}

TEST_F(Localization_, SetLanguage_ChoosesFromTheDeviceOnlyWhenNotChosenYet) {
  struct Case {
    int stored;
    const char* device;
    int expected;
  };
  // A stored 0 means not chosen yet. The third case keeps 5 although fr_FR would map to 10.
  const Case cases[] = {{0, "nl_NL.UTF-8", 8}, {0, "de_DE.UTF-8", 1}, {5, "fr_FR", 5}, {0, "xx", 1}, {0, "", 1}};
  loadTable();
  for (const auto& c : cases) {
    StoreManager::actorInfo.lan = c.stored;
    Localization::setDeviceLanguage(c.device);
    DEF::setLanguage();
    EXPECT_EQ(StoreManager::actorInfo.lan, c.expected) << c.device;
  }
}

TEST_F(Localization_, DeviceLanguage_LangOptionThenLcAllThenLcMessagesThenLang) {
  // Weaker sources stay set while stronger ones are added, so each check proves precedence and not
  // mere presence.
  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(Localization::deviceLanguage(), "ru_RU.UTF-8");
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  EXPECT_EQ(Localization::deviceLanguage(), "ja_JP.UTF-8");
  setenv("LC_ALL", "nl_NL.UTF-8", 1);
  EXPECT_EQ(Localization::deviceLanguage(), "nl_NL.UTF-8");
  Localization::setDeviceLanguage("it");
  EXPECT_EQ(Localization::deviceLanguage(), "it");
  // With the override and LC_ALL both empty, the search goes on to LC_MESSAGES, still set from
  // above, before it would reach LANG.
  setenv("LC_ALL", "", 1);  // empty values are skipped
  Localization::setDeviceLanguage("");
  EXPECT_EQ(Localization::deviceLanguage(), "ja_JP.UTF-8");
}

TEST_F(Localization_, SetLanguage_FillsTheChooserWithEachLanguagesOwnName) {
  loadTable();
  // A language is already chosen, yet the chooser is still filled. Each name comes from its own
  // column of row 1, not from the current language's column.
  StoreManager::actorInfo.lan = 3;
  DEF::setLanguage();
  ASSERT_EQ(DEF::localSuportDic.size(), 11u);
  EXPECT_EQ(DEF::localSuportDic.begin()->first, 1);
  EXPECT_EQ(DEF::localSuportDic[1], "English");
  EXPECT_EQ(DEF::localSuportDic[2], "ZH");
  EXPECT_EQ(DEF::localSuportDic[8], "Nederlands");
  EXPECT_EQ(DEF::localSuportDic[11], "Turkce");
}

TEST_F(Localization_, GetLLStr_LooksUpTheProfileLanguageWithEnglishFallback) {
  struct Case {
    int lan;
    int id;
    const char* text;
  };
  // An empty cell and an id outside 1 to 11 both fall back to English, but a missing row gives an
  // empty string. Row 50 has no zh_ft text, so language 3 shows the English one, its placeholders
  // untouched because no value was passed.
  const Case cases[] = {
      {1, 14, "Not enough coins"}, {2, 14, "zh14"},          {8, 14, "de14"},
      {10, 14, "Not enough coins"},  // empty fr cell
      {0, 14, "Not enough coins"},   // lan outside 1..11
      {12, 14, "Not enough coins"}, {-1, 14, "Not enough coins"}, {3, 50, "S% of S% left"},
      {1, 999, ""},                  // missing id
  };
  loadTable();
  for (const auto& c : cases) {
    StoreManager::actorInfo.lan = c.lan;
    EXPECT_EQ(DEF::getLLStr(c.id), c.text) << "lan " << c.lan << " id " << c.id;
  }
}

TEST_F(Localization_, GetLLStr_IsEmptyBeforeTheTableIsLoaded) {
  StoreManager::actorInfo.lan = 1;
  EXPECT_EQ(DEF::getLLStr(14), "");
  EXPECT_EQ(DEF::getLLStr(14, 5), "");
}

TEST_F(Localization_, Placeholder_EveryOccurrenceIsReplaced) {
  loadTable();
  StoreManager::actorInfo.lan = 1;
  EXPECT_EQ(DEF::getLLStr(50, 5), "5 of 5 left");
  EXPECT_EQ(DEF::getLLStr(50, 2.5f), "2.5 of 2.5 left");
  // The value is inserted as it stands, markup included.
  EXPECT_EQ(DEF::getLLStr(50, std::string("<color=#FFE300>x</color>")),
            "<color=#FFE300>x</color> of <color=#FFE300>x</color> left");
  EXPECT_EQ(DEF::getLLStr(50, "ten"), "ten of ten left");
  EXPECT_EQ(DEF::getLLStr(14, 7), "Not enough coins");  // no placeholder: unchanged
  EXPECT_EQ(DEF::getLLStr(999, 7), "");                // empty stays empty
  StoreManager::actorInfo.lan = 8;
  EXPECT_EQ(DEF::getLLStr(50, 3), "nog 3 van 3");
  // Each S% pair becomes 1 and the lone percent sign at the end stays, giving 11%.
  EXPECT_EQ(Localization::replacePlaceholder("S%S%%", "1"), "11%");
}

}  // namespace

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "TableFixtures.h"
#include "platform/Log.h"
#include "tables/DataTableManager.h"

namespace {

const std::vector<std::string> kKillCols = {"id", "mid", "money", "chapter", "name", "py", "rot", "scale"};

class TableLoader : public ::testing::Test {
 protected:
  void SetUp() override { DataTableManager::reset(); }
  void TearDown() override { DataTableManager::reset(); }

  static DataTable<ModelKill> kills(const std::vector<std::vector<std::string>>& rows, const std::string& eol = "\n") {
    return DataTableManager::parseTable<ModelKill>(fixture::table(kKillCols, rows, eol), "data/kill.txt");
  }
  template <class Row>
  static std::string errorOf(const std::string& text, const std::string& file) {
    try {
      DataTableManager::parseTable<Row>(text, file);
    } catch (const eng::DataError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

TEST_F(TableLoader, LineEnds_CrLfLoadsTheSameRowsAsLf) {
  std::vector<std::vector<std::string>> rows = {{"1", "101", "500", "1", "Rotjaw", "0.5", "180", "1.2"},
                                                {"2", "102", "900", "2", "Gravel King", "0", "90", "1"}};
  auto lf = kills(rows, "\n");
  auto crlf = kills(rows, "\r\n");
  auto cr = kills(rows, "\r");
  ASSERT_EQ(lf.size(), 2u);
  for (const auto* t : {&crlf, &cr}) {
    ASSERT_EQ(t->size(), 2u);
    EXPECT_EQ(t->at(2).name, "Gravel King");
    EXPECT_EQ(t->at(2).money, 900);
    EXPECT_FLOAT_EQ(t->at(1).scale, 1.2f);
  }
  // Line numbers in messages count a CR LF pair once.
  EXPECT_EQ(crlf.lineOf(2), 5);
}

TEST_F(TableLoader, Columns_OrderIsFreeAndExtraColumnsAreIgnored) {
  std::string text = fixture::table({"scale", "name", "extra", "rot", "py", "chapter", "money", "mid", "id"},
                                    {{"2.5", "Mother Tusk", "ignored", "45", "0.25", "3", "1200", "103", "7"}});
  auto t = DataTableManager::parseTable<ModelKill>(text, "data/kill.txt");
  const ModelKill& k = t.at(7);
  EXPECT_EQ(k.mid, 103);
  EXPECT_EQ(k.money, 1200);
  EXPECT_EQ(k.chapter, 3);
  EXPECT_EQ(k.name, "Mother Tusk");
  EXPECT_FLOAT_EQ(k.py, 0.25f);
  EXPECT_FLOAT_EQ(k.rot, 45);
  EXPECT_FLOAT_EQ(k.scale, 2.5f);
  EXPECT_EQ(ModelKill::TableHead.size(), 9u);
  EXPECT_EQ(ModelKill::ColumnType.size(), 9u);
  EXPECT_EQ(ModelKill::ColumnKeyDeclare.size(), 9u);
}

TEST_F(TableLoader, Ids_ZeroNegativeAndNonNumericRowsAreAbsent) {
  auto t = kills({{"0", "1", "1", "1", "zero", "0", "0", "1"},
                  {"abc", "1", "1", "1", "letters", "0", "0", "1"},
                  {"-3", "1", "1", "1", "negative", "0", "0", "1"},
                  {"", "1", "1", "1", "empty", "0", "0", "1"},
                  {"4", "1", "1", "1", "kept", "0", "0", "1"}});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t.contains(4));
  EXPECT_FALSE(t.contains(0));
}

TEST_F(TableLoader, Numbers_LettersInANumberCellReadAsZeroWithoutError) {
  eng::LogCapture log;
  auto t = kills({{"1", "101", "12x", "2", "n", "1.5.2", "", "7"}});
  const ModelKill& k = t.at(1);
  EXPECT_EQ(k.money, 0);
  EXPECT_FLOAT_EQ(k.py, 0);
  EXPECT_FLOAT_EQ(k.rot, 0);  // empty: 0, and no warning for it
  EXPECT_FLOAT_EQ(k.scale, 7);  // an integer is a valid real
  EXPECT_EQ(DataTableManager::warnings.size(), 2u);
  EXPECT_EQ(DataTableManager::warnings[0].where(),
            "data/kill.txt:4:3: column 'money' holds '12x', not a whole number from -2147483648 to 2147483647; read "
            "as 0");
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

TEST_F(TableLoader, Numbers_AValueTheColumnCannotHoldIsAnError) {
  // Written as numbers, so reading them as 0 would silently change the game.
  struct Case {
    const char* cell;
    const char* column;  // kill column the cell goes in
    int at;              // its 1-based position
    const char* kind;
  };
  const Case cases[] = {
      {"1e30", "money", 3, "a whole number from -2147483648 to 2147483647"},
      {"2.5", "money", 3, "a whole number from -2147483648 to 2147483647"},
      {"99999999999", "money", 3, "a whole number from -2147483648 to 2147483647"},
      {"nan", "money", 3, "a whole number from -2147483648 to 2147483647"},
      {"1e5", "scale", 8, "a decimal number with a point"},
      {"1e400", "scale", 8, "a decimal number with a point"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> row = {"1", "101", "5", "2", "n", "0", "0", "1"};
    row[size_t(c.at - 1)] = c.cell;
    try {
      kills({row});
      ADD_FAILURE() << c.cell << ": expected a data error";
    } catch (const eng::DataError& e) {
      EXPECT_EQ(std::string(e.what()), "data/kill.txt:4:" + std::to_string(c.at) + ": column '" + c.column +
                                           "' holds '" + c.cell + "', which is not " + c.kind +
                                           " (write the value as one)");
    }
  }
  // A real past the float range, inf and NaN parse, and their range rejects them.
  for (const std::string& cell : {std::string("inf"), std::string("-inf"), std::string("nan"), "1" + std::string(50, '0')}) {
    std::vector<std::string> row = {"1", "101", "5", "2", "n", "0", "0", cell};
    EXPECT_THROW(kills({row}), eng::DataError) << cell;
  }
}

// Short decimals ("15.0", "-3.5", "0.25") take a quick path; every cell
// must still read as the general reading (from_chars, fixed notation, a '+'
// allowed) reads it, to the bit: edge cases and seeded random decimals of
// every length around the quick path's bounds (7 significant digits, 8
// after the point), where rounding twice could go wrong.
TEST_F(TableLoader, Numbers_DecimalsReadAsTheGeneralReadingDoes) {
  auto general = [](std::string_view s, float& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return ec == std::errc() && p == s.data() + s.size();
  };
  auto same = [&](const std::string& s) {
    float quick = 12345.f, slow = 12345.f;
    const bool q = tables::tryParseReal(s, quick), g = general(s, slow);
    EXPECT_EQ(q, g) << "'" << s << "'";
    if (q && g) {
      EXPECT_EQ(std::bit_cast<uint32_t>(quick), std::bit_cast<uint32_t>(slow)) << "'" << s << "'";
    }
  };
  for (const char* s : {"0", "-0", "0.0", "-0.0", "15.0", "0.25", "-3.5", ".5", "-.5", "5.", "007.50", "9999999",
                        "9999999.5", "1234567.8", "12345678", "0.00000001", "0.000000001", "-0.12345678", "16777217",
                        "0.1", "0.3", "3.4028235", "", "-", ".", "-.", "+", "+1.5", "1.2.3", " 1", "1 ", "1e3",
                        "--1", "1-", "0x10", "inf", "nan", "1,5", "2147483648"})
    same(s);
  std::mt19937 rng(26);
  for (int n = 0; n < 20000; ++n) {
    const int before = int(rng() % 9), after = int(rng() % 11);
    std::string s = rng() % 4 == 0 ? "-" : "";
    for (int i = 0; i < before; ++i) s += char('0' + rng() % 10);
    if (after > 0 || rng() % 2) s += '.';
    for (int i = 0; i < after; ++i) s += char('0' + rng() % 10);
    same(s);
  }
}

// The enemy lists are read once into entries that the list check and the
// checks across tables share: every part a whole number, the first that is
// not kept for the message, empty entries left out.
TEST_F(TableLoader, Lists_EntriesKeepTheirValuesAndTheirFirstBadPart) {
  struct Case {
    const char* list;
    std::vector<std::string> texts;  // the entries as written
    std::vector<uint32_t> counts;    // values read of each
    std::vector<std::string> bad;    // first bad part of each ("-" for none)
  };
  const Case cases[] = {
      {"", {}, {}, {}},
      {"###", {}, {}, {}},
      {"3,0,1", {"3,0,1"}, {3}, {"-"}},
      {"#3,0,1##15,2,0#", {"3,0,1", "15,2,0"}, {3, 3}, {"-", "-"}},
      {"1,2,3,4,5", {"1,2,3,4,5"}, {5}, {"-"}},
      {"3,x,1#4,0,0", {"3,x,1", "4,0,0"}, {1, 3}, {"x", "-"}},
      {"3,,1", {"3,,1"}, {1}, {""}},
      {"3,0,", {"3,0,"}, {2}, {""}},
      {" 3,0,1", {" 3,0,1"}, {0}, {" 3"}},
      {"-2,+1,0", {"-2,+1,0"}, {3}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<tables::ListEntry> got;
    tables::readEnemyList(c.list, got);
    ASSERT_EQ(got.size(), c.texts.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.texts[i]);
      EXPECT_EQ(got[i].count, c.counts[i]);
      EXPECT_EQ(got[i].whole(), c.bad[i] == "-");
      if (c.bad[i] != "-") {
        EXPECT_EQ(got[i].badPart, c.bad[i]);
      }
    }
  }
  std::vector<tables::ListEntry> got;
  tables::readEnemyList("1,2,3,4,5#-2,+1,0", got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::vector<int>(got[0].v, got[0].v + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(got[0].holds(4));  // five values
  EXPECT_TRUE(got[1].holds(3));
  EXPECT_EQ(std::vector<int>(got[1].v, got[1].v + 4), (std::vector<int>{-2, 1, 0, 0}));
}

TEST_F(TableLoader, Text_CellsAreTakenExactlyAsWritten) {
  auto t = kills({{"1", "1", "1", "1", "  Spaced <color=#FF5858>x</color> ", "0", "0", "1"}});
  EXPECT_EQ(t.at(1).name, "  Spaced <color=#FF5858>x</color> ");
}

// The texts of the text table are views into the table's own copy of the
// file: they stay valid when the caller's text changes or goes, in copies of
// the table and in a table moved elsewhere (ASan reports any dangling view).
TEST_F(TableLoader, Text_ViewedCellsLiveAsLongAsTheTable) {
  DataTable<ModelLocal> copy;
  {
    std::string text = fixture::fullTable<ModelLocal>(
        {{{"id", "7"}, {"en", "Gravel King"}, {"ja", "\xE7\xA0\x82\xE5\x88\xA9\xE3\x81\xAE\xE7\x8E\x8B"}, {"de", ""}}});
    DataTable<ModelLocal> t = DataTableManager::parseTable<ModelLocal>(text, "data/local.txt");
    text.assign(text.size(), 'x');
    copy = t;
  }
  const DataTable<ModelLocal> moved = std::move(copy);
  const ModelLocal& row = moved.at(7);
  EXPECT_EQ(row.en, "Gravel King");
  EXPECT_EQ(row.text(4), "\xE7\xA0\x82\xE5\x88\xA9\xE3\x81\xAE\xE7\x8E\x8B");
  EXPECT_EQ(row.text(8), "");
  EXPECT_EQ(row.text(99), "Gravel King");  // any other language reads English
}

// The text check reads plain ASCII and well-formed two- and three-byte
// sequences in fast runs; a fault after or inside such a run is still found
// at its own line and column, and what is well formed passes whole.
TEST_F(TableLoader, Encoding_FaultsAreFoundAtTheirPlaceAmidPlainAndTranslatedText) {
  constexpr int kRowLine = 4;      // after the names, types and keys lines
  constexpr int kNameColumn = 12;  // after "1\t201\t50\t1\t"
  const size_t kLongest = DataTableManager::kMaxLineBytes - 17;  // the row line at its bound
  struct Case {
    const char* what;
    std::string name;
    int column;           // 0: no fault
    const char* problem;  // "" when the text passes
  };
  const std::vector<Case> cases = {
      {"a bad byte after a long ASCII run", std::string(30, 'a') + "\xFF", kNameColumn + 30, "byte 0xFF is not UTF-8"},
      {"a NUL byte inside a word", std::string("Gravel\0King", 11), kNameColumn + 6, "NUL byte"},
      {"a surrogate after translated text", "\xE4\xB8\xAD\xE6\x96\x87\xED\xA0\x80", kNameColumn + 6, "byte 0xED"},
      {"an overlong three-byte sequence", "\xE0\x80\x80x", kNameColumn, "byte 0xE0"},
      {"a sequence cut by the next cell", "ab\xC3", kNameColumn + 2, "byte 0xC3"},
      {"a four-byte sequence after a long run", std::string(40, 'z') + "\xF0\x9F\x98\x80\xF4\x90\x80\x80",
       kNameColumn + 44, "byte 0xF4"},
      {"mixed well-formed text", "Gravel K\xC3\xB6nig \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", 0, ""},
      {"a stray continuation byte after Cyrillic", "\xD0\x92\xD0\xBE\x80", kNameColumn + 4, "byte 0x80"},
      {"a C1 lead byte (overlong two bytes)", "ab\xC1\xBF", kNameColumn + 2, "byte 0xC1"},
      {"a lead byte above F4", "\xE4\xB8\xAD\xF5\x80\x80\x80", kNameColumn + 3, "byte 0xF5"},
      {"a NUL byte right after translated text", std::string("\xE4\xB8\xAD\0", 4), kNameColumn + 3, "NUL byte"},
      {"a three-byte sequence cut short by a tab", "\xE4\xB8", kNameColumn, "byte 0xE4"},
      {"a line at its bound", std::string(kLongest, 'n'), 0, ""},
      {"a line one byte over its bound", std::string(kLongest + 1, 'n'), 0, "line is longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = fixture::table(kKillCols, {{"1", "201", "50", "1", c.name, "0", "0", "1"}});
    if (!*c.problem) {
      auto t = DataTableManager::parseTable<ModelKill>(text, "data/kill.txt");
      EXPECT_EQ(t.at(1).name, c.name);
      continue;
    }
    try {
      DataTableManager::parseTable<ModelKill>(text, "data/kill.txt");
      ADD_FAILURE() << "no error";
    } catch (const eng::DataError& e) {
      EXPECT_EQ(e.line(), kRowLine);
      EXPECT_EQ(e.column(), c.column);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
    }
  }
  // A sequence cut short by the end of the file (no line end after it).
  {
    std::string text = fixture::table(kKillCols, {{"1", "201", "50", "1", "ok", "0", "0", "1"}});
    text += "2\t201\t50\t1\t\xE6\x96";
    const std::string where = "kill.txt:" + std::to_string(kRowLine + 1) + ":" + std::to_string(kNameColumn) + ": byte 0xE6";
    EXPECT_NE(errorOf<ModelKill>(text, "data/kill.txt").find(where), std::string::npos)
        << errorOf<ModelKill>(text, "data/kill.txt");
  }
  // A file bigger than a line's bound whose lines end in lone CRs: no LF at
  // all, but every line short, so it passes.
  {
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id * 40 <= int(DataTableManager::kMaxLineBytes) * 2; ++id)
      rows.push_back({std::to_string(id), "201", "50", "1", "\xE4\xB8\xAD\xE6\x96\x87 Gravel", "0", "0", "1"});
    auto t = DataTableManager::parseTable<ModelKill>(fixture::table(kKillCols, rows, "\r"), "data/kill.txt");
    EXPECT_EQ(t.size(), rows.size());
  }
  // Lines ended by a lone CR are counted as lines.
  const std::string cr =
      fixture::table(kKillCols, {{"1", "201", "50", "1", "ok", "0", "0", "1"}, {"2", "201", "50", "1", "b\xFE", "0", "0", "1"}},
                     "\r");
  try {
    DataTableManager::parseTable<ModelKill>(cr, "data/kill.txt");
    ADD_FAILURE() << "no error";
  } catch (const eng::DataError& e) {
    EXPECT_EQ(e.line(), kRowLine + 1);
    EXPECT_EQ(e.column(), kNameColumn + 1);
  }
}

// The quick check of a clean text reads eight bytes at a time; it must never
// pass a text the rules of UTF-8 reject, wherever a sequence falls against
// the words. Seeded random cells of plain text and two-, three- and
// four-byte sequences (the E0, ED, F0 and F4 leads with their narrow second
// byte), with one fault or none, in the middle of a line and at the end of
// the file, against a byte-by-byte reading of the rules.
TEST_F(TableLoader, Encoding_QuickCheckAgreesWithTheRulesOnRandomTexts) {
  auto wellFormed = [](std::string_view t) {
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    for (size_t i = 0, n = t.size(); i < n;) {
      const unsigned c = s[i];
      if (c == 0) return false;
      if (c < 0x80) {
        ++i;
        continue;
      }
      size_t len = 0;
      unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
      if (c >= 0xC2 && c <= 0xDF) len = 2;
      else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : lo, hi = c == 0xED ? 0x9F : hi;
      else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : lo, hi = c == 0xF4 ? 0x8F : hi;
      else return false;
      if (i + len > n || s[i + 1] < lo || s[i + 1] > hi) return false;
      for (size_t k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80) return false;
      i += len;
    }
    return true;
  };
  const char* const pieces[] = {"a",           " ",           "Gravel",      ",",           "\xC3\xB6",
                                "\xD0\x92",    "\xC2\x80",    "\xDF\xBF",    "\xE4\xB8\xAD", "\xE3\x81\x82",
                                "\xEF\xBF\xBD", "\xE0\xA4\x85", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
  const char* const faults[] = {"\x80",         "\xBF",         "\xC0\x80",     "\xC1\xBF",         "\xE0\x9F\xBF",
                                "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8",
                                "\xFF",         "\xC3",         "\xE4\xB8",     "\xF0\x9F\x98",     "\xE4\x41\xAD"};
  std::mt19937 rng(2026);
  int rejected = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string cell(rng() % 8, 'x');  // every offset against the words
    const int count = int(rng() % 24);
    const int faultAt = rng() % 3 == 0 ? int(rng() % (count + 1)) : -1;
    for (int k = 0; k <= count; ++k) {
      if (k == faultAt) cell += faults[rng() % std::size(faults)];
      if (k < count) cell += pieces[rng() % std::size(pieces)];
    }
    // Or the cell ends the file, without a line end, in a column past the table's.
    const bool last = rng() % 2 == 0;
    std::string text = fixture::table(kKillCols, {{"1", "201", "50", "1", last ? "ok" : cell, "0", "0", "1"}});
    if (last) text += "2\t201\t50\t1\tok\t0\t0\t1\t" + cell;
    bool refused = false;
    try {
      DataTableManager::parseTable<ModelKill>(text, "data/kill.txt");
    } catch (const eng::DataError& e) {
      refused = true;
      EXPECT_NE(std::string(e.what()).find("UTF-8"), std::string::npos) << e.what();
    }
    EXPECT_EQ(refused, !wellFormed(cell)) << "cell '" << cell << "'";
    rejected += refused;
  }
  EXPECT_GT(rejected, 500);  // the faults did come up
}

TEST_F(TableLoader, Order_IterationFollowsTheFile) {
  auto t = kills({{"9", "1", "1", "1", "a", "0", "0", "1"},
                  {"2", "1", "1", "1", "b", "0", "0", "1"},
                  {"5", "1", "1", "1", "c", "0", "0", "1"}});
  std::vector<int> ids;
  for (const ModelKill& k : t) ids.push_back(k.id);
  EXPECT_EQ(ids, (std::vector<int>{9, 2, 5}));
}

TEST_F(TableLoader, Headers_ASecondLoadStartsWithFreshHeaderLists) {
  kills({{"1", "1", "1", "1", "a", "0", "0", "1"}});
  std::string other = fixture::table({"id", "name", "mid", "money", "chapter", "py", "rot", "scale"},
                                     {{"3", "second", "77", "5", "1", "0", "0", "1"}});
  auto t = DataTableManager::parseTable<ModelKill>(other, "data/kill.txt");
  ASSERT_TRUE(t.contains(3));
  EXPECT_EQ(t.at(3).mid, 77);
  EXPECT_EQ(t.size(), 1u);
}

TEST_F(TableLoader, Lookup_MissingIdIsADataError) {
  auto t = kills({{"1", "1", "1", "1", "a", "0", "0", "1"}});
  EXPECT_TRUE(t.loaded());
  EXPECT_EQ(t.find(2), nullptr);
  EXPECT_THROW(t.at(2), eng::DataError);
  EXPECT_FALSE(DataTableManager::gunTable.loaded());
}

// Small ids sit in an array, stray ones (large, negative, or added before
// the array grew past them) in a map: each is found, with its line, and a
// second row with the same id is refused wherever the first sits.
TEST_F(TableLoader, Lookup_IdsOfEverySizeAreFoundAndKeptOnce) {
  DataTable<ModelKill> t;
  auto add = [&](int id, int line) {
    ModelKill k;
    k.id = id;
    k.mid = id % 1000;
    return t.add(std::move(k), line);
  };
  const int stray[] = {5000, -3, 2147483647};
  for (int id : stray) ASSERT_TRUE(add(id, 100 + (id & 7)));
  for (int id = 1; id <= 400; ++id) ASSERT_TRUE(add(id, id + 3));
  ASSERT_TRUE(add(5500, 9));  // the array now reaches past 5000
  for (int id : stray) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(t.contains(id));
    EXPECT_EQ(t.at(id).mid, id % 1000);
    EXPECT_EQ(t.lineOf(id), 100 + (id & 7));
    EXPECT_FALSE(add(id, 1));
  }
  EXPECT_FALSE(add(5500, 1));
  EXPECT_FALSE(add(17, 1));
  EXPECT_EQ(t.lineOf(17), 20);
  EXPECT_FALSE(t.contains(0));
  EXPECT_FALSE(t.contains(4999));
  EXPECT_FALSE(t.contains(-4));
  EXPECT_EQ(t.size(), 404u);
}

struct ErrorCase {
  const char* name;
  std::string text;
  std::string message;
};

TEST_F(TableLoader, Errors_EachKindNamesFileLineAndFix) {
  const std::vector<ErrorCase> cases = {
      {"duplicate id",
       fixture::table(kKillCols, {{"12", "1", "1", "1", "a", "0", "0", "1"},
                                  {"3", "1", "1", "1", "b", "0", "0", "1"},
                                  {"12", "1", "1", "1", "c", "0", "0", "1"}}),
       "data/kill.txt:6:1: duplicate id 12 (first at line 4)"},
      {"missing column",
       fixture::table({"id", "mid", "money", "chapter", "name", "py", "rot"}, {{"1", "1", "1", "1", "a", "0", "0"}}),
       "data/kill.txt:1: header lacks column 'scale' (add it to the first line; this table needs: id, mid, money, "
       "chapter, name, py, rot, scale)"},
      {"short row", fixture::table(kKillCols, {{"1", "1", "1", "1", "a"}}),
       "data/kill.txt:4:6: row has 5 columns but column 'py' is column 6 (fill the row up to it)"},
      {"empty file", "\r\n\n", "data/kill.txt: table is empty (expected three header lines: column names, types, keys)"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf<ModelKill>(c.text, "data/kill.txt"), c.message) << c.name;
}

TEST_F(TableLoader, Errors_DivisorColumnsMustBeAboveZero) {
  struct Case {
    const char* name;
    std::string got;
    std::string message;
  };
  auto gunCol = [](const char* c) {
    int i = 0;
    for (const auto& col : ModelGun::columns()) {
      ++i;
      if (std::string(col.name) == c) return i;
    }
    return 0;
  };
  const std::vector<Case> cases = {
      {"gun shotSpd", errorOf<ModelGun>(fixture::fullTable<ModelGun>({{{"id", "3"}, {"shotSpd", "0"}}}), "gun.txt"),
       "gun.txt:4:" + std::to_string(gunCol("shotSpd")) +
           ": column 'shotSpd' is 0 in row 3; it must be above 0 and at most 100 (shots per second; the delay between shots is 1 / "
           "shotSpd)"},
      {"gun bulletSpeed",
       errorOf<ModelGun>(fixture::fullTable<ModelGun>({{{"id", "2"}, {"bulletSpeed", "-4"}}}), "gun.txt"),
       "gun.txt:4:" + std::to_string(gunCol("bulletSpeed")) +
           ": column 'bulletSpeed' is -4 in row 2; it must be above 0 and at most 10000 (speed of the visible shot; its flight time is "
           "distance / bulletSpeed)"},
      {"pet atkDealy", errorOf<ModelPet>(fixture::fullTable<ModelPet>({{{"id", "1"}, {"atkDealy", "x"}}}), "pet.txt"),
       "pet.txt:4:18: column 'atkDealy' is 0 in row 1; it must be above 0 and at most 60 (seconds per attack swing; the attack "
       "talent is divided by it)"},
      {"enemy atkDealy",
       errorOf<ModelEnemy>(fixture::fullTable<ModelEnemy>({{{"id", "5"}, {"atkDealy", "0.0"}}}), "enemy.txt"),
       "enemy.txt:4:8: column 'atkDealy' is 0 in row 5; it must be above 0 and at most 60 (seconds per attack cycle; the attack "
       "value scales with it)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.message) << c.name;
  // A dropped row (id 0) is not checked.
  EXPECT_NO_THROW(DataTableManager::parseTable<ModelGun>(
      fixture::fullTable<ModelGun>({{{"id", "0"}, {"shotSpd", "0"}}}), "gun.txt"));
}

TEST_F(TableLoader, Errors_MissingFileNamesTheFile) {
  auto dir = std::filesystem::temp_directory_path() / "fc_tables_missing";
  std::filesystem::create_directories(dir);
  DataTableManager::setSourceDir(dir);
  try {
    DataTableManager::makeTable<ModelGun>("gun");
    FAIL() << "expected a data error";
  } catch (const eng::DataError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "gun.txt").string() + ": table 'gun' not found (expected this file)");
  }
}

TEST_F(TableLoader, MakeTable_ReadsTheNamedFileOfTheSourceDir) {
  auto dir = std::filesystem::temp_directory_path() / "fc_tables_read";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "kill.txt") << fixture::table(kKillCols, {{"1", "201", "50", "1", "x", "0", "0", "1"}});
  DataTableManager::setSourceDir(dir);
  auto t = DataTableManager::makeTable<ModelKill>("kill");
  EXPECT_EQ(t.at(1).mid, 201);
  EXPECT_EQ(t.file(), (dir / "kill.txt").string());
}

}  // namespace

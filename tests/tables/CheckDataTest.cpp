// --check-data on edited copies of the shipped tables: each kind of slip an
// editor makes is named with its file, and only data errors fail the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "tables/CheckData.h"
#include "tables/DataTableManager.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, line endings included. A file that cannot be opened
// gives an empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The temporary stream closes at the end of the statement, so the text is on file before the next
// read.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// Rewrites every line of `file` in `dir` through `edit` (return false to drop the line).
void editLines(const fs::path& dir, const char* file, const std::function<bool(std::string&)>& edit) {
  // The whole file is in memory before writing starts, so the same path can be read and then
  // overwritten.
  std::stringstream in(readText(dir / file));
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (edit(line)) out += line + "\n";
  writeText(dir / file, out);
}
// rfind() from position 0 can match only at the very start. Callers add a tab to the id, so "3\t"
// does not match a row with id 31.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

/// Replaces cell `col` (0-based) of the row whose id cell is `id`.
std::function<bool(std::string&)> setCell(const std::string& id, size_t col, const std::string& value) {
  // Captures by value, because the returned function outlives the arguments. Rows with another id
  // pass through unchanged.
  return [=](std::string& line) {
    if (!startsWith(line, id + "\t")) return true;
    std::vector<std::string> cells;
    std::stringstream s(line);
    // getline() yields no cell after a final tab, so the padding below is also needed for rows
    // that end in blanks.
    for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
    while (cells.size() <= col) cells.emplace_back();
    // Column 0 is allowed too: setCell("4", 0, "3") renames row 4 and so makes the duplicate id.
    cells[col] = value;
    line.clear();
    for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    return true;
  };
}

class CheckData_ : public ::testing::Test {
 protected:
  void SetUp() override {
    DataTableManager::reset();
    // The shipped tables are only read; edits go to copies.
    for (const auto& e : fs::directory_iterator(FC_SOURCE_DIR "/assets/data")) fs::copy(e.path(), dir.path() / e.path().filename());
  }
  void TearDown() override { DataTableManager::reset(); }
  TempDir dir;
};

TEST_F(CheckData_, EachSlipIsNamedAndOnlyDataErrorsFail) {
  struct Case {
    const char* what;
    const char* file;
    std::function<bool(std::string&)> edit;
    int exitCode;
    const char* message;  // part of an error (exit 2) or a warning (exit 0)
  };
  // Exit code 2 marks data errors, 0 a run with warnings at most.
  const Case cases[] = {
      {"a text the game shows is gone", "local.txt", [](std::string& l) { return !startsWith(l, "1005\t"); }, 0,
       "no row for text 1005, which the game shows"},
      {"a text lost its English", "local.txt", setCell("14", 2, ""), 0, "text 14 has no en text"},
      {"a chapter has no name", "local.txt", [](std::string& l) { return !startsWith(l, "3110\t"); }, 0,
       "the name of chapter 10"},
      {"a bounty hunts an enemy its chapter never shows", "kill.txt", setCell("1", 1, "7"), 2,
       "bounty 1: enemy 7 occurs in no city of chapter 1"},
      {"an unknown enemy in a city list", "city.txt", setCell("3", 13, "99,0,0"), 2, "Invalid enemy id 99"},
      {"two cities share an id", "city.txt", setCell("4", 0, "3"), 2, "duplicate id 3"},
      {"a talent rank is missing", "talentGun.txt", [](std::string& l) { return !startsWith(l, "321\t"); }, 2,
       "no row for talent 3 at rank 20"},
      {"letters in an enemy list", "city.txt", setCell("5", 13, "1,x,0"), 2, "'x' is not a whole number"},
  };
  // Every case edits its own copy, so one slip cannot show up in the next case's messages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir copy;
    for (const auto& e : fs::directory_iterator(dir.path())) fs::copy(e.path(), copy.path() / e.path().filename());
    editLines(copy.path(), c.file, c.edit);
    CheckDataResult r = checkData(copy.path().string());
    EXPECT_EQ(r.exitCode, c.exitCode);
    const auto& list = c.exitCode ? r.errors : r.warnings;
    bool found = false;
    // The wording and the file name must stand in the same message.
    for (const std::string& m : list) found = found || (m.find(c.message) != std::string::npos && m.find(c.file) != std::string::npos);
    EXPECT_TRUE(found) << "no message with '" << c.message << "' naming " << c.file;
    if (c.exitCode == 0) {
      // front() is evaluated only when the check fails, and then the list has at least one entry.
      EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    }
  }
}

}  // namespace

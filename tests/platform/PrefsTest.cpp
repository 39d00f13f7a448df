/*
 * Exercises a key-value store kept in an SQLite file. Changes are staged in memory, where reads
 * see them at once, and reach the file through flush or through a writer thread whose outcome is
 * collected later with takeWritten. A second, raw connection looks at the file from outside, holds
 * locks and prepares old or damaged files. Log lines are captured to check that a run of failures
 * is reported once and that recovery says what it did.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "support/TempDir.h"

using namespace eng;

namespace {
// Raw access to the file, to play another process or an older build.
struct RawDb {
  // A connection of its own, separate from the one in Prefs, closed when the object goes out of
  // scope.
  sqlite3* db = nullptr;
  // sqlite3_open creates a file that does not exist yet, so the schema tests can start from an
  // empty path.
  explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~RawDb() { sqlite3_close(db); }
  int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // Returns the first column of the first row, or -1 when there is no row or the statement cannot
  // be prepared; SQLite accepts the null statement in the calls that follow.
  int intQuery(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  }
  std::string textQuery(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // The text is copied into the string before finalize, because SQLite's pointer is no longer
    // valid after that.
    std::string v = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    return v;
  }
};
}  // namespace

// Flushes two values, then stages three more changes and lets the object go without a flush. A new
// store on the same path must show the flushed state, including b, whose removal was only staged.
TEST(Prefs_Basics, StagedValuesAreVisibleAndOnlyFlushedOnesPersist) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  {
    Prefs p;
    ASSERT_EQ(p.open(path), PrefsStatus::Ok);
    EXPECT_FALSE(p.has("a"));
    p.set("a", "1");
    // The length is given because the value has a zero byte in the middle: 4 + 1 + 3 = 8
    // characters. It must come back whole.
    p.set("b", std::string("with\0nul", 8));
    EXPECT_TRUE(p.has("a"));
    EXPECT_EQ(p.get("a", "x"), "1");
    EXPECT_EQ(p.pending(), 2u);
    ASSERT_EQ(p.flush(), PrefsStatus::Ok);
    EXPECT_EQ(p.pending(), 0u);
    p.set("a", "2");  // never flushed
    p.set("c", "3");
    p.remove("b");
    EXPECT_FALSE(p.has("b"));
  }
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  EXPECT_EQ(p.get("a", "x"), "1");
  EXPECT_EQ(p.get("b", "x"), std::string("with\0nul", 8));
  EXPECT_FALSE(p.has("c"));
  p.remove("a");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);
  // Opened while p still has the file, so q sees the removal as written and not as p's staged
  // state.
  Prefs q;
  ASSERT_EQ(q.open(path), PrefsStatus::Ok);
  EXPECT_FALSE(q.has("a"));
}

TEST(Prefs_Basics, FileUsesWalFullSyncAndCurrentSchema) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  // A new file reads as version 0, SQLite's default for user_version, while the file itself is at
  // the current schema afterwards.
  EXPECT_EQ(p.openedVersion(), 0);
  p.set("k", "v");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);
  RawDb raw(path);
  // WAL mode is stored in the file, so a different connection sees it. The synchronous setting
  // belongs to a connection and cannot be read this way.
  EXPECT_EQ(raw.textQuery("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.intQuery("PRAGMA user_version"), Prefs::SCHEMA_VERSION);
  EXPECT_EQ(raw.intQuery("SELECT count(*) FROM prefs"), 1);
  EXPECT_GT(raw.intQuery("SELECT updated FROM prefs WHERE key='k'"), 0);
}

TEST(Prefs_Schema, OlderFileIsBroughtUpToDateAndKeepsItsValues) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  {
    RawDb raw(path);  // what the first schema looked like
    ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                       "INSERT INTO prefs VALUES('old','kept');PRAGMA user_version=1;"),
              SQLITE_OK);
  }
  LogCapture logs;
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  // openedVersion keeps the version found on opening, even though the file has been upgraded by
  // then.
  EXPECT_EQ(p.openedVersion(), 1);
  EXPECT_TRUE(logs.contains("brought from schema 1 to 2"));
  EXPECT_EQ(p.get("old", ""), "kept");
  p.set("new", "v");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);
  RawDb raw(path);
  EXPECT_EQ(raw.intQuery("PRAGMA user_version"), Prefs::SCHEMA_VERSION);
}

TEST(Prefs_Schema, NewerFileWithExtraColumnsIsUsedAsItIs) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  {
    RawDb raw(path);
    // Has a higher version and a column the store does not know. The column may be null, so rows
    // written without it are still valid, and the version must stay at 9 and not be lowered.
    ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
                       " updated INTEGER NOT NULL DEFAULT 0, origin TEXT);"
                       "INSERT INTO prefs(key,value) VALUES('k','v');PRAGMA user_version=9;"),
              SQLITE_OK);
  }
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  EXPECT_EQ(p.get("k", ""), "v");
  p.set("k", "w");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);
  RawDb raw(path);
  EXPECT_EQ(raw.intQuery("PRAGMA user_version"), 9);
  EXPECT_EQ(raw.textQuery("SELECT value FROM prefs WHERE key='k'"), "w");
}

TEST(Prefs_Faults, LockedFileKeepsChangesStagedUntilAFlushGetsThrough) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  p.set("k", "old");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);

  LogCapture logs;
  RawDb other(path);
  // IMMEDIATE takes the write lock right away and not at the first write. The flushes below then
  // fail as Busy until the rollback releases it.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // another process writing
  p.set("k", "new");
  EXPECT_EQ(p.flush(), PrefsStatus::Busy);
  EXPECT_EQ(p.flush(), PrefsStatus::Busy);
  EXPECT_EQ(p.pending(), 1u);
  // Reads answer from the staged change although the file still has the old value.
  EXPECT_EQ(p.get("k", ""), "new");
  EXPECT_EQ(logs.count(LogLevel::Error), 1u) << "one line per failure streak";
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);

  // The same staged change goes through without being set again, and the log notes the end of the
  // failure streak.
  EXPECT_EQ(p.flush(), PrefsStatus::Ok);
  EXPECT_EQ(p.pending(), 0u);
  EXPECT_TRUE(logs.contains("works again"));
  EXPECT_EQ(other.textQuery("SELECT value FROM prefs WHERE key='k'"), "new");
}

// Starts a background write and reads while it may still be running, then waits and checks the
// file. The assertions in between must hold at any stage of the write, so they do not depend on
// timing.
TEST(Prefs_Background, WriterThreadWritesAsFlushDoesAndReadsSeeTheValuesMeanwhile) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  p.set("gone", "1");
  ASSERT_EQ(p.flush(), PrefsStatus::Ok);
  EXPECT_FALSE(p.takeWritten()) << "no background write was started";

  p.set("a.k", "v");
  p.remove("gone");
  ASSERT_EQ(p.flushInBackground(), PrefsStatus::Ok);
  // Whether or not the write has ended yet, every read answers as after it.
  EXPECT_EQ(p.get("a.k", ""), "v");
  // The row may still be in the file at this moment; the removal being written has to hide it.
  EXPECT_FALSE(p.has("gone"));
  EXPECT_EQ(p.keys("a."), std::vector<std::string>{"a.k"});
  EXPECT_EQ(p.storedSize("a.k"), 1);
  p.waitForWrites();
  EXPECT_FALSE(p.writing());
  // Waiting ends the write but does not use up its outcome. takeWritten hands it over once and is
  // empty after that.
  EXPECT_EQ(p.takeWritten(), PrefsStatus::Ok);
  EXPECT_FALSE(p.takeWritten()) << "an outcome is taken once";
  EXPECT_EQ(p.pending(), 0u);
  RawDb raw(path);
  EXPECT_EQ(raw.textQuery("SELECT value FROM prefs WHERE key='a.k'"), "v");
  EXPECT_EQ(raw.intQuery("SELECT count(*) FROM prefs WHERE key='gone'"), 0);

  // A write started while one runs waits for that one; close waits for the last.
  p.set("b", "1");
  ASSERT_EQ(p.flushInBackground(), PrefsStatus::Ok);
  p.set("b", "2");
  // The two writes of b must land in this order, so the second waits for the first. After close
  // returns, the file must hold "2" with no further wait.
  ASSERT_EQ(p.flushInBackground(), PrefsStatus::Ok);
  p.close();
  EXPECT_EQ(raw.textQuery("SELECT value FROM prefs WHERE key='b'"), "2");
}

TEST(Prefs_Background, FailedWriteIsReportedOnTheCallingThreadAndItsChangesStagedAgain) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  LogCapture logs;
  RawDb other(path);
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // another process writing
  p.set("k", "handed");
  p.set("j", "handed");
  // Ok says that the write was started, not that it succeeded. The lock shows up later as Busy
  // from takeWritten.
  ASSERT_EQ(p.flushInBackground(), PrefsStatus::Ok);
  p.set("k", "newer");  // changed while the write runs
  p.waitForWrites();
  EXPECT_EQ(logs.count(LogLevel::Error), 0u) << "the writer thread logs nothing itself";
  // Collecting the outcome is what sets the status, writes the error line and stages the failed
  // changes again, all on the calling thread.
  EXPECT_EQ(p.takeWritten(), PrefsStatus::Busy);
  EXPECT_EQ(p.status(), PrefsStatus::Busy);
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);
  // Two keys and not three changes: the failed value of k gives way to the one set meanwhile, and
  // j returns as it was handed over.
  EXPECT_EQ(p.pending(), 2u);
  EXPECT_EQ(p.get("k", ""), "newer") << "a change made meanwhile is kept over the failed one";
  EXPECT_EQ(p.get("j", ""), "handed");
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);

  ASSERT_EQ(p.flushInBackground(), PrefsStatus::Ok);
  p.waitForWrites();
  EXPECT_EQ(p.takeWritten(), PrefsStatus::Ok);
  EXPECT_TRUE(logs.contains("works again"));
  EXPECT_EQ(other.textQuery("SELECT value FROM prefs WHERE key='k'"), "newer");
  EXPECT_EQ(other.textQuery("SELECT value FROM prefs WHERE key='j'"), "handed");
}

TEST(Prefs_Background, RefusalsThatNeedNoDiskAreAnsweredAtOnce) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  {
    // Creates the file first, so that the read-only store has something to open.
    Prefs w;
    ASSERT_EQ(w.open(path), PrefsStatus::Ok);
  }
  Prefs ro;
  ASSERT_EQ(ro.open(path, Prefs::Mode::ReadOnly), PrefsStatus::Ok);
  ro.set("k", "v");
  // Refused before any writer thread starts, so there is nothing to wait for and writing stays
  // false.
  EXPECT_EQ(ro.flushInBackground(), PrefsStatus::ReadOnly);
  EXPECT_FALSE(ro.writing());
  Prefs none;
  none.set("k", "v");
  EXPECT_EQ(none.flushInBackground(), PrefsStatus::NotOpen);
  // A refused change is kept in memory and still counts as pending.
  EXPECT_EQ(none.pending(), 1u);
}

// Opening fails because the parent directory is missing, yet the store goes on working in memory
// and remembers its path.
TEST(Prefs_Faults, MissingDirectoryIsReportedAndRetriedOnFlush) {
  TempDir dir;
  const std::string path = dir.file("later/prefs.db");
  LogCapture logs;
  Prefs p;
  EXPECT_EQ(p.open(path), PrefsStatus::NotOpen);
  EXPECT_FALSE(p.isOpen());
  EXPECT_TRUE(logs.contains("directory does not exist"));
  p.set("k", "v");  // staged in memory
  EXPECT_EQ(p.get("k", ""), "v");
  EXPECT_NE(p.flush(), PrefsStatus::Ok);
  // The failed open and the failed flush belong to one streak, so they share one error line.
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);

  std::filesystem::create_directories(dir.path() / "later");
  // This flush opens the file that could not be opened before and then writes the staged value; no
  // second call to open is needed.
  EXPECT_EQ(p.flush(), PrefsStatus::Ok);
  EXPECT_TRUE(p.isOpen());
  Prefs q;
  ASSERT_EQ(q.open(path), PrefsStatus::Ok);
  EXPECT_EQ(q.get("k", ""), "v");
}

// Without an earlier open there is no path to try again, so the change just stays staged.
TEST(Prefs_Faults, FlushWithoutAFileFails) {
  Prefs p;
  p.set("k", "v");
  EXPECT_EQ(p.flush(), PrefsStatus::NotOpen);
  EXPECT_EQ(p.pending(), 1u);
}

TEST(Prefs_Faults, DamagedFileIsSetAsideAndANewStoreStarts) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  // A page's worth of one letter lacks the SQLite header and holds no rows, so a new, empty store
  // is all that can follow.
  const std::string garbage(4096, 'Z');
  { std::ofstream(path, std::ios::binary) << garbage; }
  LogCapture logs;
  Prefs p;
  ASSERT_EQ(p.open(path), PrefsStatus::Ok);
  EXPECT_TRUE(logs.contains("is damaged; kept it as"));
  p.set("k", "v");
  EXPECT_EQ(p.flush(), PrefsStatus::Ok);
  int asides = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // The name of the copy goes on after this prefix, so the directory is searched for it and the
    // matches are counted.
    if (e.path().filename().string().rfind("prefs.db.corrupt.", 0) != 0) continue;
    ++asides;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, garbage);
  }
  EXPECT_EQ(asides, 1);
}

// A damaged file is copied aside whole and its rows come back in a new file:
// through the library when only an index is bad, page by page when the first
// page is gone, and a key held twice keeps its newest row (the other one is
// kept under a backup key, never as a second row).
TEST(Prefs_Faults, DamagedFilesGiveBackTheirRowsOnce) {
  // Each case damages a new file in its own way and gives the rows expected back and a piece of
  // the log line that tells which way of recovery was taken.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    std::map<std::string, std::string> want;
    const char* logged;
  };
  // Writes 40 rows of 200 characters each. The connection closes on return, and as the last one it
  // moves the WAL content into the main file, so the overwriting that follows hits complete pages.
  auto fill = [](const std::string& path, const char* schema) {
    RawDb raw(path);
    raw.exec("PRAGMA journal_mode=WAL");
    raw.exec(schema);
    raw.exec("PRAGMA user_version=2");
    for (int i = 0; i < 40; ++i)  // enough rows for a table and an index of several pages
      raw.exec("INSERT INTO prefs VALUES('key" + std::to_string(i) + "','" + std::string(200, char('a' + i % 26)) +
               "'," + std::to_string(1000 + i) + ")");
  };
  // A text primary key makes SQLite build a separate index, so the index can be damaged while the
  // table's own pages stay whole.
  const char* unique = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, updated INTEGER)";
  auto overwrite = [](const std::string& path, long at, size_t n) {
    // Opening for reading and writing together keeps the existing content; opening for output
    // alone would empty the file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f << std::string(n, '\x5A');
  };
  // What fill wrote, for the cases in which no row may be lost.
  std::map<std::string, std::string> all;
  for (int i = 0; i < 40; ++i) all["key" + std::to_string(i)] = std::string(200, char('a' + i % 26));
  const Case cases[] = {
      {"first page gone", [&](const std::string& p) { fill(p, unique), overwrite(p, 0, 4096); }, all,
       "read page by page"},
      {"index pages gone",
       [&](const std::string& p) {
         fill(p, unique);
         // The temporary connection closes at the end of this statement, before the file is
         // changed.
         int root = RawDb(p).intQuery("SELECT rootpage FROM sqlite_master WHERE type='index'");
         // SQLite numbers pages from 1, so with pages of 4096 bytes a root page of 3 starts at
         // byte 8192.
         overwrite(p, long(root - 1) * 4096, 4096);
       },
       all, "recovered 40 row(s)"},
      {"key held twice",
       [&](const std::string& p) {
         RawDb raw(p);
         // With no primary key the table accepts k twice. Of the two, the row with updated 20 must
         // win over the one with 10, although nothing in the table itself forbids the pair.
         raw.exec("CREATE TABLE prefs(key TEXT NOT NULL, value TEXT NOT NULL, updated INTEGER)");
         raw.exec("PRAGMA user_version=2");
         raw.exec("INSERT INTO prefs VALUES('k','newer',20),('k','older',10),('j','one',5)");
       },
       {{"k", "newer"}, {"j", "one"}}, "older row(s) of a key held twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    c.damage(path);
    // The bytes are read before open, as recovery puts a new file at this path.
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    LogCapture logs;
    Prefs p;
    ASSERT_EQ(p.open(path), PrefsStatus::Ok);
    EXPECT_TRUE(logs.contains(c.logged));
    ASSERT_FALSE(p.damagedCopy().empty());
    std::ifstream kept(p.damagedCopy(), std::ios::binary);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole binary file.
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(kept)), {}) == before) << "the copy is the whole file";
    // The fallback text matches none of the expected values, so a lost row shows up as missing.
    for (const auto& [k, v] : c.want) EXPECT_EQ(p.get(k, "<missing>"), v) << k;
    p.close();
    RawDb raw(path);
    EXPECT_EQ(raw.textQuery("PRAGMA integrity_check"), "ok");
    // Counts rows beyond the first for a key: three rows with two distinct keys would give 1.
    EXPECT_EQ(raw.intQuery("SELECT count(*) - count(DISTINCT key) FROM prefs"), 0) << "never two rows for one key";
    if (std::string(c.name) == "key held twice") {
      // The older value stays in the same table under a key that starts with the original one, so
      // it can still be found without competing with the row that won.
      EXPECT_EQ(raw.textQuery("SELECT value FROM prefs WHERE key LIKE 'k.duplicate.%'"), "older");
    }
  }
}

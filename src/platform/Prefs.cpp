/*
 * Keeps string key/value pairs in a SQLite file, with changes held in memory until a flush commits
 * them together. Changes start in staged_; a background flush moves them to handed_ for the writer
 * thread, and lookups try staged_, then handed_, then the file. Opening a file checks its
 * integrity and layout, migrates its schema, and rebuilds a damaged one from whatever rows can be
 * read. The mutex guards only busy_, stop_ and result_; the maps, the connection and the status
 * have no lock, so public calls belong on one thread. That thread must wait for busy_ to clear
 * before it uses the connection.
 */
#include "platform/Prefs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace eng {

// Returns a string literal, so the result needs no freeing. The switch has no default; a value
// outside the enum falls through to "?".
const char* toString(PrefsStatus s) {
  switch (s) {
    case PrefsStatus::Ok: return "ok";
    case PrefsStatus::NotOpen: return "not open";
    case PrefsStatus::ReadOnly: return "read-only";
    case PrefsStatus::Full: return "disk full";
    case PrefsStatus::Busy: return "locked by another process";
    case PrefsStatus::Corrupt: return "not a preferences store or damaged";
    case PrefsStatus::NewerSchema: return "written by a newer build";
    case PrefsStatus::IoError: return "i/o error";
  }
  return "?";
}

namespace {

// Turns a SQLite result into a status. The operating system's error is looked at first because
// SQLite may report a full or read-only disk as a plain I/O error. The mask drops the extended
// part of the code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY. Generic errors,
// such as SQL naming a missing column, end up as IoError, which openFile() relies on for newer
// schemas.
PrefsStatus classify(sqlite3* db, int rc) {
  const int sysErr = db ? sqlite3_system_errno(db) : 0;
  if (sysErr == ENOSPC) return PrefsStatus::Full;
  if (sysErr == EACCES || sysErr == EROFS || sysErr == EPERM) return PrefsStatus::ReadOnly;
  switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return PrefsStatus::ReadOnly;
    case SQLITE_FULL: return PrefsStatus::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return PrefsStatus::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return PrefsStatus::Corrupt;
    case SQLITE_CANTOPEN: return PrefsStatus::NotOpen;
    default: return PrefsStatus::IoError;
  }
}

// Must be called before any further call on the connection, since the next one replaces the error
// text and code. Without a connection only the generic text for rc is available.
std::string sqlMessage(sqlite3* db, int rc) {
  std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db && sqlite3_system_errno(db) != 0) m += " (os error " + std::to_string(sqlite3_system_errno(db)) + ")";
  return m;
}

int execSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Current UTC time as a fixed-width 16-character string with no colons, usable in file names and
// sorting by time.
std::string stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

void syncDir(const std::string& file);

}  // namespace

// Replaces a file so that a reader finds either the old content or the whole new one. The bytes go
// to a sibling ".tmp" file, are synced, and only then renamed over the path; renaming before the
// sync could leave a short file under the real name after a power loss. On failure the temporary
// file is removed and the old file stays.
bool writeFileDurably(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked. With 10 bytes, a return of 4 makes done 4 and the
    // next call offers the remaining 6. An interrupted call is repeated without moving on.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  // Saved here because close() may overwrite errno before the message is built. When the write and
  // sync succeeded but the rename failed, the current errno is used instead.
  const int err = errno;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = std::string("cannot write ") + path + ": " + std::strerror(ok ? errno : err);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename changes the directory, not the file, so the directory needs its own sync to make
  // the new name last.
  syncDir(path);
  return true;
}

// close() drops staged changes, so whatever must be kept has to be flushed before destruction.
Prefs::~Prefs() { close(); }

// Created at the first call and destroyed at program exit, where the destructor stops the writer
// thread.
Prefs& Prefs::shared() {
  static Prefs p;
  return p;
}

// Records a failure and hands the status back, so callers can write "return fail(...)". The first
// damage reason is kept for rebuild() to report. failureLogged_ silences repeats until a
// successful open or write clears it.
PrefsStatus Prefs::fail(PrefsStatus s, const std::string& what) {
  status_ = s;
  lastError_ = what;
  if (s == PrefsStatus::Corrupt && damage_.empty()) damage_ = what;
  // A damaged file is logged once it is rebuilt (or cannot be).
  if (s == PrefsStatus::Corrupt && mode_ == Mode::ReadWrite) return s;
  // One line per failure streak: a broken disk must not flood the log.
  if (!failureLogged_) {
    logError("PREFS", "store ", path_, ": ", what, " [", toString(s), "]; the game goes on in memory");
    failureLogged_ = true;
  }
  return s;
}

// Statements go before the connection, since close_v2 keeps a connection alive while any statement
// on it remains. Null pointers are accepted by these calls and the members are nulled, so it may
// be called repeatedly. The writer thread must be idle, as it uses the same handles.
void Prefs::finalize() {
  sqlite3_finalize(selectStmt_);
  sqlite3_finalize(upsertStmt_);
  sqlite3_finalize(deleteStmt_);
  sqlite3_finalize(keysStmt_);
  selectStmt_ = upsertStmt_ = deleteStmt_ = keysStmt_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Switches to another file after the last background write has ended. A corrupt file is rebuilt at
// most once per call, and only in read-write mode. On failure the connection is closed but path_
// and mode_ stay, which lets a later flush try to open the file again. Changes already staged are
// not dropped.
PrefsStatus Prefs::open(const std::string& path, Mode mode) {
  settle();
  finalize();
  path_ = path;
  mode_ = mode;
  damagedCopy_.clear();
  damage_.clear();
  recoveredRows_ = 0;
  PrefsStatus s = openFile();
  if (s == PrefsStatus::Corrupt && mode_ == Mode::ReadWrite) s = rebuild();
  if (s != PrefsStatus::Ok) finalize();
  return s;
}

namespace {

/// file: URI of a path (for the immutable flag), every byte but the plain ones escaped.
std::string fileUri(const std::string& path, const char* query) {
  // The byte is split into two hex digits: a space (0x20) becomes %20 and '?' (0x3F) becomes %3F.
  // Left as they are, '?' and '#' would end the path part of the URI. Looping over unsigned char
  // keeps bytes above 127 from giving a negative index.
  static const char* hex = "0123456789ABCDEF";
  std::string u = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      u += char(c);
    } else {
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    }
  }
  return u + "?" + query;
}

std::string textColumn(sqlite3_stmt* st, int i) {
  const auto* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

/// Rows of the prefs table read through the library, past a damaged index
/// (the table itself is scanned). `complete` is false when the scan stopped
/// at an error or could not start.
struct LibraryRows {
  std::vector<SalvagedRow> rows;
  std::vector<int64_t> rowids;
  bool complete = false;
};
// Uses its own connection, so it works after finalize() has closed the store's. Rows read before
// an error are returned with `complete` false, and rebuild() then looks for the rest in the raw
// pages.
LibraryRows readLibraryRows(const std::string& path) {
  LibraryRows out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it still has to be
    // closed.
    sqlite3_close_v2(db);
    return out;
  }
  bool hasUpdated = false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) hasUpdated |= textColumn(st, 0) == "updated";
  sqlite3_finalize(st);
  st = nullptr;
  // A table without the "updated" column yields a constant 0 in its place, so the column numbers
  // below hold for both layouts. The rowid order matters to rebuild(): when two rows of a key have
  // equal times, the one read later wins.
  const std::string sql = std::string("SELECT rowid, key, value, ") + (hasUpdated ? "updated" : "0") +
                          " FROM prefs NOT INDEXED ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // The rebuilt table declares key and value NOT NULL, so one such row would make the whole
      // rebuild transaction fail.
      if (sqlite3_column_type(st, 1) == SQLITE_NULL || sqlite3_column_type(st, 2) == SQLITE_NULL) continue;
      SalvagedRow r;
      const auto* k = static_cast<const char*>(sqlite3_column_blob(st, 1));
      r.key.assign(k ? k : "", size_t(sqlite3_column_bytes(st, 1)));
      const auto* v = static_cast<const char*>(sqlite3_column_blob(st, 2));
      r.value.assign(v ? v : "", size_t(sqlite3_column_bytes(st, 2)));
      r.updated = sqlite3_column_int64(st, 3);
      out.rows.push_back(std::move(r));
      out.rowids.push_back(sqlite3_column_int64(st, 0));
    }
    out.complete = rc == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return out;
}

bool copyFile(const std::string& from, const std::string& to, std::error_code& ec) {
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

// Best effort: a directory that cannot be opened or synced is not reported. A bare file name has
// an empty parent, which stands for the current directory.
void syncDir(const std::string& file) {
  std::string dir = std::filesystem::path(file).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

// Opens path_ in mode_, checks the file, sets the journal up, migrates and prepares the
// statements, in that order. A failure can leave db_ open, partly because the message is still
// read from it, so callers run finalize() when the result is not Ok.
PrefsStatus Prefs::openFile() {
  const bool ro = mode_ == Mode::ReadOnly;
  int flags = ro ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  std::error_code fec;
  if (rc == SQLITE_OK && ro) {
    // A read-only connection to a log-mode file needs its shared-memory file;
    // in a directory that cannot be written, and with no log left behind
    // (a clean exit), the file is read as it is on disk instead.
    rc = execSql(db_, "PRAGMA schema_version");
    if (rc != SQLITE_OK && !std::filesystem::exists(path_ + "-wal", fec)) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      rc = sqlite3_open_v2(fileUri(path_, "immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
    }
  }
  if (rc != SQLITE_OK) {
    PrefsStatus s = classify(db_, rc);
    std::string m = "cannot open: " + sqlMessage(db_, rc);
    if (s == PrefsStatus::NotOpen) {
      // CANTOPEN usually means the directory is missing or not writable.
      std::error_code ec;
      auto dir = std::filesystem::path(path_).parent_path();
      if (!dir.empty() && !std::filesystem::exists(dir, ec)) m += "; directory does not exist";
    }
    return fail(s, m);
  }
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  // Gives more precise error codes; classify() masks them back to the primary ones.
  sqlite3_extended_result_codes(db_, 1);
  // Checked before anything is written to it, so a damaged file is kept as it was found.
  PrefsStatus s = checkFile();
  if (s != PrefsStatus::Ok) return s;
  if (!ro) {
    // WAL keeps the last committed state readable at every instant; FULL makes a
    // commit wait for the WAL to reach the disk, so a flushed value survives power loss.
    sqlite3_stmt* st = nullptr;
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for the log's index: one
    // connection holds the store and keeps that index in its own memory.
    rc = execSql(db_, "PRAGMA locking_mode=EXCLUSIVE");
    if (rc != SQLITE_OK) return fail(classify(db_, rc), "cannot lock the store: " + sqlMessage(db_, rc));
#endif
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    std::string mode = rc == SQLITE_ROW ? textColumn(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail(classify(db_, rc), "cannot use a write-ahead log: " + sqlMessage(db_, rc));
    if (mode != "wal") return fail(PrefsStatus::IoError, "journal mode is '" + mode + "', not 'wal'");
    rc = execSql(db_, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return fail(classify(db_, rc), "cannot set synchronous mode: " + sqlMessage(db_, rc));
  }

  if (!ro) {
    s = migrate();
    if (s != PrefsStatus::Ok) return s;
  }

  auto prep = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  };
  // These statements live as long as the connection. The prefix search compares with substr
  // instead of LIKE, which would treat '_' and '%' as wildcards: the prefix "a_" would also find
  // "ab". The writing statements are prepared only in read-write mode.
  if ((rc = prep("SELECT value FROM prefs WHERE key=?1", &selectStmt_)) != SQLITE_OK ||
      (rc = prep("SELECT key FROM prefs WHERE substr(key,1,length(?1))=?1", &keysStmt_)) != SQLITE_OK ||
      (!ro && ((rc = prep("INSERT INTO prefs(key,value,updated) VALUES(?1,?2,?3) "
                          "ON CONFLICT(key) DO UPDATE SET value=excluded.value, updated=excluded.updated",
                          &upsertStmt_)) != SQLITE_OK ||
               (rc = prep("DELETE FROM prefs WHERE key=?1", &deleteStmt_)) != SQLITE_OK))) {
    PrefsStatus c = classify(db_, rc);
    // A newer schema may lack the columns named above. SQLite reports that as a generic error,
    // which classify() turns into IoError; here it gets its more telling status.
    if (openedVersion_ > SCHEMA_VERSION && c == PrefsStatus::IoError) c = PrefsStatus::NewerSchema;
    return fail(c, "cannot prepare statements: " + sqlMessage(db_, rc));
  }
  if (failureLogged_) log("PREFS", "store ", path_, " works again");
  failureLogged_ = false;
  status_ = PrefsStatus::Ok;
  lastError_.clear();
  return status_;
}

// Decides whether the file is a sound prefs store, from the cheapest test to the most specific:
// size, page integrity, tables, columns, key uniqueness. A Corrupt answer leads open() to rebuild
// in read-write mode, while other errors, such as a locked file, only fail the open and leave the
// file in place.
PrefsStatus Prefs::checkFile() {
  damage_.clear();
  // Runs one statement and calls `row` for each result row. The normal end, SQLITE_DONE, is turned
  // into SQLITE_OK so that callers compare with a single success code.
  auto query = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  auto damaged = [&](const std::string& why) {
    damage_ = why;
    return fail(PrefsStatus::Corrupt, why);
  };
  auto failed = [&](int rc, const char* what) {
    PrefsStatus c = classify(db_, rc);
    return c == PrefsStatus::Corrupt ? damaged(std::string(what) + ": " + sqlMessage(db_, rc))
                                     : fail(c, std::string(what) + ": " + sqlMessage(db_, rc));
  };
  int64_t bytes = 0;
  int rc = query("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
                 [&](sqlite3_stmt* st) { bytes = sqlite3_column_int64(st, 0); });
  if (rc != SQLITE_OK) return failed(rc, "cannot read the file size");
  // A new (empty) file has no page to check and no layout yet; skipping the
  // checks keeps the first boot from running that code at all (in the browser
  // its first pass costs a tenth of a second).
  if (bytes == 0) return PrefsStatus::Ok;
  std::vector<std::string> problems;
  // Both checks stop after 3 problems and answer with the single row "ok" when there are none.
  // Larger files get quick_check, which skips comparing index content with the table and so costs
  // less time.
  rc = query(bytes <= FULL_CHECK_MAX_BYTES ? "PRAGMA integrity_check(3)" : "PRAGMA quick_check(3)",
             [&](sqlite3_stmt* st) { problems.push_back(textColumn(st, 0)); });
  if (rc != SQLITE_OK) return failed(rc, "cannot check the file");
  if (problems.size() != 1 || problems[0] != "ok") {
    std::string why = "integrity check:";
    for (const auto& p : problems) why += (why.back() == ':' ? " " : "; ") + p;
    return damaged(why);
  }
  // The layout: nothing but table prefs with its key unique (by constraint),
  // or nothing at all in a new file.
  std::vector<std::string> objects;
  bool prefsTable = false;
  // The automatic index behind the key constraint is expected. Everything else is collected in
  // objects, and for a file of a known schema version one entry is enough to call the layout
  // foreign.
  rc = query("SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* st) {
    const std::string type = textColumn(st, 0), name = textColumn(st, 1);
    if (type == "table" && name == "prefs") prefsTable = true;
    else if (!(type == "index" && name.rfind("sqlite_autoindex_prefs_", 0) == 0)) objects.push_back(type + " " + name);
  });
  if (rc != SQLITE_OK) return failed(rc, "cannot read the layout");
  int version = 0;
  query("PRAGMA user_version", [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); });
  if (!prefsTable && version == 0 && objects.empty()) return PrefsStatus::Ok;  // a new file
  if (!prefsTable) return damaged("holds no prefs table");
  if (version > SCHEMA_VERSION) return PrefsStatus::Ok;  // a newer build's layout is its own (see migrate)
  if (!objects.empty()) return damaged("holds another layout (" + objects[0] + ")");
  bool key = false, value = false;
  query("SELECT name FROM pragma_table_info('prefs')", [&](sqlite3_stmt* st) {
    const std::string n = textColumn(st, 0);
    key |= n == "key";
    value |= n == "value";
  });
  if (!key || !value) return damaged("table prefs has no key or value column");
  bool uniqueKey = false;
  std::vector<std::string> uniques;
  query("SELECT name FROM pragma_index_list('prefs') WHERE \"unique\"",
        [&](sqlite3_stmt* st) { uniques.push_back(textColumn(st, 0)); });
  // Only a unique index on exactly the key column counts; one on (key, value) would still allow a
  // key twice. The upsert's ON CONFLICT(key) cannot be prepared without such an index.
  for (const auto& idx : uniques) {
    std::vector<std::string> cols;
    query("SELECT name FROM pragma_index_info('" + idx + "')",
          [&](sqlite3_stmt* st) { cols.push_back(textColumn(st, 0)); });
    uniqueKey |= cols == std::vector<std::string>{"key"};
  }
  if (!uniqueKey) return damaged("table prefs does not keep its keys unique");
  return PrefsStatus::Ok;
}

// Replaces a damaged store by a new one holding every row that could be read. Until the new file
// is completely committed the damaged one stays in place, so a failure before that point leaves it
// there for another try. The connection is closed first because the file is about to be copied and
// replaced.
PrefsStatus Prefs::rebuild() {
  namespace fs = std::filesystem;
  finalize();
  const std::string why = damage_;
  std::error_code ec;
  // 1. The whole file (and its log) is kept before anything else happens.
  std::string aside = path_ + ".corrupt." + stamp();
  // Two rebuilds within one second would get the same name; the second takes the suffix "-2", the
  // next "-3", so an earlier copy is not overwritten.
  for (int n = 2; fs::exists(aside, ec); ++n) aside = path_ + ".corrupt." + stamp() + "-" + std::to_string(n);
  if (!copyFile(path_, aside, ec)) {
    return fail(ec == std::errc::no_space_on_device ? PrefsStatus::Full : PrefsStatus::IoError,
                "is damaged (" + why + ") and no copy of it could be kept (" + ec.message() + "); it is left as it is");
  }
  // Recent commits may exist only in the log, so a copy without it is incomplete. If the log
  // cannot be copied, the copy of the main file is removed too and the rebuild gives up.
  if (fs::exists(path_ + "-wal", ec) && !copyFile(path_ + "-wal", aside + "-wal", ec)) {
    fs::remove(aside, ec);
    return fail(PrefsStatus::IoError, "is damaged (" + why + ") and no copy of its log could be kept; it is left as it is");
  }
  syncDir(aside);

  // 2. Its rows: through the library where it can, page by page where it cannot.
  LibraryRows lib = readLibraryRows(path_);
  std::map<std::string, SalvagedRow> best;
  std::vector<SalvagedRow> extra;  // older rows of a key held twice: kept under a backup key
  // Keeps one row per key, the one with the latest time. For example, rows of key "a" arrive as
  // (x, time 5), (y, time 5), (z, time 3): y replaces x on the tie, and x and z go to extra. A
  // losing row with the same value as the winner is simply dropped.
  for (size_t i = 0; i < lib.rows.size(); ++i) {
    SalvagedRow& r = lib.rows[i];
    auto it = best.find(r.key);
    if (it == best.end()) {
      best.emplace(r.key, std::move(r));
    } else if (r.updated >= it->second.updated) {  // ties: the later row
      if (r.value != it->second.value) extra.push_back(std::move(it->second));
      it->second = std::move(r);
    } else if (r.value != it->second.value) {
      extra.push_back(std::move(r));
    }
  }
  size_t salvaged = 0;
  // Raw pages are searched only when the library's scan did not finish, and in the copy, not the
  // original. A key the library did deliver keeps that row, even when a raw one carries a later
  // time; raw rows only fill gaps.
  if (!lib.complete) {
    std::map<std::string, SalvagedRow> raw;
    for (auto& r : salvageRows(aside)) {
      auto it = raw.find(r.key);
      if (it == raw.end() || r.updated >= it->second.updated) raw[r.key] = std::move(r);
    }
    for (auto& [k, r] : raw)
      if (!best.count(k)) best.emplace(k, std::move(r)), ++salvaged;
  }
  // The running number is shared by all extra rows, which keeps their backup keys apart although
  // the stamp is usually the same. The old value and time are kept.
  for (size_t n = 0; n < extra.size(); ++n) {
    std::string k = extra[n].key + ".duplicate." + stamp() + "-" + std::to_string(n + 1);
    best.emplace(k, SalvagedRow{k, std::move(extra[n].value), extra[n].updated});
  }

  // 3. A new file beside it, then put in its place (its old log removed first,
  // or the new file would replay it).
  const std::string fresh = path_ + ".rebuild";
  // Leftovers of an interrupted rebuild would make CREATE TABLE fail, or be replayed as the new
  // file's log.
  for (const char* sfx : {"", "-wal", "-shm"}) fs::remove(fresh + sfx, ec);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = execSql(db, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = execSql(db, "PRAGMA synchronous=FULL");
  if (rc == SQLITE_OK) rc = execSql(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK)
    rc = execSql(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, "
                     "updated INTEGER NOT NULL DEFAULT 0)");
  if (rc == SQLITE_OK)
    rc = execSql(db, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
  sqlite3_stmt* ins = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "INSERT INTO prefs(key,value,updated) VALUES(?1,?2,?3)", -1, &ins, nullptr);
  // The map holds each key once, so a plain INSERT meets the primary key. The strings are bound
  // without copying because the map stays untouched until the statement is finalized.
  for (auto it = best.begin(); rc == SQLITE_OK && it != best.end(); ++it) {
    sqlite3_bind_text(ins, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, it->second.value.data(), int(it->second.value.size()), SQLITE_STATIC);
    sqlite3_bind_int64(ins, 3, it->second.updated);
    rc = sqlite3_step(ins);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (rc == SQLITE_OK) rc = execSql(db, "COMMIT");
  // Text and status are taken from the connection before it is closed below.
  std::string m = rc == SQLITE_OK ? "" : sqlMessage(db, rc);
  PrefsStatus c = rc == SQLITE_OK ? PrefsStatus::Ok : classify(db, rc);
  sqlite3_close_v2(db);  // the last connection: its log is folded into the file
  if (c != PrefsStatus::Ok) {
    for (const char* sfx : {"", "-wal", "-shm"}) fs::remove(fresh + sfx, ec);
    return fail(c, "is damaged (" + why + "); kept a copy as " + aside + " but cannot write a new store: " + m);
  }
  for (const char* sfx : {"-wal", "-shm"}) fs::remove(path_ + sfx, ec);
  fs::rename(fresh, path_, ec);
  if (ec) return fail(PrefsStatus::IoError, "is damaged (" + why + "); cannot put the recovered store in place: " + ec.message());
  syncDir(path_);
  damagedCopy_ = aside;
  recoveredRows_ = int(best.size());
  logError("PREFS", "store ", path_, " is damaged; kept it as ", aside, " (", why, ") and recovered ", best.size(),
           " row(s) into a new store", salvaged ? " (" + std::to_string(salvaged) + " read page by page)" : "",
           extra.empty() ? "" : "; " + std::to_string(extra.size()) + " older row(s) of a key held twice kept as *.duplicate.*");
  failureLogged_ = false;
  // Opens the new file the normal way, check included. If that fails too, the status goes back to
  // open(), which does not start a second rebuild.
  return openFile();
}

// Raises the file to SCHEMA_VERSION step by step: version 0 gets the table and then the "updated"
// column, version 1 only the column. The version number is written in the same transaction, so an
// interrupted migration leaves the old layout together with its old number and runs again at the
// next open.
PrefsStatus Prefs::migrate() {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    sqlite3_finalize(st);
    return fail(classify(db_, rc), "cannot read the schema version: " + sqlMessage(db_, rc));
  }
  openedVersion_ = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (openedVersion_ == SCHEMA_VERSION) return PrefsStatus::Ok;
  if (openedVersion_ > SCHEMA_VERSION) {
    // A newer build may have added columns; as long as the statements below
    // prepare, its file is used as it is and its version left alone.
    logWarn("PREFS", "store ", path_, " has schema ", openedVersion_, ", newer than ", SCHEMA_VERSION,
            "; using it as it is");
    return PrefsStatus::Ok;
  }
  // Each step brings the file one version up; all of it is one transaction.
  rc = execSql(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && openedVersion_ < 1)
    rc = execSql(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
  // A file whose version was never set may already have the column.
  bool hasUpdated = false;
  if (rc == SQLITE_OK && openedVersion_ < 2) {
    sqlite3_stmt* cols = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_table_info('prefs') WHERE name='updated'", -1, &cols,
                           nullptr) == SQLITE_OK)
      hasUpdated = sqlite3_step(cols) == SQLITE_ROW;
    sqlite3_finalize(cols);
  }
  if (rc == SQLITE_OK && openedVersion_ < 2 && !hasUpdated)
    rc = execSql(db_, "ALTER TABLE prefs ADD COLUMN updated INTEGER NOT NULL DEFAULT 0");
  if (rc == SQLITE_OK)
    rc = execSql(db_, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
  if (rc == SQLITE_OK) rc = execSql(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    // The message and status are read before ROLLBACK, which would replace the connection's error
    // with its own result.
    std::string m = sqlMessage(db_, rc);
    PrefsStatus c = classify(db_, rc);
    execSql(db_, "ROLLBACK");
    return fail(c, "cannot bring the schema from version " + std::to_string(openedVersion_) + " to " +
                       std::to_string(SCHEMA_VERSION) + ": " + m);
  }
  if (openedVersion_ > 0)
    log("PREFS", "store ", path_, " brought from schema ", openedVersion_, " to ", SCHEMA_VERSION);
  return PrefsStatus::Ok;
}

// The order matters: the running write ends, the thread is joined, and only then are the handles
// it used released. Staged changes are discarded, including those settle() took back from a failed
// write. outcome_ is reset after settle() because settle() sets it.
void Prefs::close() {
  settle();
  stopWriter();
  finalize();
  handed_.clear();
  outcome_.reset();
  mode_ = Mode::ReadWrite;
  damagedCopy_.clear();
  damage_.clear();
  recoveredRows_ = 0;
  staged_.clear();
  status_ = PrefsStatus::NotOpen;
  path_.clear();
  lastError_.clear();
  failureLogged_ = false;
  openedVersion_ = 0;
}

// Reads from the file only, ignoring pending changes. A missing key and a failed read both give
// nullopt; status_ tells them apart. The wait comes first because the writer thread works on the
// same connection.
std::optional<std::string> Prefs::readStored(const std::string& key) const {
  waitForWrites();
  if (!selectStmt_) return std::nullopt;
  auto* self = const_cast<Prefs*>(this);  // status is bookkeeping, not state
  sqlite3_reset(selectStmt_);
  sqlite3_bind_text(selectStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(selectStmt_);
  std::optional<std::string> out;
  if (rc == SQLITE_ROW) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(selectStmt_, 0));
    int n = sqlite3_column_bytes(selectStmt_, 0);
    out = std::string(p ? p : "", static_cast<size_t>(n));
    self->status_ = PrefsStatus::Ok;
  } else if (rc == SQLITE_DONE) {
    self->status_ = PrefsStatus::Ok;
  } else {
    self->fail(classify(db_, rc), "cannot read '" + key + "': " + sqlMessage(db_, rc));
  }
  // Resetting ends the read transaction; a statement left at its row would hold an old snapshot
  // and hinder folding the log back into the file.
  sqlite3_reset(selectStmt_);
  return out;
}

// Size in bytes of what get() would return, without fetching the value. A pending change answers
// first, and a pending removal gives nullopt.
std::optional<int64_t> Prefs::storedSize(const std::string& key) const {
  for (const Changes* c : {&staged_, &handed_})
    if (auto it = c->find(key); it != c->end())
      return it->second ? std::optional<int64_t>(int64_t(it->second->size())) : std::nullopt;
  waitForWrites();
  if (!db_) return std::nullopt;
  auto* self = const_cast<Prefs*>(this);
  sqlite3_stmt* st = nullptr;
  // length() on text counts characters up to the first NUL. The cast makes it count bytes, as
  // size() does for pending values: "é" in UTF-8 is one character but 2 bytes.
  int rc = sqlite3_prepare_v2(db_, "SELECT length(CAST(value AS BLOB)) FROM prefs WHERE key=?1", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
  }
  std::optional<int64_t> out;
  if (rc == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) self->status_ = PrefsStatus::Ok;
  else self->fail(classify(db_, rc), "cannot read the size of '" + key + "': " + sqlMessage(db_, rc));
  sqlite3_finalize(st);
  return out;
}

// Copies a value without passing it through the program. A staged source is copied as another
// staged change, which waits for a flush; a source in the file is copied there at once, in its own
// transaction and with its old time. A source that does not exist copies nothing and still returns
// Ok.
PrefsStatus Prefs::copyStored(const std::string& from, const std::string& to) {
  settle();  // the file as the last write left it, a failed write's changes staged again
  if (!db_) return fail(PrefsStatus::NotOpen, "no store file is open");
  if (mode_ == Mode::ReadOnly) return fail(PrefsStatus::ReadOnly, "opened read-only");
  if (auto it = staged_.find(from); it != staged_.end()) {
    if (it->second) staged_[to] = *it->second;
    return status_ = PrefsStatus::Ok;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "INSERT INTO prefs(key,value,updated) SELECT ?2, value, updated FROM prefs WHERE key=?1 "
                              "ON CONFLICT(key) DO UPDATE SET value=excluded.value, updated=excluded.updated",
                              -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.data(), int(to.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(classify(db_, rc), "cannot copy '" + from + "' to '" + to + "': " + sqlMessage(db_, rc));
  return status_ = PrefsStatus::Ok;
}

bool Prefs::has(const std::string& key) const { return get(key).has_value(); }

// The newest layer that mentions the key decides. After set("k", "1"), flushInBackground() and
// set("k", "2"), handed_ holds "1" and staged_ "2", so "2" is returned. An entry without a value
// is a pending removal and hides what the file still holds.
std::optional<std::string> Prefs::get(const std::string& key) const {
  for (const Changes* c : {&staged_, &handed_})
    if (auto it = c->find(key); it != c->end()) return it->second;
  return readStored(key);
}

std::string Prefs::get(const std::string& key, const std::string& fallback) const {
  auto v = get(key);
  return v ? *v : fallback;
}

// Lays the pending changes over the file's keys, oldest first, so the last word on a key wins and
// a pending removal hides it. The map makes the result sorted and free of duplicates. After a read
// error the keys found so far are still returned, with the failure in status_.
std::vector<std::string> Prefs::keys(const std::string& prefix) const {
  std::map<std::string, bool> found;  // key -> present
  waitForWrites();
  if (keysStmt_) {
    auto* self = const_cast<Prefs*>(this);
    sqlite3_reset(keysStmt_);
    sqlite3_bind_text(keysStmt_, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(keysStmt_)) == SQLITE_ROW) {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(keysStmt_, 0));
      found[std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(keysStmt_, 0)))] = true;
    }
    if (rc != SQLITE_DONE) self->fail(classify(db_, rc), "cannot list keys: " + sqlMessage(db_, rc));
    sqlite3_reset(keysStmt_);
  }
  for (const Changes* c : {&handed_, &staged_})  // staged changes are the newer
    for (const auto& [k, v] : *c)
      if (k.compare(0, prefix.size(), prefix) == 0) found[k] = v.has_value();
  std::vector<std::string> out;
  for (const auto& [k, present] : found)
    if (present) out.push_back(k);
  return out;
}

// Touches memory only; the last change to a key before a flush is the one written.
void Prefs::set(const std::string& key, const std::string& value) { staged_[key] = value; }

// An entry without a value is stored instead of erasing the key from staged_, because the file or
// handed_ may still hold it and the flush has to delete it.
void Prefs::remove(const std::string& key) { staged_[key] = std::nullopt; }

// Common start of both flushes. True means status_ already holds the final answer; false means a
// connection is open in read-write mode and there is something to write. A store whose open failed
// earlier is tried again here, so staged changes can still reach the disk once the cause is gone.
bool Prefs::answeredWithoutWriting() {
  if (mode_ == Mode::ReadOnly && !staged_.empty()) {
    fail(PrefsStatus::ReadOnly, "opened read-only");
    return true;
  }
  if (!db_) {
    if (path_.empty()) {
      fail(PrefsStatus::NotOpen, "no store file was opened");
      return true;
    }
    if (openFile() != PrefsStatus::Ok) {
      finalize();
      return true;
    }
  }
  if (!staged_.empty()) return false;
  status_ = PrefsStatus::Ok;
  return true;
}

PrefsStatus Prefs::flush() {
  settle();  // a background write first: its failed changes are written with these
  if (answeredWithoutWriting()) return status_;
  PrefsStatus c = PrefsStatus::Ok;
  std::string m;
  if (writeChanges(staged_, c, m) != SQLITE_OK) return fail(c, m);
  // Cleared only after the commit: a failed flush keeps its changes for the next one.
  staged_.clear();
#ifdef __EMSCRIPTEN__
  web::persistData();  // the committed files reach IndexedDB only when copied there
#endif
  if (failureLogged_) log("PREFS", "store ", path_, " works again");
  failureLogged_ = false;
  lastError_.clear();
  return status_ = PrefsStatus::Ok;
}

// Writes all changes in one transaction, all or none. It runs on the writer thread as well, so it
// reports through its parameters and leaves status_ and lastError_ alone. Those parameters are set
// only on failure.
int Prefs::writeChanges(const Changes& changes, PrefsStatus& status, std::string& message) {
  // Takes the write lock at once, so a store locked by another process shows up here and not
  // halfway through the changes.
  int rc = execSql(db_, "BEGIN IMMEDIATE");
  const auto now = static_cast<sqlite3_int64>(std::time(nullptr));
  for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
    const std::string& k = it->first;
    sqlite3_stmt* st = it->second ? upsertStmt_ : deleteStmt_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (it->second) {
      sqlite3_bind_text(st, 2, it->second->data(), static_cast<int>(it->second->size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 3, now);
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  if (rc == SQLITE_OK) rc = execSql(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    message = "cannot write " + std::to_string(changes.size()) + " value(s): " + sqlMessage(db_, rc);
    status = classify(db_, rc);
    // Some errors make SQLite roll back by itself, and a failed BEGIN opens nothing. ROLLBACK is
    // sent only while a transaction is still open.
    if (!sqlite3_get_autocommit(db_)) execSql(db_, "ROLLBACK");
  }
  return rc;
}

// --- the writer thread ----------------------------------------------------------

PrefsStatus Prefs::flushInBackground() {
#ifdef __EMSCRIPTEN__
  // No threads in the browser: written here, the outcome taken as a background one's.
  const PrefsStatus s = flush();
  if (s == PrefsStatus::Ok) outcome_ = s;
  return s;
#else
  // Waits for an earlier background write, so at most one is under way and handed_ is free again.
  settle();
  // Refusals that need no disk are answered at once, as flush() answers them.
  if (answeredWithoutWriting()) return status_;
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread([this] { writerLoop(); });
    } catch (const std::system_error& e) {
      // No thread to be had: the write is made here, as flush() makes it.
      logWarn("PREFS", "no writer thread (", e.what(), "); the store writes on the calling thread");
      const PrefsStatus s = flush();
      // Only success is kept for takeWritten(); a failure is told to the caller right away by the
      // return value.
      if (s == PrefsStatus::Ok) outcome_ = s;
      return s;
    }
  }
  // No lock is needed: while busy_ is false the writer does not touch handed_. Setting busy_ under
  // the mutex afterwards hands the map over, and it must not be changed again until busy_ is
  // cleared.
  handed_ = std::move(staged_);
  staged_.clear();
  {
    std::lock_guard<std::mutex> lock(mu_);
    busy_ = true;
  }
  wake_.notify_one();
  // Ok only means that the changes were handed over. Whether they reached the file is told later
  // by takeWritten().
  return PrefsStatus::Ok;
#endif
}

void Prefs::writerLoop() {
#ifdef __linux__
  // A batch thread does not preempt the game's thread when it wakes: on a
  // busy (or single) core the commit's CPU work runs when the frame yields,
  // not inside it. Its waits for the disk are unchanged.
  sched_param none{};
  sched_setscheduler(0, SCHED_BATCH, &none);
#endif
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || busy_; });
    // busy_ is tested rather than stop_, so a batch handed over before the stop is still written
    // before the thread ends.
    if (!busy_) return;  // stopped, nothing handed over
    // The lock is released during the disk work; otherwise writing() would block the calling
    // thread for as long as the commit takes.
    lock.unlock();
    Written w;
    writeChanges(handed_, w.status, w.message);
    lock.lock();
    // Stored before busy_ is cleared and under the same lock, so whoever sees the writer idle also
    // finds its result.
    result_ = std::move(w);
    busy_ = false;
    idle_.notify_all();
  }
}

bool Prefs::writing() const {
  std::lock_guard<std::mutex> lock(mu_);
  return busy_;
}

// Only waits; the result stays for settle(). That lets const readers use it, and the changes of a
// failed write remain visible in handed_ meanwhile.
void Prefs::waitForWrites() const {
  std::unique_lock<std::mutex> lock(mu_);
  idle_.wait(lock, [this] { return !busy_; });
}

// Waits for the writer and applies its result on the calling thread, which is why status_, the
// maps and the log need no lock. Without a new result it changes nothing.
void Prefs::settle() {
  std::optional<Written> w;
  {
    std::unique_lock<std::mutex> lock(mu_);
    idle_.wait(lock, [this] { return !busy_; });
    w = std::move(result_);
    // A moved-from optional still counts as filled, so without the reset the same result would be
    // applied again at the next call.
    result_.reset();
  }
  if (!w) return;
  if (w->status == PrefsStatus::Ok) {
    handed_.clear();
    if (failureLogged_) log("PREFS", "store ", path_, " works again");
    failureLogged_ = false;
    lastError_.clear();
    status_ = PrefsStatus::Ok;
  } else {
    // Nothing of it was written: staged again, under changes made since.
    for (auto& [k, v] : handed_) staged_.try_emplace(k, std::move(v));
    handed_.clear();
    fail(w->status, w->message);
  }
  outcome_ = w->status;
}

// Meant for polling: it does not wait for the disk. Nullopt means that a write is still running or
// that there is nothing new to report; each outcome is given out once.
std::optional<PrefsStatus> Prefs::takeWritten() {
  if (writing()) return std::nullopt;
  settle();
  std::optional<PrefsStatus> o = outcome_;
  outcome_.reset();
  return o;
}

void Prefs::stopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
  // Cleared after the join so that a later background flush can start a new thread that does not
  // see the old stop request.
  stop_ = false;
}

}  // namespace eng

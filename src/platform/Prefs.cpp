#include "platform/Prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace eng {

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

std::string sqlMessage(sqlite3* db, int rc) {
  std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db && sqlite3_system_errno(db) != 0) m += " (os error " + std::to_string(sqlite3_system_errno(db)) + ")";
  return m;
}

int execSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

Prefs::~Prefs() { close(); }

Prefs& Prefs::shared() {
  static Prefs p;
  return p;
}

PrefsStatus Prefs::fail(PrefsStatus s, const std::string& what) {
  status_ = s;
  lastError_ = what;
  // One line per failure streak: a broken disk must not flood the log.
  if (!failureLogged_) {
    logError("PREFS", "store ", path_, ": ", what, " [", toString(s), "]; the game goes on in memory");
    failureLogged_ = true;
  }
  return s;
}

void Prefs::finalize() {
  sqlite3_finalize(selectStmt_);
  sqlite3_finalize(upsertStmt_);
  sqlite3_finalize(deleteStmt_);
  sqlite3_finalize(keysStmt_);
  selectStmt_ = upsertStmt_ = deleteStmt_ = keysStmt_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

PrefsStatus Prefs::open(const std::string& path) {
  finalize();
  path_ = path;
  PrefsStatus s = openFile();
  if (s == PrefsStatus::Corrupt) {
    // The file is not ours to read. Keep its bytes aside for inspection and
    // start a new store, so that saving works again.
    finalize();
    const std::string aside = path_ + ".corrupt." + stamp();
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (!ec) {
      for (const char* sfx : {"-wal", "-shm"}) std::filesystem::rename(path_ + sfx, aside + sfx, ec);
      logError("PREFS", "store ", path_, " is damaged; kept it as ", aside, " and started a new one");
      failureLogged_ = false;
      s = openFile();
    }
  }
  if (s != PrefsStatus::Ok) finalize();
  return s;
}

PrefsStatus Prefs::openFile() {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
  sqlite3_extended_result_codes(db_, 1);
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
  std::string mode = (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
                         ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                         : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return fail(classify(db_, rc), "cannot use a write-ahead log: " + sqlMessage(db_, rc));
  if (mode != "wal") return fail(PrefsStatus::IoError, "journal mode is '" + mode + "', not 'wal'");
  rc = execSql(db_, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return fail(classify(db_, rc), "cannot set synchronous mode: " + sqlMessage(db_, rc));

  PrefsStatus s = migrate();
  if (s != PrefsStatus::Ok) return s;

  auto prep = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  };
  if ((rc = prep("SELECT value FROM prefs WHERE key=?1", &selectStmt_)) != SQLITE_OK ||
      (rc = prep("INSERT INTO prefs(key,value,updated) VALUES(?1,?2,?3) "
                 "ON CONFLICT(key) DO UPDATE SET value=excluded.value, updated=excluded.updated",
                 &upsertStmt_)) != SQLITE_OK ||
      (rc = prep("DELETE FROM prefs WHERE key=?1", &deleteStmt_)) != SQLITE_OK ||
      (rc = prep("SELECT key FROM prefs WHERE substr(key,1,length(?1))=?1", &keysStmt_)) != SQLITE_OK) {
    PrefsStatus c = classify(db_, rc);
    if (openedVersion_ > SCHEMA_VERSION && c == PrefsStatus::IoError) c = PrefsStatus::NewerSchema;
    return fail(c, "cannot prepare statements: " + sqlMessage(db_, rc));
  }
  if (failureLogged_) log("PREFS", "store ", path_, " works again");
  failureLogged_ = false;
  status_ = PrefsStatus::Ok;
  lastError_.clear();
  return status_;
}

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
  if (rc == SQLITE_OK && openedVersion_ < 2)
    rc = execSql(db_, "ALTER TABLE prefs ADD COLUMN updated INTEGER NOT NULL DEFAULT 0");
  if (rc == SQLITE_OK)
    rc = execSql(db_, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
  if (rc == SQLITE_OK) rc = execSql(db_, "COMMIT");
  if (rc != SQLITE_OK) {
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

void Prefs::close() {
  finalize();
  staged_.clear();
  status_ = PrefsStatus::NotOpen;
  path_.clear();
  lastError_.clear();
  failureLogged_ = false;
  openedVersion_ = 0;
}

std::optional<std::string> Prefs::readStored(const std::string& key) const {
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
  sqlite3_reset(selectStmt_);
  return out;
}

bool Prefs::has(const std::string& key) const { return get(key).has_value(); }

std::optional<std::string> Prefs::get(const std::string& key) const {
  auto it = staged_.find(key);
  if (it != staged_.end()) return it->second;
  return readStored(key);
}

std::string Prefs::get(const std::string& key, const std::string& fallback) const {
  auto v = get(key);
  return v ? *v : fallback;
}

std::vector<std::string> Prefs::keys(const std::string& prefix) const {
  std::map<std::string, bool> found;  // key -> present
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
  for (const auto& [k, v] : staged_)
    if (k.compare(0, prefix.size(), prefix) == 0) found[k] = v.has_value();
  std::vector<std::string> out;
  for (const auto& [k, present] : found)
    if (present) out.push_back(k);
  return out;
}

void Prefs::set(const std::string& key, const std::string& value) { staged_[key] = value; }

void Prefs::remove(const std::string& key) { staged_[key] = std::nullopt; }

PrefsStatus Prefs::flush() {
  if (!db_) {
    if (path_.empty()) return fail(PrefsStatus::NotOpen, "no store file was opened");
    if (openFile() != PrefsStatus::Ok) {
      finalize();
      return status_;
    }
  }
  if (staged_.empty()) return status_ = PrefsStatus::Ok;
  int rc = execSql(db_, "BEGIN IMMEDIATE");
  const auto now = static_cast<sqlite3_int64>(std::time(nullptr));
  for (auto it = staged_.begin(); rc == SQLITE_OK && it != staged_.end(); ++it) {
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
    std::string m = sqlMessage(db_, rc);
    PrefsStatus c = classify(db_, rc);
    if (!sqlite3_get_autocommit(db_)) execSql(db_, "ROLLBACK");
    return fail(c, "cannot write " + std::to_string(staged_.size()) + " value(s): " + m);
  }
  staged_.clear();
#ifdef __EMSCRIPTEN__
  web::persistData();  // the committed files reach IndexedDB only when copied there
#endif
  if (failureLogged_) log("PREFS", "store ", path_, " works again");
  failureLogged_ = false;
  lastError_.clear();
  return status_ = PrefsStatus::Ok;
}

}  // namespace eng

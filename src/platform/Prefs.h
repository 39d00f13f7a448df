#pragma once
// Stored preferences: a persistent string key-value store in one SQLite file.
// set() only stages a value in memory; flush() writes every staged value in
// one transaction with synchronous=FULL, so after a crash or power loss the
// file holds either all of a flush or none of it. flushInBackground() makes
// the same transaction on the store's writer thread, so the caller does not
// wait for the disk; its outcome is taken on the calling thread (takeWritten)
// and reported the same way as flush()'s. Errors never throw: each
// operation reports a status, the first failure of a streak is logged once,
// and a store that could not be opened is opened again on the next flush.
//
// Opening checks the whole file (integrity and schema; a new, empty file has
// nothing to check). A damaged file is copied aside whole
// (<file>.corrupt.<stamp>), its readable rows are recovered into a new file in
// its place, and the store goes on; a key never has two rows.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class PrefsStatus {
  Ok,
  NotOpen,    ///< no file given yet, or opening it failed (see lastError)
  ReadOnly,   ///< the file or its directory cannot be written
  Full,       ///< the disk is full
  Busy,       ///< another process holds the file locked
  Corrupt,    ///< the file is not a store (or is damaged)
  NewerSchema,///< written by a newer build with an incompatible layout
  IoError,    ///< any other failure of the file system or the library
};
const char* toString(PrefsStatus s);

/// A row read from a damaged store file without the library (see salvageRows).
struct SalvagedRow {
  std::string key, value;
  int64_t updated = 0;  ///< seconds since 1970 of its write; 0 when unknown
};
/// Every row of the prefs table found in the pages of the store file at `path`
/// and of its write-ahead log, in file order then log order (later versions of
/// a key come later). Rows on damaged pages are missing; never throws.
std::vector<SalvagedRow> salvageRows(const std::string& path);

/// Replaces the file at `path` with `bytes` so that after a crash it holds
/// either the old or the new bytes (a temporary file, synced, renamed, the
/// directory synced). False with `error` set when it cannot.
bool writeFileDurably(const std::string& path, const std::string& bytes, std::string& error);

class Prefs {
 public:
  /// Schema of the file, kept in PRAGMA user_version.
  /// 1: table prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL).
  /// 2: adds column updated (seconds since 1970 of the last write; diagnostics).
  static constexpr int SCHEMA_VERSION = 2;
  /// How long a write waits for another process's lock [ms]. Kept short: the
  /// game's main thread calls flush (at exit, and where there are no threads).
  static constexpr int BUSY_TIMEOUT_MS = 50;
  /// Files up to this size get the full integrity check at open (it also
  /// compares every index with its table); larger ones the quick check [bytes].
  static constexpr int64_t FULL_CHECK_MAX_BYTES = 8 << 20;

  enum class Mode {
    ReadWrite,
    ReadOnly,  ///< reads only (a data directory that cannot be written); flush fails
  };

  Prefs() = default;
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// The class-wide store the game uses (opened by the app on <data dir>/prefs.db).
  static Prefs& shared();

  /// Opens (creating if needed) the store file at `path`, migrating an older
  /// schema. Staged values are kept. On failure the path is remembered and
  /// flush() tries again.
  PrefsStatus open(const std::string& path, Mode mode = Mode::ReadWrite);
  /// Closes the file; staged values are dropped.
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }
  bool readOnly() const { return mode_ == Mode::ReadOnly; }
  /// When the last open found the file damaged: where its copy was kept, and
  /// how many rows were recovered into the new file. Empty / 0 otherwise.
  const std::string& damagedCopy() const { return damagedCopy_; }
  int recoveredRows() const { return recoveredRows_; }

  /// True when `key` is staged or stored. False when the file is not open and
  /// nothing is staged under `key`.
  bool has(const std::string& key) const;
  /// Staged value, else stored value, else nullopt.
  std::optional<std::string> get(const std::string& key) const;
  /// Staged value, else stored value, else `fallback`.
  std::string get(const std::string& key, const std::string& fallback) const;
  /// Size of the staged, else stored, value of `key` [bytes], read without the
  /// value itself; nullopt when absent or unreadable (see status).
  std::optional<int64_t> storedSize(const std::string& key) const;
  /// Copies the stored value of `from` to `to` in the file now, in its own
  /// transaction, without reading it into memory (other staged changes stay
  /// staged); a staged `from` is copied as a staged `to`.
  PrefsStatus copyStored(const std::string& from, const std::string& to);
  /// Stages `value` under `key`; written by the next flush.
  void set(const std::string& key, const std::string& value);
  /// Keys starting with `prefix`, staged or stored, sorted; empty when the
  /// file is not open and nothing matching is staged.
  std::vector<std::string> keys(const std::string& prefix = "") const;
  /// Stages removal of `key`.
  void remove(const std::string& key);
  /// Writes every staged change in one transaction and waits until the file is
  /// on permanent storage. On failure nothing is written and the changes stay
  /// staged for the next flush. Reopens the file first when it is not open.
  PrefsStatus flush();
  /// Number of staged changes not yet written (a background write's included
  /// until its outcome is taken).
  size_t pending() const { return staged_.size() + handed_.size(); }

  /// Hands every staged change to the store's writer thread, which writes them
  /// as flush() does (one transaction, on permanent storage when it ends), and
  /// returns at once. Ok when handed over or nothing was staged; a failure,
  /// handing nothing over, when the store refuses at once (read-only, cannot
  /// be opened; logged as by flush). Called while a write runs, it first waits
  /// for that one. Where there are no threads (the browser) it writes here.
  /// Until the outcome is taken, reads see the handed-over values; a call that
  /// must reach the file itself (a stored value, keys, copyStored, flush,
  /// close) waits for the write first.
  PrefsStatus flushInBackground();
  /// True while a background write has not finished.
  bool writing() const;
  /// The outcome of the last background write, once it has finished: Ok when
  /// it reached permanent storage, else its failure, set in status() and
  /// lastError() and logged as flush() does, with its changes staged again
  /// (under any newer ones) for the next flush. nullopt while the write runs
  /// or when none was started since the last take.
  std::optional<PrefsStatus> takeWritten();
  /// Waits until no background write runs (its outcome stays to be taken).
  void waitForWrites() const;

  /// Status of the last operation that touched the file, and its message.
  PrefsStatus status() const { return status_; }
  const std::string& lastError() const { return lastError_; }
  /// Schema version found in the file when it was opened (0 for a new file).
  int openedVersion() const { return openedVersion_; }

 private:
  PrefsStatus fail(PrefsStatus s, const std::string& what);
  /// What a flush answers before any write: a refusal that needs no disk, a file
  /// that will not open, or nothing staged. True when answered (the answer is status_).
  bool answeredWithoutWriting();
  PrefsStatus openFile();
  PrefsStatus checkFile();
  PrefsStatus rebuild();
  PrefsStatus migrate();
  std::optional<std::string> readStored(const std::string& key) const;
  void finalize();
  using Changes = std::map<std::string, std::optional<std::string>>;  ///< nullopt = removal
  /// One transaction writing `changes`: SQLITE_OK, or the failing code with
  /// `status` and `message` set (rolled back). Touches nothing but the file.
  int writeChanges(const Changes& changes, PrefsStatus& status, std::string& message);
  /// Applies a finished background write's outcome on the calling thread
  /// (status, log, changes staged again on failure); keeps it for takeWritten.
  void settle();
  void writerLoop();
  void stopWriter();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* selectStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* keysStmt_ = nullptr;
  std::string path_;
  Mode mode_ = Mode::ReadWrite;
  std::string damagedCopy_;
  std::string damage_;  ///< what checkFile found wrong
  int recoveredRows_ = 0;
  Changes staged_;
  PrefsStatus status_ = PrefsStatus::NotOpen;
  std::string lastError_;
  bool failureLogged_ = false;
  int openedVersion_ = 0;

  // The writer thread. While busy_, it alone uses db_ and its statements and
  // reads handed_; every call that touches the file waits for it first, so
  // the connection is never used by two threads at once. mu_ guards busy_,
  // stop_ and result_.
  struct Written {
    PrefsStatus status = PrefsStatus::Ok;
    std::string message;
  };
  Changes handed_;  ///< handed to the writer; written, or staged again, when settled
  mutable std::mutex mu_;
  mutable std::condition_variable wake_, idle_;
  std::thread writer_;
  bool busy_ = false;
  bool stop_ = false;
  std::optional<Written> result_;         ///< finished, not yet settled
  std::optional<PrefsStatus> outcome_;    ///< settled, not yet taken
};

}  // namespace eng

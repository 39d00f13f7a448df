// Cost of writing the whole profile (serialise, encipher, encode, one SQLite
// transaction with synchronous=FULL) against the floor: a raw SQLite upsert
// and commit of a value of the same byte count, with the same file settings.
// Goal: ratio <= 1.3. Both sides wait for the disk, which dominates.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "profile/StoreManager.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir(const char* name) {
  fs::path d = fs::temp_directory_path() / ("fc-bench-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

ActorInfo fullProfile() {
  ActorInfo a;
  a.lan = 3;
  a.coin = 123456789;
  a.diamond = 4321;
  a.city = 44;
  a.m_hp = 1234.5;
  a.m_pet_hp = 876.25;
  a.m_eng = 333.75;
  a.m_str = 55.5;
  a.addelay = 120.3;
  a.isNew = false;
  for (int i = 1; i <= 60; ++i) a.storyList.push_back(i);  // a long-played profile
  for (int i = 1; i <= 11; ++i) a.crList.push_back(i);
  a.hero = {5, 20, 20, 20, 20, 20};
  a.gun = {10, 20, 20, 20, 20, 20};
  a.pet = {10, 20, 20, 20, 20, 20};
  return a;
}

struct ProfileSide {
  fs::path dir = benchDir("profile");
  eng::Prefs prefs;
  ProfileSide() {
    StoreManager::reset();
    prefs.open((dir / "prefs.db").string());
    StoreManager::useStore(&prefs);
    StoreManager::loadState = StoreManager::LoadState::Read;
    StoreManager::actorInfo = fullProfile();
  }
  ~ProfileSide() {
    StoreManager::reset();
    prefs.close();
    fs::remove_all(dir);
  }
  bool once() {
    ++StoreManager::actorInfo.dgt;  // a changed profile every write
    return StoreManager::saveByRoot();
  }
};

struct RawSide {
  fs::path dir = benchDir("raw");
  sqlite3* db = nullptr;
  sqlite3_stmt* up = nullptr;
  std::string value;
  /// `synchronous`: FULL (the store's setting) or NORMAL (a commit does not wait
  /// for the disk; the log reaches it at the next checkpoint).
  explicit RawSide(size_t bytes, const char* synchronous = "FULL") : value(bytes, 'A') {
    sqlite3_open((dir / "raw.db").string().c_str(), &db);
    sqlite3_exec(db, (std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous + ";"
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
                     " updated INTEGER NOT NULL DEFAULT 0)").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key,value,updated) VALUES(?1,?2,?3) ON CONFLICT(key) DO UPDATE "
                       "SET value=excluded.value, updated=excluded.updated",
                       -1, &up, nullptr);
  }
  ~RawSide() {
    sqlite3_finalize(up);
    sqlite3_close(db);
    fs::remove_all(dir);
  }
  bool once() {
    value[value.size() / 2] ^= 1;  // a changed value every write
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(up, 1, "ACTORP_1_0_1", -1, SQLITE_STATIC);
    sqlite3_bind_text(up, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    sqlite3_bind_int64(up, 3, 1);
    int rc = sqlite3_step(up);
    sqlite3_reset(up);
    return rc == SQLITE_DONE && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
};

size_t storedBytes() { return StoreManager::getMd5Json(fullProfile()).size(); }

void BM_SaveByRoot(benchmark::State& state) {
  eng::setLogToStderr(false);
  ProfileSide side;
  for (auto _ : state)
    if (!side.once()) state.SkipWithError("saveByRoot failed");
  state.counters["bytes"] = static_cast<double>(storedBytes());
}
BENCHMARK(BM_SaveByRoot)->Unit(benchmark::kMicrosecond);

void BM_RawUpsertCommit(benchmark::State& state) {
  RawSide side(storedBytes());
  for (auto _ : state)
    if (!side.once()) state.SkipWithError("raw upsert failed");
  state.counters["bytes"] = static_cast<double>(side.value.size());
}
BENCHMARK(BM_RawUpsertCommit)->Unit(benchmark::kMicrosecond);

// The other way to keep the commit's disk wait off the frame: a log whose
// commits do not wait for the disk (synchronous=NORMAL), made durable by a
// checkpoint elsewhere. This is what the frame would still pay per commit
// (and a commit then survives a crash of the game but not a power loss until
// the checkpoint): compare with BM_SaveTickInBackground.
void BM_RawUpsertCommitNoSync(benchmark::State& state) {
  RawSide side(storedBytes(), "NORMAL");
  for (auto _ : state)
    if (!side.once()) state.SkipWithError("raw upsert failed");
}
BENCHMARK(BM_RawUpsertCommitNoSync)->Unit(benchmark::kMicrosecond);

// Both sides interleaved in one loop, so disk weather hits them alike; the
// counter "ratio" is total profile time over total raw time.
void BM_SaveByRootOverRaw(benchmark::State& state) {
  eng::setLogToStderr(false);
  ProfileSide profile;
  RawSide raw(storedBytes());
  using clock = std::chrono::steady_clock;
  clock::duration tp{}, tr{};
  for (auto _ : state) {
    auto t0 = clock::now();
    profile.once();
    auto t1 = clock::now();
    raw.once();
    auto t2 = clock::now();
    tp += t1 - t0;
    tr += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(tp).count() / std::chrono::duration<double>(tr).count();
  state.counters["profile_us"] =
      benchmark::Counter(std::chrono::duration<double, std::micro>(tp).count(), benchmark::Counter::kAvgIterations);
  state.counters["raw_us"] =
      benchmark::Counter(std::chrono::duration<double, std::micro>(tr).count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveByRootOverRaw)->Unit(benchmark::kMicrosecond);

// What a frame that saves costs the main thread when the write goes to the
// store's writer thread: the tick that stages the profile and hands it over
// (goal: well under 1 ms; the disk is waited for off the clock).
void BM_SaveTickInBackground(benchmark::State& state) {
  eng::setLogToStderr(false);
  ProfileSide side;
  StoreManager::writeInBackground = true;
  for (auto _ : state) {
    ++StoreManager::actorInfo.dgt;
    StoreManager::save();
    StoreManager::tick();
    state.PauseTiming();
    side.prefs.waitForWrites();
    StoreManager::tick();  // books the write
    state.ResumeTiming();
  }
  if (StoreManager::writePending) state.SkipWithError("a background write failed");
  state.counters["writes"] = StoreManager::writeCount;
}
BENCHMARK(BM_SaveTickInBackground)->Unit(benchmark::kMicrosecond);

// The in-memory part alone: JSON, DES-CBC, Base64.
void BM_GetMd5Json(benchmark::State& state) {
  ActorInfo a = fullProfile();
  for (auto _ : state) benchmark::DoNotOptimize(StoreManager::getMd5Json(a));
}
BENCHMARK(BM_GetMd5Json)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

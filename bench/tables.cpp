// Cost of loading the ten data tables at boot (DataTableManager::init: read,
// cut into lines and columns, parse every cell by column name, index by id,
// check the city enemy lists) against the floor of merely reading the same
// ten files into memory, in the same run. Goal: ratio <= 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "tables/DataTableManager.h"

namespace {

const char* kTables[] = {"local", "gun", "enemy", "pet", "talentPet", "talentGun", "talentHero", "hero", "city", "kill"};
const std::string kDir = FC_SOURCE_DIR "/assets/data";

// Boot loads into empty dictionaries: dropping the previous run's rows is
// done outside the timed part.
void dropTables() {
  DataTableManager::reset();
  DataTableManager::setSourceDir(kDir);
}
void loadTables() { DataTableManager::init(); }

size_t readTables() {
  size_t bytes = 0;
  for (const char* t : kTables) {
    std::ifstream in(kDir + "/" + t + ".txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    benchmark::DoNotOptimize(text.data());
    bytes += text.size();
  }
  return bytes;
}

void BM_LoadAllTables(benchmark::State& state) {
  eng::setLogToStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    dropTables();
    state.ResumeTiming();
    loadTables();
  }
  state.counters["rows"] = static_cast<double>(
      DataTableManager::localTable.size() + DataTableManager::cityTable.size() + DataTableManager::talentHeroTable.size() +
      DataTableManager::talentPetTable.size() + DataTableManager::talentGunTable.size() + DataTableManager::enemyTable.size() +
      DataTableManager::gunTable.size() + DataTableManager::heroTable.size() + DataTableManager::petTable.size() +
      DataTableManager::killTable.size());
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

void BM_ReadTableFiles(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = readTables();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadTableFiles)->Unit(benchmark::kMicrosecond);

// Both sides alternate within one loop, so cache and clock drift hit them
// alike; the counter "ratio" is total load time over total read time.
void BM_LoadOverRead(benchmark::State& state) {
  eng::setLogToStderr(false);
  using clock = std::chrono::steady_clock;
  clock::duration tl{}, tr{};
  for (auto _ : state) {
    dropTables();
    auto a = clock::now();
    loadTables();
    auto b = clock::now();
    benchmark::DoNotOptimize(readTables());
    auto c = clock::now();
    tl += b - a;
    tr += c - b;
  }
  state.counters["ratio"] = std::chrono::duration<double>(tl).count() / std::chrono::duration<double>(tr).count();
  state.counters["load_us"] =
      benchmark::Counter(std::chrono::duration<double, std::micro>(tl).count(), benchmark::Counter::kAvgIterations);
  state.counters["read_us"] =
      benchmark::Counter(std::chrono::duration<double, std::micro>(tr).count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadOverRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

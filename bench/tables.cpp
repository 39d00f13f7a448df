// Cost of loading the ten data tables as the boot does (DataTableManager::init:
// read, check the text, cut into lines and columns, parse every cell by
// column name, index by id, check the city enemy lists, validate across
// tables and asset folders) against the floor of merely reading the same ten
// files into memory, in the same run. Goal: load <= 2x the raw read.
//
// Two floors are timed beside each load:
// - the raw read: per file the calls the loader itself makes to get the
//   bytes (stat, open, one read of the size, close) into a string of the
//   size: what a load costs before it looks at a byte;
// - the stream read: std::ifstream into a std::ostringstream, the floor this
//   benchmark used first (buffered in 8 KB steps and copied twice, so about
//   twice the raw read; its ratio reads lower).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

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

size_t rawRead() {
  size_t bytes = 0;
  for (const char* t : kTables) {
    const std::string path = kDir + "/" + t + ".txt";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string text(size_t(st.st_size), '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    benchmark::DoNotOptimize(text.data());
    bytes += got > 0 ? size_t(got) : 0;
  }
  return bytes;
}

size_t streamRead() {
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

size_t rowCount() {
  return DataTableManager::localTable.size() + DataTableManager::cityTable.size() +
         DataTableManager::talentHeroTable.size() + DataTableManager::talentPetTable.size() +
         DataTableManager::talentGunTable.size() + DataTableManager::enemyTable.size() +
         DataTableManager::gunTable.size() + DataTableManager::heroTable.size() + DataTableManager::petTable.size() +
         DataTableManager::killTable.size();
}

void BM_LoadAllTables(benchmark::State& state) {
  eng::setLogToStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    dropTables();
    state.ResumeTiming();
    loadTables();
  }
  state.counters["rows"] = static_cast<double>(rowCount());
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

void BM_ReadTableFiles(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = rawRead();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadTableFiles)->Unit(benchmark::kMicrosecond);

void BM_StreamTableFiles(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = streamRead();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StreamTableFiles)->Unit(benchmark::kMicrosecond);

// The load and both reads alternate within one loop, so cache and clock
// drift hit them alike. Each side is timed in CPU time of this thread (user
// and system: the reads are mostly system calls), which holds on a loaded
// machine where wall time also counts the time off the core; the wall
// figures are kept beside. "ratio" is total load time over total raw-read
// time (the goal's figure); "ratio_stream" the same over the stream read.
double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_LoadOverRead(benchmark::State& state) {
  eng::setLogToStderr(false);
  using clock = std::chrono::steady_clock;
  double cl = 0, cr = 0, cs = 0;  // CPU seconds: load, raw read, stream read
  clock::duration wl{}, wr{};
  for (auto _ : state) {
    dropTables();
    const double c0 = threadCpuSeconds();
    const auto a = clock::now();
    loadTables();
    const auto b = clock::now();
    const double c1 = threadCpuSeconds();
    benchmark::DoNotOptimize(rawRead());
    const auto c = clock::now();
    const double c2 = threadCpuSeconds();
    benchmark::DoNotOptimize(streamRead());
    const double c3 = threadCpuSeconds();
    cl += c1 - c0;
    cr += c2 - c1;
    cs += c3 - c2;
    wl += b - a;
    wr += c - b;
  }
  auto us = [](clock::duration t) { return std::chrono::duration<double, std::micro>(t).count(); };
  auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
  state.counters["ratio"] = cl / cr;
  state.counters["ratio_stream"] = cl / cs;
  state.counters["ratio_wall"] = us(wl) / us(wr);
  state.counters["load_us"] = avg(cl * 1e6);
  state.counters["read_us"] = avg(cr * 1e6);
  state.counters["stream_us"] = avg(cs * 1e6);
}
BENCHMARK(BM_LoadOverRead)->Unit(benchmark::kMicrosecond);

// The parts of a load, each on tables already loaded: the enemy lists of the
// cities and the checks across tables and folders.
void BM_CheckLists(benchmark::State& state) {
  eng::setLogToStderr(false);
  dropTables();
  loadTables();
  for (auto _ : state) {
    DataTableManager::errors.clear();
    DataTableManager::check();
  }
}
BENCHMARK(BM_CheckLists)->Unit(benchmark::kMicrosecond);

void BM_Validate(benchmark::State& state) {
  eng::setLogToStderr(false);
  dropTables();
  loadTables();
  for (auto _ : state) {
    DataTableManager::errors.clear();
    DataTableManager::warnings.clear();
    DataTableManager::validate();
  }
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

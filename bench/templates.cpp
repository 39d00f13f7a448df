// Cost of building the shipped enemy templates from their prototypes: what a
// city's first frame pays per enemy (the loading screen has read them ahead).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "combat/SceneMap.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "tables/DataTableManager.h"

namespace {

/// Every template city 38's spawns can pick, read ahead as the loading screen does.
const std::vector<std::string>& city38Templates() {
  static std::vector<std::string> paths;
  if (!paths.empty()) return paths;
  eng::setLogToStderr(false);
  eng::Resources::useDefaultRoots();
  DataTableManager::setSourceDir(FC_SOURCE_DIR "/assets/data");
  DataTableManager::init();
  if (const ModelCity* c = DataTableManager::cityTable.find(38)) paths = SceneMap::templatesOf(*c);
  for (const std::string& p : paths) eng::SceneIO::preload(p);
  return paths;
}

void BM_InstantiateCity38Enemies(benchmark::State& state) {
  const auto& paths = city38Templates();
  eng::Time::reset();
  eng::World w;
  size_t built = 0;
  for (auto _ : state) {
    for (const std::string& p : paths) w.destroy(w.instantiate(p));
    built += paths.size();
    state.PauseTiming();
    w.flushDestroys();
    state.ResumeTiming();
  }
  state.counters["templates"] = double(paths.size());
  state.counters["us_per_enemy"] = benchmark::Counter(double(built), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}
BENCHMARK(BM_InstantiateCity38Enemies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

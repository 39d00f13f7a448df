// Cost of the frame driver: one frame with 1,000 nodes and 200 behaviours,
// and a scene load of 1,000 nodes from a scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace {
struct Spinner : eng::Behaviour {
  float angle = 0;
  void update() override {
    // The angle is accumulated and the rotation rebuilt from it, so rounding does not build up in
    // the quaternion. Each spinner also changes its node every frame, about 1.6 degrees at 55
    // frames a second, so its transform is never idle.
    angle += 90 * eng::Time::deltaTime;
    node()->localRotation = eng::Quat::angleAxis(angle, eng::Vec3::up());
  }
};
// Registers the type by name, which is how the "Spinner" entries written by writeScene become
// components on load.
FC_COMPONENT(Spinner);

void BM_FrameWith1000Nodes200Behaviours(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::World w;
  // 100 groups with 9 leaves each make 1,000 nodes, and the first two leaves of every group spin,
  // which makes 200 behaviours.
  for (int i = 0; i < 100; ++i) {
    eng::Node* parent = w.createNode("group");
    for (int j = 0; j < 9; ++j) {
      eng::Node* n = parent->createChild("leaf");
      if (j < 2) n->addComponent<Spinner>();
    }
  }
  for (auto _ : state) w.step(1.0f / 55);
  state.counters["nodes"] = double(w.nodeCount());
}
BENCHMARK(BM_FrameWith1000Nodes200Behaviours);

// Writes a scene of the same shape as the one above, plus a box renderer on every part, and
// returns the asset root, not the file. The stream closes on return, so the file is complete
// before the first load reads it.
std::filesystem::path writeScene() {
  auto dir = std::filesystem::temp_directory_path() / "fc-bench-assets";
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream f(dir / "scenes" / "thousand.json");
  f << "{\"name\":\"thousand\",\"nodes\":[";
  for (int i = 0; i < 100; ++i) {
    // The comma goes before every element but the first, because JSON allows none after the last.
    f << (i ? "," : "") << "{\"name\":\"Block" << i << "\",\"position\":[" << i << ",0,0],\"children\":[";
    for (int j = 0; j < 9; ++j)
      f << (j ? "," : "") << "{\"name\":\"Part" << j << "\",\"position\":[0," << j
        << ",0],\"components\":[{\"type\":\"MeshRenderer\",\"shape\":\"box\",\"color\":\"#808080\"}"
        << (j < 2 ? ",{\"type\":\"Spinner\"}" : "") << "]}";
    f << "]}";
  }
  f << "]}";
  return dir;
}

void BM_SceneLoad1000Nodes(benchmark::State& state) {
  eng::setLogToStderr(false);
  auto dir = writeScene();
  eng::Resources::setRoots(dir, dir / "built");
  eng::World w;
  for (auto _ : state) {
    eng::SceneIO::clearCache();  // include reading and parsing the file
    w.loadSceneNow("thousand");
  }
  state.counters["nodes"] = double(w.nodeCount());
}
BENCHMARK(BM_SceneLoad1000Nodes)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

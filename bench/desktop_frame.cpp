// Frame time of the desktop renderer at 1280x720 (under xvfb-run this is
// Mesa's software renderer) for the densest scene at hand, against an empty
// scene's frame measured in the same run. The dense scene is the shipped scene
// with the most mesh renderers (seen from where the game's camera would stand),
// or the test street probe when that is richer. The empty scene is a world with
// no nodes drawn through the same frame (step, 3D view cleared to the sky,
// effects pass, UI pass, present): what every frame of the game costs before
// it draws anything. Reported counters: ms per frame, draws, triangles, lit
// program switches ("programs"); "ratio" (BM_DenseOverEmptyScene, the two
// frames in turns) = dense frame / empty scene's frame in wall time, and
// "cpuRatio" the same in CPU time of all the process's threads (the
// rasteriser's included: the work, which other load on the machine moves far
// less than the wall); "ratioClear" divides by the bare clear and present of
// BM_EmptyFrame instead. Every benchmark times in real time.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench/bench_desktop_frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/Math.h"
#include "platform/desktop/DesktopBackend.h"

namespace fs = std::filesystem;

namespace {

struct Rig {
  std::unique_ptr<eng::World> empty;  // made first: the dense world is the active one
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::Backend> backend;
  std::string scene;
  bool ok = false;
  double emptySeconds = 0;  // clear and present
};

int meshCount(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  int n = 0;
  for (size_t p = s.find("\"MeshRenderer\""); p != std::string::npos; p = s.find("\"MeshRenderer\"", p + 1)) ++n;
  return n;
}

Rig& rig() {
  static Rig r = [] {
    Rig x;
    eng::setLogToStderr(false);
    eng::Resources::useDefaultRoots();
    fs::path built = eng::Resources::builtRoot();
    fs::path best;
    int bestCount = -1;
    for (auto& e : fs::directory_iterator(eng::Resources::assetRoot() / "scenes"))
      if (int n = meshCount(e.path()); n > bestCount) bestCount = n, best = e.path();
    fs::path probe = fs::path(FC_SOURCE_DIR) / "tests/fixtures/desktop/scenes/probe.json";
    if (meshCount(probe) > bestCount) {
      eng::Resources::setRoots(fs::path(FC_SOURCE_DIR) / "tests/fixtures/desktop", built);
      best = probe;
    }
    x.scene = best.stem().string();
    eng::Time::reset();
    x.empty = std::make_unique<eng::World>();
    x.world = std::make_unique<eng::World>();
    x.backend = eng::makeDesktopBackend();
    eng::BackendConfig cfg;
    cfg.vsync = false;
    if (!x.backend || !x.backend->init(cfg, *x.world)) return x;
    try {
      x.world->loadSceneNow(x.scene);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: scene '%s' did not load: %s\n", x.scene.c_str(), e.what());
      return x;
    }
    // Cities and the hall borrow Root's camera in the game: stand one where it
    // would be, 45 degrees above and behind the first born point.
    if (!eng::Camera::main()) {
      eng::Vec3 at;
      std::function<eng::Node*(eng::Node*)> findBorn = [&](eng::Node* n) -> eng::Node* {
        if (n->name.rfind("BornPoint", 0) == 0 && n->name != "BornPoints") return n;
        for (auto& c : n->children())
          if (eng::Node* b = findBorn(c.get())) return b;
        return nullptr;
      };
      for (eng::Node* r : x.world->roots())
        if (eng::Node* b = findBorn(r)) {
          at = b->position();
          break;
        }
      eng::Node* cam = x.world->createNode("BenchCamera");
      cam->tag = "MainCamera";
      cam->localPosition = at + eng::Vec3{0, 12, -12};
      cam->localRotation = eng::Quat::euler(45, 0, 0);
      cam->addComponent<eng::Camera>()->fieldOfView = 40;
    }
    // Where the dense frame's cost goes: FC_BENCH_QUALITY=0..3 (resolution, shadows,
    // vignette; see QualitySettings) and FC_BENCH_SHADOWS=0 (the sun casts none) take
    // one part away at a time.
    if (const char* q = std::getenv("FC_BENCH_QUALITY"); q && *q) eng::QualitySettings::setQualityLevel(std::atoi(q));
    if (const char* sh = std::getenv("FC_BENCH_SHADOWS"); sh && std::string(sh) == "0")
      for (eng::Light* l : x.world->findObjectsOfType<eng::Light>()) l->shadows = false;
    for (int i = 0; i < 30; ++i) x.world->step(1.0f / 55);  // let starts and spawns settle
    x.ok = true;
    return x;
  }();
  return r;
}

eng::desk::DesktopBackend* desk() { return eng::desk::DesktopBackend::active(); }

void BM_EmptyFrame(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ok || !desk()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    r.backend->pollEvents();
    desk()->renderEmpty();
    desk()->finish();
  }
  // The dense benchmark divides by this.
  auto t0 = std::chrono::steady_clock::now();
  constexpr int kFrames = 100;
  for (int i = 0; i < kFrames; ++i) {
    desk()->renderEmpty();
    desk()->finish();
  }
  r.emptySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;
  state.counters["ms"] = r.emptySeconds * 1e3;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

/// CPU time of the whole process, the software renderer's threads included [s].
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// One frame of `world` as the game draws it: events, a step, the frame, and
/// the wait for the renderer to finish it [s]; `cpu` gains the CPU time every
/// thread of the process spent on it [s], which other work on the machine
/// moves far less than the wall time.
double frame(Rig& r, eng::World& world, double* cpu = nullptr) {
  double c0 = cpu ? processCpu() : 0;
  auto t0 = std::chrono::steady_clock::now();
  r.backend->pollEvents();
  world.step(1.0f / 55);
  r.backend->render(world);
  desk()->finish();
  if (cpu) *cpu += processCpu() - c0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}


void BM_DenseFrame(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ok || !desk()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  state.SetLabel(r.scene + " quality " + std::to_string(eng::QualitySettings::level));
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    total += frame(r, *r.world);
    ++n;
  }
  double per = total / double(std::max<int64_t>(1, n));
  state.counters["ms"] = per * 1e3;
  state.counters["draws"] = desk()->stats().draws;
  state.counters["triangles"] = double(desk()->stats().triangles);
  if (r.emptySeconds > 0) state.counters["ratioClear"] = per / r.emptySeconds;
  state.counters["culled"] = desk()->stats().culled;
  state.counters["programs"] = desk()->stats().programSwitches;
  // FC_BENCH_SHOT=file.png keeps a picture of what was measured.
  if (const char* shot = std::getenv("FC_BENCH_SHOT"); shot && *shot) r.backend->screenshot(shot);
}
BENCHMARK(BM_DenseFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

/// The dense frame against the empty scene's, frame by frame in turns, so
/// other work on the machine weighs on both alike.
void BM_DenseOverEmptyScene(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ok || !desk()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  double dense = 0, empty = 0, denseCpu = 0, emptyCpu = 0;
  int64_t n = 0;
  for (auto _ : state) {
    dense += frame(r, *r.world, &denseCpu);
    empty += frame(r, *r.empty, &emptyCpu);
    ++n;
  }
  n = std::max<int64_t>(1, n);
  state.counters["denseMs"] = dense / double(n) * 1e3;
  state.counters["emptyMs"] = empty / double(n) * 1e3;
  if (empty > 0) state.counters["ratio"] = dense / empty;
  // The same two frames in CPU time of all threads: the work each costs.
  state.counters["denseCpuMs"] = denseCpu / double(n) * 1e3;
  state.counters["emptyCpuMs"] = emptyCpu / double(n) * 1e3;
  if (emptyCpu > 0) state.counters["cpuRatio"] = denseCpu / emptyCpu;
}
BENCHMARK(BM_DenseOverEmptyScene)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

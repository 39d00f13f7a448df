#pragma once
// One run of the game: options, data directory, log file, save store,
// analytics, the world and a backend, and the frame loop. The desktop and
// headless programs and the boot tests all drive the game through it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DEF.h"
#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/FrameClock.h"
#include "platform/World.h"

class GameApp {
 public:
  /// Name of the first scene (Root, the managers, the boot screen).
  static constexpr const char* kFirstScene = DEF::FIRST_SCENE;

  /// Longest name --scene accepts.
  static constexpr size_t kMaxSceneName = 64;
  /// Why `name` cannot be started with --scene ("" when it is a scene of the
  /// assets' scenes folder): only plain names of its .json files are taken.
  static std::string sceneProblem(const std::string& name);

  explicit GameApp(eng::AppOptions opt);
  ~GameApp();

  /// Prepares everything and loads the first scene. Returns 0, or the exit
  /// code when it cannot (1: environment, 2: data error), with the reason printed.
  int boot();
  /// Runs one frame and returns at once; false once the game should end. A
  /// frame reads the device's events, steps the game, then draws once. Headless
  /// and screenshot runs step once per frame (seeded runs repeat exactly); a
  /// window steps as many fixed 1/55 s steps as the wall clock owes (0 to
  /// kMaxStepsPerFrame), so a slow renderer drops frames, never game time. The
  /// desktop loop (run) waits between frames; a browser calls this from its
  /// animation callback instead.
  bool frame();
  /// Sleeps until the next step is due (windowed runs only).
  void waitForNextFrame();
  /// Runs frames until the game ends or the frame budget is used; returns the exit code.
  int run();
  /// After boot: loads every shipped scene as the game does and writes its
  /// navigation mesh to dir/<scene>.nav (eng::NavWorld::saveLastBuild), for the
  /// build to ship; 0 when every scene with a mesh was written, else 1.
  int bakeNavmeshes(const std::string& dir);
  /// Writes the profile (every quit path goes through here).
  void saveOnExit();
  /// "scene=base frames=330 game_time=6.00s ..." printed by the headless runner at exit.
  std::string summary() const;

  eng::World& world() { return *world_; }
  const eng::AppOptions& options() const { return opt_; }
  const std::string& dataDir() const { return dataDir_; }
  /// Steps of game time run so far (what --frames and --at-frame count).
  int64_t frameCount() const { return frames_; }
  /// Frames drawn so far (fewer than steps when the renderer is slow).
  int64_t drawnFrames() const { return drawn_; }
  /// Wall time at which the last frame read the clock [s, monotonic]: the game
  /// time stepped so far answers to this moment (to within one step).
  double clockReadAt() const { return clockReadAt_; }
  /// Steps of game time dropped because a frame took longer than kMaxStepsPerFrame steps.
  int64_t droppedSteps() const { return clock_.droppedSteps(); }
  /// Steps one frame may run (0.24 s of game time): a renderer down to about
  /// 4 frames per second keeps real time; a longer stall drops the backlog
  /// instead of catching up.
  static constexpr int kMaxStepsPerFrame = 13;

 private:
  eng::AppOptions opt_;
  std::string dataDir_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::Backend> backend_;
  /// --start-city N: writes a new profile at frontier N into a data directory
  /// without one (N in 1..DEF::MAX_CITY). False, with the reason printed, when it cannot.
  bool seedStartCity();
  /// Locks the data directory and opens the save store (read-only when the
  /// directory or the file cannot be written). False, with the reason
  /// printed, when the game must not start (path too long, another instance).
  bool openStore(bool writable);
  /// Steps the hidden --debug-screen jump (city 1, then the forced HUD state).
  void debugScreenStep();
  /// One step of the world and the checks after it; false when the game must stop.
  bool stepOnce();
  /// One step per frame, no wall clock: headless, screenshot and --dump-ui runs.
  bool lockstep() const;
  eng::FrameClock clock_{1.0 / 55, kMaxStepsPerFrame};
  int64_t frames_ = 0;
  int64_t drawn_ = 0;
  double clockReadAt_ = 0;
  int debugStage_ = 0;      ///< 0 waiting for the story, 1 in the city, 2 done
  int64_t debugCityFrame_ = 0;
  int64_t debugShownFrames_ = 0;  ///< frames since the forced state
  int exitCode_ = 0;
  bool captured_ = false;  ///< the run ended at its --screenshot / --dump-ui frame
  bool saved_ = false;
  // Own timings for the performance figures: one "PERF:" log line per scene
  // visit (game time against busy wall time, and the worst and 99th-percentile
  // frame beside the mean) and one at the hall's first frame.
  void noteFrameTimes(double busy);
  void logScenePerf();
  std::string perfScene_;
  double perfGameFrom_ = 0;  ///< game time when the scene was first stepped [s]
  double perfBusy_ = 0;      ///< wall time spent stepping and drawing it [s]
  double perfLoad_ = 0;      ///< of that, the frame that loaded it [s]
  double perfCpuRead_ = -1;  ///< thread CPU clock at the end of the last frame [s]
  /// Frame times of a visit in buckets 2 % wide from 1 µs, so a visit of any
  /// length keeps a few kB: the worst frame (and which), the mean, and the 99th
  /// percentile to within 2 %.
  struct FrameSpread {
    std::vector<uint32_t> buckets;
    size_t frames = 0;
    double sum = 0;    ///< [s]
    double worst = 0;  ///< [s]
    size_t worstFrame = 0;  ///< 1 = the first frame after the loading frame
    /// `frame`: the visit's frame number (0: the count of frames added).
    void add(double seconds, size_t frame = 0);
    /// "worst W ms (frame K), p99 P ms, mean M ms"
    std::string text() const;
  };
  /// Each frame of the visit after the loading frame: busy wall, and the main
  /// thread's CPU time since the end of the frame before.
  FrameSpread perfWall_, perfCpu_;
  /// The same for the frames of the visit in which a profile write started.
  FrameSpread perfSaveWall_, perfSaveCpu_;
  int perfWrites_ = 0;  ///< StoreManager::writesStarted at the end of the last frame
  bool hallReached_ = false;
};

#include "core/GameApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <vector>

#include "core/Localization.h"
#include "core/Root.h"
#include "core/Wiring.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Adverts.h"
#include "services/AdOverlay.h"
#include "services/AutoPlayer.h"
#include "services/RewardVedio.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/UISystem.h"
#include "profile/StoreManager.h"
#include "combat/SceneManager.h"
#include "tables/DataTableManager.h"
#include "ui/UIManager.h"
#include "ui/PopupManager.h"
#include "actors/GameActor.h"
#include "core/DEF.h"
#include "core/TextIds.h"

namespace {
// Taken during static initialisation, a few milliseconds after the process starts.
const double gProcessStart = eng::monotonicSeconds();
}  // namespace

std::string GameApp::sceneProblem(const std::string& name) {
  namespace fs = std::filesystem;
  // A name is a file name of the scenes folder: no path, no dots, so nothing
  // outside the assets is ever read, and no name too long for the filesystem.
  std::string shown = name.size() > 40 ? name.substr(0, 40) + "..." : name;
  const fs::path folder = eng::Resources::assetRoot() / "scenes";
  bool plain = !name.empty() && name.size() <= kMaxSceneName;
  for (char c : name)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
  std::error_code ec;
  if (plain && fs::is_regular_file(eng::Resources::sceneFile(name), ec)) return "";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  if (!plain)
    return "'" + shown + "' is not a scene name (letters, digits, '_' and '-', at most " +
           std::to_string(kMaxSceneName) + "); scenes: " + list;
  return "no scene '" + shown + "' in " + eng::Resources::displayPath(folder) + " (scenes: " + list + ")";
}

GameApp::GameApp(eng::AppOptions opt) : opt_(std::move(opt)) {}

GameApp::~GameApp() {
  saveOnExit();
  world_.reset();
  // The advert cycle is class-wide and outlives the world: a game started
  // again in this process (boot configures a fresh provider) would otherwise
  // believe its first advert already loaded and never show it.
  RewardVedio::resetStatics();
  if (backend_) backend_->shutdown();
  eng::Services::closeAnalytics();
  eng::Prefs::shared().close();
  eng::closeLogFile();
}

int GameApp::boot() {
  // First of all: a quit asked for while the store opens or a window comes up is honoured
  // (nothing is written before the profile was read), never the default action mid-write.
  eng::installQuitSignals();
  if (opt_.quiet) eng::setLogToStderr(false);
  bool writable = true;
  try {
    dataDir_ = eng::prepareDataDir(opt_.dataDir, &writable);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "feral-cities: %s\n", e.what());
    return 1;
  }
  if (!openStore(writable)) return 1;
  uint64_t seed = opt_.seed ? *opt_.seed : uint64_t(eng::monotonicSeconds() * 1e6);
  eng::Random::seed(seed);
  eng::log("APP", "seed ", seed, ", data in ", dataDir_);
  eng::Resources::useDefaultRoots();
  if (!opt_.lang.empty()) Localization::setDeviceLanguage(opt_.lang);
  if (opt_.startCity > 0 && !seedStartCity()) return 1;
  eng::Services::openAnalytics((std::filesystem::path(dataDir_) / "analytics.jsonl").string(), !opt_.noAnalytics);
  try {
    eng::Adverts::configure(eng::Adverts::loadSettings(eng::Resources::assetRoot() / "config" / "adverts.json"));
    eng::Services::loadSettings(eng::Resources::assetRoot() / "config" / "services.json");
  } catch (const eng::DataError& e) {
    std::fprintf(stderr, "feral-cities: data error: %s\n", e.what());
    return 2;
  }

  // Before any window opens: a scene name that is not one of ours ends here.
  if (!opt_.scene.empty()) {
    std::string why = sceneProblem(opt_.scene);
    if (!why.empty()) {
      std::fprintf(stderr, "feral-cities: --scene: %s\n", why.c_str());
      return 2;
    }
  }
  if (!opt_.headless) {
    backend_ = eng::makeDesktopBackend();
    if (!backend_) {
      eng::log("APP", "this build has no desktop backend; running headless");
      opt_.headless = true;
    }
  }
  if (opt_.headless) backend_ = eng::makeHeadlessBackend();

  Wiring::install();
  eng::Time::reset();
  eng::Screen::width = opt_.width;
  eng::Screen::height = opt_.height;
  world_ = std::make_unique<eng::World>();
  eng::Input::reset();
  eng::Input::attach(*world_);
  eng::BackendConfig cfg;
  cfg.width = opt_.width;
  cfg.height = opt_.height;
  cfg.fullscreen = opt_.fullscreen;
  if (!backend_->init(cfg, *world_)) {
    std::fprintf(stderr,
                 "feral-cities: cannot open a window (no display?). Run with --headless to play without one.\n");
    return 1;
  }
  // Advert results reach the game at the start of a frame, on the main loop.
  world_->addHook(eng::Phase::Input, [](float) { eng::Adverts::pump(eng::Time::unscaledTime); });
  eng::Node* ads = world_->createNode("AdvertOverlay");
  world_->dontDestroyOnLoad(ads);
  ads->addComponent<AdOverlay>();
  if (opt_.autoplay) {
    eng::Node* bot = world_->createNode("AutoPlayer");
    world_->dontDestroyOnLoad(bot);
    bot->addComponent<AutoPlayer>()->untilCity = opt_.untilCity > 0 ? opt_.untilCity : 44;
  }
  try {
    world_->loadSceneNow(opt_.scene.empty() ? kFirstScene : opt_.scene);
  } catch (const eng::DataError& e) {
    std::fprintf(stderr, "feral-cities: data error: %s\n", e.what());
    eng::logError("BOOT", e.what());
    return 2;
  } catch (const eng::ResourceError& e) {
    std::fprintf(stderr, "feral-cities: %s\n", e.what());
    eng::logError("BOOT", e.what());
    return 2;
  }
  return 0;
}

bool GameApp::lockstep() const {
  return (backend_ && backend_->headless()) || !opt_.screenshot.empty() || !opt_.dumpUi.empty();
}

bool GameApp::frame() {
  const double busyFrom = eng::monotonicSeconds();
  if (!backend_->pollEvents()) return false;
  if (backend_->takeFocusLost()) {
    // Before the profile was read there is nothing of the player's to write.
    if (StoreManager::loadState == StoreManager::LoadState::NotRead)
      eng::log("APP", "focus lost before the profile was read; nothing written");
    else
      StoreManager::flushNow();
  }
  const std::string sceneBefore = world_->sceneName();
  clock_.setStep(1.0 / eng::Screen::targetFrameRate);
  const int steps = lockstep() ? 1 : clock_.advance(busyFrom);
  clockReadAt_ = busyFrom;
  for (int i = 0; i < steps; ++i) {
    if (!stepOnce()) return false;
    if (opt_.frames >= 0 && frames_ >= opt_.frames) break;
  }
  if (steps > 0) {
    backend_->render(*world_);
    ++drawn_;
  }
  noteFrameTimes(eng::monotonicSeconds() - busyFrom);
  // The seconds a scene took to load are not owed to the game: the new scene
  // starts at its first step, not with a burst of catching up.
  if (world_->sceneName() != sceneBefore) clock_.restart(eng::monotonicSeconds());
  const int64_t shotFrame = opt_.debugScreen.empty() ? frames_ : (debugStage_ == 2 ? ++debugShownFrames_ : -1);
  if ((!opt_.screenshot.empty() || !opt_.dumpUi.empty()) && shotFrame == opt_.atFrame) {
    captured_ = true;
    if (!opt_.dumpUi.empty() && !eng::UISystem::writeTree(opt_.dumpUi)) {
      std::fprintf(stderr, "feral-cities: the UI tree could not be written to %s\n", opt_.dumpUi.c_str());
      exitCode_ = 1;
    }
    if (!opt_.screenshot.empty() && !backend_->screenshot(opt_.screenshot)) {
      std::fprintf(stderr, "feral-cities: no screenshot could be taken (headless has no picture)\n");
      exitCode_ = 1;
    }
    return false;
  }
  if (eng::quitRequested()) {
    eng::acknowledgeQuit();
    return false;
  }
  if (opt_.frames >= 0 && frames_ >= opt_.frames) return false;
  return true;
}

bool GameApp::stepOnce() {
  try {
    world_->step(backend_->headless() ? float(opt_.frameTime) : float(1.0 / eng::Screen::targetFrameRate));
  } catch (const eng::DataError& e) {
    eng::reportFatal(e.what(), 2);
  } catch (const eng::ResourceError& e) {
    eng::reportFatal(e.what(), 2);
  }
  ++frames_;
  if (!opt_.debugScreen.empty()) debugScreenStep();
  if (const auto& fatal = eng::fatalError()) {
    std::fprintf(stderr, "feral-cities: cannot go on: %s\n", fatal->message.c_str());
    exitCode_ = fatal->exitCode;
    return false;
  }
  return true;
}

void GameApp::waitForNextFrame() {
  if (lockstep()) return;  // headless, screenshot and dump runs go as fast as they can
  backend_->waitForNextFrame(clock_.untilNextStep(eng::monotonicSeconds()));
}

int GameApp::bakeNavmeshes(const std::string& dir) {
  namespace fs = std::filesystem;
  // Built from the scenes themselves, never from an earlier bake.
  eng::NavWorld::useBaked = false;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(eng::Resources::assetRoot() / "scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  if (ec) {
    std::fprintf(stderr, "feral-cities: cannot list the scenes: %s\n", ec.message().c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  int written = 0;
  for (const std::string& name : names) {
    try {
      world_->loadSceneNow(name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "feral-cities: scene '%s': %s\n", name.c_str(), e.what());
      return 1;
    }
    eng::NavWorld& nav = eng::NavWorld::of(*world_);
    if (!nav.hasMesh()) continue;  // nothing to walk on (logged by the build)
    if (!nav.saveLastBuild(fs::path(dir) / (name + ".nav"))) return 1;
    ++written;
  }
  eng::log("NAV", "baked the meshes of ", written, " of ", names.size(), " scenes into ", dir);
  return 0;
}

void GameApp::noteFrameTimes(double busy) {
  // The thread's CPU clock is a system call: one read a frame (the frame
  // pacing sleeps, so the time since the last read is this frame's CPU).
  // Without a CPU clock (the WebAssembly builds), the frame's busy wall stands in.
  double cpu = busy;
  if (eng::hasCpuClock()) {
    const double cpuNow = eng::threadCpuSeconds();
    cpu = perfCpuRead_ >= 0 ? cpuNow - perfCpuRead_ : 0;
    perfCpuRead_ = cpuNow;
  }
  const std::string& scene = world_->sceneName();
  if (scene != perfScene_) {
    logScenePerf();
    perfScene_ = scene;
    perfGameFrom_ = eng::Time::time;
    perfBusy_ = busy;
    perfLoad_ = busy;
  } else {
    perfBusy_ += busy;
    perfWall_.add(busy);
    perfCpu_.add(cpu);
    if (StoreManager::writesStarted != perfWrites_) {
      perfSaveWall_.add(busy, perfWall_.frames);
      perfSaveCpu_.add(cpu, perfWall_.frames);
    }
  }
  perfWrites_ = StoreManager::writesStarted;
  if (!hallReached_ && scene == "base") {
    hallReached_ = true;
    const double wall = eng::monotonicSeconds() - gProcessStart;
    eng::log("PERF", "first frame of the hall ", wall, " s wall after start (", wall / Root::kLogoSeconds,
             " logo periods of ", Root::kLogoSeconds, " s), ", eng::Time::time, " s game time");
  }
}

namespace {
constexpr double kSpreadFloor = 1e-6;  // [s] the first bucket's upper edge
constexpr double kSpreadStep = 1.02;   // each bucket 2 % wider than the last
}  // namespace

void GameApp::FrameSpread::add(double seconds, size_t frame) {
  ++frames;
  sum += seconds;
  if (seconds > worst || frames == 1) {
    worst = seconds;
    worstFrame = frame ? frame : frames;
  }
  const size_t b = seconds <= kSpreadFloor ? 0 : size_t(std::ceil(std::log(seconds / kSpreadFloor) / std::log(kSpreadStep)));
  if (b >= buckets.size()) buckets.resize(b + 1, 0);
  ++buckets[b];
}

std::string GameApp::FrameSpread::text() const {
  if (frames == 0) return "no frames";
  // Nearest rank: the frame 99 % of the visit's frames do not exceed (its bucket's upper edge, at most the worst).
  const size_t rank = (frames * 99 + 99) / 100;
  size_t seen = 0, b = 0;
  while (b < buckets.size() && (seen += buckets[b]) < rank) ++b;
  const double p99 = std::min(worst, kSpreadFloor * std::pow(kSpreadStep, double(b)));
  char out[128];
  std::snprintf(out, sizeof out, "worst %.3f ms (frame %zu), p99 %.3f ms, mean %.4f ms", worst * 1e3, worstFrame,
                p99 * 1e3, sum / double(frames) * 1e3);
  return out;
}

void GameApp::logScenePerf() {
  if (perfScene_.empty()) return;
  const double game = eng::Time::time - perfGameFrom_;
  const double cpu = perfCpu_.sum;
  // Busy time only (step and draw), without the desktop's frame pacing.
  eng::log("PERF", "scene '", perfScene_, "': ", game, " s game time in ", perfBusy_, " s busy wall (",
           perfBusy_ > 0 ? game / perfBusy_ : 0.0, "x), of which the loading frame ", perfLoad_, " s; ", cpu,
           " s on the CPU after it; ", perfWall_.frames, " frames after it: wall ", perfWall_.text(), "; CPU ",
           perfCpu_.text(), "; ", perfSaveWall_.frames, " of them started a profile write: wall ",
           perfSaveWall_.text(), "; CPU ", perfSaveCpu_.text(), "; CPU figures from ", eng::cpuClockName());
  perfScene_.clear();
  perfWall_ = {};
  perfCpu_ = {};
  perfSaveWall_ = {};
  perfSaveCpu_ = {};
}

int GameApp::run() {
  while (frame()) waitForNextFrame();
  eng::acknowledgeQuit();  // the loop is done: a quit signal now waits for the exit save
  logScenePerf();
  saveOnExit();
  // A capture run ends at its frame by design: the automatic player's goal is not judged.
  if (opt_.autoplay && exitCode_ == 0 && !captured_) {
    exitCode_ = AutoPlayer::exitCode;
    // A frame budget that ran out before the goal is not a finished game.
    if (AutoPlayer::inst && exitCode_ == 0 && StoreManager::actorInfo.city - 1 < AutoPlayer::inst->untilCity) {
      std::printf("AUTOPLAY: stopped before city %d was passed (frame budget)\n", AutoPlayer::inst->untilCity);
      exitCode_ = 3;
    }
  }
  if (backend_ && backend_->headless()) std::printf("%s\n", summary().c_str());
  return exitCode_;
}

void GameApp::debugScreenStep() {
#ifdef NDEBUG
  opt_.debugScreen.clear();
#else
  // Frames of fight in the city before the forced state, so the enemies come.
  constexpr int64_t kFightFrames = 90;
  if (debugStage_ == 0 && world_->sceneName() == "story" && Root::inst && !DataTableManager::cityTable.empty()) {
    // What the loading screen does at its end, without its fade.
    const ModelCity& city = *DataTableManager::cityTable.begin();
    SceneManager::curCity = &city;
    Root::inst->nextScene = city.scene;
    Root::inst->showLoadingFinished();
    debugStage_ = 1;
    return;
  }
  if (debugStage_ != 1 || !SceneManager::curCity || world_->sceneName() != SceneManager::curCity->scene) return;
  if (++debugCityFrame_ < kFightFrames || !UIManager::inst) return;
  debugStage_ = 2;
  eng::log("APP", "debug screen ", opt_.debugScreen);
  UIManager* ui = UIManager::inst;
  if (opt_.debugScreen == "fight") {
    // A hero hurt and low on energy outside a fight shows the paid buttons with prices.
    DEF::ON_FIGHT = false;
    auto& a = StoreManager::actorInfo;
    if (GameActor* h = Root::actor.get()) {
      a.m_hp = h->maxHp * 0.55f;
      a.m_eng = h->m_max_engry * 0.4f;
      a.m_str = 70;
      h->updateHp();
      if (PopupManager::inst) PopupManager::inst->addMoney(h->node()->position(), 120, 0, 0, 30);
    }
    a.m_pet_hp = ui->maxPetHp * 0.5f;
    if (GameActor* h = Root::actor.get()) h->updatePetHp();
    ui->updateGunEngry();
    ui->updateStrmina();
    ui->chckCureBtn(true);
    ui->chckCurePetBtn(true);
    ui->checkTempBtn(true);
    if (PopupManager::inst) PopupManager::inst->showTips(DEF::getLLStr(TextIds::TIP_PET_HUNTS));
  }
  if (opt_.debugScreen == "confirm" && PopupManager::inst) PopupManager::inst->showConfirmGotoHall();
  if (opt_.debugScreen == "clear0") UIManager::inst->showStageClearPanel(0);
  if (opt_.debugScreen == "clear1") UIManager::inst->showStageClearPanel(1);
  if (opt_.debugScreen == "dead") UIManager::inst->onDead();
#endif
}

bool GameApp::seedStartCity() {
  const int n = opt_.startCity;
  if (n > DEF::MAX_CITY) {
    std::fprintf(stderr, "feral-cities: --start-city %d: cities run from 1 to %d\n", n, DEF::MAX_CITY);
    return false;
  }
  eng::Prefs& st = StoreManager::store();
  if (!st.isOpen()) {
    std::fprintf(stderr, "feral-cities: --start-city needs the save store, which could not be opened\n");
    return false;
  }
  // A stored profile is the player's own: never overwritten by a tool option.
  if (st.has(StoreManager::STORE_KEY_ACTOR)) {
    eng::log("APP", "--start-city ", n, " ignored: the data directory already holds a profile");
    return true;
  }
  StoreManager::initUserInfo();
  StoreManager::actorInfo.city = n;
  StoreManager::actorInfo.isNew = false;  // a player at city n has seen the opening story
  if (!StoreManager::saveActor() || st.flush() != eng::PrefsStatus::Ok) {
    std::fprintf(stderr, "feral-cities: --start-city: the new profile could not be written\n");
    return false;
  }
  eng::log("APP", "new profile starts at city ", n);
  return true;
}

bool GameApp::openStore(bool writable) {
  namespace fs = std::filesystem;
  const std::string file = (fs::path(dataDir_) / "prefs.db").string();
  // The store's file layer takes paths up to a fixed length (even relative
  // ones, which it makes absolute): refused here rather than never saving.
  if (file.size() > eng::MAX_STORE_PATH) {
    std::fprintf(stderr,
                 "feral-cities: the data directory path is %zu bytes long; the save store's file in it needs a "
                 "path of at most %zu bytes: pass --data-dir DIR with a shorter path\n",
                 dataDir_.size(), eng::MAX_STORE_PATH);
    return false;
  }
  std::string busy;
  if (!eng::lockDataDir(dataDir_, busy)) {
    std::fprintf(stderr, "feral-cities: %s\n", busy.c_str());
    return false;
  }
  eng::openLogFile((fs::path(dataDir_) / "game.log").string());
  std::error_code ec;
  const bool readOnly = !writable || (fs::exists(file, ec) && !eng::canWrite(file));
  auto status = eng::Prefs::shared().open(file, readOnly ? eng::Prefs::Mode::ReadOnly : eng::Prefs::Mode::ReadWrite);
  if (readOnly)
    eng::logWarn("APP", "the data directory ", dataDir_, " or its save store cannot be written: playing the stored "
                 "profile; progress cannot be saved");
  if (status != eng::PrefsStatus::Ok)
    eng::logWarn("APP", "the save store could not be opened; the game retries reading it before it plays");
#ifndef __EMSCRIPTEN__
  // The frame never waits for the disk; the exit paths still do (flushNow).
  StoreManager::writeInBackground = true;
#endif
  return true;
}

void GameApp::saveOnExit() {
  if (saved_ || !world_ || !Root::inst) return;
  saved_ = true;
  if (StoreManager::loadState == StoreManager::LoadState::NotRead) {
    eng::log("APP", "nothing written at exit: the stored profile was not read yet, so it stays as it was");
    return;
  }
  if (!StoreManager::flushNow()) eng::logWarn("APP", "the profile could not be written at exit");
}

std::string GameApp::summary() const {
  const auto& a = StoreManager::actorInfo;
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "HEADLESS: scene=%s frames=%lld game_time=%.2fs profile: coins=%d diamonds=%d city=%d hero=%d "
                "gun=%d pet=%d potions=%d new=%s",
                world_ ? world_->sceneName().c_str() : "-", (long long)frames_, eng::Time::time, a.coin, a.diamond,
                a.city, a.hero.id, a.gun.id, a.pet.id, a.stn, a.isNew ? "yes" : "no");
  return buf;
}

/*
 * Takes the game from the logo to a running level and then drives it step by step. update holds
 * the logo until its time is up, runs bootSteps once, and from then on hands each call to
 * frameTick, while two timed routines started in initData do the slower work. A level change
 * passes through changeLevel, changeStateLoading and the loading scene, then showLoadingFinished
 * and loadingSceneEntryFinish, which builds a new hero and pet at the born point. Hero, pet and
 * cameras are held as references that can be empty, so they are fetched and tested at each use.
 */
#include "core/Root.h"

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/MouseControl.h"
#include "actors/ScreenEffects.h"
#include "actors/ThirdPersonControl.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

namespace {
/// Runs one step of a timed routine; an error is logged and the routine goes on.
template <class F>
void routineStep(const char* what, F&& f) {
  // The catch sits around one step, so a failing save, for example, does not keep the HUD or sound
  // step of the same tick from running.
  try {
    f();
  } catch (const std::exception& e) {
    eng::logError("ROOT", what, " failed: ", e.what());
  }
}
}  // namespace

void Root::resetStatics() {
  inst = nullptr;
  GameSession::reset();
}

void Root::onEnable() {
  // Published early so managers waking in the same scene can reach the game UI.
  inst = this;
  mainCamera = camera;
  GameSession::gameUI = gameUI;
  GameSession::booted = true;
}

void Root::start() {
  // Landscape only, both ways up; the desktop window is landscape by construction.
  eng::log("ROOT", "Game starting ....");
  mainCamera = camera;
  eng::Screen::targetFrameRate = kTargetFrameRate;
  logoTime = float(eng::Time::time);
  try {
    AnalyticsManager::loginEvent();
  } catch (const std::exception& e) {
    eng::logWarn("ROOT", "login event failed: ", e.what());
  }
}

void Root::update() {
  if (showLogo) {
    // Returning here keeps frameTick from running while the logo shows; the boot starts on the
    // first update more than kLogoSeconds after start.
    if (eng::Time::time - logoTime <= kLogoSeconds) return;
    try {
      bootSteps();
    } catch (const eng::DataError& e) {
      eng::logError("BOOT", e.what());
      eng::reportFatal(e.what(), 2);
    } catch (const eng::ResourceError& e) {
      eng::logError("BOOT", e.what());
      eng::reportFatal(e.what(), 2);
    } catch (const std::exception& e) {
      // The boot runs once: anything else it meets (a filesystem error, no
      // memory) must end the game too, never leave it on the logo screen.
      eng::logError("BOOT", e.what());
      eng::reportFatal(std::string("boot failed: ") + e.what(), 2);
    }
    return;
  }
  frameTick();
}

void Root::frameTick() {
  // An error ends this tick's remaining updates; the next tick starts over.
  try {
    // Each pointer is fetched just before its call, so a hero or pet replaced by an earlier update
    // is picked up by the next line.
    if (SceneManager::inst) SceneManager::inst->update();
    if (GameActor* a = actor.get()) a->update();
    if (GamePet* p = pet.get()) p->update();
    if (PopupManager::inst) PopupManager::inst->update();
  } catch (const std::exception& e) {
    eng::logError("ROOT", "frame tick stopped: ", e.what());
  }
}

void Root::bootSteps() {
  // Cleared before anything can throw, so the boot steps are never entered a second time.
  showLogo = false;
  // The order matters: setLanguage reads the text table and the profile's language, initData picks
  // the scene from the profile, and setQuality reads the level stored there.
  DataTableManager::init();
  StoreManager::load();
  DEF::setLanguage();
  initData();
  setQuality();
}

void Root::initData() {
  // This node has to outlive scene loads, because nextScene is kept here and read only once the
  // loading scene has replaced the old one.
  if (eng::World* w = world()) w->dontDestroyOnLoad(node());
  inst = this;
  every(kMinorPeriod, [this] { minorRoutine(); });
  every(kFixedPeriod, [this] { fixedRoutine(); });
  if (eng::Services::signedIn && !StoreManager::actorInfo.isGoogle) {
    StoreManager::actorInfo.isGoogle = true;
    StoreManager::save();
  }
  // A new profile goes straight to the story and skips changeLevel, so this branch clears the flag
  // in memory without asking for a save.
  if (StoreManager::actorInfo.isNew) {
    if (eng::World* w = world()) w->loadScene("story");
    StoreManager::actorInfo.isNew = false;
  } else {
    changeLevel();
  }
  if (eng::Node* lr = loadingRoot.get()) world()->destroy(lr);
}

void Root::minorRoutine() {
  routineStep("HUD minorUpdate", [] {
    if (UIManager::inst) UIManager::inst->minorUpdate();
  });
}

// The steps are guarded separately. The hero's target test and recHp also depend on the HUD:
// without a UIManager or SceneManager they are skipped for that tick.
void Root::fixedRoutine() {
  routineStep("save", [] { StoreManager::tick(); });
  routineStep("HUD fixedUpdate and lock pass", [] {
    if (!UIManager::inst || !SceneManager::inst) return;
    UIManager::inst->fixedUpdate();
    if (GameActor* a = actor.get()) {
      a->testTarget();
      a->recHp();
    }
  });
  routineStep("dead-enemy pass", [] {
    if (SceneManager::inst) SceneManager::inst->updateDeadEnemy();
  });
  routineStep("sound step", [] {
    if (SoundManager::inst) SoundManager::inst->update();
  });
}

void Root::onDestroy() {
  eng::log("ROOT", "game over");
  // Another Root may have taken over inst in its onEnable; destroying an older one must not clear
  // that newer state.
  if (inst == this) {
    inst = nullptr;
    GameSession::booted = false;
  }
}

// Rings are cleared and the shot button released before the scene is replaced, and the profile is
// saved before the load is requested. With no current city the target is "base", logged as
// "city_0"; a city with id 3 loads its own scene and logs "city_3".
void Root::changeLevel() {
  if (SceneManager::inst) SceneManager::inst->clearRings();
  if (GameActor* a = actor.get()) a->shotBtnUp();
  StoreManager::save();
  if (!SceneManager::curCity) {
    changeStateLoading("base");
    AnalyticsManager::log("city_0");
  } else {
    changeStateLoading(SceneManager::curCity->scene);
    AnalyticsManager::log("city_" + std::to_string(SceneManager::curCity->id));
  }
}

void Root::changeStateLoading(const std::string& next) {
  if (SceneManager::inst) SceneManager::inst->sceneMap = nullptr;
  if (eng::World* w = world()) w->loadScene("loading");
  state = STATE_LOADING;
  nextScene = next;
}

// Second half of changeStateLoading, which must have set nextScene first.
void Root::showLoadingFinished() {
  if (eng::World* w = world()) w->loadScene(nextScene);
}

// The order is fixed: bp is set first because initActor ends in resetCarema, which reads it, and
// the hero must exist before initPet places the pet beside it. Without a born point the entry
// stops before a new hero is made. startArraw, when given, turns the hero, but the map still uses
// the born point's yaw.
void Root::loadingSceneEntryFinish(eng::Node* bornPoint, eng::Node* startArraw) {
  bp = bornPoint;
  if (!bornPoint) {
    eng::logError("ROOT", "level entry without a born point");
    return;
  }
  eng::Vec3 pos = bornPoint->position();
  eng::Quat rot = startArraw ? startArraw->rotation() : bornPoint->rotation();
  initActor(pos, rot);
  showFightItem();
  if (eng::Camera* c = mainCamera.get()) c->node()->setActive(true);
  if (MouseControl::inst) MouseControl::inst->Reset();
  initPet();
  if (UIManager::inst) UIManager::inst->resetMap(bornPoint->eulerAngles().y);
}

void Root::initActor(eng::Vec3 pos, eng::Quat rot) {
  eng::World* w = world();
  if (!w) return;
  if (GameActor* old = actor.get()) w->destroy(old->node());
  // Emptied at once, so a template without a GameActor leaves no reference to the old hero.
  actor = nullptr;
  eng::Node* hero = w->instantiate("Prefabs/Hero/" + std::to_string(StoreManager::actorInfo.hero.id), pos, rot);
  actor = hero->getComponent<GameActor>();
  hero->setPosition(pos);
  GameActor* a = actor.get();
  if (!a) {
    eng::logError("ROOT", "hero template Prefabs/Hero/", StoreManager::actorInfo.hero.id, " has no GameActor");
    return;
  }
  a->initGun();
  // The see-through pass fades whatever stands between the main camera and the hero.
  if (eng::Camera* cam = mainCamera.get())
    if (XrayEffect* x = cam->node()->getComponent<XrayEffect>()) x->targetObject = hero;
  StoreManager::addHp(1);
  StoreManager::addEngry(1);
  a->updateHp();
  if (UIManager* ui = UIManager::inst) {
    ui->updateGunEngry();
    ui->checkTempBtn(true);
    ui->chckCureBtn(true);
  }
  resetCarema(pos, true);
}

void Root::initPet() {
  if (UIManager::inst) UIManager::inst->resetMaxPetHp();
  // A dead pet stays away while a city is current. With no current city the check fails, so a new
  // pet is made and petAlive is called.
  if (UIManager::inst && UIManager::inst->petDead && SceneManager::curCity) {
    delPet();
    if (GameActor* a = actor.get()) a->updatePetHp();
    return;
  }
  delPet();
  GameActor* a = actor.get();
  eng::World* w = world();
  if (!a || !w) return;
  // The pet appears within one unit of the hero on x and z, at the same height: a hero at (10, 0,
  // 5) with offsets -0.5 and 0.8 gives (9.5, 0, 5.8).
  float x = DEF::random(-1, 1);
  float z = DEF::random(-1, 1);
  eng::Vec3 pos = a->node()->position() + eng::Vec3(x, 0, z);
  eng::Quat rot = eng::Quat::angleAxis(float(DEF::randomInt(0, 360)), eng::Vec3::up());
  eng::Node* n = w->instantiate("Prefabs/Pet/" + std::to_string(StoreManager::actorInfo.pet.id), pos, rot);
  GamePet* p = n->getComponent<GamePet>();
  if (!p) p = n->addComponent<GamePet>();
  p->init();
  p->loadProperty();
  pet = p;
  StoreManager::addPetHp(1);
  a->updatePetHp();
  if (UIManager* ui = UIManager::inst) {
    ui->petAlive();
    ui->chckCurePetBtn(true);
  }
}

void Root::delPet() {
  GamePet* p = pet.get();
  if (!p) return;
  // The minimap icon is destroyed explicitly, while the pet that refers to it can still be
  // reached.
  if (eng::Node* icon = p->minimapIcon.get()) world()->destroy(icon);
  world()->destroy(p->node());
  pet = nullptr;
}

void Root::loadPetProp() {
  if (GamePet* p = pet.get()) p->loadProperty();
}

// Cameras are switched by component, hero and UI by node; that is why loadingSceneEntryFinish also
// activates the main camera's node.
void Root::showFightItem() {
  if (GameActor* a = actor.get()) a->node()->setActive(true);
  if (eng::Node* ui = gameUI.get()) ui->setActive(true);
  if (eng::Node* g = gunCamera.get())
    if (auto* c = g->getComponent<eng::Camera>()) c->setEnabled(true);
  if (eng::Camera* c = mainCamera.get()) c->setEnabled(true);
}

void Root::hideFightItem() {
  if (GameActor* a = actor.get()) a->node()->setActive(false);
  if (GamePet* p = pet.get()) p->node()->setActive(false);
  if (eng::Node* ui = gameUI.get()) ui->setActive(false);
  if (eng::Node* g = gunCamera.get())
    if (auto* c = g->getComponent<eng::Camera>()) c->setEnabled(false);
  if (eng::Camera* c = mainCamera.get()) c->setEnabled(false);
}

// Moves the born point itself to pos and then hands it to the hero's camera control; without a
// born point nothing happens.
void Root::resetCarema(eng::Vec3 pos, bool atonce) {
  eng::Node* b = bp.get();
  if (!b) return;
  b->setPosition(pos);
  if (GameActor* a = actor.get())
    if (auto* ctl = a->getComponent<ThirdPersonControl>()) ctl->resetCamera(b, atonce);
}

float Root::disFromActor(eng::Node* g) const { return GameSession::disFromActor(g); }

eng::Node* Root::initObj(const std::string& path) { return world()->instantiate(path); }

void Root::delChilds(eng::Node* g) {
  if (!g) return;
  for (size_t i = 0; i < g->childCount(); ++i) world()->destroy(g->child(i));
}

void Root::setQuality() {
  int qh = StoreManager::actorInfo.qh;
  // A stored level outside 0 to 3 leaves the current quality and frame rate untouched.
  if (qh < 0 || qh > 3) return;
  eng::QualitySettings::setQualityLevel(qh);
  // Set after the quality level, so kTargetFrameRate is the value that stands.
  eng::Screen::targetFrameRate = kTargetFrameRate;
}

void Root::quit(float s) {
  after(s, [] { eng::requestQuit(); });
}

FC_COMPONENT(Root, [](Root& r, const eng::Fields& f) {
  f.ref("gameUI", r.gameUI);
  f.ref("gunCamera", r.gunCamera);
  f.ref("camera", r.camera);
  f.ref("loadingRoot", r.loadingRoot);
});

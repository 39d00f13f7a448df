#include "combat/SceneManager.h"

#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Registry.h"

void SceneManager::update() {
  if (SceneMap* m = sceneMap.get()) m->tick();
}

void SceneManager::updateDeadEnemy() {
  if (SceneMap* m = sceneMap.get()) m->updateDeadEnemy();
}

void SceneMap::awake() {
  inst = this;
  if (SceneManager::inst) SceneManager::inst->sceneMap = this;
}

void SceneMap::start() {
  if (bornPoint.empty()) {
    eng::logError("LEVEL", "scene has no born point; the hero cannot enter");
    return;
  }
  int i = DEF::randomInt(0, float(bornPoint.size()));
  eng::Node* bp = bornPoint[size_t(i)].get();
  if (!bp) {
    eng::logError("LEVEL", "born point ", i + 1, " is gone");
    return;
  }
  if (Root::inst) Root::inst->loadingSceneEntryFinish(bp, startArraw.get());
}

void SceneMap::onDestroy() {
  if (inst == this) inst = nullptr;
}

FC_COMPONENT(SceneManager);
FC_COMPONENT(SceneMap, [](SceneMap& m, const eng::Fields& f) {
  f.refs("bornPoint", m.bornPoint);
  f.ref("startArraw", m.startArraw);
});

void SceneManager::gotoHall() {
  curCity = nullptr;
  eng::log("LEVEL", "go to hall ");
  if (Root::inst) Root::inst->changeLevel();
}

#include "hall/LoadingCamera.h"

#include <algorithm>
#include <cstdio>

#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"

#include "core/DEF.h"
#include "core/TextIds.h"
#include "platform/Registry.h"
#include "platform/Log.h"
#include "platform/Packs.h"
#include "platform/Render.h"
#include "platform/SceneIO.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "ui/UIManager.h"

FC_COMPONENT(LoadingCamera, [](LoadingCamera& c, const eng::Fields& f) {
  f.ref("bgimg", c.bgimg);
  f.ref("camera", c.camera);
  f.ref("txtHint", c.txtHint);
  f.ref("paidHint", c.paidHint);
  f.ref("download", c.download);
  f.ref("downloadBar", c.downloadBar);
  f.ref("txtDownload", c.txtDownload);
  c.speed = f.getFloat("speed", c.speed);
});
FC_UI_HANDLER(LoadingCamera, clickPaid);
FC_UI_HANDLER(LoadingCamera, clickRetry);

eng::Color LoadingCamera::fogFor(int draw) {
  auto c = [](int r, int g, int b) { return eng::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); };
  if (draw < 10) return c(0, 0, 0);
  if (draw < 20) return c(245, 245, 245);
  if (draw < 30) return c(170, 170, 170);
  if (draw < 40) return c(80, 80, 80);
  if (draw < 50) return c(191, 99, 0);
  if (draw < 60) return c(221, 180, 135);
  if (draw < 70) return c(157, 203, 143);
  if (draw < 80) return c(255, 239, 107);
  if (draw < 100) return c(152, 251, 255);
  return c(191, 0, 0);
}

void LoadingCamera::start() {
  // 1. The paid hint, once boot has loaded a profile.
  if (eng::Node* p = paidHint.get()) {
    const ActorInfo& a = StoreManager::actorInfo;
    const bool loaded = GameSession::booted;
    p->setActive(loaded && a.gun.rank() + a.pet.rank() + a.hero.rank() > kPaidHintAbove);
  }
  // 2. Loading music.
  if (SoundManager::inst) SoundManager::inst->playBG(0);
  // 3. Fog colour; 4. turn sign.
  fogColor = fogFor(DEF::randomInt(0, kFogDrawMax));
  eng::RenderSettings::current.fogColor = fogColor;
  if (DEF::randomInt(0, 2) == 0) div = 1;
  // 5. The previous scene's temporary UI goes before the next scene's NPCs make theirs.
  combat::clearTempUI();
  loadingStartTime = eng::Time::time;
  combat::hideFightItem();
  if (SoundManager::inst) SoundManager::inst->stopBG();
  // 6. A hint.
  hintId = DEF::randomInt(float(kFirstHint), float(kLastHint + 1));
  if (eng::Label* l = txtHint.get()) l->text = DEF::getLLStr(hintId);
  // 7. The main camera rests while this screen's own camera shows.
  if (GameSession::mainCamera) GameSession::mainCamera->setEnabled(false);
  if (eng::Image* b = bgimg.get()) bgAlpha = b->color.a;
  // 8. What the next city will build, read ahead while the screen holds (no draws).
  readAhead.clear();
  eng::SceneIO::dropPreloaded();  // a previous screen's instances the city did not take
  auto listed = [&](const std::string& t) {
    return std::any_of(readAhead.begin(), readAhead.end(), [&](const Ahead& a) { return a.path == t; });
  };
  // n instances of t kept for the first frame (its first read takes the parse too).
  auto keep = [&](const std::string& t, int n) {
    for (int i = 0; i < n && !t.empty(); ++i) readAhead.push_back({t, true});
  };
  SceneManager* sm = SceneManager::inst;
  if (const ModelCity* city = SceneManager::curCity) {
    const SceneMap::SpawnCounts counts = SceneMap::spawnCounts(*city);
    for (const auto& [t, n] : counts.templates) keep(t, n);  // every template a draw can pick
    if (sm) {
      keep(sm->autoObjRingPref, counts.ordinary);
      keep(sm->autoObjRingElitePref, counts.elites);
      keep(sm->autoObjRingBossPref, counts.bosses);
      const std::string* tails[4] = {&sm->tailYellowPref, &sm->tailBluePref, &sm->tailGreenPref, &sm->tailRedPref};
      for (int i = 0; i < 4; ++i) keep(*tails[i], counts.tails[i]);
    }
  }
  // The hero, pet and gun (after an upgrade in the hall, new templates too).
  for (const std::string& t : SceneManager::actorTemplates()) keep(t, 1);
  if (sm)
    for (std::string& t : sm->effectTemplates())
      if (!listed(t)) readAhead.push_back({std::move(t), false});
  std::reverse(readAhead.begin(), readAhead.end());  // taken from the back, in order
  // 9. The next scene's files, if they still have to come, start coming now.
  showDownload();
}

void LoadingCamera::readOneAhead() {
  if (readAhead.empty()) return;
  const Ahead next = std::move(readAhead.back());
  readAhead.pop_back();
  const std::string& path = next.path;
  try {
    eng::SceneIO::preload(path, next.keep);
  } catch (const std::exception& e) {
    // The spawn that needs it reports it again and skips that enemy.
    eng::logError("LEVEL", "template ", path, " cannot be read ahead: ", e.what());
  }
}

void LoadingCamera::update() {
  showDownload();
  if (!onload) return;
  readOneAhead();
  if (eng::Time::time - loadingStartTime > kHoldSeconds) {
    // With a little slack: in float, 59 steps of 0.015 plus one more fall just short of 0.9.
    if (bgAlpha + kDarkenPerFrame >= kDarkLimit - kAlphaSlack) {
      onload = false;
      combat::showLoadingFinished();
      return;
    }
    bgAlpha += kDarkenPerFrame;
    if (eng::Image* b = bgimg.get()) b->color = eng::Color{0, 0, 0, bgAlpha};
    return;
  }
  node()->localPosition += eng::Vec3{0, 0, speed * eng::Time::deltaTime};
  if (eng::Node* cam = camera.get()) {
    eng::Vec3 pivot = node()->position();
    eng::Quat turn = eng::Quat::angleAxis(kTurnRate * div * eng::Time::deltaTime, axis);
    cam->setPosition(pivot + turn * (cam->position() - pivot));
    cam->setRotation(turn * cam->rotation());
  }
}

void LoadingCamera::clickPaid() { eng::Services::openStorePage(companionStoreId); }

void LoadingCamera::showDownload() {
  const std::string next = combat::nextScene();
  if (next.empty()) return;
  const eng::packs::Status st = eng::packs::forScene(next);
  eng::Node* panel = download.get();
  if (!panel) return;
  if (st.ready) {
    if (panel->activeSelf()) panel->setActive(false);
    return;
  }
  if (!panel->activeSelf()) panel->setActive(true);
  if (eng::Image* bar = downloadBar.get())
    bar->fillAmount = st.total > 0 ? std::clamp(float(double(st.received) / double(st.total)), 0.0f, 1.0f) : 0.0f;
  if (eng::Label* l = txtDownload.get()) {
    if (st.failed) {
      l->text = DEF::getLLStr(TextIds::LOADING_DOWNLOAD_FAILED);
    } else {
      auto mb = [](int64_t b) {
        char s[32];
        std::snprintf(s, sizeof s, "%.1f", double(b) / 1e6);
        return std::string(s);
      };
      l->text = DEF::getLLStr(TextIds::LOADING_DOWNLOAD, mb(st.received) + " / " + mb(st.total));
    }
  }
}

void LoadingCamera::clickRetry() {
  const std::string next = combat::nextScene();
  if (next.empty()) return;
  const eng::packs::Status st = eng::packs::forScene(next);
  if (st.failed) eng::packs::retry(st.name);
}

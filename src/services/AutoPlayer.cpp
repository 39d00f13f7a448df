#include "services/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ThirdPersonControl.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "platform/Adverts.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "story/Npc.h"
#include "core/DEF.h"
#include "story/StoryUIManager.h"
#include "actors/MouseControl.h"
#include "tables/DataTableManager.h"
#include "tables/ModelCity.h"
#include "tables/ModelGun.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/MaskManager.h"
#include "ui/MissionPanelView.h"
#include "ui/TalentPanelView.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

namespace {

int affordableEvolution();

/// The UI node's centre on screen, and whether it is on screen at all.
bool screenCentre(eng::Node* n, eng::Vec2& out) {
  if (!n || !n->activeInHierarchy()) return false;
  auto* r = n->getComponent<eng::RectTransform>();
  if (!r) return false;
  // The frame of a fresh layout pass: layout groups and scroll views place their children there.
  eng::UISystem::layout();
  out = r->lastFrame().screenBounds().center();
  return true;
}

bool visible(const eng::Ref<eng::Node>& n) { return n.get() && n.get()->activeInHierarchy(); }

/// An active node named `name` anywhere in the world.
eng::Node* findActive(eng::World& w, std::string_view name) {
  for (eng::Node* r : w.roots()) {
    if (!r->activeInHierarchy()) continue;
    if (r->name == name) return r;
    if (eng::Node* n = r->findDeep(name); n && n->activeInHierarchy()) return n;
  }
  return nullptr;
}

std::string stages() {
  const auto& a = StoreManager::actorInfo;
  char buf[160];
  std::snprintf(buf, sizeof buf, "hero %d/%d gun %d/%d pet %d/%d", a.hero.id, a.hero.rank(), a.gun.id, a.gun.rank(),
                a.pet.id, a.pet.rank());
  return buf;
}

}  // namespace

void AutoPlayer::awake() {
  inst = this;
  exitCode = 0;
}

void AutoPlayer::onDestroy() {
  if (inst == this) inst = nullptr;
}

// --- input ------------------------------------------------------------------------------------

void AutoPlayer::tapScreen(eng::Vec2 p) {
  const double now = eng::Time::unscaledTime;
  if (tapUp_ || now - lastTap_ < kTapGap) return;
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::MouseDown;
  e.position = p;
  eng::Input::push(e);
  tapUp_ = true;
  tapAt_ = p;
  lastTap_ = now;
}

void AutoPlayer::tapUI(eng::Node* n) {
  eng::Vec2 p;
  if (screenCentre(n, p)) tapScreen(p);
}

void AutoPlayer::drag(eng::Vec2 from, eng::Vec2 to) {
  const double now = eng::Time::unscaledTime;
  if (tapUp_ || !dragSteps_.empty() || now - lastTap_ < kTapGap) return;
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::MouseDown;
  e.position = from;
  eng::Input::push(e);
  for (int i = 1; i <= kDragFrames; ++i) dragSteps_.push_back(from + (to - from) * (float(i) / kDragFrames));
  lastTap_ = now;
}

void AutoPlayer::tapWorld(eng::Vec3 p) {
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam) return;
  const eng::Vec3 s = cam->worldToScreenPoint(p);
  if (s.z > 0) tapScreen({s.x, s.y});
}

void AutoPlayer::releaseFire() {
  if (!fireHeld_) return;
  hold("Fire", false);
  fireHeld_ = false;
}

void AutoPlayer::walk(eng::Vec3 dir) {
  if (!padConnected_) {
    eng::InputEvent c;
    c.type = eng::InputEvent::Type::PadConnect;
    c.text = "autoplay";
    eng::Input::push(c);
    padConnected_ = true;
  }
  float h = 0, v = 0;
  dir.y = 0;
  GameActor* hero = GameSession::actor.get();
  ThirdPersonControl* tpc = hero ? hero->getComponent<ThirdPersonControl>() : nullptr;
  if (dir.sqrLength() > 1e-6f && tpc) {
    // The stick is read relative to the level's camera heading.
    eng::Vec3 fwd = tpc->forward;
    fwd.y = 0;
    if (fwd.sqrLength() < 1e-6f) fwd = {0, 0, 1};
    fwd = fwd.normalized();
    const eng::Vec3 right{fwd.z, 0, -fwd.x};
    const eng::Vec3 d = dir.normalized();
    h = d.x * right.x + d.z * right.z;
    v = d.x * fwd.x + d.z * fwd.z;
  }
  eng::Input::pushStick(h, v);
}

void AutoPlayer::hold(const char* button, bool down) {
  eng::InputEvent e;
  e.type = down ? eng::InputEvent::Type::KeyDown : eng::InputEvent::Type::KeyUp;
  const std::string b = button;
  e.key = b == "Fire" ? eng::Key::Space : b == "Skill1" ? eng::Key::Num1 : b == "Skill2" ? eng::Key::Num2
        : b == "Skill3" ? eng::Key::Num3 : b == "Pet" ? eng::Key::Q : eng::Key::Return;
  eng::Input::push(e);
}

// --- progress ---------------------------------------------------------------------------------

void AutoPlayer::noteProgress(const std::string& why) {
  lastProgress = eng::Time::time;
  if (!why.empty()) eng::log("AUTOPLAY", why);
}

void AutoPlayer::finish(int code, const std::string& why) {
  if (done_) return;
  done_ = true;
  exitCode = code;
  walk({});
  releaseFire();
  endVisit();
  std::printf("AUTOPLAY: %s\n", why.c_str());
  std::fflush(stdout);
  eng::log("AUTOPLAY", why);
  eng::requestQuit();
}

// --- the frame ----------------------------------------------------------------------------------

void AutoPlayer::update() {
  if (done_) return;
  if (tapUp_) {
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::MouseUp;
    e.position = tapAt_;
    eng::Input::push(e);
    tapUp_ = false;
  }
  if (!dragSteps_.empty()) {
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::MouseMove;
    e.position = dragSteps_.front();
    dragSteps_.erase(dragSteps_.begin());
    eng::Input::push(e);
    if (dragSteps_.empty()) {
      e.type = eng::InputEvent::Type::MouseUp;
      eng::Input::push(e);
      lastTap_ = eng::Time::unscaledTime;
    }
    return;
  }
  // The boot scene runs before the profile is read: nothing to judge there yet.
  if (world()->sceneName() == DEF::FIRST_SCENE) return;
  trackVisit();
  // Income and spending, for the progress lines.
  if (const int coin = StoreManager::actorInfo.coin; coin != coinSeen_) {
    if (coinSeen_ >= 0) (coin > coinSeen_ ? earned_ : spent_) += std::abs(coin - coinSeen_);
    coinSeen_ = coin;
  }
  // Progress: the profile's frontier.
  const int city = StoreManager::actorInfo.city;
  if (farmNext_ && SceneManager::curCity && SceneManager::curCity->id < city) farmNext_ = false;
  if (city != lastCity) {
    deathsAtFrontier_ = 0;
    farmNext_ = false;
    if (lastCity > 0 && city > lastCity) {
      char buf[256];
      std::snprintf(buf, sizeof buf, "city %d passed at %.1f s game time, deaths %d, coins %d (+%ld -%ld), %s",
                    city - 1, eng::Time::time, deaths, StoreManager::actorInfo.coin, earned_, spent_,
                    stages().c_str());
      earned_ = spent_ = 0;
      lines.push_back(buf);
      std::printf("AUTOPLAY: %s\n", buf);
      std::fflush(stdout);
    }
    lastCity = city;
    noteProgress("");
    if (city - 1 >= untilCity) {
      finish(0, "reached city " + std::to_string(untilCity) + ": done");
      return;
    }
  }
  // Growing stronger counts as progress too (replays for coins end in upgrades).
  {
    const auto& a = StoreManager::actorInfo;
    auto sum = [](const Hero& h) { return h.id * 100 + h.rank(); };
    const int power = sum(a.hero) + sum(a.gun) + sum(a.pet);
    if (power != lastPower_) {
      lastPower_ = power;
      coinPeak_ = a.coin;
      noteProgress("");
    } else if (a.coin > coinPeak_) {
      // Saving for an evolution that costs more than a city pays is progress too.
      coinPeak_ = a.coin;
      noteProgress("");
    }
  }
  if (eng::Time::time - lastProgress > kStuckSeconds) {
    finish(3, "stuck: no city passed and no upgrade for " + std::to_string(int(kStuckSeconds)) + " s of game time in scene '" +
                  world()->sceneName() + "'");
    return;
  }
  if (world()->sceneName() != sceneSeen_) {
    sceneSeen_ = world()->sceneName();
    restStart_ = -1;
    lastHarmAny_ = eng::Time::time;
    livingSeen_ = -1;
    path_.clear();
    releaseFire();
    walk({});
  }
  if (handleOverlays()) return;
  const std::string& scene = world()->sceneName();
  if (scene == "story") {
    if (eng::Node* skip = findActive(*world(), "btnSkip")) tapUI(skip);
    return;
  }
  if (!GameSession::actor) return;  // boot, loading
  if (SceneManager::curCity) playCity();
  else playHall();
}

void AutoPlayer::trackVisit() {
  const std::string& scene = world()->sceneName();
  const ModelCity* city = SceneManager::curCity;
  if (visitCity_ && (scene != visitScene_ || !city || city->id != visitCity_)) endVisit();
  if (!city || scene != city->scene || !SceneMap::inst) return;  // the hall and the loading screen are no visit
  if (!visitCity_) {
    visitCity_ = city->id;
    visitScene_ = scene;
    visitFrontier_ = StoreManager::actorInfo.city;
    visitStart_ = eng::Time::time;
    visitDeaths_ = deaths;
    visitPetDeaths_ = 0;
    visitPetDown_ = false;
    visitCleared_ = false;
  }
  const GamePet* pet = GameSession::pet.get();
  const bool down = pet && (pet->isDead || pet->tstate == GamePet::STATE_ON_DIE);
  if (down && !visitPetDown_) ++visitPetDeaths_;
  visitPetDown_ = down;
  if (SceneMap::inst->rewarded) visitCleared_ = true;
}

void AutoPlayer::endVisit() {
  if (!visitCity_) return;
  // won: the frontier city cleared; replay: an earlier city played again; failed: the frontier not cleared.
  const bool passed = StoreManager::actorInfo.city > visitCity_;  // the last city ends the run in its own frame
  const char* kind = visitCity_ < visitFrontier_ ? "replay" : visitCleared_ || passed ? "won" : "failed";
  std::printf("AUTOPLAY: visit city %d %s, %.1f s from %.1f s game time, deaths %d, pet deaths %d, %s\n", visitCity_,
              kind, eng::Time::time - visitStart_, visitStart_, deaths - visitDeaths_, visitPetDeaths_,
              stages().c_str());
  std::fflush(stdout);
  visitCity_ = 0;
}

void AutoPlayer::noteDeath() const {
  // Who was near: the line a balance change starts from.
  GameActor* hero = GameSession::actor.get();
  SceneMap* map = SceneMap::inst;
  if (!hero || !map) return;
  std::string near;
  for (auto& [id, r] : map->enemyMap) {
    Enemy* e = r.get();
    if (!e || e->isDead) continue;
    const float d = eng::distance(e->position(), hero->position());
    if (d > kNearRadius) continue;
    char buf[96];
    std::snprintf(buf, sizeof buf, " %d%s(%.0f hp, %.1f wu)", e->enemyId, e->isBoss ? "B" : e->isElite ? "E" : "",
                  double(e->hp), double(d));
    near += buf;
  }
  const eng::Vec3 p = hero->position();
  eng::log("AUTOPLAY", "died in city ", SceneManager::curCity ? SceneManager::curCity->id : 0, " at (", p.x, ", ",
           p.z, ") at ", eng::Time::time, " s; enemies near:", near.empty() ? " none" : near);
}

bool AutoPlayer::handleOverlays() {
  // A house advert: watch it to the end, then close it.
  if (eng::Adverts::showing()) {
    if (eng::Adverts::remaining() <= 0)
      if (eng::Node* c = findActive(*world(), "close")) tapUI(c);
    return true;
  }
  // The guided tour: tap the element in its spotlight (the dark panels take every other tap).
  if (MaskManager::onHint && MaskManager::inst) {
    releaseFire();
    walk({});
    if (eng::Node* item = MaskManager::inst->item.get(); item && item->activeInHierarchy()) tapUI(item);
    return true;
  }
  // A question lies over every other screen and takes every tap (a boss that falls with
  // the hero asks the way home over the death screen).
  if (PopupManager* pm = PopupManager::inst; pm && pm->confirmShown) {
    // Yes to the hall after a boss; no to everything else.
    const bool yes = pm->confirmMode == PopupManager::CONFIRM_MODE_GOTO_HALL;
    eng::Node* box = findActive(*world(), pm->ratingShown ? "ratingObj" : "confirmBox");
    if (box)
      if (eng::Node* b = box->findDeep(yes ? "yes" : "no")) tapUI(b);
    return true;
  }
  UIManager* hud = UIManager::inst;
  if (hud && visible(hud->deadMask)) {
    releaseFire();
    walk({});
    if (eng::Node* b = hud->deadMask->findDeep("goHall")) {
      if (!tapUp_ && eng::Time::unscaledTime - lastTap_ >= kTapGap) {
        ++deaths;
        noteDeath();
        // Beaten twice at the frontier: earn coins in the city before it first.
        if (++deathsAtFrontier_ >= kDeathsBeforeFarming) farmNext_ = true;
      }
      tapUI(b);
    }
    return true;
  }
  if (hud && visible(hud->stageClearPanel)) {
    releaseFire();
    walk({});
    if (eng::Node* b = hud->stageClearPanel->findDeep("reward")) tapUI(b);
    return true;
  }
  // A dialog: read it line by line.
  if (StoryUIManager* st = StoryUIManager::inst; st && StoryUIManager::talkMode && st->talkShown) {
    releaseFire();
    walk({});
    // Return reads the next line (the talk frame answers it like a tap).
    const double now = eng::Time::unscaledTime;
    if (submitDown_) {
      hold("Submit", false);
      submitDown_ = false;
    } else if (now - lastTap_ >= kTapGap) {
      hold("Submit", true);
      submitDown_ = true;
      lastTap_ = now;
    }
    return true;
  }
  // A cutscene runs by itself.
  if (StoryUIManager::storyMode) {
    walk({});
    return true;
  }
  if (PopupManager* pm = PopupManager::inst; pm && pm->msgShown) {
    if (eng::Node* b = findActive(*world(), "msgBox"))
      if (eng::Node* ok = b->findDeep("ok")) tapUI(ok);
    return true;
  }
  return false;
}

// --- in a city ----------------------------------------------------------------------------------

Enemy* AutoPlayer::nearestEnemy() const {
  SceneMap* map = SceneMap::inst;
  GameActor* hero = GameSession::actor.get();
  if (!map || !hero) return nullptr;
  Enemy* best = nullptr;
  float bestD = 1e9f;
  for (auto& [id, r] : map->enemyMap) {
    Enemy* e = r.get();
    if (!e || e->isDead) continue;
    const float d = eng::distance(e->position(), hero->position());
    if (d < bestD) bestD = d, best = e;
  }
  return best;
}

bool AutoPlayer::kiteDirection(GameActor* hero, eng::Vec3& dir, float radius, bool anyEnemy) {
  SceneMap* map = SceneMap::inst;
  if (!map) return false;
  const eng::Vec3 at = hero->position();
  std::vector<eng::Vec3> near;
  bool close = false;
  for (auto& [id, r] : map->enemyMap) {
    Enemy* e = r.get();
    if (!e || e->isDead) continue;
    const float d = eng::distance(e->position(), at);
    if (d > kNearRadius) continue;
    near.push_back(e->position());
    if (d < radius && (anyEnemy || e->atkMode == 0 || e->isBoss)) close = true;
  }
  if (!close) return false;
  const double now = eng::Time::time;
  if (kiteTime_ >= 0 && now - kiteTime_ < kKiteRethinkSeconds && now >= kiteTime_ && kiteDir_.sqrLength() > 0) {
    dir = kiteDir_;
    return true;
  }
  kiteTime_ = now;
  // Of sixteen headings, the one whose end lies farthest from every enemy near, on open mesh,
  // keeping to the last heading when it is about as good (no dithering between two).
  constexpr int kHeadings = 16;
  float best = -1e9f;
  for (int i = 0; i < kHeadings; ++i) {
    const float a = 6.2831853f * float(i) / kHeadings;
    const eng::Vec3 d{eng::pmath::cos(a), 0, eng::pmath::sin(a)};
    eng::Vec3 end = at + d * kKiteStep;
    eng::NavHit h;
    if (eng::NavMesh::raycast(at, end, h) && h.hit) {
      if (h.distance < kKiteStep * 0.5f) continue;  // a wall right there
      end = h.position;
    }
    float clear = 1e9f;
    for (const eng::Vec3& p : near) clear = std::min(clear, eng::distance(end, p));
    const float score = clear + 0.75f * (d.x * kiteDir_.x + d.z * kiteDir_.z);
    if (score > best) best = score, dir = d;
  }
  if (best <= -1e9f) {
    kiteTime_ = -1;  // walled in: look again next frame
    return false;
  }
  kiteDir_ = dir;
  return true;
}

bool AutoPlayer::walkTo(eng::Vec3 goal) {
  GameActor* hero = GameSession::actor.get();
  if (!hero) return false;
  const eng::Vec3 at = hero->position();
  const double now = eng::Time::time;
  if (path_.empty() || now - pathTime_ > kRepathSeconds || eng::distance(goal, pathGoal_) > 2) {
    eng::NavPath p = eng::NavMesh::calculatePath(at, goal);
    path_ = p.status == eng::NavPathStatus::Invalid ? std::vector<eng::Vec3>{goal} : p.corners;
    pathAt_ = 0;
    pathGoal_ = goal;
    pathTime_ = now;
  }
  // Blocked (a wall the mesh does not know, a crowd): step aside for a moment.
  if (eng::distance(at, lastPos_) > kMovedEnough) {
    lastPos_ = at;
    lastMoved_ = now;
  } else if (now - lastMoved_ > kBlockedSeconds && now >= detourUntil_) {
    // First sideways, then any direction: a player wiggles free the same way.
    const float side = DEF::random(0, 1) < 0.5f ? -1.0f : 1.0f;
    eng::Vec3 d = (pathAt_ < path_.size() ? path_[pathAt_] : goal) - at;
    d.y = 0;
    if (++detours_ % 3 == 0) {
      const float a = DEF::random(0, 6.2831853f);
      detourDir_ = {eng::pmath::cos(a), 0, eng::pmath::sin(a)};
    } else {
      detourDir_ = eng::Vec3{d.z * side, 0, -d.x * side} + d * -0.3f;
    }
    detourUntil_ = now + kDetourSeconds;
    lastMoved_ = now;
  }
  if (now < detourUntil_) {
    walk(detourDir_);
    path_.clear();  // find a new way afterwards
    return true;
  }
  while (pathAt_ < path_.size()) {
    eng::Vec3 d = path_[pathAt_] - at;
    d.y = 0;
    if (d.length() > kArrive) {
      walk(d);
      return true;
    }
    ++pathAt_;
  }
  walk({});
  return false;
}

void AutoPlayer::trace() {
  // FC_AUTOPLAY_TRACE=1: twice a second, what the bot sees in a fight (for tuning by hand).
  static const bool on = std::getenv("FC_AUTOPLAY_TRACE") != nullptr;
  if (!on || eng::Time::time - lastTrace_ < 0.5) return;
  lastTrace_ = eng::Time::time;
  GameActor* hero = GameSession::actor.get();
  if (!hero) return;
  const eng::Vec3 p = hero->position();
  Enemy* t = hero->myEnemy.get();
  Enemy* n = nearestEnemy();
  eng::log("TRACE", "t=", eng::Time::time, " at (", p.x, ", ", p.z, ") hp ", StoreManager::actorInfo.m_hp, "/",
           hero->maxHp, " state ", hero->state, " fire ", fireHeld_, " lock ",
           t ? std::to_string(t->enemyId) + " hp " + std::to_string(int(t->hp)) + " d " +
                   std::to_string(eng::distance(t->position(), p))
             : std::string("-"),
           " nearest ",
           n ? std::to_string(n->enemyId) + " hp " + std::to_string(int(n->hp)) + " d " +
                   std::to_string(eng::distance(n->position(), p)) + " st " + std::to_string(n->tstate)
             : std::string("-"));
}

void AutoPlayer::leaveCity() {
  releaseFire();
  walk({});
  if (UIManager* hud = UIManager::inst)
    if (eng::Node* b = hud->btnExit.get()) tapUI(b);
}

void AutoPlayer::useSkills(GameActor* hero) {
  const double now = eng::Time::time;
  if (now - lastSkill_ <= kSkillGap) return;
  UIManager* hud = UIManager::inst;
  if (!hud) return;
  const auto& a = StoreManager::actorInfo;
  // Stamina is what skills cost; potions beyond the reserve are for exactly this.
  if (a.m_str < kPotionBelow && a.stn > kPotionReserve && visible(hud->btnStn)) {
    lastSkill_ = now;
    tapUI(hud->btnStn.get());
    return;
  }
  eng::Node* area = hud->fireArea.get();
  if (!area) return;
  lastSkill_ = now;
  // Hurt: the shield first; otherwise rapid fire and the three charges in turn (the roll stays for walking).
  const bool hurt = hero->maxHp > 0 && float(a.m_hp) < hero->maxHp * kShieldBelow;
  static const int kTurn[] = {1, 2, 4, 3, 5};
  const int id = hurt ? 4 : kTurn[nextSkill_++ % 5];
  if (eng::Node* b = area->findDeep("skill" + std::to_string(id))) tapUI(b);
}

void AutoPlayer::playCity() {
  GameActor* hero = GameSession::actor.get();
  SceneMap* map = SceneMap::inst;
  if (!hero || !map) return;
  trace();
  // Harm done to the enemies, summed: the measure of a fight that goes anywhere.
  {
    int living = 0;
    float hpSum = 0;
    for (auto& [id, r] : map->enemyMap)
      if (Enemy* e = r.get(); e && !e->isDead) ++living, hpSum += e->hp;
    if (living != livingSeen_ || hpSum < hpSumSeen_ - 1e-3f) lastHarmAny_ = eng::Time::time;
    livingSeen_ = living;
    hpSumSeen_ = hpSum;
    // Wedged, an enemy out of every reach, or an exit that cannot be walked to: a player gives up
    // the attempt and comes back through the hall (a cleared city stays cleared).
    if (eng::Time::time - lastHarmAny_ > kGiveUpSeconds) {
      if (!tapUp_ && eng::Time::unscaledTime - lastTap_ >= kTapGap) {
        const eng::Vec3 p = hero->position();
        Enemy* e = nearestEnemy();
        const eng::Vec3 q = e ? e->position() : eng::Vec3{};
        eng::log("AUTOPLAY", "no enemy harmed for ", int(kGiveUpSeconds), " s in city ",
                 SceneManager::curCity ? SceneManager::curCity->id : 0, " (hero at ", p.x, ", ", p.z,
                 ", nearest enemy at ", q.x, ", ", q.z, "): back to the hall");
        if (++deathsAtFrontier_ >= kDeathsBeforeFarming) farmNext_ = true;
        lastHarmAny_ = eng::Time::time;
      }
      leaveCity();
      return;
    }
  }
  if (Enemy* e = nearestEnemy()) {
    const float d = eng::distance(e->position(), hero->position());
    const float range = hero->m_shotRange > 0 ? hero->m_shotRange : 8;
    const bool locked = hero->myEnemy.get() != nullptr;
    // Shots that do no harm (a wall in the line of fire): go round to the enemy for a while.
    const double now = eng::Time::time;
    if (e->node()->id() != lastTargetId_ || e->hp < lastTargetHp_ - 1e-3f) {
      lastTargetId_ = e->node()->id();
      lastTargetHp_ = e->hp;
      lastHarm_ = now;
    } else if (now - lastHarm_ > kNoHarmSeconds) {
      closeInUntil_ = now + kCloseInSeconds;
      lastHarm_ = now;
    }
    // An empty gun refills only while it is not firing: hold fire and keep away until it has some back.
    const auto& a = StoreManager::actorInfo;
    const float cost = hero->gm ? hero->gm->cost : 1;
    if (a.m_eng < cost * 2) dry_ = true;
    else if (a.m_eng >= hero->m_max_engry * kDryUntil) dry_ = false;
    eng::Vec3 away;
    if (dry_) {
      releaseFire();
      if (kiteDirection(hero, away, range * kEngageShare, true)) walk(away);
      else walk({});
      return;
    }
    // Keep the enemy at shooting distance: close in when far, back off when it comes too near.
    if (locked && kiteDirection(hero, away)) {
      walk(away);
    } else if (now < closeInUntil_) {
      walkTo(e->position());
    } else if (d > range * kEngageShare || !locked) {
      walkTo(e->position());
    } else if (d < range * kBackOffShare) {
      eng::Vec3 away = hero->position() - e->position();
      walk(away);
    } else {
      walk({});
    }
    const bool fire = locked && d <= range;
    if (fire != fireHeld_) {
      hold("Fire", fire);
      fireHeld_ = fire;
    }
    // Skills while fighting; the bar refuses what stamina or cooldowns do not allow.
    if (fire) useSkills(hero);
    return;
  }
  releaseFire();
  // Cleared and paid: with coins to spend, through the hall; otherwise on to the exit marker.
  int mode = 0, t = 0;
  if (map->rewarded && (affordableEvolution() >= 0 || bestTalent(mode, t))) {
    leaveCity();
    return;
  }
  if (eng::MeshRenderer* exit = map->endPostion.get()) walkTo(exit->node()->position());
}

// --- in the hall ------------------------------------------------------------------------------------

namespace {

/// Price of raising talent `t` of kind `mode` one rank now; -1 when it cannot rise.
int talentPrice(int mode, int t) {
  const Hero& h = TalentPanelView::record(mode);
  const int rank = h.s(t);
  if (rank >= DEF::MAX_TALENT_RANK || rank >= TalentPanelView::stageCap(mode, h)) return -1;
  int price = -1;
  if (mode == 0) {
    if (auto* r = TalentCellView::getCurModelTalentHero(t, h, 0)) price = r->price;
  } else if (mode == 1) {
    if (auto* r = TalentCellView::getCurModelTalentPet(t, h, 0)) price = r->price;
  } else if (auto* r = TalentCellView::getCurModelTalentGun(t, h, 0)) {
    price = r->price;
  }
  return price;
}

/// What evolving one kind (0 hero, 1 pet, 2 gun) asks for now.
struct EvolutionNeed {
  int mode, level, price, price1;
  bool ready;  ///< the rank condition is met
};

std::vector<EvolutionNeed> evolutionNeeds() {
  const auto& a = StoreManager::actorInfo;
  std::vector<EvolutionNeed> needs;
  auto add = [&](int mode, const auto& table, int id) {
    // The last stage has nothing to evolve to: no need, so its talents wait like a ready kind's.
    const auto* r = table.find(id);
    if (!r || !table.find(id + 1)) return;
    needs.push_back({mode, r->level, r->price, r->price1, TalentPanelView::record(mode).rank() >= r->level});
  };
  // The gun first: damage is what clears cities; then the hero, then the pet.
  add(2, DataTableManager::gunTable, a.gun.id);
  add(0, DataTableManager::heroTable, a.hero.id);
  add(1, DataTableManager::petTable, a.pet.id);
  return needs;
}

/// Kind (0 hero, 1 pet, 2 gun) whose evolution the profile can pay for now; -1 none.
int affordableEvolution() {
  const auto& a = StoreManager::actorInfo;
  for (const EvolutionNeed& n : evolutionNeeds())
    if (n.ready && a.coin >= n.price && a.stn >= n.price1) return n.mode;
  return -1;
}

}  // namespace

bool AutoPlayer::bestTalent(int& mode, int& t) const {
  // A sensible spender: an evolution whose rank condition is met is saved for (evolutions are the
  // big steps); ranks towards an unmet condition come first, then the cheapest talent.
  const auto& a = StoreManager::actorInfo;
  int saving = 0;
  bool ready[3] = {true, true, true};
  for (const EvolutionNeed& n : evolutionNeeds()) {
    ready[n.mode] = n.ready;
    if (n.ready && a.stn >= n.price1 && n.price > 0) saving = std::max(saving, n.price);
  }
  int bestKey = -1, bestPrice = 0;
  for (int m = 0; m < 3; ++m)
    for (int i = 1; i <= 5; ++i) {
      const int p = talentPrice(m, i);
      const int keep = ready[m] ? saving : 0;
      if (p < 0 || a.coin - p < keep) continue;
      const int key = ready[m] ? 1 : 0;
      if (bestKey < 0 || key < bestKey || (key == bestKey && p < bestPrice)) bestKey = key, bestPrice = p, mode = m, t = i;
    }
  return bestKey >= 0;
}

bool AutoPlayer::spend() {
  // An open talent panel: raise what pays, then close it.
  if (TalentPanelView* tp = TalentPanelView::inst; tp && tp->panelRoot && tp->panelRoot->activeInHierarchy()) {
    walk({});
    int mode = 0, t = 0;
    const bool want = bestTalent(mode, t) && mode == tp->mode;
    if (tp->upgradeRoot && tp->upgradeRoot->activeInHierarchy()) {
      TalentUpgradeView* up = tp->upgradePanel.get();
      if (want && up && up->talentId == t) {
        if (eng::Node* b = tp->upgradeRoot->findDeep("btnUpgrade")) tapUI(b);
      } else if (eng::Node* c = tp->upgradeRoot->findDeep("btnClose")) {
        tapUI(c);
      }
      return true;
    }
    if (want) {
      if (eng::Node* cell = tp->panelRoot->findDeep("talent" + std::to_string(t))) tapUI(cell);
      return true;
    }
    if (eng::Node* c = tp->panelRoot->findDeep("btnClose")) tapUI(c);
    return true;
  }
  // An open evolution panel: evolve when it can, then close it.
  if (EvolutePanelView* ev = EvolutePanelView::inst; ev && ev->panelRoot && ev->panelRoot->activeInHierarchy()) {
    walk({});
    if (affordableEvolution() == ev->mode) {
      if (eng::Node* b = ev->panelRoot->findDeep("btnEvolute")) tapUI(b);
    } else if (eng::Node* c = ev->panelRoot->findDeep("btnClose")) {
      tapUI(c);
    }
    return true;
  }
  // Evolve first when possible: walk to the character who does it.
  const int evo = affordableEvolution();
  if (evo >= 0) {
    const int npcId = evo == 0 ? Npc::NPC_EMPLOEER : evo == 2 ? Npc::NPC_WEAPON : Npc::NPC_PET;
    if (Npc* n = npc(npcId)) return approachAndTap(n);
  }
  int mode = 0, t = 0;
  if (!bestTalent(mode, t)) return false;
  static const char* kDoors[] = {"talentHero", "talentPet", "talentGun"};
  UIManager* hud = UIManager::inst;
  eng::Node* door = hud && hud->fightUI ? hud->fightUI->findDeep(kDoors[mode]) : nullptr;
  if (!door) return false;
  walk({});
  tapUI(door);
  return true;
}

namespace {

/// Whether the officer holds coins for us: a cleared chapter's bonus or a bounty whose boss is dead.
bool rewardWaiting() {
  const auto& a = StoreManager::actorInfo;
  if (a.cmf) return true;
  for (const ModelCity& m : DataTableManager::cityTable)
    if (m.isboss != 0 && m.id <= DEF::MAX_CITY && m.id < a.city &&
        std::find(a.crList.begin(), a.crList.end(), m.chapter) == a.crList.end())
      return true;
  return false;
}

}  // namespace

bool AutoPlayer::collect() {
  const auto& a = StoreManager::actorInfo;
  if (WantedPanelView* w = WantedPanelView::inst; w && visible(w->panelRoot)) {
    walk({});
    if (a.cmf && visible(w->btnBonus)) tapUI(w->btnBonus.get());
    else if (eng::Node* c = w->panelRoot->findDeep("btnClose")) tapUI(c);
    return true;
  }
  if (MissionPanelView* mp = MissionPanelView::inst; mp && visible(mp->panelRoot)) {
    walk({});
    // Cleared chapters come first in the list, so their buttons are in view.
    for (MissionCell* c : world()->findObjectsOfType<MissionCell>()) {
      if (!c->mc || !c->node()->activeInHierarchy() || c->mc->id >= a.city) continue;
      if (std::find(a.crList.begin(), a.crList.end(), c->curentChaperId) != a.crList.end()) continue;
      if (eng::Node* b = c->node()->findDeep("btnReward")) {
        tapUI(b);
        return true;
      }
    }
    eng::Node* next = mp->panelRoot->findDeep(a.cmf ? "tabWanted" : "btnClose");
    if (next) tapUI(next);
    return true;
  }
  if (!rewardWaiting()) return false;
  if (Npc* n = npc(Npc::NPC_OFFICER)) return approachAndTap(n);
  return false;
}

Npc* AutoPlayer::npc(int npcId) {
  eng::World* w = world();
  if (!w) return nullptr;
  auto scan = [&] {
    npcs_.clear();
    // Inactive ones too: an NPC may be shown later in the same scene.
    for (eng::Node* r : w->roots())
      for (Npc* n : r->getComponentsInChildren<Npc>(true)) npcs_.emplace_back(n);
    npcScene_ = w->sceneName();
    npcScanTime_ = eng::Time::time;
  };
  auto pick = [&]() -> Npc* {
    for (const auto& r : npcs_)
      if (Npc* n = r.get(); n && n->npcID == npcId && n->node()->activeInHierarchy()) return n;
    return nullptr;
  };
  bool stale = w->sceneName() != npcScene_;
  for (const auto& r : npcs_) stale = stale || !r;
  if (stale) scan();
  if (Npc* n = pick()) return n;
  // None: look again now and then, in case one was made since.
  const double since = eng::Time::time - npcScanTime_;
  if (stale || (since < kNpcRescanSeconds && since >= 0)) return nullptr;
  scan();
  return pick();
}

bool AutoPlayer::approachAndTap(Npc* n) {
  GameActor* hero = GameSession::actor.get();
  if (!hero) return false;
  const eng::Vec3 at = n->node()->position();
  const float d = eng::distance(hero->position(), at);
  // A tap that starts on the HUD never reaches the world: from where the
  // character shows under a button, step closer first, as a player would.
  bool covered = false;
  if (eng::Camera* cam = GameSession::mainCamera.get()) {
    const eng::Vec3 s = cam->worldToScreenPoint(at + eng::Vec3{0, 1, 0});
    covered = s.z > 0 && DEF::IsPointerOverUI(s);
  }
  if (d > kTalkRange || (covered && d > kTalkCloser)) {
    walkTo(at);
    return true;
  }
  walk({});
  tapWorld(at + eng::Vec3{0, 1, 0});
  return true;
}

int AutoPlayer::targetCity() const {
  int c = StoreManager::actorInfo.city;
  if (farmNext_ && c > 1) return c - 1;
  // The last row may be passed already: replay it rather than look for a 45th.
  while (c > 1 && !DataTableManager::cityTable.find(c)) --c;
  return c;
}

bool AutoPlayer::pickCity() {
  CityPanelView* panel = CityPanelView::inst;
  if (!panel || !panel->panelRoot || !panel->panelRoot->activeInHierarchy()) return false;
  walk({});
  if (CityPanelView::transitionStarted) return true;
  const ModelCity* want = DataTableManager::cityTable.find(targetCity());
  if (!want) return true;
  for (CityEntry* e : world()->findObjectsOfType<CityEntry>()) {
    if (!e->mc || e->mc->id != want->id || !e->node()->activeInHierarchy()) continue;
    if (eng::Node* b = e->node()->findDeep("node")) tapUI(b);
    return true;
  }
  // The city's chapter is not on the map yet: choose the chapter.
  for (CityGridView* g : world()->findObjectsOfType<CityGridView>()) {
    if (!g->mc || g->mc->chapter != want->chapter || !g->node()->activeInHierarchy()) continue;
    eng::Vec2 at;
    if (!screenCentre(g->node(), at)) return true;
    const float w = float(eng::Screen::width);
    // Off the visible strip: drag the strip towards it, as a finger would.
    if (at.x > w - kEdge) drag({w * 0.75f, at.y}, {w * 0.25f, at.y});
    else if (at.x < kEdge) drag({w * 0.25f, at.y}, {w * 0.75f, at.y});
    else tapUI(g->node());
    return true;
  }
  return true;
}

bool AutoPlayer::recover() {
  UIManager* hud = UIManager::inst;
  GameActor* hero = GameSession::actor.get();
  if (!hud || !hero) return false;
  const auto& a = StoreManager::actorInfo;
  // A dead pet comes back for a potion.
  if (hud->petDead && a.stn > 0 && visible(hud->btnRevivePet)) {
    walk({});
    tapUI(hud->btnRevivePet.get());
    return true;
  }
  const float hp = hero->maxHp > 0 ? float(a.m_hp) / hero->maxHp : 1;
  const float eng = hero->m_max_engry > 0 ? float(a.m_eng) / float(hero->m_max_engry) : 1;
  if (hp >= kRestUntil && eng >= kRestUntil) return false;
  walk({});
  // Quick heals and refills while they are offered; otherwise rest a while, then go anyway.
  if (hp < kRestUntil && visible(hud->btnCure)) {
    tapUI(hud->btnCure.get());
    return true;
  }
  if (eng < kRestUntil && visible(hud->btnGunEng)) {
    tapUI(hud->btnGunEng.get());
    return true;
  }
  if (restStart_ < 0) restStart_ = eng::Time::time;
  return eng::Time::time - restStart_ < kMaxRest;
}

void AutoPlayer::playHall() {
  releaseFire();
  if (pickCity()) return;
  if (collect()) return;
  if (spend()) return;
  if (recover()) return;
  // To the pilot, who opens the city map when tapped.
  if (Npc* n = npc(Npc::NPC_POILOT)) approachAndTap(n);
}

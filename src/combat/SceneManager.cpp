/*
 * Carries a hero's shot from lock to hit and serves the other combat effects from one manager.
 * testTarget measures distances and locks the nearest enemy in range, shotEnemy checks the line of
 * fire, gunShotBullet hands the result to a tracer, and shotTarget rolls and applies the damage.
 * The queries and area attacks walk the registered map's enemyMap, and some of them read the
 * distance and range flags that testTarget left on the enemies, so that pass has to run first. The
 * bullet, hit and skill template lists are numbered from 1 while their vectors start at 0. A
 * template that cannot be created costs its effect or shot, not the level.
 */
#include "combat/SceneManager.h"

#include <algorithm>
#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/CombatEvents.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/HitEffect.h"
#include "combat/LevelProps.h"
#include "combat/Projectiles.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundIds.h"
#include "tables/DataTableManager.h"
#include "tables/ModelCity.h"
#include "tables/ModelGun.h"

#include "platform/Physics.h"

namespace {
bool living(const Enemy* e) { return e && !e->isDead; }
float flat(eng::Vec3 a, eng::Vec3 b) { return eng::pmath::hypot(a.x - b.x, a.z - b.z); }
float cityEvd() { return SceneManager::curCity ? SceneManager::curCity->evd : 0; }
// The fraction is cut off, not rounded: 12.9 shows as 12.
void number(int kind, float value, eng::Vec3 at) {
  combat::damage(at, kind, int(value));
}
using combat::DamageNumber;
/// First hit of a shot ray, passing through the shooter's own body and the pet's
/// (the muzzle sits beside the hero's capsule: a shot at an enemy behind crossed it).
bool shotRay(eng::Vec3 from, eng::Vec3 dir, float reach, eng::RaycastHit& out) {
  const GameActor* a = GameSession::actor.get();
  const GamePet* pet = GameSession::pet.get();
  const eng::Node* self = a ? a->node()->root() : nullptr;
  const eng::Node* own = pet ? pet->node()->root() : nullptr;
  for (const eng::RaycastHit& h : eng::Physics::raycastAll(from, dir, reach)) {
    const eng::Node* root = h.node() ? h.node()->root() : nullptr;
    // Compares roots because a collider may sit on any child of the body. A hit whose node has no
    // root to compare is not skipped and counts as an obstacle.
    if (root && (root == self || root == own)) continue;
    out = h;
    return true;
  }
  return false;
}
}  // namespace

// Only the static members are reset. The tracer pool, the templates and the map reference belong
// to the instance and stay as they are.
void SceneManager::resetStatics() {
  inst = nullptr;
  curCity = nullptr;
  caveBornPoint.clear();
  renemyList.clear();
  effectList.clear();
  curLevel = bossLevelId = bossLevel = nextStep = 0;
  levelPass = false;
  isDeathCave = isTower = isForgetTemple = isTreasureRoom = 0;
  hadBoss = false;
}

// --- frame ------------------------------------------------------------------------

void SceneManager::update() {
  if (SceneMap* m = sceneMap.get()) m->updateMap();
}

void SceneManager::updateDeadEnemy() {
  if (SceneMap* m = sceneMap.get()) m->updateDeadEnemy();
}

bool SceneManager::isFightState() const {
  SceneMap* m = sceneMap.get();
  if (!curCity || !m) return false;
  for (auto& [k, r] : m->enemyMap)
    if (Enemy* e = r.get(); living(e) && e->hadEnemy) return true;
  return false;
}

// --- queries ------------------------------------------------------------------------

Enemy* SceneManager::getNearEnemy() {
  SceneMap* m = sceneMap.get();
  if (!m) return nullptr;
  Enemy* best = nullptr;
  for (auto& [k, r] : m->enemyMap) {
    Enemy* e = r.get();
    // inPetRange and dis are the values of the last testTarget pass, not measured here, so the
    // answer is as old as that pass.
    if (!living(e) || !e->inPetRange) continue;
    if (!best || e->dis < best->dis) best = e;
  }
  return best;
}

Enemy* SceneManager::getRandomFightingEnemy() {
  SceneMap* m = sceneMap.get();
  // The shared list is refilled on each call and holds plain pointers, so its content should not
  // be kept beyond the call.
  renemyList.clear();
  if (!m) return nullptr;
  for (auto& [k, r] : m->enemyMap)
    if (Enemy* e = r.get(); living(e) && e->hadEnemy) renemyList.push_back(e);
  if (renemyList.empty()) return nullptr;
  return renemyList[size_t(DEF::randomInt(0, float(renemyList.size())))];
}

Enemy* SceneManager::getActortEnemy() {
  GameActor* a = GameSession::actor.get();
  Enemy* e = a ? a->myEnemy.get() : nullptr;
  // The lock alone is not enough: the locked enemy must be alive and engaged, otherwise the answer
  // is none.
  return living(e) && e->hadEnemy ? e : nullptr;
}

Enemy* SceneManager::getOneNearTarget(eng::Vec3 pos, float r, const std::vector<uint64_t>& except) {
  SceneMap* m = sceneMap.get();
  if (!m) return nullptr;
  Enemy* best = nullptr;
  float bestD = 0;
  for (auto& [k, ref] : m->enemyMap) {
    Enemy* e = ref.get();
    if (!living(e)) continue;
    // The keys of enemyMap are the node ids given at spawn, so the ids in `except` must be node
    // ids as well. At equal distance the enemy met first in the map wins.
    if (std::find(except.begin(), except.end(), k) != except.end()) continue;
    float d = eng::distance(e->position(), pos);
    if (d > r) continue;
    if (!best || d < bestD) {
      best = e;
      bestD = d;
    }
  }
  return best;
}

// --- lock pass and aim ------------------------------------------------------------------

void SceneManager::testTarget() {
  SceneMap* m = sceneMap.get();
  GameActor* a = GameSession::actor.get();
  if (!m || !a) return;
  float range = a->m_shotRange;
  eng::Vec3 hp = a->position();
  Enemy* cand = nullptr;
  for (auto& [k, r] : m->enemyMap) {
    Enemy* e = r.get();
    if (!living(e)) continue;
    e->dis = eng::distance(e->position(), hp);
    e->inPetRange = e->dis < kPetHeight * range;
    eng::Node* ring = e->lockRing.get();
    if (e->dis > range) {
      // The ring is switched only when the enemy crosses the range limit, so inShotRange must
      // always be updated together with it.
      if (e->inShotRange && ring) ring->setActive(false);
      e->inShotRange = false;
      continue;
    }
    if (!e->inShotRange && ring) ring->setActive(true);
    e->inShotRange = true;
    if (!cand || e->dis < cand->dis) cand = e;
  }
  // The lock follows the nearest enemy on every pass and is dropped when none is in range.
  if (cand) lockEnemy(cand);
  else unlockEnemy();
}

void SceneManager::lockEnemy(Enemy* e) {
  if (GameActor* a = GameSession::actor.get()) a->myEnemy = e;
}

void SceneManager::unlockEnemy() {
  if (GameActor* a = GameSession::actor.get()) a->myEnemy = nullptr;
}

// Decides what the tracer flies at. With a target, a ray from the muzzle to its hit point looks
// for cover; without one, the shot goes straight ahead to the first thing hit or to the end of its
// reach.
void SceneManager::shotEnemy(Enemy* e) {
  GameActor* a = GameSession::actor.get();
  if (!a) return;
  eng::Vec3 m = a->getBulletRoot();
  if (e) {
    eng::Vec3 p = e->getLoseBloodPos();
    eng::RaycastHit hit;
    eng::Vec3 d = p - m;
    if (shotRay(m, d, d.length() + kRayExtra, hit)) {
      eng::Node* root = hit.node() ? hit.node()->root() : nullptr;
      // Something not tagged as an enemy is in the way: the tracer ends there and gets no target.
      // If a different enemy stands in the line, the shot still goes to the chosen one.
      if (!root || root->tag != "enemy") {
        gunShotBullet(nullptr, m, hit.point);
        return;
      }
    }
    gunShotBullet(e, m, p);
    return;
  }
  // A shot range of 10 gives a free shot 30 units of reach.
  float reach = kFreeShotReach * a->m_shotRange;
  eng::Vec3 f = m + a->node()->forward() * reach;
  eng::RaycastHit hit;
  if (shotRay(m, a->node()->forward(), reach, hit)) f = hit.point;
  gunShotBullet(nullptr, m, f);
}

// --- hero shots -------------------------------------------------------------------------

void SceneManager::gunShotBullet(Enemy* e, eng::Vec3 start, eng::Vec3 end) {
  GameActor* a = GameSession::actor.get();
  const ModelGun* gm = a ? a->gm : nullptr;
  if (!gm) return;
  int b = gm->bullet;
  for (auto& r : actorBulletList) {
    ActorBullet* t = r.get();
    if (t && t->isFree && t->mode == b) {
      t->setTarget(e, start, end);
      return;
    }
  }
  // The tracer template is chosen by the bullet id, so that id must name one.
  if (b < 1 || size_t(b) > bulletPref.size() || bulletPref[size_t(b - 1)].empty()) {
    eng::logError("SHOT", "gun ", gm->id, " fires bullet ", b, " but only ", bulletPref.size(),
                  " tracer templates are set; the shot is skipped");
    return;
  }
  eng::Node* n = spawn(bulletPref[size_t(b - 1)], start, a->node()->rotation(), node());
  if (!n) return;
  auto* t = n->getComponent<ActorBullet>();
  if (!t) t = n->addComponent<ActorBullet>();
  t->mode = b;
  // Tracers marked autoDes stay out of the pool list, so the search above cannot hand one out
  // again.
  t->autoDes = gm->lizi == 1;
  if (!t->autoDes) actorBulletList.push_back(t);
  // The mode and autoDes are set before the launch, so setTarget already finds them in place.
  t->setTarget(e, start, end);
}

// Applies one hero hit, with dmgPct as its share of the full damage. A miss also goes through
// underAttack with the roll's small damage, so the enemy still notices the hero.
void SceneManager::shotTarget(Enemy* e, float dmgPct) {
  if (!living(e)) return;
  GameActor* a = GameSession::actor.get();
  if (!a) return;
  const combat::HitRoll h = combat::heroShot(a->m_atk, a->m_atk_pct, a->m_hit_rate, a->m_crit_rate, cityEvd(), dmgPct);
  if (!h.hit) {
    e->underAttack(a, h.damage, false);
    number(h.number, 1, e->position());
    return;
  }
  // The position is taken before the damage is applied, so the number appears where the enemy
  // stood when it was hit.
  eng::Vec3 at = e->position();
  e->underAttack(a, h.damage, false);
  number(h.number, h.damage, at);
  // The comparison is exact: a hit with a share of 0.7 adds nothing here, and a caller that means
  // a full hit has to pass exactly 1.
  if (dmgPct == 1) StoreManager::addStrmina(a->m_str);
}

// Hits the living enemies in a flat cylinder round pos, except the one given, which lets a caller
// spare an enemy it has already hit. The height limit is exclusive, the radius inclusive.
void SceneManager::attackRangeTarget(GameObj* obj, eng::Vec3 pos, float r, float dam, bool /*stun*/, Enemy* except) {
  SceneMap* m = sceneMap.get();
  if (!m) return;
  for (auto& [k, ref] : m->enemyMap) {
    Enemy* e = ref.get();
    if (!living(e) || e == except) continue;
    eng::Vec3 p = e->position();
    if (std::fabs(p.y - pos.y) >= kSplashHeight || flat(p, pos) > r) continue;
    // Each enemy gets its own roll between 10% and 100% of dam, but at least 1: dam 50 gives 5 to
    // 50, while dam 5 can roll 0.5 and is raised to 1.
    float dmg = std::max(1.0f, DEF::random(0.1f, 1) * dam);
    number(DamageNumber::Hit, dmg, e->getLoseBloodPos());
    e->underAttack(obj, dmg, false);
  }
}

// There is a single grenade object, so a new throw takes it over through setTarget. Without an
// enemy it is aimed one shot range ahead of the hero. The id becomes the grenade's mode.
void SceneManager::throwGrenade(Enemy* e, int id) {
  GameActor* a = GameSession::actor.get();
  ActorGrenade* g = grenade.get();
  if (!a || !g) return;
  eng::Vec3 start = a->getGrenadeRoot();
  eng::Vec3 end = e ? e->getLoseBloodPos() : start + a->node()->forward() * a->m_shotRange;
  g->setTarget(e, start, end, id);
}

void SceneManager::attackRangeTargetByPct(GameObj* obj, eng::Vec3 pos, float r, float dampct, float dam, bool cold,
                                          bool poison, bool /*attack*/) {
  SceneMap* m = sceneMap.get();
  if (!m) return;
  for (auto& [k, ref] : m->enemyMap) {
    Enemy* e = ref.get();
    if (!living(e)) continue;
    eng::Vec3 p = e->position();
    if (std::fabs(p.y - pos.y) >= kSplashHeight || flat(p, pos) > r) continue;
    // Cold comes before poison, and either one replaces the damage: an area that freezes or
    // poisons takes no health in this call.
    if (cold) {
      e->setCold();
    } else if (poison) {
      e->setGreenPosion(obj);
    } else {
      // A share of the enemy's full health plus 30% to 100% of dam. With maxHp 1000, dampct 0.15
      // and dam 100 that is 150 plus 30 to 100, so 180 to 250.
      float dmg = std::max(1.0f, e->maxHp * dampct + DEF::random(0.3f, 1) * dam);
      number(DamageNumber::Hit, dmg, e->getLoseBloodPos());
      e->underAttack(obj, dmg, false);
    }
  }
}

// --- creature projectiles and pet hits -------------------------------------------------------

void SceneManager::bulletShot(GameObj* spender, eng::Vec3 pos, float atk, GameObj* recevier, float speed, float dist) {
  if (!recevier) return;
  const std::string* tmpl = &bulletNormal;
  int count = 1;
  bool homing = false;
  if (spender && spender->isEnemy) {
    // The cast relies on isEnemy being set on Enemy objects and on nothing else.
    auto* en = static_cast<Enemy*>(spender);
    if (en->poisonType == 2) tmpl = &bulletPoison;
    else if (en->poisonType == 1) tmpl = &bulletIce;
    if (en->atkMode == 2) {
      // The slowdown applies even when the receiver is too near for the spread: speed 10 becomes
      // 8.5 for one projectile as well as for three. Homing shots drop from 10 to 7.
      speed *= kSpreadSpeed;
      if (eng::distance(pos, recevier->getLoseBloodPos()) > kSpreadMinDistance) count = kSpreadCount;
    } else if (en->atkMode == 3) {
      speed *= kHomingSpeed;
      homing = true;
    }
  }
  // A missing ice or poison template falls back to the normal one. If that is empty too, the loop
  // below builds a bare node, so the attack still takes place without a model.
  if (tmpl->empty()) tmpl = &bulletNormal;
  eng::Quat rot = GameSession::mainCamera ? GameSession::mainCamera->node()->rotation() : eng::Quat{};
  for (int i = 0; i < count; ++i) {
    // The first projectile aims exactly at the hit point; the extra ones are shifted by up to 2
    // units in x and z, while the height stays the same.
    eng::Vec3 aim = recevier->getLoseBloodPos();
    if (i > 0) {  // z drawn before x on every compiler (a call's arguments are in no set order)
      const float oz = DEF::random(-kSpreadOffset, kSpreadOffset);
      aim += eng::Vec3(DEF::random(-kSpreadOffset, kSpreadOffset), 0, oz);
    }
    eng::Node* n = tmpl->empty() ? world()->createNode("Bullet") : spawn(*tmpl, pos, rot, nullptr);
    if (!n) return;
    // Needed for the bare node, which is created without a position.
    n->setPosition(pos);
    auto* b = n->getComponent<Bullet>();
    if (!b) b = n->addComponent<Bullet>();
    b->setTarget(spender, atk, recevier, speed, aim, dist, homing);
  }
}

// For an attack that lands at once: the pet's present figures are used.
void SceneManager::enemyUnderPetAttack(Enemy* e, GamePet* p) {
  if (!p) return;
  enemyUnderPetAttack(e, p, PetAttackStats{p->m_atk, p->m_hit, p->m_crit});
}

// Does nothing while a conversation is running, so a projectile that arrives during one is without
// effect. The figures come from s, while p is needed only as the attacker to be credited.
void SceneManager::enemyUnderPetAttack(Enemy* e, GamePet* p, const PetAttackStats& s) {
  if (combat::talkMode() || !living(e) || !p) return;
  const combat::HitRoll h = combat::petHit(s.m_atk, s.m_hit, s.m_crit, cityEvd());
  if (!h.hit) {
    // The miss is credited to the pet that attacked.
    e->underAttack(p, h.damage, false);
    number(h.number, 1, e->position());
    return;
  }
  number(h.number, h.damage, e->getLoseBloodPos());
  e->underAttack(p, h.damage, false);
}

// --- hate and floors -------------------------------------------------------------------------

void SceneManager::reduceHate(float h) {
  SceneMap* m = sceneMap.get();
  GameActor* a = GameSession::actor.get();
  if (!m || !a) return;
  // Only enemies whose present target is the hero lose hate; those fighting the pet keep theirs.
  for (auto& [k, r] : m->enemyMap)
    if (Enemy* e = r.get(); living(e) && e->myEnemy.get() == a) e->reduceHate(h);
}

void SceneManager::clearHightHate(int high) {
  SceneMap* m = sceneMap.get();
  GameActor* a = GameSession::actor.get();
  if (!m || !a) return;
  float y = a->position().y;
  for (auto& [k, r] : m->enemyMap) {
    Enemy* e = r.get();
    // A dying enemy must not be switched to walking home, which would replace its death state.
    if (!living(e) || e->tstate == Enemy::STATE_ON_DIE) continue;
    if (std::fabs(e->position().y - y) > float(high)) e->changeStateGoBack();
  }
}

// --- transitions -------------------------------------------------------------------------------

void SceneManager::gotoCity(const ModelCity* mc) {
  // Set before the level change, because the map of the new scene reads curCity at its start to
  // decide between a city and the hall. The pointer is not owned here, so the table row must
  // outlive its use.
  curCity = mc;
  combat::changeLevel();
}

void SceneManager::gotoHall() {
  // A null city is what marks the hall; it is cleared before the level change for the same reason
  // as in gotoCity.
  curCity = nullptr;
  bossLevelId = 0;
  isDeathCave = isTreasureRoom = isForgetTemple = 0;
  hadBoss = false;
  nextStep = 0;
  levelPass = true;
  curLevel = 0;
  eng::log("LEVEL", "go to hall ");
  combat::changeLevel();
}

// --- effects ---------------------------------------------------------------------------------------

std::vector<std::string> SceneManager::effectTemplates() const {
  std::vector<std::string> out;
  auto add = [&](const std::string& t) {
    // Keeps the first occurrence and its order. The linear search is enough for lists this short.
    if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  for (const auto* list : {&bulletPref, &bulletHitPref, &skillEffectPref})
    for (const std::string& t : *list) add(t);
  for (const std::string* t : {&bulletNormal, &bulletIce, &bulletPoison, &autoObjRingPref, &autoObjRingElitePref,
                               &autoObjRingBossPref, &tailBluePref, &tailGreenPref, &tailYellowPref, &tailRedPref})
    add(*t);
  return out;
}

std::vector<std::string> SceneManager::actorTemplates() {
  // The paths Root::initActor, Root::initPet and GameActor::initGun build.
  const ActorInfo& ai = StoreManager::actorInfo;
  std::vector<std::string> out{"Prefabs/Hero/" + std::to_string(ai.hero.id), "Prefabs/Pet/" + std::to_string(ai.pet.id)};
  // The gun's path is built from its model id, not its gun id, so a gun without a table row adds
  // no path.
  if (const ModelGun* g = DataTableManager::gunTable.find(ai.gun.id)) out.push_back("Prefabs/Gun/" + std::to_string(g->modelID));
  return out;
}

// Returns null for a missing world, an empty path or a failed creation. The callers must check the
// result before they use it.
eng::Node* SceneManager::spawn(const std::string& path, eng::Vec3 pos, eng::Quat rot, eng::Node* parent) {
  eng::World* w = world();
  if (!w || path.empty()) return nullptr;
  try {
    eng::Node* n = w->instantiate(path, pos, rot, parent);
    // Sets the position again after creation, so the node ends at pos whatever the parent's own
    // transform did to it.
    if (n) n->setPosition(pos);
    return n;
  } catch (const std::exception& ex) {
    eng::logError("LEVEL", "cannot create ", path, ": ", ex.what());
    return nullptr;
  }
}

// Reuses a finished effect of the same kind or creates a new one. Bullet id 5 uses template 4 and
// display time 4; a missing time counts as 0.
void SceneManager::playHitEft(int bulletId, eng::Vec3 pos) {
  int n = bulletId - 1;
  if (n < 0 || size_t(n) >= bulletHitPref.size() || bulletHitPref[size_t(n)].empty()) return;
  float d = size_t(n) < bulletHitDealy.size() ? bulletHitDealy[size_t(n)] : 0;
  HitEffect* fx = nullptr;
  for (auto& r : effectList)
    if (HitEffect* h = r.get(); h && h->id == n && !h->alive) {
      fx = h;
      break;
    }
  if (!fx) {
    eng::Node* obj = spawn(bulletHitPref[size_t(n)], pos, eng::Quat{}, node());
    if (!obj) return;
    fx = obj->getComponent<HitEffect>();
    if (!fx) fx = obj->addComponent<HitEffect>();
    // The id stored is the template index, one below the bullet id, and the reuse search above
    // compares with the same value.
    fx->id = n;
    effectList.push_back(fx);
  }
  fx->start(pos, d);
  // Ids 11 to 13 are the modes of the thrown grenade and use the skill blast sound; ids without a
  // case here stay silent.
  if (bulletId == 5 || bulletId == 6) combat::playSound(SoundIds::SOUND_BLAST, fx->node());
  else if (bulletId >= 11 && bulletId <= 13) combat::playSound(SoundIds::SOUND_BLAST_SKILL, fx->node());
}

eng::Node* SceneManager::playSkillEft(eng::Node* o, int skillId, float yoff) {
  if (!o || skillId < 1 || size_t(skillId) > skillEffectPref.size()) return nullptr;
  eng::Node* n = spawn(skillEffectPref[size_t(skillId - 1)], o->position(), eng::Quat{}, o);
  // The offset is in the carrier's local space, so the effect moves along with it.
  if (n) n->localPosition = {0, yoff, 0};
  return n;
}

void SceneManager::addTailEffect(eng::Node* o, int type) {
  if (!o) return;
  // Type 0 and unknown types get the yellow trail. SceneMap::spawnCounts counts trails by these
  // same numbers, so the two must agree.
  const std::string& t = type == 1 ? tailBluePref : type == 2 ? tailGreenPref : type == 3 ? tailRedPref : tailYellowPref;
  if (eng::Node* n = spawn(t, o->position(), eng::Quat{}, o)) n->localPosition = {0, kRingHeight, 0};
}

void SceneManager::addEnemyRing(Enemy* e) {
  if (!e) return;
  // The boss test comes first, so an enemy flagged as both boss and elite gets the boss ring.
  const std::string& t = e->isBoss ? autoObjRingBossPref : e->isElite ? autoObjRingElitePref : autoObjRingPref;
  eng::Node* n = spawn(t, e->position(), node() ? node()->rotation() : eng::Quat{}, e->node());
  if (!n) return;
  n->localPosition = {0, kRingHeight, 0};
  e->lockRing = n;
  // The ring starts hidden; testTarget shows it when the enemy comes within shot range.
  n->setActive(false);
}

void SceneManager::focusNPC(eng::Node* n) {
  if (!n) return;
  if (eng::Node* ring = npcRing.get()) {
    // One ring serves all the NPCs: it is hung under the focused one, and the local position is
    // set afterwards because it is relative to the new parent.
    ring->setParent(n, false);
    ring->localPosition = {0, kNpcRingHeight, 0};
    ring->setActive(true);
  }
  combat::npcShowTalk(n, true);
  combat::showTalk();
}

// A null NPC is allowed: the ring and the talk display are cleared all the same.
void SceneManager::unFocusNPC(eng::Node* n) {
  if (n) combat::npcShowTalk(n, false);
  clearRings();
  combat::hideTalk();
}

void SceneManager::clearRings() {
  if (eng::Node* ring = npcRing.get()) {
    ring->setActive(false);
    // Taking the ring back under the manager keeps it from being destroyed along with the NPC it
    // was attached to.
    ring->setParent(node(), false);
  }
}

// The strings are the keys used in the scene data, so renaming a member must not change its key.
FC_COMPONENT(SceneManager, [](SceneManager& m, const eng::Fields& f) {
  m.bulletPref = f.getStrings("bulletPref");
  m.bulletHitPref = f.getStrings("bulletHitPref");
  m.bulletHitDealy = f.getFloats("bulletHitDealy");
  m.bulletNormal = f.getString("bulletNormal");
  m.bulletIce = f.getString("bulletIce");
  m.bulletPoison = f.getString("bulletPoison");
  m.autoObjRingPref = f.getString("autoObjRingPref");
  m.autoObjRingElitePref = f.getString("autoObjRingElitePref");
  m.autoObjRingBossPref = f.getString("autoObjRingBossPref");
  m.tailBluePref = f.getString("tailBluePref");
  m.tailGreenPref = f.getString("tailGreenPref");
  m.tailYellowPref = f.getString("tailYellowPref");
  m.tailRedPref = f.getString("tailRedPref");
  m.skillEffectPref = f.getStrings("skillEffectPref");
  f.ref("npcRing", m.npcRing);
  f.ref("grenade", m.grenade);
});

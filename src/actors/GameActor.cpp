/*
 * Runs the hero: derives combat stats from the gun, hero and talent data, steps a state machine
 * each frame, and handles skills, hits, poison and death. Current hit points, energy and stamina
 * live in StoreManager::actorInfo, while the members here hold limits, rates and timers.
 * HeroMotion does the movement and poses; the ChangeState methods set the state first and then
 * tell it. The fire button only selects a firing state, and update calls shot() from there at the
 * gun's cadence. Direct hits and poison ticks both lead to deathSequence when hit points run out.
 */
#include "actors/GameActor.h"

#include <algorithm>
#include <optional>

#include "actors/GamePet.h"
#include "actors/HeroMotion.h"
#include "actors/Talents.h"
#include "combat/CombatEvents.h"
#include "combat/CombatRules.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/LevelProps.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundIds.h"
#include "tables/DataTableManager.h"
#include "tables/ModelEnemy.h"


namespace {
double now() { return eng::Time::time; }
ActorInfo& info() { return StoreManager::actorInfo; }

/// Shots per second of a gun row. The loader refuses rows whose shotSpd is not
/// above 0; a row made elsewhere with 0 reads as 1 shot per second.
float shotsPerSecond(const ModelGun* gm) {
  // The result is used as a divisor for the shot delay and the attack bonus, so it must stay above
  // 0, even with no gun row.
  if (gm && gm->shotSpd > 0) return gm->shotSpd;
  eng::logError("HERO", "gun row ", gm ? gm->id : 0, " has shotSpd <= 0; using 1");
  return 1;
}

// Accepts an empty reference and clears it afterwards, so callers can use it before placing a new
// effect without checking for an old one.
void destroyNode(eng::Ref<eng::Node>& r) {
  if (eng::Node* n = r.get())
    if (eng::World* w = n->world()) w->destroy(n);
  r = nullptr;
}
}  // namespace

void GameActor::awake() {
  isActor = true;
  if (eng::Node* gf = gunFireNode.get()) {
    GunFire* f = gf->getComponent<GunFire>();
    // A plain node gets a GunFire of its own, bound to its first child or, without children, to
    // the node itself. The rest of the class then deals with one kind of flash.
    if (!f) {
      f = gf->addComponent<GunFire>();
      f->bindPos = gf->childCount() ? gf->child(0) : gf;
    }
    gunFire = f;
  }
  fs = getComponent<HeroMotion>();
}

void GameActor::onDestroy() {
  // Clears the session's link only while it still points here, so a hero registered later is not
  // dropped when this one goes.
  if (GameSession::actor.get() == this) GameSession::actor = nullptr;
}

// --- stats -----------------------------------------------------------------------

void GameActor::initGun() {
  if (!fs) fs = getComponent<HeroMotion>();
  // Set here on every gun change, because loadProperty looks the row up only while gm is null and
  // would otherwise keep the old gun's stats.
  gm = &DataTableManager::gunTable.at(info().gun.id);
  if (eng::Node* root = gunRoot.get()) {
    eng::World* w = root->world();
    for (size_t i = 0; i < root->childCount(); ++i) w->destroy(root->child(i));
    try {
      eng::Node* g = w->instantiate("Prefabs/Gun/" + std::to_string(gm->modelID), node()->position(),
                                    node()->rotation());
      // The model was created at the hero's world pose; resetting its local pose after parenting
      // makes it sit exactly on gunRoot.
      g->setParent(root, false);
      g->localPosition = eng::Vec3::zero();
      g->localRotation = eng::Quat::identity();
      g->localScale = eng::Vec3::one();
      gunObj = g;
      bulletRoot = g->getComponentInChildren<ShotPoint>(true);
    } catch (const std::exception& e) {
      // The hero still fires (from its own position) without a model.
      eng::logError("HERO", "gun model not placed: ", e.what());
      // With no ShotPoint, getBulletRoot falls back to a point above the hero's position.
      gunObj = nullptr;
      bulletRoot = nullptr;
    }
  }
  loadProperty();
  if (fs) fs->changeGun(gm->type);
}

void GameActor::loadProperty() {
  const ActorInfo& ai = info();
  if (!gm) gm = &DataTableManager::gunTable.at(ai.gun.id);
  mh = &DataTableManager::heroTable.at(ai.hero.id);
  auto gunT = [&](int n) { return talents::gun(n, ai.gun); };
  auto heroT = [&](int n) { return talents::hero(n, ai.hero); };
  const float spd = shotsPerSecond(gm);

  m_max_engry = int(gunT(1) + float(gm->energy));
  m_engry_rec = gm->energyRec + gunT(2);
  // The range talent is a percentage: a shotDist of 10 with a talent value of 20 gives 10 * 1.2 =
  // 12.
  m_shotRange = gm->shotDist * (1 + gunT(3) * 0.01f);
  m_crit_rate = gm->crit + gunT(4);
  m_shot_delay = 1 / spd;
  // A talent value of 10 on a gun with 5 shots per second adds 2 to each shot, so fast guns gain
  // no more per second than slow ones.
  m_atk = gm->atk + gunT(5) / spd;  // the talent's bonus is spread over one second of shots
  m_str = m_shot_delay;
  m_atk_pct = 1;
  m_hit_rate = gm->hit;
  m_walk_speed = mh->speed + heroT(1);
  maxHp = mh->hp + heroT(2);
  m_rec = mh->recovery + heroT(3);
  m_armor = mh->armor + heroT(4);
  m_str_rec = mh->strminaRec + heroT(5);
  // Lowers stored energy, and below it hit points, to the new limits after a weaker gun or hero is
  // chosen; it never raises them.
  StoreManager::actorInfo.m_eng = std::min(StoreManager::actorInfo.m_eng, double(m_max_engry));
  StoreManager::actorInfo.m_hp = std::min(StoreManager::actorInfo.m_hp, double(maxHp));
  m_bulletSpeed = gm->bulletSpeed;
  if (fs) {
    // Reloading stats during a slowing poison keeps the slow. A walk speed of 6 with speedReduce
    // 0.5 gives a run speed of 3.
    fs->runSpeed = posion == 1 ? speedReduce * m_walk_speed : m_walk_speed;
    fs->rollSpeed = heroT(1) * 1.8f + 7;
  }
  destroyNode(blood);  // the hero's hit points show on the HUD only, never on an overhead bar
}

// --- frame --------------------------------------------------------------------------

bool GameActor::moving() const { return fs && (fs->isMoving || fs->onKeyMove); }

void GameActor::update() {
  if (!fs) fs = getComponent<HeroMotion>();
  if (!fs) return;
  // shot() turns the flash on and notes the time; it is turned off here, in whatever state the
  // hero is by then.
  if (GunFire* gf = gunFire.get())
    if (eng::Node* flash = gf->bindPos.get())
      if (flash->activeSelf() && now() - gf->lastTime > kFlashSeconds) flash->setActive(false);
  // Motion and poison go before the switch, so the state step sees this frame's movement and a
  // death by poison can stop the hero from firing in the same frame.
  fs->tick();
  checkPosion();
  switch (state) {
    case STATE_IDLE:
      if (moving()) {
        ChangeStateRun();
        break;
      }
      idleTime += eng::Time::deltaTime;
      // Only idle frames add to idleTime, and running does not reset it. After each breath a new
      // random wait is drawn.
      if (idleTime > float(idledeay)) {
        idleTime = 0;
        idledeay = DEF::randomInt(30, 50);
        combat::playSound(SoundIds::SOUND_BREATH_MAN, node());
      }
      break;
    case STATE_RUN:
      if (!moving()) {
        // Coming to a stop after a run lowers the gun; until then shotStat keeps the firing pose
        // after the last shot.
        shotStat = false;
        ChangeStateIdle();
      }
      break;
    case STATE_FIRE_RUN:
      if (!moving())
        ChangeStateStandFire();  // no shot in the switching frame
      else
        shot();
      break;
    case STATE_FIRE_STAND:
      if (moving())
        ChangeStateRunFire();
      else
        shot();
      break;
    default:
      break;  // dead, throwing, rolling: the clips' events end the last two
  }
}

void GameActor::testTarget() {
  if (SceneManager* sm = SceneManager::inst) sm->testTarget();
}

void GameActor::recHp() {
  const double t = now();
  // Buffs are ended before the period check and the dialog test, so neither regeneration timing
  // nor an open dialog delays them. A time of -1 means the buff is off.
  if (buff1Time > 0 && t >= buff1Time) {
    buff1Time = -1;
    // Recomputed from the gun row, which undoes what addBuff changed for rapid fire.
    m_shot_delay = m_str = 1 / shotsPerSecond(gm);
    m_atk_pct = 1;
    m_bulletSpeed = gm ? gm->bulletSpeed : m_bulletSpeed;
    destroyNode(Skill1Eft);
  }
  if (buff4Time > 0 && t >= buff4Time) {
    buff4Time = -1;
    destroyNode(Skill4Eft);
  }
  if (t - lastRecTime < kRecPeriod) return;
  if (!isDead && !combat::talkMode()) {  // a dialog pauses regeneration
    // The timer is not advanced while dead or in a dialog, so regeneration resumes on the first
    // call after the dialog closes if the period has passed.
    lastRecTime = t;
    ActorInfo& ai = StoreManager::actorInfo;
    // Hit points return only outside a fight and without poison, for hero and pet separately.
    // Energy returns whenever the hero is not firing, and stamina has no such condition.
    if (posion == 0 && ai.m_hp < maxHp && !DEF::ON_FIGHT) StoreManager::addHp(m_rec);
    if (GamePet* p = GameSession::pet.get())
      if (!p->isDead && p->posion == 0 && ai.m_pet_hp < p->maxHp && !DEF::ON_FIGHT) StoreManager::addPetHp(p->m_rec);
    if (ai.m_eng < m_max_engry && !isFiring()) StoreManager::addEngry(m_engry_rec);
    if (ai.m_str < kMaxStamina) StoreManager::addStrmina(m_str_rec);
  }
  if (t - StoreManager::saveTime > kSaveAfter) StoreManager::save();
}

// --- firing -------------------------------------------------------------------------

void GameActor::shotBtnDown() {
  // Recorded before the early returns, so a button held during a throw is remembered and
  // ChangeStateEndGrenade can resume firing.
  fireKeyDown = true;
  shotNum = 0;
  if (isFiring() || state == STATE_GRENADE || state == STATE_ROLL) return;
  if (isDead || state == STATE_DEAD) return;
  if (!gm) return;
  if (info().m_eng < gm->cost) {
    combat::tip(TIP_NO_ENERGY);
    return;
  }
  // Raising a lowered gun takes at least kRaiseDelay before the first shot. A longer wait left
  // from the previous shot is kept, so tapping cannot beat the cadence.
  if (!shotStat && shotTime - now() < kRaiseDelay) shotTime = now() + kRaiseDelay;
  if (moving())
    ChangeStateRunFire();
  else
    ChangeStateStandFire();
}

void GameActor::shot() {
  if (combat::talkMode()) return;
  if (now() < shotTime) return;
  // Advancing it before the energy check also limits the tip to once per shot delay instead of
  // once per frame.
  shotTime = now() + m_shot_delay;  // the cadence advances whether or not a shot leaves
  if (info().m_eng < gm->cost) {
    combat::tip(TIP_NO_ENERGY);
    return;
  }
  StoreManager::reduceEngry(gm->cost);
  if (GunFire* gf = gunFire.get()) {
    if (eng::Node* flash = gf->bindPos.get()) flash->setActive(true);
    gf->lastTime = now();
  }
  if (SceneManager* sm = SceneManager::inst) sm->shotEnemy(myEnemy.get());  // aim, tracer and hit
  combat::playSound(gm->sound, node());
  ++shotNum;
  // The button was released before this shot left. shotBtnUp kept the firing state for it, so it
  // is ended here after one shot.
  if (!fireKeyDown) {
    shotNum = 0;
    if (moving())
      ChangeStateRun();
    else
      ChangeStateIdle();
  }
}

void GameActor::shotBtnUp() {
  fireKeyDown = false;
  if (!isFiring() || shotNum <= 0) return;  // an unfired tap still fires its one shot
  shotNum = 0;
  if (moving())
    ChangeStateRun();
  else
    ChangeStateIdle();
}

// --- skills -------------------------------------------------------------------------

void GameActor::addBuff(int id) {
  // A dead hero must not lock the skill bar or start a clip that would replace the death state.
  if (isDead || state == STATE_DEAD) return;
  auto lockPanel = [] { combat::lockSkills(true); };
  auto effect = [this](int eft, float height) -> eng::Node* {
    return SceneManager::inst ? SceneManager::inst->playSkillEft(node(), eft, height) : nullptr;
  };
  switch (id) {
    case 0:
      lockPanel();
      ChangeStateRoll();
      break;
    case 1: {
      buff1Time = now() + kRapidFireSeconds;
      // Worked out from the gun row and not from the current delay, so casting again restarts the
      // time without stacking the speed.
      m_shot_delay = m_str = 1 / (shotsPerSecond(gm) * kRapidFireCadence);
      m_atk_pct = kRapidFireAtkPct;
      m_bulletSpeed = gm->bulletSpeed + kRapidFireBulletBonus;
      destroyNode(Skill1Eft);
      Skill1Eft = effect(1, 1.85f);
      combat::playSound(SoundIds::SOUND_CAST_SKILL, node());
      break;
    }
    case 2:
    case 3:
    case 5:
      lockPanel();
      // Kept until throwGrenade passes it on, since the projectile leaves later than the cast.
      skillBullet = id;
      ChangeStateGrenade();
      break;
    case 4:
      // underAttack tests only whether this is above 0, so the shield holds until recHp sees the
      // time pass and sets it to -1.
      buff4Time = now() + kShieldSeconds;
      destroyNode(Skill4Eft);
      Skill4Eft = effect(2, 1.5f);
      combat::playSound(SoundIds::SOUND_CAST_SKILL, node());
      break;
    default:
      break;
  }
}

void GameActor::throwGrenade() {
  // The target is the enemy locked at the moment of release, which may differ from the one locked
  // when the skill was cast.
  if (SceneManager* sm = SceneManager::inst) sm->throwGrenade(myEnemy.get(), skillBullet);
}

void GameActor::ChangeStateEndGrenade() {
  // Unlocks before the death check, so dying in mid-throw does not leave the skill bar locked.
  combat::lockSkills(false);
  if (isDead || state == STATE_DEAD) return;
  if (moving())
    ChangeStateRun();
  else
    ChangeStateIdle();
  // Must follow the state change: shotBtnDown returns early while the state is still a throw or a
  // roll.
  if (fireKeyDown) shotBtnDown();
}

// --- state changes --------------------------------------------------------------------

void GameActor::ChangeStateIdle() {
  state = STATE_IDLE;
  if (!fs) return;
  // The pose may be the firing one while the state is idle: the gun stays raised, but update fires
  // no shots.
  if (shotStat)
    fs->changeStateStandFire();
  else
    fs->changeStateIdle();
}

void GameActor::ChangeStateRun() {
  state = STATE_RUN;
  if (!fs) return;
  if (shotStat)
    fs->changeStateRunFire();
  else
    fs->changeStateRun();
}

void GameActor::ChangeStateStandFire() {
  state = STATE_FIRE_STAND;
  shotStat = true;
  if (fs) fs->changeStateStandFire();
}

void GameActor::ChangeStateRunFire() {
  state = STATE_FIRE_RUN;
  shotStat = true;
  if (fs) fs->changeStateRunFire();
}

void GameActor::ChangeStateGrenade() {
  state = STATE_GRENADE;
  if (fs) fs->changeStateGranade();
  combat::playSound(SoundIds::SOUND_CRY_3, node());
}

void GameActor::ChangeStateRoll() {
  state = STATE_ROLL;
  if (fs) fs->changeStateRoll();
  combat::playSound(SoundIds::SOUND_CRY_2, node());
  // Rolling also lowers hate, by an amount that grows with the gun's dmg value.
  if (SceneManager* sm = SceneManager::inst; sm && gm) sm->reduceHate(gm->dmg * kRollHateFactor);
  StoreManager::addStrmina(1);
}

void GameActor::ChangeStateDead() {
  state = STATE_DEAD;
  if (fs) fs->changeStateDead();
  destroyNode(Skill1Eft);
  destroyNode(Skill4Eft);
  // Turning both buffs off here keeps recHp from ending them again after death.
  buff1Time = -1;
  buff4Time = -1;
}

// --- hits and poison ------------------------------------------------------------------

void GameActor::underAttack(GameObj* e, float atk, bool /*isPosion*/) {
  if (combat::talkMode() || isDead) return;
  // The hit flash comes before the shield and dodge tests, so even a blocked or missed hit shows
  // it.
  combat::hit();
  if (buff4Time > 0) return;  // shield
  // A dodge is possible only during a roll, and it skips the poison as well as the damage.
  if (state == STATE_ROLL && DEF::randomInt(0, 100) < kRollDodgeBelow) {
    combat::damage(getLoseBloodPos(), combat::DamageNumber::Miss, 0);
    return;
  }
  // Uses the poison state from before this hit, because the attacker's own poison is applied
  // further down.
  const float dmg = combat::damageTaken(atk, m_armor, posion == 1, maxHp);
  StoreManager::remHp(dmg);
  if (info().m_hp <= 0) {
    deathSequence();
  } else if (now() - lastCryTime >= kCryGap) {
    lastCryTime = now();
    combat::playSound(SoundIds::SOUND_ROLL, node());
  }
  // Attackers that are not an Enemy carry no poison. After a killing hit setPosion returns at
  // once, as isDead is already set.
  if (auto* en = dynamic_cast<Enemy*>(e)) setPosion(en->poisonType, en->me ? en->me->poisonRank : 0);
  combat::damage(getLoseBloodPos(), combat::takenNumber(posion == 1), int(dmg));
}

void GameActor::deathSequence() {
  // Set first: underAttack and undePosion both return on it, so the sequence is not started again
  // by later damage.
  isDead = true;
  if (!combat::dead()) {  // without a HUD: the part of its death screen that is the hero's
    ChangeStateDead();
    StoreManager::save();
  }
  // Clears the held fire button, so it does not carry over past the death.
  shotBtnUp();
  combat::playSound(SoundIds::SOUND_ACTOR_DEAD, node());
  combat::logEvent("dead_" + std::to_string(SceneManager::curCity ? SceneManager::curCity->id : 0));
}

void GameActor::setPosion(int type, int rank) {
  if (isDead || type == 0) return;
  const float bossLife = SceneManager::curCity ? SceneManager::curCity->bossLife : 0;
  const combat::PoisonFields f{posion, curPoisonRank, startPosionTime, posionDealy, posionAttack, speedReduce};
  // When applyPoison declines the new poison, the speed and tint stay as they are.
  if (!combat::applyPoison(f, type, rank, bossLife, maxHp, combat::kHeroSlowBase, now())) return;
  onPoison(type);
}

void GameActor::onPoison(int kind) {
  if (kind == 1) {
    // Based on the full walk speed, not the current one, so repeated slows do not multiply.
    if (fs) fs->runSpeed = speedReduce * m_walk_speed;
    tint({0, 0.5f, 1, 1});
  } else {
    // A damaging poison does not slow: one that replaces a slowing poison lifts the slow.
    if (fs) fs->runSpeed = m_walk_speed;
    tint({0.3f, 1, 0.3f, 1});
  }
}

void GameActor::checkPosion() {
  // An open dialog holds back both the damage and the end of the poison.
  if (combat::talkMode() || posion == 0) return;
  switch (combat::poisonStep(posion, now(), startPosionTime, posionDealy, lastPosionHurtTime)) {
    case combat::PoisonStep::End: endPoison(); break;
    case combat::PoisonStep::Tick: undePosion(posionAttack); break;
    case combat::PoisonStep::None: break;
  }
}

void GameActor::undePosion(float amount) {
  if (isDead) return;
  combat::hit();
  // The amount is taken as given: armour, shield and roll dodge do not apply to poison ticks.
  StoreManager::remHp(amount);
  combat::damage(getLoseBloodPos(), combat::DamageNumber::Poison, int(amount));
  if (info().m_hp <= 0) deathSequence();
}

void GameActor::endPoison() {
  // Restores full speed for either kind of poison; clearing posion then lets recHp heal the hero
  // again.
  if (fs) fs->runSpeed = m_walk_speed;
  posion = 0;
  tint(eng::Color::white());
}

void GameActor::tint(eng::Color c) {
  // Either part may be unset or lack a renderer; it is then skipped and the other is still
  // coloured.
  for (eng::Node* n : {head.get(), body.get()})
    if (n)
      if (auto* r = n->getComponent<eng::MeshRenderer>()) r->material.color = c;
}

// --- small services -------------------------------------------------------------------

void GameActor::addEngry(int num) { StoreManager::addEngry(float(num)); }

void GameActor::openFlash(bool b) {
  isNight = b;
  if (eng::Node* l = flasLight.get()) l->setActive(b);
}

void GameActor::setBlackWhite(bool show) {
  combat::setBlackWhite(show);
}

void GameActor::updateHp() {
  combat::actorBlood(info().m_hp, maxHp);
}

void GameActor::updatePetHp() {
  // Without a pet the maximum is reported as 0, so a handler that divides by it must allow for
  // that.
  const double petMax = GameSession::pet.get() ? GameSession::pet.get()->maxHp : 0;
  combat::petBlood(info().m_pet_hp, petMax);
}

eng::Vec3 GameActor::getBulletRoot() {
  if (ShotPoint* sp = bulletRoot.get())
    if (eng::Node* p = sp->shotPos.get()) return p->position();
  // Covers a gun without a ShotPoint or with no shotPos set: a hero standing at height 0 fires
  // from 1.2.
  return node()->position() + eng::Vec3{0, 1.2f, 0};
}

eng::Vec3 GameActor::getGrenadeRoot() {
  if (eng::Node* g = grenadeRoot.get()) return g->position();
  return node()->position() + eng::Vec3{0, 1.5f, 0};
}

eng::Vec3 GameActor::getLoseBloodPos() { return node()->position() + kBloodOffset; }

// These names must match the template's fields. The gunFire entry fills gunFireNode, which awake
// then turns into the gunFire component.
FC_COMPONENT(GameActor, [](GameActor& a, const eng::Fields& f) {
  f.ref("flasLight", a.flasLight);
  f.ref("gunRoot", a.gunRoot);
  f.ref("body", a.body);
  f.ref("head", a.head);
  f.ref("grenadeRoot", a.grenadeRoot);
  f.ref("blood", a.blood);
  // The muzzle flash: a GunFire component, or a plain node whose first child is the flash.
  f.ref("gunFire", a.gunFireNode);
});
FC_COMPONENT(GunFire, [](GunFire& g, const eng::Fields& f) { f.ref("bindPos", g.bindPos); });

/*
 * Runs the pet as a state machine: update() advances poison first, lets the current state search,
 * move or strike, then steps the navigation agent. Idle, wandering and following each search for a
 * target through inScope(); a find starts a chase, and chase and attack alternate until the target
 * or the hero is gone. Until loadProperty() has set mp, update() handles poison only. Hit points
 * are taken off through StoreManager, by hits as well as by poison ticks, and both end in
 * deathSequence().
 */
#include "actors/GamePet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "actors/GameActor.h"
#include "actors/HeroMotion.h"
#include "actors/Talents.h"
#include "combat/CombatEvents.h"
#include "combat/CombatRules.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/MyAnimator.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "services/SoundIds.h"
#include "tables/DataTableManager.h"
#include "tables/ModelEnemy.h"

namespace {
double now() { return eng::Time::time; }
GameActor* hero() { return GameSession::actor.get(); }
// A missing hero counts as dead, so search, chase and attack all stop without one.
bool heroDead() {
  GameActor* a = hero();
  return !a || a->isDead;
}
// Drops the height, so facing and attack distance are measured on the ground plane.
eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0, v.z}; }
bool gone(GameObj* t) { return !t || t->isDead; }
}  // namespace

void GamePet::init() {
  isPet = true;
  aget.angularSpeed = 720;
  aget.stoppingDistance = 0.3f;
  aget.acceleration = 20;
  aget.enabled = true;
  // The template's NavAgent walks the mesh round walls, as the enemies' do.
  aget.bind(node());
  _ani = node()->getComponentInChildren<MyAnimator>(true);
  if (MyAnimator* an = _ani.get()) an->init();  // starts idle
  anim = "idle";
  // Counted in update() calls, not seconds: 300 is 5 s at 60 frames per second.
  idleTime = DEF::randomInt(0, 300);
}

void GamePet::loadProperty() {
  const Hero& rec = StoreManager::actorInfo.pet;
  mp = &DataTableManager::petTable.at(rec.id);
  auto petT = [&](int n) { return talents::pet(n, rec); };
  atk_radio = mp->atkRadio;
  radio = mp->radio;
  derivedRunSpeed = mp->runSpeed + petT(1);
  // Reloading stats during a slowing poison keeps the slow. derivedRunSpeed still holds the full
  // speed for endPoison().
  run_speed = posion == 1 ? speedReduce * mp->runSpeed : derivedRunSpeed;
  move_speed = mp->walkSpeed;
  maxHp = float(mp->hp) + petT(2);
  m_crit = 0;  // pets never deal critical hits
  m_rec = mp->recovery + petT(3);
  // The loader refuses atkDealy <= 0; a row made elsewhere with 0 spreads over 1 s.
  const float swing = mp->atkDealy > 0 ? mp->atkDealy : 1;
  // Only the talent part is divided by the swing time: a bonus of 6 with a swing of 2 s adds 3.
  m_atk = mp->atk + petT(4) / swing;
  m_armor = mp->armor + petT(5);
  m_hit = float(mp->hit);
  // Lowers stored hit points to a reduced maximum but never raises them, so reloading does not
  // heal.
  StoreManager::actorInfo.m_pet_hp = std::min(StoreManager::actorInfo.m_pet_hp, double(maxHp));
}

bool GamePet::ranged() const { return mp && mp->atkMode == 1; }

// Melee takes the larger of the two radii, not their sum: atk_radio 1 against a target radius of
// 2.5 gives 2.5.
float GamePet::reach() const {
  GameObj* t = enemy.get();
  if (ranged() || !t) return atk_radio;
  return std::max(atk_radio, t->radio);
}

bool GamePet::arrived(eng::Vec3 p, float d) const { return Enemy::onNavEnd(aget, node(), p, d); }

// The name is recorded even without an animator, so `anim` follows the state either way.
void GamePet::play(const std::string& name) {
  anim = name;
  MyAnimator* an = _ani.get();
  if (!an) return;
  if (name == "idle") an->playIdle();
  else if (name == "walk") an->playWalk();
  else if (name == "run") an->playRun();
  else if (name == "attack1") an->playAtk1();
  else if (name == "attack2") an->playAtk2();
  else if (name == "dead") an->playDead();
}

void GamePet::tint(eng::Color c) {
  tintColor = c;
  MyAnimator* an = _ani.get();
  if (!an) return;
  // White is no tint: the model's own colours come back.
  if (c == eng::Color::white()) an->resetColor();
  else an->setColor(c);
}

// --- target search and states -----------------------------------------------------------

bool GamePet::inScope() {
  // Between searches the answer is false and `enemy` stays untouched, so false does not mean that
  // no enemy is near.
  if (now() - ckhEnemyDelay < kSearchPeriod) return false;
  ckhEnemyDelay = now();
  if (heroDead()) {
    enemy = nullptr;
    return false;
  }
  SceneManager* sm = SceneManager::inst;
  Enemy* t = sm ? sm->getRandomFightingEnemy() : nullptr;
  if (!t && sm && StoreManager::actorInfo.p) t = sm->getNearEnemy();
  // An empty search also clears the old target.
  enemy = t;
  return t != nullptr;
}

// restTime has two meanings: here it restarts a frame count that update() raises, while
// changeStateRandomWalk() stores a clock time in it.
void GamePet::changeStateIdle() {
  tstate = STATE_IDLE;
  restTime = 0;
  idleTime = DEF::randomInt(100, 400);
  aget.enabled = false;
  play("idle");
}

// Only the animation differs from idle: tstate stays STATE_IDLE and the agent stays off.
void GamePet::changeStateWalk() {
  changeStateIdle();
  play("walk");
}

void GamePet::changeStateRandomWalk() {
  tstate = STATE_WALK_RANDOM;
  aget.enabled = true;
  restTime = now();
  GameActor* a = hero();
  eng::Vec3 base = a ? a->node()->position() : node()->position();
  // The offset is drawn from a square, so a corner lies up to about 4.2 from the hero, still
  // inside the 6 at which following starts.
  tgtPos = base + eng::Vec3{DEF::random(-kWanderRadius, kWanderRadius), 0, DEF::random(-kWanderRadius, kWanderRadius)};
  // On the mesh a spot inside a wall is walked to its nearest reachable point: aim there, so it arrives.
  eng::NavHit onMesh;
  if (aget.onMesh() && eng::NavMesh::samplePosition(tgtPos, onMesh, kWanderRadius)) tgtPos = onMesh.position;
  forward = flat(tgtPos - node()->position()).normalized();
  aget.speed = move_speed;
  play("walk");
  aget.setDestination(tgtPos);
}

// Sets no destination; update() aims at the hero's current position on each following frame.
void GamePet::changeStateFollowing() {
  tstate = STATE_FOLLOWING;
  aget.enabled = true;
  aget.speed = run_speed;
  play("run");
}

void GamePet::changeStateCatchEnemy() {
  tstate = STATE_CATCH_ENEMY;
  // One cry per engagement: the flag is cleared only by an idle frame that finds no target, so
  // switching between chase and attack stays quiet.
  if (!catchCry) {
    catchCry = true;
    cry();
  }
  aget.enabled = true;
  aget.speed = run_speed;
  play("run");
}

// Also called by update() for each further swing, so the timer and the hit flag must restart here.
void GamePet::changeStateAttack() {
  tstate = STATE_ATTACK;
  hadAtk = false;
  atk_delay = 0;
  aget.enabled = false;
  play(DEF::randomInt(0, 100) >= 50 ? "attack2" : "attack1");
}

// Does not set isDead; deathSequence() does that before it comes here.
void GamePet::changeStateDead() {
  tstate = STATE_ON_DIE;
  combat::markPetDeadIcon();
  aget.enabled = false;
  play("dead");
  combat::playSound(SoundIds::SOUND_DEAD, node());
}

// Takes over the hero's locked target, but only while the pet holds none of its own. True means
// the chase has started.
bool GamePet::commandAttack() {
  if (enemy.get() || isDead || tstate == STATE_ON_DIE) return false;
  GameActor* a = hero();
  Enemy* t = a ? a->myEnemy.get() : nullptr;
  if (!t) return false;
  enemy = t;
  changeStateCatchEnemy();
  return true;
}

void GamePet::cry() {
  // Restarts the count of strikes that update() uses to space out cries in a fight.
  cryDelay = 0;
  const int type = mp ? mp->type : 0;
  // Stays the choice for a pet without a row and for types that have no case below.
  int s = SoundIds::SOUND_WOLF_CRY;
  switch (type) {
    case 2:
      s = DEF::randomInt(0, 100) < 50 ? SoundIds::SOUND_TIGER_CRY : SoundIds::SOUND_TIGER_CRY3;
      break;
    case 3:
      s = SoundIds::SOUND_SNAKE_CRY;
      break;
    case 4: {
      int d = DEF::randomInt(0, 100);
      // A draw up to 32 picks the first sound, 33 to 65 the second, 66 and above the third.
      s = d <= 32 ? SoundIds::SOUND_RAPTOR_CRY : d < 66 ? SoundIds::SOUND_RAPTOR_CRY1 : SoundIds::SOUND_RAPTOR_CRY2;
      break;
    }
    case 5:
      s = DEF::randomInt(0, 100) < 50 ? SoundIds::SOUND_LEOPARD_CRY_1 : SoundIds::SOUND_LEOPARD_CRY_2;
      break;
    case 6: {
      int d = DEF::randomInt(0, 100);
      s = d <= 32 ? SoundIds::SOUND_TREX_CRY : d < 66 ? SoundIds::SOUND_TREX_CRY1 : SoundIds::SOUND_TREX_CRY2;
      break;
    }
    default:
      break;
  }
  combat::playSound(s, node());
}

// --- frame ----------------------------------------------------------------------------------

void GamePet::update() {
  checkPosion();
  if (!mp) return;  // stats not derived yet (loadProperty)
  GameActor* a = hero();
  const eng::Vec3 pos = node()->position();
  const eng::Vec3 heroPos = a ? a->node()->position() : pos;
  const float toHero = eng::distance(pos, heroPos);
  switch (tstate) {
    case STATE_IDLE:
      // The search comes before the distance check, so a target outranks catching up with the
      // hero.
      if (inScope()) {
        changeStateCatchEnemy();
        break;
      }
      catchCry = false;
      restTime += 1;
      if (toHero > kFollowBeyond)
        changeStateFollowing();
      else if (restTime > idleTime)
        changeStateRandomWalk();
      break;
    case STATE_WALK_RANDOM:
      if (inScope()) {
        changeStateCatchEnemy();
        break;
      }
      // The time limit and the path check end a walk whose spot can't be reached; otherwise the
      // pet would keep trying.
      if (toHero > kFollowBeyond)
        changeStateFollowing();
      else if (arrived(tgtPos, kWanderArrive) || now() - restTime > kWanderMaxSeconds || !aget.hasPath)
        changeStateIdle();
      break;
    case STATE_FOLLOWING: {
      if (inScope()) {
        changeStateCatchEnemy();
        break;
      }
      if (arrived(heroPos, kFollowArrive)) {
        changeStateRandomWalk();
        break;
      }
      const float heroSpeed = a && a->fs ? a->fs->runSpeed : run_speed;
      // Between 4 and 7 from the hero the last speed is kept, which prevents flicker. A pet of
      // speed 8 behind a hero of speed 6 drops to 6 inside 4 and returns to 8 only beyond 7.
      if (toHero < kFollowMatchSpeed && run_speed > heroSpeed) aget.speed = heroSpeed;
      if (toHero > kFollowFullSpeed) aget.speed = run_speed;
      aget.setDestination(heroPos);
      break;
    }
    case STATE_CATCH_ENEMY: {
      Enemy* t = enemy.get();
      if (gone(t) || heroDead()) {
        changeStateIdle();
        break;
      }
      const eng::Vec3 tp = t->node()->position();
      if (arrived(tp, reach())) {
        changeStateAttack();
        break;
      }
      // Renewed each frame because the target moves.
      aget.setDestination(tp);
      break;
    }
    case STATE_ATTACK: {
      atk_delay += eng::Time::deltaTime;
      Enemy* t = enemy.get();
      // A target lost before dmgTime takes no hit, since this branch leaves before the strike
      // below.
      if (gone(t) || heroDead()) {
        if (atk_delay >= mp->atkDealy) changeStateIdle();  // the swing finishes first
        break;
      }
      const eng::Vec3 tp = t->node()->position();
      eng::Vec3 dir = flat(tp - pos);
      if (dir.sqrLength() > 1e-8f) {
        forward = dir.normalized();
        node()->setRotation(eng::slerp(node()->rotation(), eng::Quat::lookRotation(forward), kTurnBlend));
      }
      // With atkDealy 1.2 and dmgTime 0.5 the hit lands on the first frame at or past 0.5 s, and
      // the next swing is decided after 1.2 s. dmgTime must be below atkDealy for a hit to land.
      if (atk_delay > mp->atkDealy) {
        // The slack stops a target at the edge from toggling chase and attack: a reach of 1.5
        // chases again only beyond 1.6.
        atkRange = reach() + kReachSlack;
        if (flat(tp - pos).length() > atkRange)
          changeStateCatchEnemy();
        else
          changeStateAttack();
      } else if (!hadAtk && atk_delay >= mp->dmgTime) {
        ++cryDelay;
        // A cry becomes possible from the third strike after the last one.
        if (cryDelay > 2 && DEF::randomInt(0, 100) < 25) cry();
        hadAtk = true;
        if (SceneManager* sm = SceneManager::inst) {
          if (ranged())
            sm->bulletShot(this, pos, 1, t, kShotSpeed, atk_radio);  // the hit is applied on arrival
          else
            sm->enemyUnderPetAttack(t, this);
        }
      }
      break;
    }
    default:
      break;
  }
  // Stepping after the switch lets a destination set in this frame take effect at once.
  aget.step(node(), eng::Time::deltaTime);
}

// --- hits and poison ------------------------------------------------------------------------

void GamePet::underAttack(GameObj* e, float atk, bool /*isPosion*/) {
  if (combat::talkMode() || isDead) return;
  const float dmg = combat::damageTaken(atk, m_armor, posion == 1, maxHp);
  StoreManager::remPetHp(dmg);
  // Death is settled before poison, and setPosion() ignores a dead pet, so a killing hit does not
  // poison.
  if (StoreManager::actorInfo.m_pet_hp <= 0) deathSequence();
  // The cast gives null for a missing attacker or one that is not an Enemy; such hits carry no
  // poison.
  if (auto* en = dynamic_cast<Enemy*>(e)) setPosion(en->poisonType, en->me ? en->me->poisonRank : 0);
  combat::damage(getLoseBloodPos(), combat::takenNumber(posion == 1), int(dmg));
}

void GamePet::deathSequence() {
  // Set first, so further hits and poison ticks are ignored and the sequence does not run twice.
  isDead = true;
  if (!combat::petDeadScreen()) {  // without a HUD: the part of its pet screen that is the pet's
    changeStateDead();
    StoreManager::save();
  }
  combat::logEvent("petDead_" + std::to_string(SceneManager::curCity ? SceneManager::curCity->id : 0));
}

void GamePet::setPosion(int type, int rank) {
  if (isDead || type == 0) return;
  const float bossLife = SceneManager::curCity ? SceneManager::curCity->bossLife : 0;
  const combat::PoisonFields f{posion, curPoisonRank, startPosionTime, posionDealy, posionAttack, speedReduce};
  // If the poison is not taken, speed and tint stay as they are.
  if (!combat::applyPoison(f, type, rank, bossLife, maxHp, combat::kPetSlowBase, now())) return;
  onPoison(type);
}

void GamePet::onPoison(int kind) {
  if (kind == 1) {
    // The slow scales the row speed without the talent: row speed 5 and speedReduce 0.6 give 3.
    // The agent gets the new value when a running state is next entered or following sets it
    // again.
    run_speed = speedReduce * (mp ? mp->runSpeed : run_speed);
    tint({0, 0.5f, 1, 1});
  } else {
    run_speed = derivedRunSpeed;  // a damaging poison does not slow
    tint({0.3f, 1, 0.3f, 1});
  }
}

// A tick takes posionAttack directly, without the armour step of underAttack(). A dead pet takes
// no ticks, but its poison can still end and clear the tint.
void GamePet::checkPosion() {
  if (combat::talkMode() || posion == 0) return;
  switch (combat::poisonStep(posion, now(), startPosionTime, posionDealy, lastPosionHurtTime)) {
    case combat::PoisonStep::End: endPoison(); break;
    case combat::PoisonStep::Tick:
      if (isDead) return;
      StoreManager::remPetHp(posionAttack);
      combat::damage(getLoseBloodPos(), combat::DamageNumber::Poison, int(posionAttack));
      if (StoreManager::actorInfo.m_pet_hp <= 0) deathSequence();
      break;
    case combat::PoisonStep::None: break;
  }
}

void GamePet::endPoison() {
  // Back to the derived speed (row plus talent), not the bare row value.
  run_speed = derivedRunSpeed;
  posion = 0;
  tint(eng::Color::white());
}

eng::Vec3 GamePet::getLoseBloodPos() { return node()->position() + kBloodOffset; }

FC_COMPONENT(GamePet);

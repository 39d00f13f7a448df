/*
 * Runs one enemy as a state machine. update ticks poison and cold, runs the step for the current
 * tstate, then hands this frame's settings to the CreatureNav, which moves the node or directs its
 * mesh agent. The step methods decide when to leave a state, and the changeState methods set up
 * timers, speed and animation for the next. Cries, damage and hate can switch the state from
 * outside these steps, with hadEnemy and myEnemy as the shared record of the fight. init comes
 * before update, and setBornPoint before the enemy wanders.
 */
#include "combat/Enemy.h"

#include <algorithm>
#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/CombatEvents.h"
#include "combat/CombatRules.h"
#include "combat/GameSession.h"
#include "combat/LevelProps.h"
#include "combat/MyAnimator.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundIds.h"
#include "tables/DataTableManager.h"

namespace {
using S = SoundIds;

float now() { return float(eng::Time::time); }

bool alive(GameObj* o) { return o && !o->isDead; }

GameActor* hero() { return GameSession::actor.get(); }
GamePet* pet() { return GameSession::pet.get(); }

// Cry rules: chance per call, shared gap between any two cries.
constexpr int kIdleCryChance = 20;     // randomInt(0, 100) <= this
constexpr float kIdleCryGap = 0.5f;
constexpr int kAttackCryChance = 50;   // randomInt(0, 100) <= this
constexpr float kAttackCryGap = 0.7f;
constexpr int kCatchCryChance = 4;     // randomInt(0, 1000) <= this
constexpr float kCatchCryGap = 1.2f;

// Rewards (the drop table is combat::dropFor).
constexpr float kMapIconLinger = 0.5f;  // [s]
}  // namespace

// --- set-up -------------------------------------------------------------------

bool Enemy::init(int id, bool elite, bool boss, int p, int a) {
  // A random start for the sight counter spreads the distance checks of enemies created together
  // over several frames.
  scopeCheckTime = DEF::randomInt(0, 6);
  isEnemy = true;
  // Set before bind, which copies stoppingDistance to the mesh agent at once. It has to stay below
  // the arrival distances (0.3 against 0.5 for kArriveWalk), or the enemy could halt short of what
  // onNavEnd accepts.
  agent.stoppingDistance = 0.3f;
  agent.angularSpeed = 720;
  agent.acceleration = 20;
  agent.bind(node());
  ani = getComponent<MyAnimator>();
  if (!ani) ani = node()->getComponentInChildren<MyAnimator>(true);
  if (MyAnimator* an = ani.get()) an->init();
  changeStateIdle();
  // Has to follow changeStateIdle, which sets an idleTime of its own. Roughly three in ten get 0
  // and leave idle on their first stepIdle call, since restTime is then 1; the rest wait for
  // differing times, so a fresh group does not set off together.
  idleTime = DEF::randomInt(0, 100) < 30 ? 0 : DEF::randomInt(0, 300);

  hadEnemy = false;
  isElite = elite;
  isBoss = boss;
  poisonType = p;
  atkMode = a;
  enemyId = id;
  me = DataTableManager::enemyTable.find(id);
  if (!me) {
    eng::logError("ENEMY", "Invalid enemy id ", id);
    isDead = true;
    tstate = STATE_ON_DIE;
    flashDealy = 0;  // nothing to show: the removal pass takes it at once
    hadeDrop = true;
    return false;
  }
  highvec = eng::Vec3(0, me->high, 0);
  scope = std::trunc(me->scope);

  move_speed = me->walkSpeed;
  maxAtkDelay = me->atkDealy;
  atk_radio = me->atkRadio;
  // The longer cycle is in place before m_atk is derived below, so a ranged hit grows with it.
  if (atkMode > 0) {
    atk_radio = me->atkRadioFar;
    maxAtkDelay *= 1.3f;
  }
  radio = me->radio;
  run_speed = (isElite || isBoss) ? me->runSpeed : me->runSpeed * DEF::random(0.85f, 1.15f);

  const ModelCity* city = SceneManager::curCity;
  float bossLife = city ? city->bossLife : 1;
  float bossDamage = city ? city->bossDamage : 1;
  // A row whose hit points do not exceed the fixed 8 would spawn an enemy that
  // is alive with no health and can never be killed: keep at least 1.
  maxHp = std::max(1.0f, (me->hp * bossLife - 8) * DEF::DIFFCULT);
  // Damage scales with the cycle length. With atk 10, a delay of 2 s and the other factors at 1, a
  // melee strike does 20, and a ranged one at 2.6 s does 26. The longer cycles of modes 2 and 3
  // are set after this, so they do lower the damage over time: a plain mode 3 enemy ends at 23.4
  // every 3.64 s.
  m_atk = me->atk * bossDamage * maxAtkDelay * DEF::DIFFCULT;

  if (!isBoss) {
    if (poisonType != 0) m_atk *= 0.8f;
    if (atkMode == 1) run_speed *= 0.85f;
  }
  if (isBoss || atkMode != 1) {
    if (atkMode == 3) {
      m_atk *= 0.9f;
      maxAtkDelay *= 1.4f;
      run_speed *= 0.85f;
    } else if (atkMode == 2) {
      m_atk *= 0.95f;
      maxAtkDelay *= 1.2f;
      run_speed *= 0.9f;
    }
  }
  hp = maxHp;
  bulletSpeed = (isElite || isBoss) ? 18 : 14;

  if (SceneManager* sm = SceneManager::inst) {
    if (isElite) sm->addTailEffect(node(), poisonType == 1 ? 1 : poisonType == 2 ? 2 : 0);
    else if (isBoss) sm->addTailEffect(node(), 3);
  }
  resetColor();
  // Saved after the last modifier. A chill is computed from bakSpd, not from the current speed, so
  // repeated chills do not add up, and both values are put back on the way home.
  bakSpd = run_speed;
  bakAtk = m_atk;
  return true;
}

// atkPoint starts at the birth place and later moves to where a fight began; born stays put as the
// centre of the wander box, with xx and zz as its half widths.
void Enemy::setBornPoint(eng::Vec3 b, float x, float z) {
  born = b;
  atkPoint = b;
  xx = x;
  zz = z;
}

eng::Vec3 Enemy::getLoseBloodPos() { return position() + highvec; }

// --- frame --------------------------------------------------------------------

void Enemy::update() {
  if (!ani) return;
  // Both run before the frozen check, as updateCold is what ends a freeze. A poison kill enters
  // the die state here, which also lifts frozen(), so stepDie already runs in this frame.
  updatePosion();
  updateCold();
  if (frozen()) return;
  switch (tstate) {
    case STATE_IDLE: stepIdle(); break;
    case STATE_WALK_RANDOM: stepWalk(); break;
    case STATE_WATCH: stepWatch(); break;
    case STATE_CATCH_ENEMY: stepCatch(); break;
    case STATE_ATTACK: stepAttack(); break;
    case STATE_GO_BACK: stepGoBack(); break;
    case STATE_ON_DIE: stepDie(); break;
    case STATE_FLASH: stepFlash(); break;
    default: break;  // defined states that are never entered do nothing
  }
  // Worked out after the step, so a state entered in this frame takes its own crowd settings along
  // at once.
  agent.avoidanceQuality = avoidanceQuality();
  agent.separation = separation();
  // An attacker keeps its place: the ones coming after find room round it instead of pushing it out of reach.
  agent.holdGround = tstate == STATE_ATTACK;
  agent.step(node(), eng::Time::deltaTime);
}

int Enemy::avoidanceQuality() {
  if (tstate != STATE_CATCH_ENEMY && tstate != STATE_ATTACK) return eng::NavAgent::kAvoidanceLow;
  GameActor* h = hero();
  if (!h || !h->node()) return eng::NavAgent::kAvoidanceLow;
  // Measured to the hero even when the enemy is after the pet.
  if (eng::distance(h->position(), position()) > kFullAvoidanceRange) return eng::NavAgent::kAvoidanceLow;
  return eng::NavAgent::kAvoidanceHigh;
}

bool Enemy::inReach(eng::Vec3 t, float reach) const {
  // Height is tested apart from the distance across, so a target on a ledge more than
  // kArriveHeight above is out of reach even when it is right overhead.
  const eng::Vec3 p = agent.nextPosition(node());
  return std::hypot(p.x - t.x, p.z - t.z) <= reach && std::fabs(p.y - t.y) <= kArriveHeight;
}

eng::Vec3 Enemy::approachPoint(GameObj* target) {
  const eng::Vec3 t = target->position();
  eng::Vec3 from = position() - t;
  from.y = 0;
  const float d = from.length();
  // An enemy standing on its target has no side to choose, and the division by d below needs a
  // length above zero. Closer in, a reach of 2 and d of 4 scale the offset by 2 * 0.5 / 4 = 0.25,
  // so the goal lies 1 from the target; stopping 0.3 short of it still leaves the enemy within
  // reach.
  if (d > meleeReach(target) + kCloseInRange || d < 1e-4f) return t;
  // Close by, it heads for its own side of the target, within reach: a neighbour
  // in the way pushes it sideways, and its goal moves round with it.
  return t + from * (meleeReach(target) * kApproachShare / d);
}

float Enemy::separation() {
  if (tstate != STATE_CATCH_ENEMY && tstate != STATE_ATTACK) return CreatureNav::kSeparation;
  GameObj* target = myEnemy.get();
  if (!target || !target->node()) return CreatureNav::kSeparation;
  const eng::Vec3 d = target->position() - position();
  // The same bound as in approachPoint: the push apart ends where the goal moves to the enemy's
  // own side.
  if (std::hypot(d.x, d.z) > meleeReach(target) + kCloseInRange) return CreatureNav::kSeparation;
  return 0;
}

void Enemy::stepIdle() {
  if (inScope()) {
    onCry(myEnemy.get());
    changeStateCatch();
    return;
  }
  if (++restTime > idleTime) {
    if (isElite) changeStateWatch();
    else changeStateWalk();
  }
}

void Enemy::stepWalk() {
  // Arrival does not end the call: an enemy that has just gone idle can still see a target below
  // and start the chase at once.
  if (onNavEnd(agent, node(), tgtPos, kArriveWalk)) {
    changeStateIdle();
    idleCry();
  }
  if (inScope()) {
    onCry(myEnemy.get());
    changeStateCatch();
  }
}

void Enemy::stepWatch() {
  if (onNavEnd(agent, node(), watchPoint, kArriveWatch)) changeStateIdle();
  if (inScope()) {
    onCry(myEnemy.get());
    changeStateCatch();
  }
}

// Melee takes at least the target's radius, so a wide target need not be approached to its middle:
// atk_radio 1.2 against a radius of 2 gives 2. The other modes use atk_radio as it is.
float Enemy::meleeReach(GameObj* target) const {
  if (atkMode > 0) return atk_radio;
  return std::max(atk_radio, target ? target->radio : 0.0f);
}

void Enemy::stepCatch() {
  if (outScope()) {
    changeStateGoBack();
    return;
  }
  GameObj* target = myEnemy.get();
  if (!target) return;
  atkRange = meleeReach(target);
  if (inReach(target->position(), atkRange)) {
    changeStateAttack();
    return;
  }
  // Counting from 0, the next request goes out on the eleventh call. changeStateCatch sets the
  // counter to 100, so a new chase asks for its path on the first call that gets here.
  if (++findPathDealy > kPathEvery) {
    findPathDealy = 0;
    agent.setDestination(approachPoint(target));
  }
  catchCry();
}

void Enemy::stepAttack() {
  if (outScope()) {
    changeStateGoBack();
    return;
  }
  GameObj* target = myEnemy.get();
  if (!target) return;
  eng::Vec3 me3 = position();
  eng::Vec3 look = target->position() - me3;
  look.y = 0;
  // Directly above or below the target there is no horizontal direction to turn to, so the facing
  // is kept.
  if (look.sqrLength() > 1e-8f)
    node()->setRotation(eng::slerp(node()->rotation(), eng::Quat::lookRotation(look), kTurnBlend));
  atk_delay += eng::Time::deltaTime;
  if (atk_delay > maxAtkDelay) {
    // The slack keeps a target at the edge from switching the enemy between chase and attack: with
    // a reach of 1.5, one that drifts to 1.55 is attacked again, one at 1.7 is chased. Height
    // counts in this distance, unlike in inReach.
    atkRange = meleeReach(target) + kReachSlack;
    if (eng::distance(me3, target->position()) > atkRange) changeStateCatch();
    else changeStateAttack();
    return;
  }
  // One strike per cycle, atkStTime seconds after it began; hadAttack blocks a second until
  // changeStateAttack clears it. The cycle test above returns first, so atkStTime has to lie
  // within maxAtkDelay for the strike to happen. Reach is not tested again here.
  if (me && atk_delay >= me->atkStTime && !hadAttack) {
    attackCry();
    hadAttack = true;
    if (atkMode == 0) {
      target->underAttack(this, m_atk, false);
    } else if (SceneManager* sm = SceneManager::inst) {
      sm->bulletShot(this, getLoseBloodPos(), m_atk, target, bulletSpeed, atk_radio);
    }
  }
}

void Enemy::stepGoBack() {
  goBackTime += eng::Time::deltaTime;
  if (onNavEnd(agent, node(), atkPoint, kArriveHome)) {
    changeStateIdle();
    return;
  }
  // No way home, or far too long on it: put it home so it can be hit again.
  if (goBackTime > kGoHomeTimeout || !agent.pathValid()) {
    // The agent keeps a position of its own, so on the mesh the jump goes through it. Off the mesh
    // pathValid is true once a destination is set, which leaves the time limit as the way in.
    if (agent.onMesh()) agent.nav->warp(atkPoint);
    else node()->setPosition(atkPoint);
    changeStateIdle();
  }
}

void Enemy::stepDie() {
  deadTime += eng::Time::deltaTime;
  if (deadTime <= kLieTime) return;
  // Kept because blinking moves the node itself: stepFlash hides the body at kHiddenPos and brings
  // it back here.
  deadPos = position();
  flashDealy = kFlashFirst;
  flashShow = true;
  deadTime = 0;
  tstate = STATE_FLASH;
}

void Enemy::stepFlash() {
  deadTime += eng::Time::deltaTime;
  // A visible period lasts flashDealy, a hidden one a fixed 0.1 s. flashDealy drops below zero
  // after the 17th visible period (0.5 - 17 * 0.03 = -0.01); this step does not stop the blinking
  // by itself.
  float threshold = flashShow ? flashDealy : kFlashHidden;
  if (deadTime <= threshold) return;
  bool wasShown = flashShow;
  flashShow = !flashShow;
  deadTime = 0;
  // Each visible period is shorter than the last (0.5, 0.47, ...).
  if (wasShown) flashDealy -= kFlashShrink;
  node()->setPosition(wasShown ? kHiddenPos : deadPos);
}

// Tests a box, not a circle: with dis 0.5, an offset of 0.5 on both x and z still counts as
// arrived, though that is about 0.71 away.
bool Enemy::onNavEnd(const CreatureNav& agent, const eng::Node* n, eng::Vec3 d, float dis) {
  eng::Vec3 p = agent.nextPosition(n);
  return std::fabs(p.x - d.x) <= dis && std::fabs(p.y - d.y) <= kArriveHeight && std::fabs(p.z - d.z) <= dis;
}

// --- sight and give-up ------------------------------------------------------------

bool Enemy::inScope() {
  // The skipped calls return false even for an enemy already marked with hadEnemy, so false means
  // "not now" and not "nothing in sight".
  if (scopeCheckTime < kScopeEvery) {
    ++scopeCheckTime;
    return false;
  }
  scopeCheckTime = 0;
  GameActor* h = hero();
  if (!alive(h)) return false;
  if (hadEnemy) {
    if (!myEnemy) myEnemy = h;
    return true;
  }
  eng::Vec3 p = position();
  GameObj* target = nullptr;
  GamePet* pt = pet();
  // The pet is tried first and wins when both are near, but from one unit less: with scope 7 it
  // has to be closer than 6. The hero has to be alive even for the pet to be noticed.
  if (alive(pt) && eng::distance(pt->position(), p) < scope - 1) target = pt;
  else if (eng::distance(h->position(), p) < scope) target = h;
  if (!target) return false;
  // Home becomes the place where the fight starts, which is where changeStateGoBack will send the
  // enemy.
  atkPoint = p;
  hadEnemy = true;
  myEnemy = target;
  return true;
}

bool Enemy::outScope() {
  // Distance plays no part: an engaged enemy keeps its target however far it runs, and gives up
  // when the hero is dead or gone.
  if (!hadEnemy) return true;
  GameActor* h = hero();
  if (alive(h)) {
    GameObj* t = myEnemy.get();
    // A target that died or was removed (a pet re-created or gone) hands over to the hero.
    if (!t || (t->isPet && t->isDead)) {
      myEnemy = h;
      // Puts the balance firmly on the hero's side. A negative value left from the old pet would
      // let the next small pet hit turn the enemy round again; from 1000 a pet has to deal about
      // 770 damage at factor 1.3.
      hate = kPetHateFallback;
      changeStateCatch();
    }
    return false;
  }
  hadEnemy = false;
  return true;
}

// --- taking damage ---------------------------------------------------------------

void Enemy::underAttack(GameObj* obj, float dmg, bool /*isPosion*/) {
  // A hit after death ends here, so the death steps and their sound do not run twice.
  if (hp <= 0) return;
  if (tstate == STATE_GO_BACK) return;  // going home makes an enemy untouchable
  hadEnemy = true;
  hp -= dmg;
  if (hp <= 0) {
    if (eng::Node* ring = lockRing.get()) ring->setActive(false);
    isDead = true;
    hp = 0;
    changeStateDie();
    int family = me ? me->div : 0;
    combat::playSound(family == 0 || family == 1 || family == 5 ? S::SOUND_ZOMBIE_DEAD : S::SOUND_DEAD, node());
    if (SceneManager* sm = SceneManager::inst) sm->testTarget();
    return;
  }
  if (obj && obj->isPet) {
    addHate(obj, dmg * kPetHateFactor);
    causeHate(obj, dmg * kPetHateSpread);
  } else if (obj) {
    addHate(obj, dmg);
  }
  // The first hit with a known source rallies the neighbours and makes that source the target,
  // whatever the hate balance says. onCry sets cryed, so later hits change the target through
  // addHate.
  if (!cryed && obj) {
    onCry(obj);
    myEnemy = obj;
    atkPoint = position();
    changeStateCatch();
  }
}

// Enters the amount as hate for the pet, so it can turn the enemy to the pet at once.
void Enemy::reduceHate(float h) {
  GamePet* p = pet();
  if (alive(p)) addHate(p, h);
}

// One signed balance: the hero adds, others subtract; above zero favours the hero, zero or below
// the pet. A hero hit of 10 from 0 gives 10, then a pet hit of 8 weighs 10.4 and leaves -0.4,
// which turns the enemy to the pet.
void Enemy::addHate(GameObj* obj, float d) {
  if (!obj) return;
  if (obj->isActor) hate += d;
  else hate -= d;
  GameObj* t = myEnemy.get();
  if (!t) return;
  bool turn = (hate > 0 && t->isPet) || (hate <= 0 && t->isActor);
  // Only a real change of target restarts the chase: re-entering it for the
  // target already held would reset every attack cycle on each hit.
  if (turn && obj != t) {
    myEnemy = obj;
    changeStateCatch();
  }
}

// Reaches living enemies already in a fight; waking the others is the work of onCry. It calls
// addHate and not underAttack, so the spread does not pass on from neighbour to neighbour. A pet
// hit of 10 gives each of them 2.
void Enemy::causeHate(GameObj* obj, float h) {
  SceneMap* map = SceneMap::inst;
  if (!map) return;
  eng::Vec3 p = position();
  for (auto& [key, ref] : map->enemyMap) {
    Enemy* e = ref.get();
    if (!e || e == this || e->isDead || !e->hadEnemy) continue;
    if (eng::distance(e->position(), p) > kHateRadius) continue;
    e->addHate(obj, h);
  }
}

void Enemy::onCry(GameObj* obj) {
  cryed = true;
  SceneMap* map = SceneMap::inst;
  if (!map || !obj || !me) return;
  eng::Vec3 p = position();
  bool ordinary = !isElite && !isBoss;
  for (auto& [key, ref] : map->enemyMap) {
    Enemy* e = ref.get();
    if (!e || e == this || e->isDead || e->hadEnemy || e->frozen()) continue;
    if (eng::distance(e->position(), p) > me->cryRange) continue;
    bool otherOrdinary = !e->isElite && !e->isBoss;
    // Ordinary enemies answer their own family (div); an elite or boss on either side lifts that
    // condition.
    if (ordinary && otherOrdinary && (!e->me || e->me->div != me->div)) continue;
    // The neighbour is set up directly instead of through its own onCry, so a cry does not run on
    // through the level. Its present place becomes its home for this fight.
    e->hadEnemy = true;
    e->myEnemy = obj;
    e->atkPoint = e->position();
    e->changeStateCatch();
  }
}

// --- status effects -----------------------------------------------------------------

void Enemy::engageHero() {
  // Marks the fight without changing state. An enemy at rest or on a walk starts the chase at its
  // next due sight test, as inScope accepts hadEnemy without measuring. This runs before the
  // immunity checks, so a resistant enemy is roused too.
  if (hadEnemy) return;
  hadEnemy = true;
  myEnemy = hero();
  atkPoint = position();
}

void Enemy::setGreenPosion(GameObj* o) {
  if (isDead) return;
  engageHero();
  if (!me || me->dpoison == 1 || poisonType == 2) return;
  onPosion = true;
  startPosionTime = now();
  lastPosionHurtTime = now();
  // With maxHp 100 an ordinary enemy loses 8 a tick and is dead by the thirteenth, while an elite
  // or boss loses 2.5. The share of maxHp keeps poison useful against large health pools.
  if (isElite || isBoss) {
    posionDealy = kPoisonTimeStrong;
    posionDmg = maxHp * 0.015f + 1;
  } else {
    posionDealy = kPoisonTime;
    posionDmg = maxHp * 0.06f + 2;
  }
  posionSpender = o;
  resetColor();
}

void Enemy::updatePosion() {
  if (combat::talkMode() || isDead || !onPosion) return;
  float t = now();
  if (t - startPosionTime > posionDealy) {
    onPosion = false;
    resetColor();
    return;
  }
  // Ticks come more than a second apart, the first one also more than a second after the
  // poisoning.
  if (t - lastPosionHurtTime <= kPoisonTick) return;
  lastPosionHurtTime = t;
  eng::Vec3 at = getLoseBloodPos();
  float dmg = posionDmg;
  underAttack(posionSpender.get(), dmg, true);
  combat::damage(at, combat::DamageNumber::Poison, int(dmg));
}

void Enemy::setCold() {
  if (isDead) return;
  engageHero();
  if (!me || me->dcold == 1 || poisonType == 1) return;
  startColdTime = now();
  coldDealy = kColdTime;
  // An elite or boss is slowed to 0.8 of bakSpd and goes on fighting; an ordinary enemy is frozen,
  // with its animation paused and its state steps skipped until updateCold releases it.
  if (isElite || isBoss) {
    onCold = true;
    run_speed = bakSpd * kChillFactor;
    agent.speed = run_speed;
  } else {
    onFraze = true;
    agent.isStopped = true;
    agent.enabled = false;
    if (MyAnimator* an = ani.get()) an->pause();
  }
  resetColor();
}

void Enemy::updateCold() {
  if (combat::talkMode() || isDead || !(onCold || onFraze)) return;
  if (now() - startColdTime <= coldDealy) return;
  // The flags have to fall first: resetColor would paint the cold colour again, and
  // changeStateCatch returns at once while onFraze is set.
  onCold = false;
  onFraze = false;
  agent.isStopped = false;
  resetColor();
  run_speed = bakSpd;
  agent.speed = bakSpd;
  changeStateCatch();
}

void Enemy::resetColor() {
  MyAnimator* an = ani.get();
  if (!an) return;
  static constexpr eng::Color kBlue{0, 0, 1, 1};
  static constexpr eng::Color kGreen{0, 1, 0, 1};
  // Cold hides poison and poison hides the enemy's own tint. Each effect calls this when it ends,
  // so the next colour in line comes back.
  if (onFraze || onCold) return an->setColor(kBlue);
  if (onPosion) return an->setColor(kGreen);
  if (isBoss || poisonType == 0) return an->resetColor();
  if (!isElite) return an->setColor(poisonType == 1 ? DEF::COLOR_ELITE_BLUE : DEF::COLOR_ELITE_GREEN);
  an->setColor(poisonType == 1 ? kBlue : kGreen);
}

// --- state entries ---------------------------------------------------------------------

void Enemy::changeStateIdle() {
  tstate = STATE_IDLE;
  restTime = 0;
  idleTime = DEF::randomInt(100, 400);
  agent.enabled = false;
  if (MyAnimator* an = ani.get()) an->playIdle();
}

void Enemy::changeStateWalk() {
  tstate = STATE_WALK_RANDOM;
  restTime = 0;
  // A half width of zero or less keeps the enemy on that axis at born.
  float ox = xx > 0 ? DEF::random(-xx, xx) : 0;
  float oz = zz > 0 ? DEF::random(-zz, zz) : 0;
  tgtPos = born + eng::Vec3(ox, 0, oz);
  agent.enabled = true;
  agent.isStopped = false;
  agent.speed = move_speed;
  agent.setDestination(tgtPos);
  if (MyAnimator* an = ani.get()) an->playWalk();
}

void Enemy::changeStateWatch() {
  tstate = STATE_WATCH;
  restTime = 0;
  const auto& points = SceneManager::caveBornPoint;
  if (!points.empty()) {
    // An index at the end of the list, or a point that is gone, leaves the previous watchPoint in
    // use.
    size_t i = size_t(DEF::randomInt(0, float(points.size())));
    if (BornPoint* bp = i < points.size() ? points[i].get() : nullptr) watchPoint = bp->node()->position();
  } else {
    watchPoint = born;
  }
  agent.enabled = true;
  agent.isStopped = false;
  agent.speed = move_speed;
  agent.setDestination(watchPoint);
  if (MyAnimator* an = ani.get()) an->playWalk();
}

void Enemy::changeStateCatch() {
  // A hit, a cry or a change of target during a freeze must not start the run animation or the
  // agent; updateCold starts the chase afterwards.
  if (onFraze) return;
  tstate = STATE_CATCH_ENEMY;
  agent.enabled = true;
  agent.isStopped = false;
  findPathDealy = 100;
  agent.speed = run_speed;
  if (MyAnimator* an = ani.get()) an->playRun();
}

void Enemy::changeStateAttack() {
  // Also the way to repeat an attack: stepAttack calls this at the end of a cycle to clear the
  // timer and the strike flag and to draw one of the two animations again.
  tstate = STATE_ATTACK;
  hadAttack = false;
  atk_delay = 0;
  agent.enabled = false;
  MyAnimator* an = ani.get();
  if (DEF::randomInt(0, 100) >= 50) {
    if (an) an->playAtk2();
  } else if (an) {
    an->playAtk1();
  }
}

void Enemy::changeStateGoBack() {
  tstate = STATE_GO_BACK;
  // Giving up heals the enemy in full and drops a chill's slower speed before the homeward speed
  // is taken from run_speed.
  hp = maxHp;
  m_atk = bakAtk;
  run_speed = bakSpd;
  goBackTime = 0;
  agent.enabled = true;
  agent.isStopped = false;
  agent.speed = kGoHomeSpeed * run_speed;
  agent.setDestination(atkPoint);
  if (MyAnimator* an = ani.get()) an->playRun();
  hadEnemy = false;
}

void Enemy::changeStateDie() {
  tstate = STATE_ON_DIE;
  deadTime = 0;
  agent.enabled = false;
  // The body leaves the crowd: its blink moves it off the mesh and back.
  if (eng::NavAgent* a = agent.nav.get()) a->setEnabled(false);
  if (MyAnimator* an = ani.get()) an->playDead();
}

// --- cries ---------------------------------------------------------------------------------

bool Enemy::cryReady(float gap) { return now() - cryTime >= gap; }

void Enemy::playCry(int id) {
  // cryTime is shared, so one enemy's cry holds back the others, each by the gap of its own kind
  // of cry: 0.6 s after the last one an idle cry may sound (0.5), an attack cry may not (0.7).
  cryTime = now();
  combat::playSound(id, node());
}

namespace {
int evenOdds(int a, int b) { return DEF::randomInt(0, 100) < 50 ? a : b; }
// Gives -1 for a family without a cry in this list, such as 2; the callers then play nothing and
// leave cryTime untouched.
int familyCry(int div) {
  switch (div) {
    case 0: case 1: case 5: return S::SOUND_ZOMBIE_IDLE;
    case 3: return S::SOUND_MOUSE_CRY;
    case 4: return evenOdds(S::SOUND_LEOPARD_CRY_1, S::SOUND_LEOPARD_CRY_2);
    case 6: return S::SOUND_TIGER_CRY;
    case 7: return S::SOUND_WOLF_CRY;
    case 8: return evenOdds(S::SOUND_TREX_CRY1, S::SOUND_TREX_CRY2);
    case 9: {
      int r = DEF::randomInt(0, 3);
      return r == 0 ? S::SOUND_RAPTOR_CRY : r == 1 ? S::SOUND_RAPTOR_CRY1 : S::SOUND_RAPTOR_CRY2;
    }
    default: return -1;
  }
}
}  // namespace

void Enemy::idleCry() {
  if (!me || DEF::randomInt(0, 100) > kIdleCryChance) return;
  if (!cryReady(kIdleCryGap)) return;
  if (!hero() || GameSession::disFromActor(node()) > kIdleCryHeroRange) return;
  int id = familyCry(me->div);
  if (id >= 0) playCry(id);
}

void Enemy::attackCry() {
  if (!me || DEF::randomInt(0, 100) > kAttackCryChance) return;
  if (!cryReady(kAttackCryGap)) return;
  int id = -1;
  // Families listed here have their own attack sounds, the rest use familyCry. Family 2 is silent
  // when idle and heard here.
  switch (me->div) {
    case 0: case 1: id = DEF::randomInt(0, 100) < 70 ? S::SOUND_ZOMBIE_IDLE : S::SOUND_ZOMBIE_ATTACK_1; break;
    case 2: id = S::SOUND_SNAKE_CRY; break;
    case 5: id = DEF::randomInt(0, 100) < 70 ? S::SOUND_ZOMBIE_ATTACK_1 : S::SOUND_ZOMBIE_ATTACK_2; break;
    default: id = familyCry(me->div); break;
  }
  if (id >= 0) playCry(id);
}

void Enemy::catchCry() {
  // Rolled on each chase frame that gets this far, hence odds per thousand.
  if (!me || DEF::randomInt(0, 1000) > kCatchCryChance) return;
  if (!cryReady(kCatchCryGap)) return;
  int id = -1;
  if (me->div == 0 || me->div == 1) id = evenOdds(S::SOUND_ZOMBIE_ATTACK_3, S::SOUND_ZOMBIE_IDLE);
  else if (me->div == 5) id = S::SOUND_ZOMBIE_IDLE;
  if (id >= 0) playCry(id);
}

// --- rewards -----------------------------------------------------------------------------------

void Enemy::deadLogic() {
  if (eng::Node* icon = mapIcon.get()) {
    // The callback holds a ref to the icon and not the enemy, so it does not read this object half
    // a second later. It looks the node up again and skips one that has left its world.
    eng::Ref<eng::Node> ref = icon;
    after(kMapIconLinger, [ref] {
      if (eng::Node* n = ref.get())
        if (n->world()) n->world()->destroy(n);
    });
  }
  if (!me) return;
  // A profile whose evolutions need no potions (`sh`) gets no potion from an
  // ordinary kill; a boss or an elite pays its potion whatever `sh` holds.
  const combat::Drop d = combat::dropFor({isBoss, isElite}, SceneManager::curCity, {lastNodrop, lastNodrop1},
                                         StoreManager::actorInfo.sh);
  if (d.pays) {
    combat::reward(position(), d.count, d.mode);
  }
  if (isBoss) {
    ActorInfo& ai = StoreManager::actorInfo;
    // cm is looked up as a row id while it does not exceed the row count: with 10 rows, 11 finds
    // no target. Killing the boss named by that row sets cmf and saves the profile at once.
    if (int(DataTableManager::killTable.size()) >= ai.cm) {
      const ModelKill* k = DataTableManager::killTable.find(ai.cm);
      if (k && k->mid == enemyId) {
        ai.cmf = true;
        StoreManager::save();
      }
    }
  }
}

FC_COMPONENT(Enemy);

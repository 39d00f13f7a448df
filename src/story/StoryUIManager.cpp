/*
 * Plays dialogs one line at a time in a talk frame and runs the hall cutscene as a step machine
 * driven from update(). A dialog enters through setStoryList(), advances in showNext() and
 * normally ends in closeTalk(), which leaves idx at the list's size; dialogOver() tests that, and
 * so cutscene steps wait for the player to read on. While no cutscene runs, update() looks for a
 * story to start instead. The steps share storyEventID and delay: a step that counts frames needs
 * delay at 0 on entry, so the step before it resets the counter. Static talkMode and storyMode
 * tell the two activities apart.
 */
#include "story/StoryUIManager.h"

#include <algorithm>
#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/MouseControl.h"
#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "hall/HallScripts.h"
#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "story/NpcDialogPanel.h"
#include "tables/ModelCity.h"
#include "ui/PopupManager.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(StoryUIManager);

namespace {
// Hall placements of the cutscene (the hall scene was laid out around them).
const eng::Vec3 kHeroPos{-53, 1.787f, -28.54f};
constexpr float kHeroYaw = -174;
const char* const kCreatureTemplate = "Prefabs/Scenes/Enemy/boss/102";
const eng::Vec3 kCreaturePos{-58.84f, 1.787f, -45.72f};
constexpr float kCreatureYaw = -108, kCreatureScale = 0.7f;
// Target scale of step 2, flatter in z than in x and y; the creature starts at a uniform 0.7.
const eng::Vec3 kCreatureGrown{3, 3, 2};
const eng::Vec3 kDrPos{-60.24f, 1.787f, -43.3f};
constexpr float kDrYaw = 150;
const eng::Vec3 kTraderPos{-56.96f, 1.787f, -47.59f};
constexpr float kTraderYaw = -50;
const char* const kAssistantTemplate = "Prefabs/Scenes/Npc/5";
const eng::Vec3 kAssistantPos{-63.92f, 1.77f, -46.76f};
constexpr float kAssistantYaw = 60;
const eng::Vec3 kExitPos{-82, 1.787f, -45};
constexpr float kAssistantSpeed = 5, kCreatureSpeed = 4.5f;

eng::Quat yaw(float deg) { return eng::Quat::euler(0, deg, 0); }

void place(eng::Node* n, eng::Vec3 p, eng::Quat r) {
  if (!n) return;
  n->setPosition(p);
  n->setRotation(r);
}

eng::AnimationPlayer* animOf(eng::Node* n) { return n ? n->getComponentInChildren<eng::AnimationPlayer>(true) : nullptr; }

// A template that fails to load is logged and gives nullptr instead of ending the cutscene. The
// steps therefore check viper, assistant and their agents before use, and the story runs on
// without the missing figure.
eng::Node* spawn(eng::World& w, const char* path, eng::Vec3 p, eng::Quat r) {
  try {
    eng::Node* n = w.instantiate(path);
    place(n, p, r);
    return n;
  } catch (const std::exception& e) {
    eng::logError("STORY", "cutscene template ", path, ": ", e.what());
    return nullptr;
  }
}

void walkTo(eng::NavAgent* a, eng::Vec3 to, float speed) {
  if (!a) return;
  a->speed = speed;
  a->setEnabled(true);
  a->setDestination(to);
}
}  // namespace

void StoryUIManager::awake() {
  inst = this;
  build();
}

void StoryUIManager::onDestroy() {
  // Clears the pointer only while it still names this object, so a late destruction does not
  // unregister a successor.
  if (inst == this) inst = nullptr;
  // The overlay is a canvas created in the world, not under this node, so a cutscene cut short has
  // to remove it here or the screen could stay dark.
  if (eng::Node* m = mask.get())
    if (m->world()) m->world()->destroy(m);
}

void StoryUIManager::build() {
  // The frame lives under the HUD's story UI when there is one, else on this node.
  eng::Node* parent = node();
  if (UIManager::inst && UIManager::inst->storyUI) parent = UIManager::inst->storyUI.get();
  eng::Node* frame = uib::rect(parent, "talkFrame", {0.5f, 0}, {1120, 210}, {0, 125});
  // Under the HUD an ancestor canvas already draws the frame; a canvas of its own is added only
  // when no ancestor has one.
  if (!parent->getComponentInParent<eng::Canvas>()) {
    auto* c = frame->addComponent<eng::Canvas>();
    c->sortOrder = 200;
    c->scaleMode = eng::CanvasScaleMode::Expand;
  }
  uib::image(frame, "image/ui/talk_frame");
  auto* trig = frame->addComponent<eng::EventTrigger>();
  trig->click.addListener([this](const eng::PointerEvent&) { clickDialog(); });
  frame->addComponent<eng::InputBinding>()->button = "Submit";  // Return or the pad's A reads on
  eng::Node* headFrame = uib::rect(frame, "headFrame", {0, 0.5f}, {170, 170}, {110, 10});
  head_ = uib::image(headFrame, "", eng::Color::white(), false);
  dialog_ = uib::label(uib::rect(frame, "dialog", {0.58f, 0.5f}, {860, 170}), "", 28, eng::TextAnchor::MiddleLeft);
  uib::image(uib::rect(frame, "next", {1, 0}, {48, 48}, {-40, 36}), "image/ui/npc_arrow", eng::Color::white(), false);
  talkFrame_ = frame;
  frame->setActive(false);
}

void StoryUIManager::showFrame(bool on) {
  talkShown = on;
  if (auto* f = talkFrame_.get()) f->setActive(on);
}

void StoryUIManager::setStoryList(const std::vector<Talk>& l) {
  if (l.empty()) return;  // nothing to say: the screen stays as it is
  idx = -1;
  t = l;
  talkMode = true;
  // The frame and the story UI are up before the first line lands in them.
  showFrame(true);
  if (UIManager::inst) UIManager::inst->gotoStoryMode();
  showNext();
}

// Steps to the next entry of t and acts on its kind: a control line ends the dialog at once
// without being displayed, a spoken line fills the frame and waits for the next tap. Running past
// the last entry closes the dialog.
void StoryUIManager::showNext() {
  ++idx;
  SoundManager::playButton();
  if (idx < int(t.size())) {
    const Talk& line = t[size_t(idx)];
    if (line.funcId == 2 || line.funcId == 3) {
      closeTalk();
      return;
    }
    if (line.funcId == 1) {
      // Unlike closeTalk(), this exit leaves idx on the control line, so dialogOver() stays false,
      // and it switches to fight mode even during storyMode. A cutscene list must not contain such
      // a line, or its step would wait forever.
      showFrame(false);
      if (UIManager::inst) UIManager::inst->gotoFightMode();
      talkMode = false;
      return;
    }
    shownHead = "image/icon/head/" + std::to_string(line.id);
    shownText = line.msg;
    if (auto* h = head_.get()) h->sprite = shownHead;
    if (auto* d = dialog_.get()) d->text = shownText;
    showFrame(true);
    // The event is saved as soon as its line appears, so quitting halfway through a dialog keeps
    // what was already shown.
    if (line.eventId >= 0) {
      StoreManager::actorInfo.storyList.push_back(line.eventId);
      StoreManager::save();
    }
    return;
  }
  const bool ghost = !t.empty() && t.front().id == NpcDialogPanel::NPC_GHOST;
  closeTalk();
  if (ghost && PopupManager::inst) PopupManager::inst->showConfirmIncDailyCave();
}

void StoryUIManager::clickDialog() {
  if (!talkMode || !talkShown) return;  // taps after the close do nothing
  showNext();
}

void StoryUIManager::closeTalk() {
  showFrame(false);
  // Between the cutscene's dialogs storyMode is still set, so the story UI stays up; endCutscene()
  // makes the switch to fight mode itself.
  if (!storyMode && UIManager::inst) UIManager::inst->gotoFightMode();
  talkMode = false;
  // Marks the dialog as over even when a control line ended it early, which is what releases a
  // waiting cutscene step.
  idx = int(t.size());
  if (HallManager::inst) HallManager::inst->refNpcStatus();
}

// --- hall cutscene ------------------------------------------------------------------------

void StoryUIManager::initEventStory() {
  using P = NpcDialogPanel;
  // The dialogs are split where the scene acts: the creature grows and stands up between the first
  // and second, and the assistant and creature leave between the second and third.
  story_1_1 = {P::line(P::NPC_ASSISTANT, 3030), P::line(P::NPC_DR, 3031), P::line(P::NPC_ASSISTANT, 3032),
               P::line(P::NPC_TRADER, 3033), P::line(P::NPC_ASSISTANT, 3034)};
  story_1_2 = {P::line(P::NPC_ASSISTANT, 3035), P::line(P::NPC_DR, 3036), P::line(P::NPC_TRADER, 3037),
               P::line(P::NPC_DR, 3038), P::line(P::NPC_ASSISTANT, 3039)};
  story_1_3 = {P::line(P::NPC_DR, 3040), P::line(P::NPC_TRADER, 3041)};
}

void StoryUIManager::doStory(int /*id*/) {
  if (storyEventID != STORY_IDLE) return;  // already running
  eng::World& w = *world();
  // Recorded and saved before the first step, so a cutscene that is interrupted still counts in
  // the profile.
  StoreManager::actorInfo.storyList.push_back(1);
  StoreManager::save();
  storyEventID = 0;
  delay = 0;
  walkTimedOut = false;
  heroWalking_ = false;
  initEventStory();
  // Must be set before the first dialog can close, since closeTalk() reads it.
  storyMode = true;
  showFrame(false);
  if (UIManager* ui = UIManager::inst) {
    ui->gotoStoryMode();
    if (eng::Node* s = ui->storyUI.get()) s->setActive(true);
  }
  // The main camera is its own follow rig here: its "zero" turn is the follow
  // view it has now, and the cutscene's turns are taken relative to that.
  if (eng::Camera* cam = GameSession::mainCamera.get()) camRest = cam->node()->localRotation;
  if (GameActor* hero = GameSession::actor.get()) {
    place(hero->node(), kHeroPos, yaw(kHeroYaw));
    if (GamePet* pet = GameSession::pet.get()) pet->node()->setPosition(hero->node()->position());
    aget = hero->node()->getComponent<eng::NavAgent>();
  } else {
    aget = nullptr;
  }
  viper = spawn(w, kCreatureTemplate, kCreaturePos, yaw(kCreatureYaw));
  if (eng::Node* v = viper.get()) {
    v->localScale = eng::Vec3{1, 1, 1} * kCreatureScale;
    agetViper = v->getComponent<eng::NavAgent>();
  }
  if (HallManager* h = HallManager::inst) {
    place(h->npcDr.get(), kDrPos, yaw(kDrYaw));
    place(h->npcTrder.get(), kTraderPos, yaw(kTraderYaw));
  }
  assistant = spawn(w, kAssistantTemplate, kAssistantPos, yaw(kAssistantYaw));
  agetAss = assistant.get() ? assistant->getComponent<eng::NavAgent>() : nullptr;
  // The black overlay of the closing fade, above the scene and below the HUD.
  eng::Node* m = uib::canvas(w, "storyMask", UIManager::kSortOrder - 1);
  uib::image(m, "", eng::Color{0, 0, 0, 0}, false);
  mask = m;
  maskAlpha = 0;
  // Needs aget and heroWalking_ as set above. Without an agent this does nothing, and the timeout
  // measured from walkStart brings the hero to dest.
  heroWalks(true);
  walkStart = eng::Time::time;
}

// With no hero it returns 0, which passes both distance checks so the cutscene goes on. While the
// path is still pending, the straight distance stands in: from kHeroPos to dest that is about
// 11.8, well above kNearPath, so step 0 does not end early.
float StoryUIManager::heroPathLeft() const {
  GameActor* hero = GameSession::actor.get();
  if (!hero) return 0;
  eng::NavAgent* a = aget.get();
  if (a && a->enabled() && a->hasPath() && !a->pathPending()) return a->remainingDistance();
  return eng::distance(hero->node()->position(), dest);
}

void StoryUIManager::heroWalks(bool on) {
  GameActor* hero = GameSession::actor.get();
  eng::NavAgent* a = aget.get();
  // The check for an unchanged state protects heroMinMove_: a second call with true would save
  // kHeldMove as the value to restore, and the controller would stay held back. It also makes
  // repeated stops harmless.
  if (!hero || !a || on == heroWalking_) return;
  heroWalking_ = on;
  // The hero's own controller settles it on the ground every frame, which the
  // agent would take as a warp: its moves are held back while the agent walks.
  auto* cc = hero->node()->getComponent<eng::CharacterController>();
  if (on) {
    if (cc) heroMinMove_ = cc->minMoveDistance, cc->minMoveDistance = kHeldMove;
    walkTo(a, dest, a->speed);
  } else {
    if (cc) cc->minMoveDistance = heroMinMove_;
    a->setEnabled(false);
  }
}

// The agent is stopped before the position is set, so it is not steering the hero while the hero
// is moved.
void StoryUIManager::placeHeroAtDest() {
  walkTimedOut = true;
  eng::log("STORY", "the hero did not reach the meeting point in time; placed there");
  heroWalks(false);
  if (GameActor* hero = GameSession::actor.get()) hero->node()->setPosition(dest);
}

void StoryUIManager::update() {
  if (storyEventID == STORY_IDLE) {
    checkTriggers();
    return;
  }
  playCutsceneStep();
}

// Picks the first story not yet seen. Boss 106 gives 106 the first time; once that is seen, or for
// a boss without a trophy such as 103, the result is 5 until 5 has been seen too, then 0.
int StoryUIManager::cityStory(int bossId) {
  constexpr int kTrophies[] = {102, 106, 110};  // bosses whose trophy the hero remarks on
  for (int b : kTrophies)
    if (bossId == b && !NpcDialogPanel::seen(b)) return b;
  return NpcDialogPanel::seen(5) ? 0 : 5;
}

void StoryUIManager::checkTriggers() {
  if (talkMode || storyMode) return;
  SceneMap* map = SceneMap::inst;
  if (!map || !map->initEnemy || !GameSession::actor) return;
  const ModelCity* city = SceneManager::curCity;
  if (introPending) {
    // Cleared on the first level that is ready, whether or not the cutscene then starts, so a
    // later visit to the hall cannot trigger it.
    introPending = false;  // only the level the cinematic leads into
    if (!city && HallManager::inst && !NpcDialogPanel::seen(1)) {
      doStory(1);
      return;
    }
  }
  if (!city) return;
  // A city's closing words come once its stage-clear reward has been taken.
  constexpr int kRewardTaken = 3;
  if (map->passState != kRewardTaken || passedMap_ == map->node()->id()) return;
  // Marked before a story is looked up, so each map is considered once even if nothing plays;
  // otherwise the check would repeat every frame while the reward state lasts.
  passedMap_ = map->node()->id();
  int bossId = 0;
  // The boss id is the number after the first comma: "7,102" gives 102. Without a comma it stays
  // 0, which matches no trophy and leaves only story 5.
  if (size_t comma = city->boss.find(','); comma != std::string::npos) bossId = std::atoi(city->boss.c_str() + comma + 1);
  if (int story = cityStory(bossId))
    if (NpcDialogPanel::inst) NpcDialogPanel::inst->gotoStory(story);
}

void StoryUIManager::playCutsceneStep() {
  // The timeout applies only while the hero walks; later steps wait for dialogs or frame counts
  // and may take as long as the player needs.
  const bool late = (storyEventID == 0 || storyEventID == 1) && eng::Time::time - walkStart > kWalkTimeout;
  if (late) placeHeroAtDest();
  switch (storyEventID) {
    case 0:
      // On a timeout control falls through to step 1, which then skips its own distance check, so
      // the first dialog opens in the same frame.
      if (late || heroPathLeft() < kNearPath) storyEventID = 1;
      if (!late) break;
      [[fallthrough]];
    case 1: {
      if (eng::Camera* cam = GameSession::mainCamera.get()) {
        eng::Node* c = cam->node();
        // The follow rig keeps its place over the hero; the view turns to the meeting.
        const eng::Vec3 to = kCreaturePos - c->position();
        // Each frame turns the view 3% of the remaining angle, fast at first and then settling.
        // The length check avoids a look direction from a zero vector.
        if (to.sqrLength() > 1e-6f) c->setRotation(eng::slerp(c->rotation(), eng::Quat::lookRotation(to), kCamBlend));
      }
      if (!late && heroPathLeft() >= kArrivedPath) break;
      heroWalks(false);
      storyEventID = 2;
      delay = 0;
      setStoryList(story_1_1);
      break;
    }
    case 2: {
      if (!dialogOver()) break;
      ++delay;
      // Closes 2% of the remaining gap per frame. After 80 frames about 20% of it is left, so x
      // has gone from 0.7 to roughly 2.54 of 3 when the creature stands up, and growth stops
      // there.
      if (eng::Node* v = viper.get()) v->localScale = eng::lerp(v->localScale, kCreatureGrown, kGrowBlend);
      if (delay < kStandUpFrame) break;
      if (eng::AnimationPlayer* an = animOf(viper.get())) {
        an->crossFade("standUp", 0.05f);
        an->crossFadeQueued("idleStandPoseAgressive", 0.1f);
      }
      storyEventID = 3;
      delay = 0;
      setStoryList(story_1_2);
      break;
    }
    case 3:
      if (!dialogOver()) break;
      // Counting starts only after the dialog has closed; the assistant sets off on the 16th
      // frame.
      if (++delay < kShortWait) break;
      delay = 0;
      walkTo(agetAss.get(), kExitPos, kAssistantSpeed);
      if (eng::AnimationPlayer* an = animOf(assistant.get())) an->crossFade("walk", 0.1f);
      storyEventID = 4;
      break;
    case 4:
      // The creature follows 16 frames after the assistant, to the same exit but slower, so it
      // stays behind.
      if (++delay < kShortWait) break;
      delay = 0;
      walkTo(agetViper.get(), kExitPos, kCreatureSpeed);
      if (eng::AnimationPlayer* an = animOf(viper.get())) {
        an->crossFade("goIdleFloorPose", 0.1f);
        an->crossFadeQueued("crawl", 0.1f);
      }
      storyEventID = 5;
      break;
    case 5:
      if (++delay <= kCrawlFrames) break;
      delay = 0;
      storyEventID = 6;
      setStoryList(story_1_3);
      break;
    case 6: {
      if (!dialogOver()) break;
      // Holds for 50 frames after the last line, then darkens by 0.02 per frame, reaching
      // kFadeFull after about 49 more.
      if (++delay <= kFadeWait) break;
      maskAlpha = std::min(1.0f, maskAlpha + kFadeStep);
      if (eng::Node* m = mask.get())
        if (auto* img = m->getComponent<eng::Image>()) img->color.a = maskAlpha;
      if (maskAlpha < kFadeFull) break;
      delay = 0;
      eng::World& w = *world();
      // The figures vanish and the hall's characters and camera go back to their places only now,
      // with the overlay almost opaque, so the player does not see the jump.
      if (eng::Node* a = assistant.get()) w.destroy(a);
      if (eng::Node* v = viper.get()) w.destroy(v);
      if (HallManager* h = HallManager::inst) {
        place(h->npcDr.get(), h->oldDrPos, h->oldDrRot);
        place(h->npcTrder.get(), h->oldTraderPos, h->oldTraderRot);
      }
      if (eng::Camera* cam = GameSession::mainCamera.get()) cam->node()->localRotation = camRest;
      storyEventID = 7;
      break;
    }
    case 7:
      maskAlpha = std::max(0.0f, maskAlpha - kFadeStep);
      if (eng::Node* m = mask.get())
        if (auto* img = m->getComponent<eng::Image>()) img->color.a = maskAlpha;
      // The overlay is removed at about a tenth of its strength instead of fading to zero, which
      // gives control back a few frames sooner.
      if (maskAlpha <= kFadeGone) endCutscene();
      break;
    default: break;
  }
}

// Undoes what doStory() took over. Setting STORY_IDLE hands update() back to checkTriggers(), and
// clearing storyMode lets those triggers fire again.
void StoryUIManager::endCutscene() {
  heroWalks(false);
  // Back to the player's camera behind the hero.
  if (GameSession::actor) combat::resetCarema(GameSession::actor->position(), true);
  if (eng::Node* m = mask.get()) world()->destroy(m);
  mask = nullptr;
  if (UIManager::inst) UIManager::inst->gotoFightMode();
  storyEventID = STORY_IDLE;
  storyMode = false;
  if (MouseControl::inst) MouseControl::inst->Reset();
}

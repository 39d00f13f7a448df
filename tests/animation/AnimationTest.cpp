/*
 * Checks how animation clips advance, fire events, blend, queue and stop writing poses when
 * unseen, with small clips built in code and a few test prefabs. Each test hands a set of clips to
 * an Animator, which plays named states, or to an AnimationPlayer, which plays clips directly,
 * then steps the world with chosen frame times. Events end up in a log on the creature's node and
 * poses in node positions, so the tests compare names, counts and coordinates. Frame times are
 * often long on purpose: results must depend on the time that has passed, not on how it was cut
 * into frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Render.h"

using namespace eng;

namespace {

// Records every animation event that reaches its node; a hook may react.
struct EventLog : Behaviour {
  std::vector<std::string> names;
  // May stay empty, in which case events are only recorded.
  std::function<void(std::string_view)> react;
  bool onAnimationEvent(std::string_view name) override {
    // Recorded before the hook runs, so an event that makes the hook switch states is still in the
    // log. The name is copied because the view need not outlive the call.
    names.emplace_back(name);
    if (react) react(name);
    return true;
  }
  int count(std::string_view name) const {
    int n = 0;
    for (auto& s : names) n += s == name;
    return n;
  }
};

AnimationClip makeClip(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {},
                       float posX = 0) {
  AnimationClip c;
  c.name = std::move(name);
  c.length = length;
  c.loop = loop;
  c.events = std::move(events);
  // A constant pose on the node itself, so blends show in localPosition.x.
  AnimationTrack t;
  // A single key at time 0 is enough for the whole clip. Different posX values let a test read the
  // blend weight from the position: halfway between 0 and 10 is 5.
  t.position = {{0, Vec3(posX, 0, 0)}};
  c.tracks.push_back(std::move(t));
  return c;
}

// States are written in the tests with -1 as their clip and get the real one here, looked up by
// the state's own name. The clips must therefore be in the set before the loop runs, and a state
// needs a clip of the same name. Without states the set suits an AnimationPlayer, which goes by
// clip names.
std::shared_ptr<AnimationSet> makeSet(std::vector<AnimationClip> clips, std::vector<AnimatorState> states = {}) {
  auto s = std::make_shared<AnimationSet>();
  s->clips = std::move(clips);
  for (auto& st : states) {
    st.clip = s->findClip(st.name);
    s->states.push_back(st);
  }
  return s;
}

}  // namespace

class AnimationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared before and after each test, so that no set loaded by one test is reused by another.
    AnimationSet::clearCache();
    node = world->createNode("Creature");
    // The log sits on the creature itself, where events from a player on the same node or on a
    // child model arrive.
    log = node->addComponent<EventLog>();
  }
  void TearDown() override {
    AnimationSet::clearCache();
    EngineTest::TearDown();
  }
  Node* node = nullptr;
  EventLog* log = nullptr;
};

// --- events ------------------------------------------------------------------

struct PassCase {
  float dt;  // frame time [s]
  friend std::ostream& operator<<(std::ostream& os, const PassCase& c) { return os << "dt " << c.dt; }
};
// Runs the same ten seconds at frame times from a fraction of an event gap up to several whole
// passes.
class AnimationEvents_OncePerPass : public AnimationTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(AnimationEvents_OncePerPass, LoopingClipFiresEachEventOncePerPassInOrderAtAnyFrameRate) {
  const float dt = GetParam().dt;
  auto* player = node->addComponent<AnimationPlayer>();
  player->setAnimationSet(makeSet({makeClip("walk", 1, true, {{0.15f, "a"}, {0.45f, "b"}, {0.8f, "c"}})}));
  // Rounding up makes the run at least 10.05 s long, so ten passes are complete at each frame
  // time: 0.1 s takes 101 frames, 6 s takes 2.
  const int n = int(std::ceil(10.05 / dt));
  frames(n, dt);
  const double total = double(n) * dt;
  // The expected names are worked out from the total time alone. With 2.5 s frames the total is
  // 12.5 s: twelve full passes give 36 names, and the events at 12.15 and 12.45 s make 38, while
  // the one at 12.8 s is not reached.
  std::vector<std::string> expected;
  for (int pass = 0; pass + 0.15 <= total; ++pass)
    for (auto [t, name] : {std::pair{0.15, "a"}, {0.45, "b"}, {0.8, "c"}})
      if (pass + t <= total) expected.emplace_back(name);
  EXPECT_EQ(log->names, expected) << "dt " << dt;
}

// In the 2.5 s and 6 s cases one frame spans several passes, so it has to fire the same events
// more than once and still in order.
INSTANTIATE_TEST_SUITE_P(FrameRates, AnimationEvents_OncePerPass,
                         ::testing::Values(PassCase{1.0f / 55}, PassCase{0.1f}, PassCase{0.3f}, PassCase{0.7f},
                                           PassCase{2.5f}, PassCase{6.0f}));

TEST_F(AnimationTest, OnceClipFiresItsEventsOnceAndHoldsTheEnd) {
  auto* anim = node->addComponent<Animator>();
  auto set = makeSet({makeClip("dead", 0.5f, false, {{0, "fall"}, {0.5f, "landed"}})}, {{"dead", -1, 1}});
  // The constant pose is replaced by a drop to y = -1, so that holding the end can be told from
  // falling back to the start.
  set->clips[0].tracks[0].position = {{0, Vec3(0, 0, 0)}, {0.5f, Vec3(0, -1, 0)}};
  anim->setAnimationSet(set);
  // With 0.2 s frames the end at 0.5 s falls inside the third frame. The event placed exactly at
  // the end must still fire, and the many frames after it must not repeat it.
  run(3.0, 0.2f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"fall", "landed"}));
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
  EXPECT_NEAR(node->localPosition.y, -1.0f, 1e-5f);
  EXPECT_EQ(anim->currentStateName(), "dead");
}

struct FadeCase {
  float dt;  // frame time [s]
  friend std::ostream& operator<<(std::ostream& os, const FadeCase& c) { return os << "dt " << c.dt; }
};
class AnimationEvents_CrossFade : public AnimationTest, public ::testing::WithParamInterface<FadeCase> {};

// The layer being faded out keeps moving but stays quiet; the restarted state
// fires from its start, so each pass's event fires exactly once.
TEST_P(AnimationEvents_CrossFade, FadedOutStateNeverFiresAndTargetFiresFromItsStart) {
  const float dt = GetParam().dt;
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("walk", 1, true, {{0.25f, "footBob1"}, {0.75f, "footBob2"}}),
                                 makeClip("run", 0.5f, true, {{0.1f, "step"}})},
                                {{"walk", -1, 1}, {"run", -1, 1}}));
  ASSERT_EQ(anim->currentStateName(), "walk");  // first state plays when enabled
  // Stops between the two events of the pass, at 0.25 and 0.75 s, so the second one is still ahead
  // when the fade begins.
  run(0.6, dt);
  EXPECT_EQ(log->count("footBob1"), 1);

  // The fade lasts 0.5 of the 1 s clip, so it is over within the next 0.6 s. In that time the new
  // pass goes from 0 to 0.6 s and fires footBob1 again.
  anim->CrossFade("walk", 0.5f);  // to the same state: restarts it
  EXPECT_TRUE(anim->isInTransition());
  run(0.6, dt);
  EXPECT_EQ(log->count("footBob1"), 2);
  EXPECT_EQ(log->count("footBob2"), 0) << "the old pass reached 0.75 s during the fade";
  EXPECT_FALSE(anim->isInTransition());

  anim->CrossFade("run", 1.0f);  // normalized by walk's 1 s length
  // The target counts as the current state from the start of the fade, not from its end.
  EXPECT_EQ(anim->currentStateName(), "run");
  // Walk was at 0.6 s, so it passes 0.75 s during this fade as well and must again stay quiet.
  run(0.6, dt);
  EXPECT_TRUE(anim->isInTransition());
  run(0.6, dt);
  EXPECT_FALSE(anim->isInTransition());
  EXPECT_EQ(log->count("footBob2"), 0);
  EXPECT_EQ(log->count("step"), 3);  // at 0.1, 0.6 and 1.1 s into run
}

// Each frame time fits into 0.6 s a whole number of times, in 33, 3 and 2 frames, so the counts do
// not hang on how a run is rounded.
INSTANTIATE_TEST_SUITE_P(FrameRates, AnimationEvents_CrossFade,
                         ::testing::Values(FadeCase{1.0f / 55}, FadeCase{0.2f}, FadeCase{0.3f}));

TEST_F(AnimationTest, HandlerThatSwitchesStateDropsTheRestOfTheFramesEvents) {
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("attack", 1, false, {{0.2f, "hit"}, {0.4f, "recover"}}),
                                 makeClip("idle", 1, true)},
                                {{"attack", -1, 1}, {"idle", -1, 1}}));
  // Both events of the attack lie inside the single 0.5 s frame. The first one leaves the state,
  // so "recover" at 0.4 s belongs to a state that is no longer playing. The hook refers to a local
  // of this test and must not be called after it returns.
  log->react = [&](std::string_view n) {
    if (n == "hit") anim->Play("idle");
  };
  frames(1, 0.5f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"hit"}));
  EXPECT_EQ(anim->currentStateName(), "idle");
}

TEST_F(AnimationTest, EventsOfAModelChildReachTheCreaturesBehaviours) {
  // The player is on the child and the log on its parent, so the event has to travel up from the
  // model.
  Node* model = world->createNode("Model");
  model->setParent(node);
  auto* anim = model->addComponent<AnimationPlayer>();
  anim->setAnimationSet(makeSet({makeClip("grenade", 1, false, {{0.5f, "throwGrenade"}})}));
  run(1.0, 0.1f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"throwGrenade"}));
}

TEST_F(AnimationTest, SpeedZeroFreezesTimeAndEvents) {
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("walk", 1, true, {{0.5f, "step"}})}, {{"walk", -1, 1}}));
  run(0.3, 0.1f);
  anim->speed = 0;
  float nt = anim->normalizedTime();
  // At normal speed these 2 s would pass the step twice.
  run(2.0, 0.1f);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), nt);
  EXPECT_TRUE(log->names.empty());
  anim->speed = 1;
  // Time goes on from 0.3 s to 0.6 s and crosses the step at 0.5 s once; the frozen 2 s are not
  // made up for.
  run(0.3, 0.1f);
  EXPECT_EQ(log->count("step"), 1);
}

// --- culling -------------------------------------------------------------------

// A main camera at the origin looking along +z, and twin creatures playing the
// same clip: one in front of the camera, one behind it.
class AnimationCulling : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    Node* cam = world->createNode("Camera");
    cam->tag = "MainCamera";
    camera = cam->addComponent<Camera>();
    node->localPosition = {0, 0, -10};  // behind the camera
    seenTwin = world->createNode("Twin");
    seenTwin->localPosition = {0, 0, 10};
    seenLog = seenTwin->addComponent<EventLog>();
  }
  // A clip that walks its child "Leg" from x 0 to 1 over each 1 s pass.
  static std::shared_ptr<AnimationSet> walkSet() {
    AnimationClip c = makeClip("walk", 1, true, {{0, "start"}, {0.3f, "a"}, {0.7f, "b"}});
    // Moving the track to a child keeps the clip from writing the creature's own position, which
    // decides whether the camera sees it.
    c.tracks[0].path = "Leg";
    c.tracks[0].position = {{0, Vec3(0, 0, 0)}, {1, Vec3(1, 0, 0)}};
    return makeSet({c}, {{"walk", -1, 1}});
  }
  Animator* animate(Node* n) {
    // The child is made before the set is assigned, so the clip's path has a node to find.
    n->createChild("Leg");
    auto* a = n->addComponent<Animator>();
    a->setAnimationSet(walkSet());
    return a;
  }
  Camera* camera = nullptr;
  Node* seenTwin = nullptr;
  EventLog* seenLog = nullptr;
};

TEST_F(AnimationCulling, UnseenPoseIsNotWrittenButTimeAndEventsStayExactAndThePoseReturnsWhenSeen) {
  Animator* hidden = animate(node);
  Animator* shown = animate(seenTwin);
  Node* leg = node->find("Leg");
  // One frame lets both animators settle whether they are seen; the frozen pose is read only after
  // that.
  frames(1);
  EXPECT_TRUE(hidden->culled());
  EXPECT_FALSE(shown->culled());
  const Vec3 frozen = leg->localPosition;
  // The version also shows a write that happens to store the same position, which comparing
  // positions would miss.
  const uint64_t version = leg->transformVersion();
  run(2.5, 0.07f);
  EXPECT_EQ(leg->localPosition, frozen) << "a culled pose is left alone";
  EXPECT_EQ(leg->transformVersion(), version) << "nothing written, so nothing for physics to resync";
  EXPECT_FLOAT_EQ(hidden->normalizedTime(), shown->normalizedTime());
  EXPECT_EQ(log->names, seenLog->names) << "events as when seen, each once";
  // Event "a" is due at 0.3, 1.3 and 2.3 s; the next would be at 3.3 s.
  EXPECT_EQ(log->count("a"), 3);

  // Turned round, the camera sees it: the next frame writes the pose of now.
  camera->node()->setEulerAngles({0, 180, 0});
  frames(1, 0.07f);
  EXPECT_FALSE(hidden->culled());
  EXPECT_TRUE(shown->culled());
  // The leg's x equals the fraction of the pass that has gone by, so a normalized time of 2.6
  // means x = 0.6. This shows the pose jumps to the present instead of resuming where it froze.
  EXPECT_NEAR(leg->localPosition.x, std::fmod(hidden->normalizedTime(), 1.0f), 1e-4f);
  EXPECT_EQ(log->names, seenLog->names);
}

TEST_F(AnimationCulling, AnyCameraThatDrawsTheLayerCountsNotOnlyTheMainOne) {
  // A preview camera (as the panels' model stages have) looking at the hidden
  // creature from behind, drawing only layer 5.
  Animator* hidden = animate(node);
  Node* stage = world->createNode("StageCamera");
  stage->localPosition = {0, 0, -20};
  auto* preview = stage->addComponent<Camera>();
  preview->cullingMask = 1u << 5;
  frames(1);
  EXPECT_TRUE(hidden->culled()) << "the preview camera does not draw layer 0";
  // Moves the creature to the layer that the preview camera draws. Neither the creature nor a
  // camera has moved, so only the layer can change the result.
  node->setLayer(5);
  frames(1);
  EXPECT_FALSE(hidden->culled());
  EXPECT_NEAR(node->find("Leg")->localPosition.x, std::fmod(hidden->normalizedTime(), 1.0f), 1e-4f);
  // The camera still exists and still points at the creature, so being enabled has to be part of
  // the test for being seen.
  preview->setEnabled(false);
  frames(1);
  EXPECT_TRUE(hidden->culled()) << "a switched-off camera sees nothing";
  world->destroy(stage);
  // Frames run on after the camera's node is destroyed, to show that culling works without it and
  // does not go on counting it.
  frames(2);
  EXPECT_TRUE(hidden->culled());
}

TEST_F(AnimationCulling, FrozenWhileCulledCatchesUpAndOptOutNeverCulls) {
  Animator* hidden = animate(node);
  run(0.5);
  hidden->speed = 0;  // frozen mid-pass while unseen
  run(0.2);
  // The time stands at about half a pass, so the leg belongs near x = 0.5, though nothing was
  // written while the creature was unseen.
  node->localPosition = {0, 0, 10};  // walks into view while frozen
  frames(1);
  EXPECT_NEAR(node->find("Leg")->localPosition.x, std::fmod(hidden->normalizedTime(), 1.0f), 1e-4f)
      << "the owed pose is written even with time frozen";

  Animator* always = animate(seenTwin);
  always->cullWhenUnseen = false;
  // Far behind the camera, where the other animators in these tests would be culled.
  seenTwin->localPosition = {0, 0, -50};
  run(0.4);
  EXPECT_FALSE(always->culled());
  EXPECT_NEAR(seenTwin->find("Leg")->localPosition.x, std::fmod(always->normalizedTime(), 1.0f), 1e-4f);

  // The margin: a model whose radius reaches into view is not culled.
  always->cullWhenUnseen = true;
  // The model is 50 units behind the camera, so a radius of 50 just reaches it, while the radius
  // of 2 set below leaves 48 units between them.
  always->cullRadius = 50;
  frames(1);
  EXPECT_FALSE(always->culled());
  always->cullRadius = 2;
  frames(1);
  EXPECT_TRUE(always->culled());
}

// --- state player --------------------------------------------------------------

TEST_F(AnimationTest, NormalizedTimeCountsPassesOfLoopsAndStopsAtOneForOnceClips) {
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("walk", 1, true, {{0.25f, "footBob1"}, {0.75f, "footBob2"}}),
                                 makeClip("wave", 1, false)},
                                {{"walk", -1, 1}, {"wave", -1, 2}}));
  // A loop keeps counting past 1, so two and a half passes read 2.5 and not 0.5.
  run(2.5, 0.1f);
  EXPECT_NEAR(anim->normalizedTime(), 2.5f, 1e-4f);

  anim->Play("wave");  // state speed 2
  // 0.25 s at speed 2 is 0.5 s of a 1 s clip. The further second below would take it to 2.5, but a
  // once clip stops at 1.
  run(0.25, 0.05f);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
  run(1.0, 0.05f);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);

  log->names.clear();
  anim->Play("walk", 0.5f);  // from half way: the first step is behind
  // Goes from 0.5 to 0.8 s and so crosses only the event at 0.75 s.
  run(0.3, 0.05f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"footBob2"}));
}

TEST_F(AnimationTest, CrossFadeBlendsPosesByFadeProgress) {
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("a", 2, true, {}, 0), makeClip("b", 2, true, {}, 10)},
                                {{"a", -1, 1}, {"b", -1, 1}}));
  frames(1, 0.1f);
  EXPECT_NEAR(node->localPosition.x, 0, 1e-5f);
  anim->CrossFade("b", 0.5f);  // 0.5 x 2 s = 1 s
  // Halfway through the fade both poses weigh the same: 0.5 x 0 + 0.5 x 10 = 5.
  run(0.5, 0.1f);
  EXPECT_NEAR(node->localPosition.x, 5, 1e-3f);
  run(0.5, 0.1f);
  EXPECT_NEAR(node->localPosition.x, 10, 1e-5f);
  EXPECT_FALSE(anim->isInTransition());
}

TEST_F(AnimationTest, UnknownStateIsLoggedAndIgnored) {
  auto* anim = node->addComponent<Animator>();
  anim->setAnimationSet(makeSet({makeClip("idle", 1, true)}, {{"idle", -1, 1}}));
  // Must exist before the call whose message it is to catch.
  LogCapture cap;
  anim->CrossFade("fly", 0.2f);
  EXPECT_EQ(anim->currentStateName(), "idle");
  EXPECT_TRUE(cap.contains("has no state 'fly' (clips: idle)"));
}

// --- clip player ------------------------------------------------------------------

TEST_F(AnimationTest, QueuedClipStartsWhenTheOnceClipEnds) {
  auto* p = node->addComponent<AnimationPlayer>();
  p->setAnimationSet(makeSet({makeClip("takeoff", 0.5f, false, {{0.5f, "liftoff"}}),
                              makeClip("fly", 1, true, {{0.5f, "flap"}})}));
  p->play("takeoff");
  // Queuing changes nothing yet: the running clip goes on and the new one counts as queued, not as
  // playing.
  p->crossFadeQueued("fly", 0.15f);
  EXPECT_TRUE(p->isPlaying("takeoff"));
  EXPECT_FALSE(p->isPlaying("fly"));
  EXPECT_TRUE(p->isQueued("fly"));
  run(0.4, 0.1f);
  EXPECT_EQ(p->currentClipName(), "takeoff");
  // Reaches 0.6 s, past the end of the takeoff at 0.5 s.
  run(0.2, 0.1f);
  EXPECT_EQ(p->currentClipName(), "fly");
  EXPECT_TRUE(p->isPlaying("fly"));
  EXPECT_FALSE(p->isPlaying("takeoff"));
  EXPECT_EQ(p->queuedCount(), 0u);
  // Fly has played for at most 0.7 s by the end of this run, which takes it past its flap at 0.5 s
  // and well short of the next at 1.5 s.
  run(0.6, 0.1f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"liftoff", "flap"}));
}

TEST_F(AnimationTest, QueuedClipAfterALoopWaitsForTheEndOfThePass) {
  auto* p = node->addComponent<AnimationPlayer>();
  p->setAnimationSet(makeSet({makeClip("fly", 1, true, {{0.5f, "flap"}}), makeClip("land", 1, false)}));
  ASSERT_EQ(p->currentClipName(), "fly");  // first clip plays automatically
  run(0.3, 0.1f);
  p->crossFadeQueued("land", 0.1f);
  // Time is now 0.9 s, still inside the first pass, and the 0.2 s that follow cross its end at 1.0
  // s. A loop has no end of its own, so the end of the pass is where the queued clip takes over.
  run(0.6, 0.1f);
  EXPECT_EQ(p->currentClipName(), "fly");
  run(0.2, 0.1f);
  EXPECT_EQ(p->currentClipName(), "land");
  run(1.0, 0.1f);
  // The loop must not enter a second pass behind the new clip, as its flap would then sound again.
  EXPECT_EQ(log->count("flap"), 1);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(AnimationTest, LongFrameEndsTheLoopAtItsPassAndStartsTheQueuedClipWithoutItsNextEvents) {
  auto* p = node->addComponent<AnimationPlayer>();
  p->setAnimationSet(makeSet({makeClip("fly", 1, true, {{0.1f, "tick"}, {0.5f, "flap"}}),
                              makeClip("land", 1, false, {{0, "touch"}})}));
  frames(1, 0.3f);
  p->crossFadeQueued("land", 0.1f);
  // One frame has to be split here: the flap at 0.5 s still fires, the loop stops at 1.0 s, and
  // the remaining 0.3 s bring no more events of fly.
  frames(1, 1.0f);  // 0.3 -> 1.3 s: the pass ends at 1.0
  EXPECT_EQ(p->currentClipName(), "land");
  frames(1, 0.1f);
  EXPECT_EQ(log->names, (std::vector<std::string>{"tick", "flap", "touch"}))
      << "the tick at 1.1 s belongs to a pass that never plays";
  p->crossFade("fly", 0.1f);  // the queue is empty: fly loops on again
  // Two more seconds show that the loop was cut only for the queued clip and is not turned into a
  // once clip for good.
  run(2.0, 0.1f);
  EXPECT_TRUE(p->isPlaying("fly"));
}

TEST_F(AnimationTest, ClipSpeedIsKeptAcrossPlaysAndCrossFadeKeepsACurrentClip) {
  auto* p = node->addComponent<AnimationPlayer>();
  p->setAnimationSet(makeSet({makeClip("run", 1, true, {{0.5f, "step"}}), makeClip("idle", 1, true)}));
  // Set while the clip is not playing, and meant to last through the play of another clip below.
  p->setSpeed("run", 2);
  p->play("idle");
  p->crossFade("run", 0.2f);
  // 2 s at speed 2 are four passes of the 1 s clip, with one step in each.
  run(2.0, 0.05f);
  EXPECT_EQ(log->count("step"), 4);
  p->crossFade("run", 0.2f);  // already current: keeps playing, no restart
  // The 0.2 s fade from idle ended long ago, so a fade in progress here could only have been
  // started by the second call.
  EXPECT_FALSE(p->mixer().fading());
  // An unknown clip is reported by the return value.
  EXPECT_FALSE(p->crossFade("swim"));
}

// --- data ----------------------------------------------------------------------

TEST_F(AnimationTest, TemplateDeclaresStatesFromASetFileAndInlineClips) {
  Node* n = world->instantiate("Prefabs/Test/animated");
  auto* a = n->getComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->currentStateName(), "walk");  // defaultState
  EXPECT_TRUE(a->hasState("idle"));
  EXPECT_TRUE(a->hasState("hello"));
  Node* body = n->find("Body");
  Node* arm = n->find("Body/Arm");
  run(0.5, 0.05f);
  EXPECT_NEAR(body->localPosition.y, 1.0f, 1e-3f);

  // The state and its clip have different names here, unlike in the sets built by makeSet, so the
  // clip has to come from the template's own data.
  a->Play("hello");  // clip "wave" at speed 2
  // 0.25 s at speed 2 puts the clip at 0.5 s, the moment the rotation below is checked for.
  run(0.25, 0.05f);
  EXPECT_NEAR(arm->localRotation.eulerAngles().y, 45.0f, 0.05f);
  EXPECT_NEAR(arm->localPosition.x, 0.5f, 1e-6f);  // not animated: untouched
  EXPECT_FLOAT_EQ(a->currentLength(), 1.0f);
}

// A prefab whose animation data is broken, with a part of the message its load must give.
struct BadSetCase {
  const char* path;
  const char* message;
  friend std::ostream& operator<<(std::ostream& os, const BadSetCase& c) { return os << c.path; }
};
class AnimationData_Errors : public AnimationTest, public ::testing::WithParamInterface<BadSetCase> {};

TEST_P(AnimationData_Errors, BadSetStopsTheLoadNamingFileAndFix) {
  const auto& c = GetParam();
  try {
    world->instantiate(c.path);
    // Reached only if the load succeeds. FAIL records the failure and leaves the test, so the
    // handler below sees just the errors of the load.
    FAIL() << "no error for " << c.path;
  } catch (const std::exception& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
    // The file name is taken from the prefab path: "Prefabs/Test/anim_badkeys" gives
    // "anim_badkeys.json". Each broken file must therefore be named like its prefab.
    std::string file = std::string(c.path).substr(std::string("Prefabs/Test/").size()) + ".json";
    EXPECT_NE(what.find(file), std::string::npos) << what;
  }
}

// The cases cover a key list of 7 numbers, which does not divide into groups of 4, a state that
// refers to a missing clip, and keys out of time order.
INSTANTIATE_TEST_SUITE_P(
    Files, AnimationData_Errors,
    ::testing::Values(BadSetCase{"Prefabs/Test/anim_badkeys", "expected groups of 4 numbers (time, x, y, z), got 7"},
                      BadSetCase{"Prefabs/Test/anim_badstate", "plays clip 'leap', which does not exist (clips: hop)"},
                      BadSetCase{"Prefabs/Test/anim_badorder", "key times must increase"}));

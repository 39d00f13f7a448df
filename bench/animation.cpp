// Cost of animation sampling: 200 creatures, each an Animator over a rig of 8
// child nodes (position and slerped rotation tracks of 5 keys), walking and
// running with footstep events; with no fades, and with a quarter of them in a
// cross-fade at any time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace {

// Sits on the animated root and takes the footstep events of the clips, so a sampled frame
// includes delivering them to a behaviour.
struct Feet : eng::Behaviour {
  int steps = 0;
  bool onAnimationEvent(std::string_view) override {
    ++steps;
    return true;
  }
};

// Paths are relative to the node that holds the Animator and must match the children the benchmark
// creates, name for name.
const char* kBones[] = {"Body", "Body/Head", "Body/ArmL", "Body/ArmR", "Body/LegL", "Body/LegR", "Body/LegL/Foot",
                        "Body/LegR/Foot"};

// Builds a looping clip with one track per bone and five evenly spaced keys. The sign flips from
// key to key, so keys 0 and 4 are equal and the loop closes without a jump. The factor 1 + b % 3
// varies the swing between bones: in "walk" (swing 20) ArmL is bone 2, so its keys alternate
// between -60 and 60 degrees.
eng::AnimationClip rigClip(const std::string& name, float length, float swing) {
  eng::AnimationClip c;
  c.name = name;
  c.length = length;
  c.loop = true;
  int b = 0;
  for (const char* path : kBones) {
    eng::AnimationTrack t;
    t.path = path;
    for (int k = 0; k <= 4; ++k) {
      float time = length * float(k) / 4;
      float s = (k % 2 ? 1.0f : -1.0f) * swing * float(1 + b % 3);
      // Dividing by swing cancels it again, so the bob is 0.05, 0.10 or 0.15 in every clip,
      // however wide the rotation. A swing of 0 would make this 0 / 0.
      t.position.push_back({time, eng::Vec3(0, 0.05f * s / swing, 0)});
      t.rotation.push_back({time, eng::Quat::euler(s, 0.2f * s, 0)});
    }
    c.tracks.push_back(std::move(t));
    ++b;
  }
  c.events = {{length * 0.25f, "footBob1"}, {length * 0.75f, "footBob2"}};
  return c;
}

std::shared_ptr<const eng::AnimationSet> rigSet() {
  auto s = std::make_shared<eng::AnimationSet>();
  s->clips = {rigClip("idle", 2.0f, 3), rigClip("walk", 1.0f, 20), rigClip("run", 0.6f, 35)};
  // The number after each name is the position of its clip in the list above, so the two lists
  // must keep the same order.
  s->states = {{"idle", 0, 1}, {"walk", 1, 1}, {"run", 2, 1.2f}};
  return s;
}

void BM_Sample200AnimatedCreatures(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::Time::reset();
  eng::World w;
  auto set = rigSet();
  std::vector<eng::Animator*> animators;
  for (int i = 0; i < 200; ++i) {
    eng::Node* root = w.createNode("Creature" + std::to_string(i));
    eng::Node* body = root->createChild("Body");
    body->createChild("Head");
    body->createChild("ArmL");
    body->createChild("ArmR");
    body->createChild("LegL")->createChild("Foot");
    body->createChild("LegR")->createChild("Foot");
    root->addComponent<Feet>();
    auto* a = root->addComponent<eng::Animator>();
    a->setAnimationSet(set);
    // Odd creatures walk and even ones run, with seven different start offsets, so their keys and
    // footsteps do not all fall on the same frame.
    a->Play(i % 2 ? "walk" : "run", float(i % 7) / 7);
    animators.push_back(a);
  }
  int64_t frame = 0;
  for (auto _ : state) {
    // Every frame range(0) creatures change state (3: about a quarter mid-fade).
    for (int k = 0; k < state.range(0); ++k) {
      // Moves on three creatures a frame and wraps at 200: frame 66 picks 198, 199 and 0. With an
      // argument of 3 no creature is picked twice in a frame, and each comes round again after
      // about 67 frames.
      auto* a = animators[size_t((frame * 3 + k) % 200)];
      a->CrossFade((frame + k) % 3 == 0 ? "idle" : (frame + k) % 3 == 1 ? "walk" : "run", 0.2f);
    }
    w.step(1.0f / 55);
    ++frame;
  }
  state.counters["creatures"] = 200;
  state.counters["bones"] = 200.0 * 8;
}
BENCHMARK(BM_Sample200AnimatedCreatures)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

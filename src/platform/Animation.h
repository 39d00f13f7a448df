#pragma once
// Keyframe animation: clips of tracks on child nodes, a state-machine player
// (Animator) and a clip player (AnimationPlayer). Both are sampled, and their
// events fired, in Phase::Animation of the frame (after update and timed
// routines, before lateUpdate), with the frame's scaled game time.
//
// ---------------------------------------------------------------------------
// Data format (JSON). An animation set is an object with "clips" and,
// for the state machine, "states":
//
//   {
//     "clips": [
//       { "name": "run", "length": 0.8, "loop": true,
//         "tracks": [
//           { "path": "Body/LegL",                      // below the animated node ("" = the node)
//             "position": [0, 0, 0.5, 0,   0.4, 0, 0.6, 0.1],   // groups of 4: t, x, y, z (wu)
//             "rotation": [0, 30, 0, 0,    0.4, -30, 0, 0],     // groups of 4: t, euler x, y, z (deg)
//             "scale":    [0, 1, 1, 1] }                        // groups of 4: t, x, y, z
//         ],
//         "events": [ { "time": 0.2, "name": "footBob1" }, { "time": 0.6, "name": "footBob2" } ] }
//     ],
//     "states": [ { "name": "run", "clip": "run", "speed": 1.2 } ],
//     "defaultState": "idle"
//   }
//
// - "length" [s, >= 0] defaults to the last key time; "loop" defaults to false
//   (the clip plays once and holds its last pose).
// - Keys of one channel must be in increasing time order. Between keys
//   positions and scales are linear, rotations are spherical (slerp, shortest
//   arc); before the first key and after the last one the end key holds.
// - A state without "clip" uses the clip of its own name; "speed" [>= 0]
//   defaults to 1. A name that is no state but a clip acts as a state of speed 1.
// - "defaultState" (or else the first state, or else the first clip) plays
//   when the Animator is enabled.
//
// Where a set lives: inline in an "Animator" or "AnimationPlayer" component of
// a template ({"type": "Animator", "clips": [...], "states": [...]}), or in a
// file referenced by resource path ({"type": "Animator", "set": "Prefabs/Hero/hero_1"},
// the file assets/prefabs/Hero/hero_1.json holding the object above). Both may
// be given: the inline clips and states are added after those of the file.
// Both components read "speed" (global playback speed [>= 0], default 1),
// "cullWhenUnseen" (default true) and "cullRadius" (wu, default 2; see Culling);
// AnimationPlayer also reads "playAutomatically" (default true: plays its first clip).
//
// ---------------------------------------------------------------------------
// Events. An event fires once each time playback passes its time: when the
// clip starts (an event at time 0), on each pass of a looping clip, also when
// one frame spans several events or several loops (fired in time order, at
// most kMaxPassesPerFrame passes per frame). Only the current clip or state
// fires events; layers being faded out keep moving but fire nothing, so a
// cross-fade never fires an event twice (also a cross-fade to the state that
// is already playing: the old pass goes quiet, the restarted one fires from 0).
// If a handler starts another clip or state on the same player, the rest of
// that player's events of the frame are dropped (they belonged to the pass
// the game left).
//
// Culling. A player whose node no camera can see (outside the view of every
// enabled camera of its world that draws the node's layer, the model's sphere
// grown by AnimationSystem::kCullMargin) does not write its pose: time,
// fades and events go on exactly as when seen, and the pose catches up in the
// first frame it is seen again. UI nodes (under a RectTransform) and players
// with cullWhenUnseen off always write their pose; so does every player of a
// world without a camera.
//
// An event calls Behaviour::onAnimationEvent(name) on every active behaviour
// of the animated node; when none of them returns true it goes on to the
// parent node, and so on up to the root (so a model child's events reach the
// creature's controller). An event nobody handles is logged once per name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

class Camera;
class Fields;
class World;

struct AnimationEvent {
  float time = 0;      ///< [s, 0..clip length]
  std::string name;    ///< handler name passed to onAnimationEvent
};

struct Vec3Key {
  float time;  ///< [s]
  Vec3 value;
};
struct QuatKey {
  float time;  ///< [s]
  Quat value;
};

/// Keyframes for one node, by path relative to the animated node.
struct AnimationTrack {
  std::string path;
  std::vector<Vec3Key> position;  ///< local position [wu]; empty = not animated
  std::vector<QuatKey> rotation;  ///< local rotation; empty = not animated
  std::vector<Vec3Key> scale;     ///< local scale; empty = not animated

  static Vec3 sample(const std::vector<Vec3Key>& keys, float t);
  static Quat sample(const std::vector<QuatKey>& keys, float t);
};

struct AnimationClip {
  std::string name;
  float length = 0;  ///< [s, >= 0]
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  ///< sorted by time
};

struct AnimatorState {
  std::string name;
  int clip = -1;      ///< index into AnimationSet::clips
  float speed = 1;    ///< [>= 0]
};

/// Clips and states, shared (read-only) by every player that uses them.
class AnimationSet {
 public:
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::string defaultState;

  int findClip(std::string_view name) const;
  int findState(std::string_view name) const;
  /// Adds the clips and states of `f` ("clips", "states", "defaultState");
  /// throws DataError naming the field on bad data.
  void read(const Fields& f);
  /// The set in the template file at resource path (cached until clearCache).
  /// Throws ResourceError / DataError.
  static std::shared_ptr<const AnimationSet> load(std::string_view path);
  static void clearCache();
};

/// Playback shared by both players: layers of clip instances with weights,
/// cross-fades, sampling onto the bound nodes and event collection.
class AnimationMixer {
 public:
  static constexpr int kMaxLayers = 4;
  static constexpr int kMaxPassesPerFrame = 64;

  struct Layer {
    int clip = -1;
    int state = -1;       ///< Animator state index, or -1
    double time = 0;      ///< [s] unwrapped clip time (loops keep counting)
    float speed = 1;      ///< clip or state speed [>= 0]
    float startWeight = 1;///< weight when the current fade began
    bool finished = false;///< a once clip reached its end (or the layer reached endAt)
    double endAt = -1;    ///< [s] unwrapped time at which the layer ends (-1: by its clip);
                          ///< ends a looping clip's pass for a queued successor
    bool fresh = true;    ///< events at time 0 are still due
  };

  void setSet(std::shared_ptr<const AnimationSet> set);
  const std::shared_ptr<const AnimationSet>& set() const { return set_; }
  /// Starts `clip` at once, dropping every other layer.
  void play(int clip, int state, float speed, double startTime);
  /// Fades to `clip` over `seconds` [>= 0; 0 = play].
  void crossFade(int clip, int state, float speed, float seconds, double startTime);
  void stop();
  /// Advances by dt [s] scaled by `globalSpeed`, samples onto `root`'s subtree
  /// and appends the current layer's events to `out`.
  /// With samplePose false the pose is left as it is (culled) and owed to the
  /// next advance that samples.
  void advance(Node* root, float dt, float globalSpeed, std::vector<const AnimationEvent*>& out,
               bool samplePose = true);
  /// Samples the current weights at the current times (no time change).
  void sample(Node* root);

  bool hasCurrent() const { return !layers_.empty(); }
  const Layer* current() const { return layers_.empty() ? nullptr : &layers_.back(); }
  Layer* current() { return layers_.empty() ? nullptr : &layers_.back(); }
  const std::vector<Layer>& layers() const { return layers_; }
  std::vector<Layer>& layers() { return layers_; }
  bool fading() const { return fadeDuration_ > 0 && fadeProgress_ < 1; }
  float fadeProgress() const { return fadeProgress_; }
  /// Increments on every play/crossFade/stop (used to drop stale events).
  uint64_t generation() const { return generation_; }
  /// Local time of a layer wrapped into [0, length].
  float localTime(const Layer& l) const;
  float layerWeight(size_t i) const;

 private:
  struct Slot {
    Ref<Node> node;
    Vec3 pos, scl;
    Quat rot;
    float wPos = 0, wRot = 0, wScl = 0;
  };
  void bind(Node* root, int clip);
  std::shared_ptr<const AnimationSet> set_;
  std::vector<Layer> layers_;  // back() is current
  float fadeDuration_ = 0, fadeProgress_ = 1;
  uint64_t generation_ = 0;
  bool poseOwed_ = false;  // an advance skipped its sampling (culled)
  // Bindings: per clip, per track, a slot index (-1 when the node is missing).
  Node* boundRoot_ = nullptr;
  std::vector<std::vector<int>> binding_;
  std::vector<char> bound_;
  std::vector<Slot> slots_;
};

/// Base of both players: registers with the world's animation phase while
/// enabled and dispatches events.
class AnimationComponent : public Component {
 public:
  /// Global playback speed [>= 0]; 0 freezes time, fades and events.
  float speed = 1;
  /// Leave the pose unwritten while no camera sees the node (see Culling).
  bool cullWhenUnseen = true;
  /// Radius of the animated model round its node [wu, >= 0; times the node's
  /// largest scale] for the view test.
  float cullRadius = 2;
  /// The last tick left the pose unwritten.
  bool culled() const { return culled_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Replaces the clips and states (e.g. a different animation set per gun);
  /// stops playback.
  void setAnimationSet(std::shared_ptr<const AnimationSet> set);
  /// setAnimationSet(AnimationSet::load(path)); logs and keeps the old set on error.
  bool loadAnimationSet(std::string_view path);
  const AnimationSet* animationSet() const { return mixer_.set().get(); }
  AnimationMixer& mixer() { return mixer_; }
  const AnimationMixer& mixer() const { return mixer_; }

  /// One frame: advance, sample (unless `seen` is false and the player may
  /// be culled), fire events (called by the animation phase).
  void tick(float dt, bool seen = true);

  /// Read by the template reader ("set", "clips", "states", "defaultState").
  void readSet(const Fields& f);

 protected:
  virtual void onEnabledFirst() {}
  virtual void afterAdvance() {}
  void dispatch(const std::vector<const AnimationEvent*>& events);
  AnimationMixer mixer_;

 private:
  friend class AnimationSystem;
  bool culled_ = false;
  bool inUi_ = false;  // under a RectTransform (checked when enabled)
};

/// State-machine player: named states, each a clip and a speed.
class Animator : public AnimationComponent {
 public:
  /// Starts `state` at once from normalizedTime [0..1] (restarts it when current).
  void Play(std::string_view state, float normalizedTime = 0);
  /// Fades to `state` over normalizedDuration [>= 0] times the length of the
  /// current state's clip (the target's when nothing plays); restarts it when current.
  void CrossFade(std::string_view state, float normalizedDuration);
  /// Fades to `state` over `seconds` [s, >= 0]; restarts it when current.
  void CrossFadeInFixedTime(std::string_view state, float seconds);

  /// Name of the current state (the target of a running fade); empty when none.
  const std::string& currentStateName() const;
  /// True when the current state is `name`.
  bool isName(std::string_view name) const { return currentStateName() == name; }
  bool isInTransition() const { return mixer_.fading(); }
  /// Time in the current state as a fraction of its clip length: the integer
  /// part counts completed passes of a looping clip; a once clip stops at 1.
  float normalizedTime() const;
  /// Length of the current state's clip [s] (0 when none).
  float currentLength() const;
  bool hasState(std::string_view name) const;

 protected:
  void onEnabledFirst() override;

 private:
  bool resolve(std::string_view state, int& clip, int& stateIdx, float& stateSpeed) const;
};

/// Clip player: play, cross-fade, queue, per-clip speed.
class AnimationPlayer : public AnimationComponent {
 public:
  bool playAutomatically = true;

  /// Starts clip `name` at once from its beginning, clearing the queue. False when unknown.
  bool play(std::string_view name);
  /// Fades to `name` over `seconds` [s, >= 0], clearing the queue; a clip that
  /// is already current keeps playing (no restart).
  bool crossFade(std::string_view name, float seconds = 0.3f);
  /// Fades to `name` over `seconds` once the current clip ends (a looping
  /// clip: at the end of the pass it is in; its events past that end do not
  /// fire); plays at once when nothing plays. A queued looping clip with more
  /// queued behind it plays one pass.
  bool crossFadeQueued(std::string_view name, float seconds = 0.3f);
  bool playQueued(std::string_view name) { return crossFadeQueued(name, 0); }
  void stop();
  /// True while `name` is the current clip and has not ended (a once clip that
  /// reached its end is no longer playing). A queued clip is not playing yet.
  bool isPlaying(std::string_view name) const;
  /// True while `name` waits in the queue.
  bool isQueued(std::string_view name) const;
  /// True while anything plays.
  bool isPlaying() const;
  /// Speed of one clip [>= 0], kept across plays.
  void setSpeed(std::string_view name, float clipSpeed);
  float clipSpeed(std::string_view name) const;
  /// Name of the current clip (empty when none).
  const std::string& currentClipName() const;
  size_t queuedCount() const { return queue_.size(); }

 protected:
  void onEnabledFirst() override;
  void afterAdvance() override;

 private:
  struct Queued {
    int clip;
    float fade;
  };
  float speedOf(int clip) const;
  std::vector<Queued> queue_;
  void clearQueue();
  std::vector<std::pair<std::string, float>> clipSpeeds_;
};

/// The animation phase of one world: every enabled player, ticked in enable order.
class AnimationSystem {
 public:
  /// Added to every player's cullRadius: the camera may still move before
  /// the frame is drawn (it follows the hero in lateUpdate) [wu].
  static constexpr float kCullMargin = 2;
  /// The system of `w`, created (and hooked into Phase::Animation) on first use.
  static AnimationSystem& of(World& w);
  /// The system of `w` when one exists.
  static AnimationSystem* find(World& w);
  void add(AnimationComponent* c);
  void remove(AnimationComponent* c);
  void tick(float dt);
  size_t count() const;

 private:
  std::vector<AnimationComponent*> players_;
  bool dirty_ = false;
  World* world_ = nullptr;
  struct View {
    Frustum frustum;
    uint32_t mask;  // the camera's cullingMask
  };
  std::vector<View> views_;
};

}  // namespace eng

/*
 * Reads keyframe clips from JSON, plays them as weighted layers and writes the blended pose to the
 * local transforms of nodes. An AnimationSystem, one per world, ticks its registered components
 * from the world's animation hook; a tick advances the component's mixer, starts queued clips and
 * then delivers the events that were passed. Layers, states and queue entries refer to clips by
 * index, so an index is good only for the set it was looked up in. Sets are shared read-only
 * between players, while layers, fades and node bindings belong to each player's own mixer.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"

using Json = nlohmann::ordered_json;

namespace eng {
namespace {

// Messages that would repeat every frame are logged once per text.
void logOnce(LogLevel level, const std::string& text) {
  // The whole text is the key and the level plays no part, so callers put node and clip names into
  // it to get one message per culprit.
  static std::set<std::string> seen;
  if (!seen.insert(text).second) return;
  writeLog(level, "ANIM", text);
}

std::string nodeName(const Node* n) { return n ? n->name : std::string("?"); }

// Turns a flat number list into keys, so 8 numbers give 2 keys. A missing field gives no keys,
// which means "not animated", while a field that is present but empty is an error.
template <class K, class Make>
std::vector<K> readKeys(const Fields& t, const char* key, Make make) {
  std::vector<K> out;
  if (!t.has(key)) return out;
  std::vector<float> v = t.getFloats(key);
  if (v.empty() || v.size() % 4 != 0)
    t.fail(key, "expected groups of 4 numbers (time, x, y, z), got " + std::to_string(v.size()) + " numbers");
  for (size_t i = 0; i < v.size(); i += 4) {
    float time = v[i];
    if (time < 0) t.fail(key, "key " + std::to_string(i / 4) + " has a negative time");
    // Times must rise strictly: AnimationTrack::sample divides by the gap between neighbouring
    // keys, and two equal times would make that gap zero.
    if (!out.empty() && time <= out.back().time)
      t.fail(key, "key times must increase (key " + std::to_string(i / 4) + " at " + std::to_string(time) +
                      " s follows one at " + std::to_string(out.back().time) + " s)");
    out.push_back(K{time, make(v[i + 1], v[i + 2], v[i + 3])});
  }
  return out;
}

// Index of the last key with time <= t (keys non-empty), found by binary search.
template <class K>
size_t keyBefore(const std::vector<K>& keys, float t) {
  // upper_bound finds the first key later than t, and the one before it is the answer. With keys
  // at 0, 0.5 and 1 and t = 0.5 it points at index 2, so the result is 1. A t before the first key
  // gives 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

std::string clipNames(const AnimationSet& s) {
  std::string out;
  for (auto& c : s.clips) out += (out.empty() ? "" : ", ") + c.name;
  return out.empty() ? "none" : out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tracks and clips

Vec3 AnimationTrack::sample(const std::vector<Vec3Key>& keys, float t) {
  // Needs at least one key. The two end checks also guarantee that t lies strictly before the last
  // key below, so keys[i + 1] exists. With keys at 0 and 0.4 s, t = 0.1 blends a quarter of the
  // way.
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  size_t i = keyBefore(keys, t);
  const auto& a = keys[i];
  const auto& b = keys[i + 1];
  return lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

// Brackets t exactly as the vector version does and has the same need for at least one key; only
// the blend differs, since rotations go through slerpFast.
Quat AnimationTrack::sample(const std::vector<QuatKey>& keys, float t) {
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  size_t i = keyBefore(keys, t);
  const auto& a = keys[i];
  const auto& b = keys[i + 1];
  return slerpFast(a.value, b.value, (t - a.time) / (b.time - a.time));
}

int AnimationSet::findClip(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return int(i);
  return -1;
}

int AnimationSet::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// Clips are read before states because a state stores its clip as an index, found by name among
// those already in the set. Calling this on a filled set merges into it: an entry with a known
// name is overwritten in its old place, which keeps the indexes held by existing states valid.
void AnimationSet::read(const Fields& f) {
  for (size_t i = 0, n = f.count("clips"); i < n; ++i) {
    Fields c = f.at("clips", i);
    AnimationClip clip;
    clip.name = c.getString("name");
    if (clip.name.empty()) f.fail("clips", "clip " + std::to_string(i) + " needs a \"name\"");
    clip.loop = c.getBool("loop", false);
    // Collects the latest key time over all channels of all tracks. Together with the latest event
    // it gives the default length: a last key at 0.6 s and an event at 0.8 s make a clip of 0.8 s.
    float lastKey = 0;
    for (size_t k = 0, nt = c.count("tracks"); k < nt; ++k) {
      Fields t = c.at("tracks", k);
      AnimationTrack tr;
      tr.path = t.getString("path");
      tr.position = readKeys<Vec3Key>(t, "position", [](float x, float y, float z) { return Vec3(x, y, z); });
      tr.rotation = readKeys<QuatKey>(t, "rotation", [](float x, float y, float z) { return Quat::euler(x, y, z); });
      tr.scale = readKeys<Vec3Key>(t, "scale", [](float x, float y, float z) { return Vec3(x, y, z); });
      for (auto* keys : {&tr.position, &tr.scale})
        if (!keys->empty()) lastKey = std::max(lastKey, keys->back().time);
      if (!tr.rotation.empty()) lastKey = std::max(lastKey, tr.rotation.back().time);
      clip.tracks.push_back(std::move(tr));
    }
    for (size_t k = 0, ne = c.count("events"); k < ne; ++k) {
      Fields e = c.at("events", k);
      AnimationEvent ev;
      ev.time = e.getFloat("time", 0);
      ev.name = e.getString("name");
      if (ev.name.empty()) c.fail("events", "event " + std::to_string(k) + " needs a \"name\"");
      if (ev.time < 0) c.fail("events", "event '" + ev.name + "' has a negative time");
      clip.events.push_back(std::move(ev));
    }
    float lastEvent = 0;
    for (auto& e : clip.events) lastEvent = std::max(lastEvent, e.time);
    clip.length = c.getFloat("length", std::max(lastKey, lastEvent));
    if (clip.length < 0) c.fail("length", "must be 0 or more seconds");
    // The small tolerance lets an event sit at the very end of the clip despite float rounding.
    for (auto& e : clip.events)
      if (e.time > clip.length + 1e-6f)
        c.fail("events", "event '" + e.name + "' at " + std::to_string(e.time) + " s lies beyond the clip length " +
                             std::to_string(clip.length) + " s (raise \"length\" or move the event)");
    // The mixer walks this list in order when it collects events, so sorting here is what makes
    // them fire in time order. The stable sort keeps events of equal time in the order of the
    // data.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // A later clip of the same name replaces the earlier one (inline over file).
    if (int old = findClip(clip.name); old >= 0) clips[size_t(old)] = std::move(clip);
    else clips.push_back(std::move(clip));
  }
  for (size_t i = 0, n = f.count("states"); i < n; ++i) {
    Fields s = f.at("states", i);
    AnimatorState st;
    st.name = s.getString("name");
    if (st.name.empty()) f.fail("states", "state " + std::to_string(i) + " needs a \"name\"");
    // A state that names no clip plays the one with its own name, so {"name": "run"} is enough
    // when a clip "run" exists. The lookup covers the whole set, including clips that were there
    // before this read.
    std::string clipName = s.getString("clip", st.name);
    st.clip = findClip(clipName);
    if (st.clip < 0)
      s.fail("clip", "state '" + st.name + "' plays clip '" + clipName + "', which does not exist (clips: " +
                         clipNames(*this) + ")");
    st.speed = s.getFloat("speed", 1);
    if (st.speed < 0) s.fail("speed", "must be 0 or more");
    if (int old = findState(st.name); old >= 0) states[size_t(old)] = std::move(st);
    else states.push_back(std::move(st));
  }
  // Checked last, so that it can name a state or clip added by this same read.
  if (f.has("defaultState")) {
    defaultState = f.getString("defaultState");
    if (findState(defaultState) < 0 && findClip(defaultState) < 0)
      f.fail("defaultState", "'" + defaultState + "' is neither a state nor a clip");
  }
}

namespace {
// Function-local, so it is built on first use. The transparent std::less<> lets load search with a
// string_view without building a string.
std::map<std::string, std::shared_ptr<const AnimationSet>, std::less<>>& setCache() {
  static std::map<std::string, std::shared_ptr<const AnimationSet>, std::less<>> c;
  return c;
}
}  // namespace

// The cache key is the path exactly as given. A set is stored only after it has been read and
// checked, so a file that failed is tried again on the next call.
std::shared_ptr<const AnimationSet> AnimationSet::load(std::string_view path) {
  if (auto it = setCache().find(path); it != setCache().end()) return it->second;
  auto file = Resources::templateFile(path);
  std::string shown = Resources::displayPath(file);
  if (!std::filesystem::exists(file))
    throw ResourceError("animation set '" + std::string(path) + "' not found (looked for " + shown + ")");
  std::string text = Resources::readFile(file, "animation set '" + std::string(path) + "'");
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    int line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    throw DataError(shown, line, col, "invalid JSON in animation set");
  }
  // src points into j, so j has to stay alive until the set has been read. The root object is used
  // unless it has neither clips nor states and a matching component is found; the first match
  // wins.
  const Json* src = &j;
  // A template whose root carries an Animator/AnimationPlayer: read that component.
  if (!j.contains("clips") && !j.contains("states") && j.contains("components") && j["components"].is_array())
    for (auto& c : j["components"])
      if (c.is_object() && c.value("type", "") != "" &&
          (c["type"] == "Animator" || c["type"] == "AnimationPlayer")) {
        src = &c;
        break;
      }
  auto set = std::make_shared<AnimationSet>();
  set->read(Fields(src, nullptr, nullptr, shown + ": animation set"));
  if (set->clips.empty()) throw DataError(shown, 0, 0, "animation set has no clips (add a \"clips\" array)");
  setCache()[std::string(path)] = set;
  return set;
}

// Players keep their sets through their own shared pointers, so running playback is untouched;
// only later load calls read the files again.
void AnimationSet::clearCache() { setCache().clear(); }

// ---------------------------------------------------------------------------
// Mixer

void AnimationMixer::setSet(std::shared_ptr<const AnimationSet> set) {
  // Layers and bindings hold clip indexes of the old set, so they are dropped together with it.
  // Raising the generation makes a dispatch in progress discard its remaining events.
  set_ = std::move(set);
  layers_.clear();
  fadeDuration_ = 0;
  fadeProgress_ = 1;
  ++generation_;
  boundRoot_ = nullptr;
  binding_.clear();
  bound_.clear();
  slots_.clear();
}

// The new layer becomes the only one, with full weight since no fade is running. Negative speed
// and start time are raised to 0, as the rest of the mixer counts time forwards only. The caller
// must pass a valid clip index of the current set.
void AnimationMixer::play(int clip, int state, float speed, double startTime) {
  layers_.clear();
  Layer l;
  l.clip = clip;
  l.state = state;
  l.speed = std::max(0.0f, speed);
  l.time = std::max(0.0, startTime);
  layers_.push_back(l);
  fadeDuration_ = 0;
  fadeProgress_ = 1;
  ++generation_;
}

// Pushes the target as the new last layer with weight 0 and lets the older ones fade from whatever
// weight they have now, so interrupting a fade causes no jump. If A is at 0.6 and B at 0.4 when C
// starts, A and B start from 0.6 and 0.4 and shrink together while C grows to 1. With no time to
// fade, or nothing to fade from, it acts as play.
void AnimationMixer::crossFade(int clip, int state, float speed, float seconds, double startTime) {
  if (seconds <= 0 || layers_.empty()) {
    play(clip, state, speed, startTime);
    return;
  }
  // Freeze every layer's present weight as the start of the new fade.
  for (size_t i = 0; i < layers_.size(); ++i) layers_[i].startWeight = layerWeight(i);
  // Layers that hardly count are dropped first, then the oldest ones until there is room for the
  // new layer within kMaxLayers. The weights left may add up to less than 1, which sample evens
  // out by dividing by their sum.
  layers_.erase(std::remove_if(layers_.begin(), layers_.end(), [](const Layer& l) { return l.startWeight < 1e-4f; }),
                layers_.end());
  while (int(layers_.size()) >= kMaxLayers) layers_.erase(layers_.begin());
  Layer l;
  l.clip = clip;
  l.state = state;
  l.speed = std::max(0.0f, speed);
  l.time = std::max(0.0, startTime);
  l.startWeight = 0;
  layers_.push_back(l);
  fadeDuration_ = seconds;
  fadeProgress_ = 0;
  ++generation_;
}

// Writes nothing to the nodes, so they stay in the last sampled pose.
void AnimationMixer::stop() {
  layers_.clear();
  fadeDuration_ = 0;
  fadeProgress_ = 1;
  ++generation_;
}

float AnimationMixer::layerWeight(size_t i) const {
  if (i >= layers_.size()) return 0;
  bool isCurrent = i + 1 == layers_.size();
  if (!fading()) return isCurrent ? 1.0f : 0.0f;
  return isCurrent ? fadeProgress_ : layers_[i].startWeight * (1 - fadeProgress_);
}

// Maps the running layer time to a time inside the clip. A once clip is held at its end; a loop
// wraps, so 2.1 s in a 0.8 s clip gives 0.5 s, and an exact multiple of the length gives 0.
float AnimationMixer::localTime(const Layer& l) const {
  const AnimationClip& c = set_->clips[size_t(l.clip)];
  if (c.length <= 0) return 0;
  if (!c.loop) return float(std::min<double>(l.time, c.length));
  double t = std::fmod(l.time, double(c.length));
  return float(t < 0 ? t + c.length : t);
}

// Looks up the nodes of a clip's tracks once and remembers them for as long as root and set stay
// the same. A path that was not found stays -1, so a node added there later is not picked up until
// one of the two changes.
void AnimationMixer::bind(Node* root, int clip) {
  if (root != boundRoot_) {
    boundRoot_ = root;
    binding_.clear();
    bound_.clear();
    slots_.clear();
  }
  if (binding_.size() < set_->clips.size()) {
    binding_.resize(set_->clips.size());
    bound_.resize(set_->clips.size(), 0);
  }
  if (bound_[size_t(clip)]) return;
  bound_[size_t(clip)] = 1;
  auto& b = binding_[size_t(clip)];
  const AnimationClip& c = set_->clips[size_t(clip)];
  b.assign(c.tracks.size(), -1);
  for (size_t t = 0; t < c.tracks.size(); ++t) {
    Node* n = root->find(c.tracks[t].path);
    if (!n) {
      logOnce(LogLevel::Warning, "clip '" + c.name + "' on '" + root->name + "': no node '" + c.tracks[t].path +
                                     "' to animate (track skipped)");
      continue;
    }
    // Slots are unique per node and shared by all clips of this mixer. Two layers that move the
    // same node therefore add into one slot, which is what blends them.
    int slot = -1;
    for (size_t s = 0; s < slots_.size(); ++s)
      if (slots_[s].node.get() == n) slot = int(s);
    if (slot < 0) {
      slot = int(slots_.size());
      slots_.push_back(Slot{n, {}, {}, {}, 0, 0, 0});
    }
    b[t] = slot;
  }
}

void AnimationMixer::sample(Node* root) {
  if (!set_ || layers_.empty() || !root) return;
  for (auto& l : layers_) bind(root, l.clip);
  // Clears every slot, also those of clips that are not playing now. Their weights stay 0, and the
  // last loop then leaves their nodes alone.
  for (auto& s : slots_) {
    s.pos = s.scl = Vec3{};
    s.rot = Quat{};
    s.wPos = s.wRot = s.wScl = 0;
  }
  for (size_t li = 0; li < layers_.size(); ++li) {
    float w = layerWeight(li);
    if (w <= 0) continue;
    const Layer& l = layers_[li];
    const AnimationClip& c = set_->clips[size_t(l.clip)];
    const auto& b = binding_[size_t(l.clip)];
    float t = localTime(l);
    for (size_t ti = 0; ti < c.tracks.size(); ++ti) {
      if (b[ti] < 0) continue;
      Slot& s = slots_[size_t(b[ti])];
      const AnimationTrack& tr = c.tracks[ti];
      // Each channel keeps its own weight sum, since a track may animate only some of them. A
      // layer without position keys must not pull the blended position towards zero.
      if (!tr.position.empty()) {
        s.pos += AnimationTrack::sample(tr.position, t) * w;
        s.wPos += w;
      }
      if (!tr.scale.empty()) {
        s.scl += AnimationTrack::sample(tr.scale, t) * w;
        s.wScl += w;
      }
      if (!tr.rotation.empty()) {
        Quat q = AnimationTrack::sample(tr.rotation, t);
        // Running weighted slerp: each layer pulls the blend by its share so far.
        s.rot = s.wRot == 0 ? q : slerpFast(s.rot, q, w / (s.wRot + w));
        s.wRot += w;
      }
    }
  }
  // Dividing by the summed weight gives a full-strength value even when only some layers animate
  // the node: x = 4 at weight 0.25 and x = 8 at weight 0.75 give 7, while the first one alone
  // gives 1 / 0.25 = 4. The node reference can be null by now, hence the check.
  for (auto& s : slots_) {
    Node* n = s.node.get();
    if (!n) continue;
    if (s.wPos > 0) n->localPosition = s.pos / s.wPos;
    if (s.wScl > 0) n->localScale = s.scl / s.wScl;
    if (s.wRot > 0) n->localRotation = s.rot;
  }
}

// Moves the fade first, then each layer's time, collects events of the current layer, and samples
// last so that the pose matches the new times. The pointers put into out refer to the set, so the
// caller must keep the set alive while using them.
void AnimationMixer::advance(Node* root, float dt, float globalSpeed, std::vector<const AnimationEvent*>& out,
                             bool samplePose) {
  if (!set_ || layers_.empty()) return;
  // Layer speed is left out here because it scales only the layer's own clip time; fades run on dt
  // times the global speed.
  const double d = double(std::max(0.0f, dt)) * std::max(0.0f, globalSpeed);
  if (d <= 0) {
    // Frozen (speed 0 or paused time): no time, no fade, no events; a clip
    // started meanwhile still shows its first pose, and a culled one catches up.
    if (layers_.back().fresh || poseOwed_) {
      if (!samplePose) {
        poseOwed_ = true;
        return;
      }
      sample(root);
      poseOwed_ = false;
    }
    return;
  }
  if (fading()) {
    fadeProgress_ = std::min(1.0f, fadeProgress_ + float(d / fadeDuration_));
    if (fadeProgress_ >= 1) {
      // With the fade complete only the current layer is kept. Clearing the duration makes
      // fading() false, which gives that layer full weight.
      layers_.erase(layers_.begin(), layers_.end() - 1);
      layers_.back().startWeight = 1;
      fadeDuration_ = 0;
    }
  }
  for (size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    const AnimationClip& c = set_->clips[size_t(l.clip)];
    const bool isCurrent = li + 1 == layers_.size();
    // Taken before the flag is cleared, because the first advance after a start has to include
    // events lying exactly at the start time. The flag is cleared even for finished layers, so
    // later frozen frames do not sample again on its account.
    const bool fresh = l.fresh;
    l.fresh = false;
    if (l.finished) continue;
    double prev = l.time;
    double cur = prev + d * l.speed;
    // A clip without length stays at time 0. If it does not loop it ends on its first advance; if
    // it loops it never ends by itself, and its events still fire only once, on the fresh pass.
    if (c.length <= 0) {
      cur = 0;
      l.finished = !c.loop;
    } else if (!c.loop && cur >= c.length) {
      cur = c.length;
      l.finished = true;
    }
    if (l.endAt >= 0 && cur >= l.endAt) {
      // Past its end the layer holds: the rest of this frame's time belongs to
      // the successor, and so do the events after the end.
      cur = std::max(prev, l.endAt);
      l.finished = true;
    }
    // The full step is stored before the pass limit below, so that limit drops events but never
    // playback time.
    l.time = cur;
    if (!isCurrent || c.events.empty()) continue;
    // Fire every event whose time lies in (prev, cur] of the unwrapped
    // timeline; a fresh start includes prev itself (events at the start time).
    auto collect = [&](double base, double lo, double hi, bool includeLo) {
      for (auto& e : c.events) {
        double at = base + e.time;
        if ((includeLo ? at >= lo : at > lo) && at <= hi) out.push_back(&e);
      }
    };
    if (!c.loop || c.length <= 0) {
      collect(0, prev, cur, fresh);
      continue;
    }
    const double len = c.length;
    // Shifts the window's start forward so that after a huge step only the newest
    // kMaxPassesPerFrame passes are searched.
    if ((cur - prev) / len > kMaxPassesPerFrame) prev = cur - kMaxPassesPerFrame * len;
    // Visits each pass the step touched, offsetting event times by the pass start. In a 0.8 s loop
    // going from 0.7 to 1.0, passes 0 and 1 are searched: an event at 0.1 lands at 0.9 and fires,
    // while one at 0.6 lands at 0.6 and 1.4 and does not. Only the first pass may include the
    // lower bound.
    long long k0 = (long long)std::floor(prev / len), k1 = (long long)std::floor(cur / len);
    for (long long k = k0; k <= k1; ++k) collect(double(k) * len, prev, cur, fresh && k == k0);
  }
  if (!samplePose) {
    poseOwed_ = true;
    return;
  }
  sample(root);
  poseOwed_ = false;
}

// ---------------------------------------------------------------------------
// Components

void AnimationComponent::onEnable() {
  // Found out once here, so moving the node into or out of a UI tree takes effect only at the next
  // enable.
  inUi_ = node() && node()->getComponentInParent<RectTransform>() != nullptr;
  if (World* w = world()) AnimationSystem::of(*w).add(this);
  // Layers survive a disable, so a player enabled again goes on where it stood; the default clip
  // starts only when nothing is loaded into the mixer.
  if (!mixer_.hasCurrent()) onEnabledFirst();
}

void AnimationComponent::onDisable() {
  // Uses find rather than of, so that leaving does not create a system for a world that has none.
  if (World* w = world())
    if (AnimationSystem* s = AnimationSystem::find(*w)) s->remove(this);
}

// The system keeps plain pointers, so the component must be gone from its list before it dies. If
// it has left already, the second removal finds nothing and does no harm.
void AnimationComponent::onDestroy() { onDisable(); }

void AnimationComponent::setAnimationSet(std::shared_ptr<const AnimationSet> set) {
  mixer_.setSet(std::move(set));
  if (isActiveAndEnabled()) onEnabledFirst();
}

// load throws before setAnimationSet is reached, so after a bad file the old set and its playback
// continue.
bool AnimationComponent::loadAnimationSet(std::string_view path) {
  try {
    setAnimationSet(AnimationSet::load(path));
    return true;
  } catch (const std::exception& e) {
    logError("ANIM", "'", nodeName(node()), "': cannot load animation set '", path, "': ", e.what());
    return false;
  }
}

void AnimationComponent::readSet(const Fields& f) {
  std::shared_ptr<const AnimationSet> base;
  if (f.has("set")) base = AnimationSet::load(f.getString("set"));
  if (f.has("clips") || f.has("states") || f.has("defaultState")) {
    // Read once per template: every instance plays the same clips.
    base = f.shared<AnimationSet>([&] {
      // The set from the file is cached and shared by others, so inline data is merged into a
      // copy. An inline clip with the name of one in the file replaces it at the same index, and
      // the file's states then play the new one.
      auto own = base ? std::make_shared<AnimationSet>(*base) : std::make_shared<AnimationSet>();
      own->read(f);
      return std::shared_ptr<const AnimationSet>(own);
    });
  }
  speed = f.getFloat("speed", speed);
  if (speed < 0) f.fail("speed", "must be 0 or more");
  cullWhenUnseen = f.getBool("cullWhenUnseen", cullWhenUnseen);
  cullRadius = f.getFloat("cullRadius", cullRadius);
  // Written as a negated comparison so that NaN is rejected too.
  if (!(cullRadius >= 0)) f.fail("cullRadius", "must be 0 or more");
  // Goes straight to the mixer and so starts nothing; playback begins in onEnable, which finds no
  // current layer.
  if (base) mixer_.setSet(base);
}

void AnimationComponent::tick(float dt, bool seen) {
  Node* n = node();
  if (!n || !mixer_.set()) return;
  auto keep = mixer_.set();  // handlers may swap the set; events point into it
  std::vector<const AnimationEvent*> events;
  culled_ = !seen && cullWhenUnseen && !inUi_;
  mixer_.advance(n, dt, speed, events, !culled_);
  // Must come before dispatch. Starting a queued clip raises the generation, and dispatch reads
  // its reference value afterwards, so the last events of the clip that just ended are still
  // delivered.
  afterAdvance();
  if (!events.empty()) dispatch(events);
}

void AnimationComponent::dispatch(const std::vector<const AnimationEvent*>& events) {
  const uint64_t gen = mixer_.generation();
  // A handler may destroy this component. The reference is therefore tested first before each
  // event, ahead of any access to members.
  Ref<Component> self(this);
  for (const AnimationEvent* e : events) {
    if (!self || mixer_.generation() != gen || !isActiveAndEnabled()) return;
    bool handled = false;
    for (Node* n = node(); n && !handled; n = n->parent()) {
      for (Behaviour* b : n->getComponents<Behaviour>()) {
        if (!b->isActiveAndEnabled()) continue;
        try {
          // The call stands on the left of the || so that every active behaviour on the node hears
          // the event, even after another has handled it. Only the climb to the parent stops.
          handled = b->onAnimationEvent(e->name) || handled;
        } catch (const std::exception& ex) {
          logError("ANIM", "event '", e->name, "' on '", n->name, "' failed: ", ex.what());
          // A handler that threw counts as having handled the event: it does not go on to the
          // parent, and no warning about a missing handler follows.
          handled = true;
        }
      }
    }
    if (!handled) logOnce(LogLevel::Warning, "event '" + e->name + "' of '" + nodeName(node()) + "' has no handler");
  }
}

// --- Animator ---------------------------------------------------------------

bool Animator::resolve(std::string_view state, int& clip, int& stateIdx, float& stateSpeed) const {
  const AnimationSet* s = mixer_.set().get();
  if (!s) {
    logOnce(LogLevel::Error, "Animator on '" + nodeName(node()) + "' has no animation set (state '" +
                                 std::string(state) + "' ignored)");
    return false;
  }
  stateIdx = s->findState(state);
  if (stateIdx >= 0) {
    clip = s->states[size_t(stateIdx)].clip;
    stateSpeed = s->states[size_t(stateIdx)].speed;
    return true;
  }
  clip = s->findClip(state);
  stateSpeed = 1;
  if (clip >= 0) return true;
  logOnce(LogLevel::Error, "Animator on '" + nodeName(node()) + "' has no state '" + std::string(state) +
                               "' (clips: " + clipNames(*s) + ")");
  return false;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  int clip, st;
  float sp;
  if (!resolve(state, clip, st, sp)) return;
  // Converts the fraction to seconds: 0.5 of a 0.8 s clip starts at 0.4 s. Events at exactly that
  // time still fire, as the layer is fresh.
  mixer_.play(clip, st, sp, double(std::max(0.0f, normalizedTime)) * mixer_.set()->clips[size_t(clip)].length);
}

void Animator::CrossFade(std::string_view state, float normalizedDuration) {
  int clip, st;
  float sp;
  if (!resolve(state, clip, st, sp)) return;
  // The duration is measured in lengths of the clip being left, so 0.25 while a 0.8 s clip plays
  // fades for 0.2 s. If that clip has no length the result is 0 and the switch is immediate.
  float base = mixer_.hasCurrent() ? currentLength() : mixer_.set()->clips[size_t(clip)].length;
  mixer_.crossFade(clip, st, sp, std::max(0.0f, normalizedDuration) * base, 0);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds) {
  int clip, st;
  float sp;
  if (!resolve(state, clip, st, sp)) return;
  mixer_.crossFade(clip, st, sp, seconds, 0);
}

const std::string& Animator::currentStateName() const {
  // Gives the function something lasting to refer to when nothing plays. Otherwise the returned
  // reference points into the set and is valid only as long as that set lives.
  static const std::string empty;
  const auto* l = mixer_.current();
  if (!l) return empty;
  const AnimationSet& s = *mixer_.set();
  return l->state >= 0 ? s.states[size_t(l->state)].name : s.clips[size_t(l->clip)].name;
}

float Animator::currentLength() const {
  const auto* l = mixer_.current();
  return l ? mixer_.set()->clips[size_t(l->clip)].length : 0.0f;
}

float Animator::normalizedTime() const {
  const auto* l = mixer_.current();
  if (!l) return 0;
  const AnimationClip& c = mixer_.set()->clips[size_t(l->clip)];
  // A clip without length has no fraction to report, so it counts as 0 until it ends and as 1
  // afterwards. Otherwise 2 s into a looping 0.8 s clip gives 2.5.
  if (c.length <= 0) return l->finished ? 1.0f : 0.0f;
  float nt = float(l->time / c.length);
  return c.loop ? nt : std::min(nt, 1.0f);
}

bool Animator::hasState(std::string_view name) const {
  const AnimationSet* s = mixer_.set().get();
  return s && (s->findState(name) >= 0 || s->findClip(name) >= 0);
}

void Animator::onEnabledFirst() {
  const AnimationSet* s = mixer_.set().get();
  if (!s) return;
  if (!s->defaultState.empty()) Play(s->defaultState);
  else if (!s->states.empty()) Play(s->states.front().name);
  else if (!s->clips.empty()) Play(s->clips.front().name);
}

// --- AnimationPlayer ----------------------------------------------------------

float AnimationPlayer::speedOf(int clip) const {
  const std::string& n = mixer_.set()->clips[size_t(clip)].name;
  for (auto& [name, s] : clipSpeeds_)
    if (name == n) return s;
  return 1;
}

// An unknown name changes nothing: the running clip and the queue are touched only after the
// lookup has succeeded.
bool AnimationPlayer::play(std::string_view name) {
  const AnimationSet* s = mixer_.set().get();
  int clip = s ? s->findClip(name) : -1;
  if (clip < 0) {
    logOnce(LogLevel::Error, "AnimationPlayer on '" + nodeName(node()) + "' has no clip '" + std::string(name) + "'");
    return false;
  }
  clearQueue();
  mixer_.play(clip, -1, speedOf(clip), 0);
  return true;
}

bool AnimationPlayer::crossFade(std::string_view name, float seconds) {
  const AnimationSet* s = mixer_.set().get();
  int clip = s ? s->findClip(name) : -1;
  if (clip < 0) {
    logOnce(LogLevel::Error, "AnimationPlayer on '" + nodeName(node()) + "' has no clip '" + std::string(name) + "'");
    return false;
  }
  // Comes before the test for the clip already playing, so asking for the current clip still
  // cancels what was queued and lets a loop that was due to end run on.
  clearQueue();
  const auto* cur = mixer_.current();
  if (cur && cur->clip == clip && !cur->finished) return true;
  mixer_.crossFade(clip, -1, speedOf(clip), seconds, 0);
  return true;
}

bool AnimationPlayer::crossFadeQueued(std::string_view name, float seconds) {
  const AnimationSet* s = mixer_.set().get();
  int clip = s ? s->findClip(name) : -1;
  if (clip < 0) {
    logOnce(LogLevel::Error, "AnimationPlayer on '" + nodeName(node()) + "' has no clip '" + std::string(name) + "'");
    return false;
  }
  auto* cur = mixer_.current();
  if (!cur || (cur->finished && queue_.empty())) {
    mixer_.crossFade(clip, -1, speedOf(clip), seconds, 0);
    return true;
  }
  if (queue_.empty()) {
    // A looping clip ends at the end of the pass it is in now.
    const AnimationClip& c = s->clips[size_t(cur->clip)];
    // With a 0.8 s loop at 2.0 s, floor(2.5) + 1 = 3 and the layer ends at 2.4 s. This is needed
    // only for the first queued clip; later ones wait behind it.
    if (c.loop && c.length > 0 && !cur->finished) cur->endAt = (std::floor(cur->time / c.length) + 1) * c.length;
  }
  queue_.push_back({clip, seconds});
  return true;
}

void AnimationPlayer::clearQueue() {
  queue_.clear();
  // A loop cut short for a queued clip plays on.
  if (auto* cur = mixer_.current())
    if (!cur->finished) cur->endAt = -1;
}

// Called on every tick after the mixer has advanced. A clip started here is unfinished, so the
// next turn of the loop returns and at most one queued clip starts per tick. The ended layer stays
// as the one fading out when the queued fade is longer than 0.
void AnimationPlayer::afterAdvance() {
  // Start queued clips whose predecessor ended this frame.
  while (!queue_.empty()) {
    const auto* cur = mixer_.current();
    if (cur && !cur->finished) return;
    Queued q = queue_.front();
    queue_.erase(queue_.begin());
    mixer_.crossFade(q.clip, -1, speedOf(q.clip), q.fade, 0);
    // A queued looping clip with more behind it ends after its first pass.
    if (!queue_.empty()) {
      auto* next = mixer_.current();
      const AnimationClip& c = mixer_.set()->clips[size_t(next->clip)];
      if (c.loop && c.length > 0) next->endAt = c.length;
    }
  }
}

void AnimationPlayer::stop() {
  clearQueue();
  mixer_.stop();
}

bool AnimationPlayer::isPlaying(std::string_view name) const {
  const AnimationSet* s = mixer_.set().get();
  if (!s) return false;
  const auto* cur = mixer_.current();
  return cur && !cur->finished && s->clips[size_t(cur->clip)].name == name;
}

bool AnimationPlayer::isQueued(std::string_view name) const {
  const AnimationSet* s = mixer_.set().get();
  if (!s) return false;
  for (auto& q : queue_)
    if (s->clips[size_t(q.clip)].name == name) return true;
  return false;
}

bool AnimationPlayer::isPlaying() const {
  const auto* cur = mixer_.current();
  // A waiting queue counts as playing, so there is no false gap between one clip's end and the
  // next one's start.
  return (cur && !cur->finished) || !queue_.empty();
}

// Speeds are stored by name and not by index, so they can be set before a set is loaded and
// outlast a change of set. Layers that are fading out change speed too.
void AnimationPlayer::setSpeed(std::string_view name, float clipSpeed) {
  clipSpeed = std::max(0.0f, clipSpeed);
  bool found = false;
  for (auto& [n, s] : clipSpeeds_)
    if (n == name) {
      s = clipSpeed;
      found = true;
    }
  if (!found) clipSpeeds_.emplace_back(std::string(name), clipSpeed);
  // Clips already playing change speed at once.
  if (const AnimationSet* set = mixer_.set().get())
    for (auto& l : mixer_.layers())
      if (set->clips[size_t(l.clip)].name == name) l.speed = clipSpeed;
}

float AnimationPlayer::clipSpeed(std::string_view name) const {
  for (auto& [n, s] : clipSpeeds_)
    if (n == name) return s;
  return 1;
}

const std::string& AnimationPlayer::currentClipName() const {
  static const std::string empty;
  const auto* l = mixer_.current();
  return l ? mixer_.set()->clips[size_t(l->clip)].name : empty;
}

void AnimationPlayer::onEnabledFirst() {
  const AnimationSet* s = mixer_.set().get();
  if (playAutomatically && s && !s->clips.empty()) play(s->clips.front().name);
}

// ---------------------------------------------------------------------------
// System

namespace {
// One system per world, owned by the world's animation hook: it lives and
// dies with the world; the weak entry notices a new world at a reused address.
std::unordered_map<World*, std::weak_ptr<AnimationSystem>>& systems() {
  static std::unordered_map<World*, std::weak_ptr<AnimationSystem>> s;
  return s;
}
}  // namespace

AnimationSystem* AnimationSystem::find(World& w) {
  auto it = systems().find(&w);
  if (it == systems().end()) return nullptr;
  return it->second.lock().get();  // the hook keeps it alive
}

AnimationSystem& AnimationSystem::of(World& w) {
  auto& slot = systems()[&w];
  if (auto s = slot.lock()) return *s;
  auto s = std::make_shared<AnimationSystem>();
  s->world_ = &w;
  slot = s;
  // The hook's copy of the shared pointer is the one that keeps the system alive; the map holds
  // only a weak one, so the entry expires together with the hook.
  w.addHook(Phase::Animation, [s](float dt) { s->tick(dt); });
  return *s;
}

void AnimationSystem::add(AnimationComponent* c) {
  if (std::find(players_.begin(), players_.end(), c) == players_.end()) players_.push_back(c);
}

void AnimationSystem::remove(AnimationComponent* c) {
  auto it = std::find(players_.begin(), players_.end(), c);
  // Clears the entry instead of erasing it, because a handler may disable a player while tick is
  // walking the list by index. tick removes the empty entries once its loop is over.
  if (it == players_.end()) return;
  *it = nullptr;
  dirty_ = true;
}

size_t AnimationSystem::count() const {
  return size_t(std::count_if(players_.begin(), players_.end(), [](auto* p) { return p != nullptr; }));
}

void AnimationSystem::tick(float dt) {
  // The views of this world's cameras this frame; a player is seen when one
  // of the cameras that draw its layer has it in view.
  views_.clear();
  for (const Camera* c : Camera::enabledCameras())
    if (c->world() == world_ && c->node()) views_.push_back({Frustum(c->viewProjection()), c->cullingMask});
  // Players enabled by a handler during this pass start next frame.
  const size_t n = players_.size();
  // Walks by index because an add during the pass can reallocate the vector, which would break
  // iterators. A player disabled earlier in the pass shows up as null and is skipped.
  for (size_t i = 0; i < n; ++i) {
    AnimationComponent* p = players_[i];
    if (!p) continue;
    bool seen = true;
    // Without any camera view everything counts as seen, so poses are still written in such a
    // world.
    if (!views_.empty() && p->cullWhenUnseen && !p->inUi_ && p->node()) {
      const Node* at = p->node();
      const Vec3 s = at->lossyScale();
      // The largest absolute scale keeps the sphere big enough under uneven or mirrored scaling. A
      // cullRadius of 2 on a node scaled (1, -1.5, 1) gives 2 * 1.5 + 2 = 5 with the margin.
      const float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
      const Vec3 centre = at->position();
      const float radius = std::max(0.0f, p->cullRadius) * grow + kCullMargin;
      const uint32_t layer = 1u << at->layer();
      seen = false;
      for (const View& v : views_)
        if ((v.mask & layer) && v.frustum.sees(centre, radius)) {
          seen = true;
          break;
        }
    }
    // Caught for each player separately, so one that fails does not keep the rest from being
    // ticked.
    try {
      p->tick(dt, seen);
    } catch (const std::exception& e) {
      logError("ANIM", "'", nodeName(p->node()), "' failed: ", e.what());
    }
  }
  if (dirty_) {
    players_.erase(std::remove(players_.begin(), players_.end(), nullptr), players_.end());
    dirty_ = false;
  }
}

FC_COMPONENT(Animator, [](Animator& a, const Fields& f) { a.readSet(f); });
FC_COMPONENT(AnimationPlayer, [](AnimationPlayer& a, const Fields& f) {
  // The member's present value serves as the default, so a template without this field leaves it
  // as it was.
  a.playAutomatically = f.getBool("playAutomatically", a.playAutomatically);
  a.readSet(f);
});

}  // namespace eng

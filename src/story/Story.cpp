/*
 * Plays the intro as five timed shots, numbered 0 to 4, and then hands over to the level change.
 * Each update first moves the black mask and then advances the current shot's camera, captions and
 * actors. A shot that has run its length starts a fade-out; at full black the next shot is set up
 * and faded in, or after the last one the intro ends. Skipping takes the same hand-over, and
 * storyEnd stops all further updates.
 */
#include "story/Story.h"

#include <algorithm>

#include "combat/CombatEvents.h"
#include "core/DEF.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"
#include "story/StoryUIManager.h"

FC_COMPONENT(Story, [](Story& s, const eng::Fields& f) {
  f.ref("mask", s.mask);
  f.ref("txtStory", s.txtStory);
  f.ref("camera", s.camera);
  f.ref("itm1", s.itm1);
  f.ref("itm2", s.itm2);
  f.ref("itm3", s.itm3);
  f.ref("imgRoot", s.imgRoot);
  f.ref("startPos1", s.startPos1);
  f.ref("startPos2", s.startPos2);
  f.ref("startPos3", s.startPos3);
  f.ref("startPos4", s.startPos4);
  f.ref("endPos1", s.endPos1);
  f.ref("endPos2", s.endPos2);
  f.ref("endPos3", s.endPos3);
  f.ref("endPos4", s.endPos4);
  f.ref("posF", s.posF);
  f.ref("trex", s.trex);
  f.ref("raptor1", s.raptor1);
  f.ref("raptor2", s.raptor2);
  f.ref("btnSkip", s.btnSkip);
  s.step0Time = f.getFloat("step0Time", s.step0Time);
  s.step1Time = f.getFloat("step1Time", s.step1Time);
  s.step2Time = f.getFloat("step2Time", s.step2Time);
  s.step3Time = f.getFloat("step3Time", s.step3Time);
  s.step4Time = f.getFloat("step4Time", s.step4Time);
  s.speed = f.getFloat("speed", s.speed);
});
FC_UI_HANDLER(Story, skip);

namespace {
void show(const eng::Ref<eng::Node>& n, bool on) {
  if (eng::Node* p = n.get()) p->setActive(on);
}
/// Along one axis between two markers, per second of a shot [wu/s].
float rate(const eng::Ref<eng::Node>& from, const eng::Ref<eng::Node>& to, float eng::Vec3::*axis, float seconds) {
  const eng::Node* a = from.get();
  const eng::Node* b = to.get();
  if (!a || !b || seconds <= 0) return 0;
  return (b->position().*axis - a->position().*axis) / seconds;
}
void moveZ(const eng::Ref<eng::Node>& n, float dz) {
  if (eng::Node* p = n.get()) {
    eng::Vec3 v = p->position();
    v.z += dz;
    p->setPosition(v);
  }
}
}  // namespace

float Story::shotLength(int s) const {
  const float lengths[] = {step0Time, step1Time, step2Time, step3Time, step4Time};
  return s >= 0 && s < 5 ? lengths[s] : 0;
}

void Story::start() {
  StoryUIManager::introPending = true;
  maskAlpha = 1;
  if (eng::Image* m = mask.get()) m->color = eng::Color{0, 0, 0, 1};
  show(btnSkip, false);
  setStemItem();
  // A non-zero argument asks for the theme that plays once, not the looping loading theme.
  if (SoundManager::inst) SoundManager::inst->playBG(1);
  AnalyticsManager::log("story");
}

// Sets up the shot in step, and is called at full black so the jump of camera and set pieces is
// not seen. Resetting stepTime restarts the timing of captions and cues.
void Story::setStemItem() {
  stepTime = 0;
  show(imgRoot, step == 0);
  // Set piece and opening camera marker of shots 1..4 (shot 0 is the picture).
  const eng::Ref<eng::Node>* items[] = {nullptr, &itm1, &itm2, &itm3, &itm2};
  const eng::Ref<eng::Node>* marks[] = {nullptr, &startPos1, &startPos2, &startPos3, &startPos4};
  // Compares addresses of the references: shots 2 and 4 share itm2, and shot 0 matches none, so
  // all three are hidden.
  for (const eng::Ref<eng::Node>* it : {&itm1, &itm2, &itm3}) show(*it, items[step] == it);
  if (marks[step])
    if (eng::Node* m = marks[step]->get())
      if (eng::Node* cam = camera.get()) {
        cam->setPosition(m->position());
        cam->setRotation(m->rotation());
      }
}

bool Story::skipShown() const {
  const eng::Node* b = btnSkip.get();
  return b && b->activeSelf();
}

// Shot 0 cannot be skipped, shot 1 only past its half: with a step1Time of 8 s, after 4 s.
bool Story::canSkip() const { return step > 1 || (step == 1 && stepTime > step1Time * 0.5f); }

void Story::skip() {
  if (storyEnd || handOvers > 0) return;  // the hand-over already started
  if (!canSkip()) return;
  handOver("skipStory");
}

// storyEnd is set before the level change so that neither update nor a second tap can start it
// again. A null event marks the natural end and logs nothing.
void Story::handOver(const char* event) {
  storyEnd = true;
  ++handOvers;
  combat::changeLevel();
  if (event) AnalyticsManager::log(event);
}

void Story::update() {
  if (storyEnd) return;
  fade();
  // fade may just have handed over; the shot must then not advance any more.
  if (storyEnd) return;
  playShot(eng::Time::deltaTime);
  // Shots 0 to 3 end here; the last one starts its own fade-out in playShot after the closing
  // camera move.
  if (step < 4 && mode == MODE_PLAY && stepTime > shotLength(step)) mode = MODE_FADE_OUT;
}

void Story::fade() {
  if (mode == MODE_FADE_IN) {
    // The step applies per call and is clamped, so the alpha stays within 0..1 and the end tests
    // are sure to hit.
    maskAlpha = std::max(0.0f, maskAlpha - kFadeStep);
    if (maskAlpha <= 0) mode = MODE_PLAY;
  } else if (mode == MODE_FADE_OUT) {
    maskAlpha = std::min(1.0f, maskAlpha + kFadeStep);
    if (maskAlpha >= 1) {
      if (step < 4) {
        ++step;
        mode = MODE_FADE_IN;
        setStemItem();
      } else {
        handOver(nullptr);
      }
    }
  }
  if (eng::Image* m = mask.get()) m->color = eng::Color{0, 0, 0, maskAlpha};
}

void Story::setCaption(int id) {
  // Called every frame; the text is looked up only when the id changes.
  if (caption == id) return;
  caption = id;
  if (eng::Label* l = txtStory.get()) l->text = DEF::getLLStr(id);
}

void Story::moveCamera(eng::Vec3 by) {
  if (eng::Node* cam = camera.get()) cam->setPosition(cam->position() + by);
}

// Runs during fades too, so fade-in time counts towards the shot and the camera keeps moving while
// the picture darkens.
void Story::playShot(float dt) {
  const float len = shotLength(step);
  const bool firstHalf = stepTime <= len * 0.5f;
  // Two captions per shot: shot 3 uses kFirstCaption + 6 and + 7.
  const int first = kFirstCaption + 2 * step;
  switch (step) {
    case 0:
      stepTime += dt;
      setCaption(firstHalf ? first : first + 1);
      break;
    case 1:
      stepTime += dt;
      moveCamera({0, 0, rate(startPos1, endPos1, &eng::Vec3::z, step1Time) * dt});
      if (firstHalf) {
        setCaption(first);
      } else {
        // firstHalf was taken before this frame's dt was added, so the button never appears before
        // canSkip allows the tap.
        show(btnSkip, true);
        setCaption(first + 1);
      }
      break;
    case 2:
      stepTime += dt;
      moveCamera({rate(startPos2, endPos2, &eng::Vec3::x, step2Time) * dt, 0, 0});
      setCaption(firstHalf ? first : first + 1);
      break;
    case 3: {
      stepTime += dt;
      const float v = rate(startPos3, endPos3, &eng::Vec3::z, step3Time);
      moveCamera({0, 0, v * dt});
      // The animals move at multiples of the camera's speed, so changing step3Time or the markers
      // changes them as well. Each raptor waits for its own share of the shot.
      moveZ(trex, v * dt * kTrexSpeed);
      if (stepTime > len * kRaptor1From) moveZ(raptor1, v * dt * kRaptorSpeed);
      if (stepTime > len * kRaptor2From) moveZ(raptor2, v * dt * kRaptorSpeed);
      // The flags make each cry sound once, though the time condition stays true for the rest of
      // the shot.
      if (!cry && stepTime > len * kCry1At) {
        cry = true;
        if (SoundManager::inst) SoundManager::inst->play(node(), SoundManager::SOUND_TREX_CRY1);
      }
      if (!cry1 && stepTime > len * kCry2At) {
        cry1 = true;
        if (SoundManager::inst) SoundManager::inst->play(node(), SoundManager::SOUND_TREX_CRY2);
      }
      setCaption(firstHalf ? first : first + 1);
      break;
    }
    case 4:
      if (stepTime < step4Time) {
        stepTime += dt;
        moveCamera({rate(startPos4, endPos4, &eng::Vec3::x, step4Time) * dt, 0, 0});
        setCaption(stepTime > len * kLastCaptionAt ? first + 1 : first);
        break;
      }
      // stepTime stops at the shot's length and enddelay counts from here, even when the camera or
      // posF is missing.
      enddelay += dt;
      if (eng::Node* cam = camera.get())
        if (eng::Node* f = posF.get()) {
          // Covers a fixed fraction of the remaining way each frame, so the camera slows as it
          // nears posF.
          cam->setPosition(eng::lerp(cam->position(), f->position(), kClosingBlend));
          cam->setRotation(eng::slerp(cam->rotation(), f->rotation(), kClosingBlend));
        }
      if (mode == MODE_PLAY && enddelay > kClosingSeconds) mode = MODE_FADE_OUT;
      break;
    default: break;
  }
}

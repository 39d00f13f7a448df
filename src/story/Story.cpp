#include "story/Story.h"

#include "core/Root.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "services/AnalyticsManager.h"

float Story::shotLength(int s) const {
  const float lengths[] = {step0Time, step1Time, step2Time, step3Time, step4Time};
  return s >= 0 && s < 5 ? lengths[s] : 0;
}

void Story::start() { AnalyticsManager::log("story"); }

void Story::update() {
  if (storyEnd) return;
  stepTime += eng::Time::deltaTime;
  if (stepTime < shotLength(step)) return;
  stepTime = 0;
  if (++step < 5) return;
  finish(nullptr);
}

bool Story::canSkip() const { return step > 1 || (step == 1 && stepTime >= step1Time * 0.5f); }

void Story::skip() {
  if (storyEnd || !canSkip()) return;
  finish("skipStory");
}

void Story::finish(const char* event) {
  storyEnd = true;
  if (Root::inst) Root::inst->changeLevel();
  if (event) AnalyticsManager::log(event);
}

FC_COMPONENT(Story);

#pragma once
// The opening cinematic of a new profile: five shots, skippable after half
// of the second, then the game through Root.changeLevel().
#include "platform/Node.h"

class Story : public eng::Behaviour {
 public:
  int step = 0;
  int mode = 0;
  float stepTime = 0;
  float step0Time = 7, step1Time = 10, step2Time = 10, step3Time = 10, step4Time = 8;
  bool storyEnd = false;

  void start() override;
  void update() override;
  /// The skip button: ignored before half of the second shot and after the hand-over.
  void skip();
  bool canSkip() const;
  float shotLength(int s) const;

 private:
  void finish(const char* event);
};

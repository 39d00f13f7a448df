#pragma once
// A fresh headless world per test, with time, randomness and asset roots reset.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/World.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Time::reset();
    eng::Screen::reset();
    eng::Random::seed(12345);
    eng::SceneIO::clearCache();
    eng::AnimationSet::clearCache();
    eng::Audio::reset();
    eng::Resources::setRoots(FC_TEST_FIXTURES "/assets", FC_TEST_FIXTURES "/assets/built");
    world = std::make_unique<eng::World>();
    eng::Input::reset();
    eng::Input::attach(*world);
  }
  void TearDown() override {
    world.reset();
    eng::Audio::reset();
    eng::Input::reset();
    eng::SceneIO::clearCache();
    eng::Resources::useDefaultRoots();
  }
  /// Steps `n` frames of `dt` seconds.
  void frames(int n, float dt = 1.0f / 55) {
    for (int i = 0; i < n; ++i) world->step(dt);
  }
  /// Steps until `seconds` of game time have passed.
  void run(double seconds, float dt = 1.0f / 55) {
    double end = eng::Time::time + seconds;
    while (eng::Time::time + 1e-9 < end) world->step(dt);
  }
  std::unique_ptr<eng::World> world;
};

// The whole game played by the bot from a fresh profile, headless: the story,
// the hall, the city map and the first three cities, through the player's
// own input only. A seeded run repeats exactly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessRun.h"

namespace {

using GameRun = HeadlessRun;

GameRun play(const TempDir& dir, int untilCity, int seed) {
  return runHeadless(dir, "--headless --quiet --autoplay --until-city " + std::to_string(untilCity) + " --seed " +
                              std::to_string(seed) + " --frames 90000");
}

}  // namespace

TEST(Autoplay, ClearsTheFirstThreeCitiesFromAFreshProfile) {
  TempDir dir;
  const GameRun r = play(dir, 3, 3);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (int c = 1; c <= 3; ++c) {
    EXPECT_NE(r.out.find("AUTOPLAY: city " + std::to_string(c) + " passed"), std::string::npos) << r.out;
    // The visit line scripts/campaign reads: the winning visit of each city, the last one included
    // (the run ends in the frame that passes it).
    EXPECT_NE(r.out.find("AUTOPLAY: visit city " + std::to_string(c) + " won, "), std::string::npos) << r.out;
  }
  EXPECT_NE(r.out.find("reached city 3: done"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("city=4"), std::string::npos) << "the frontier is stored: " << r.out;
}

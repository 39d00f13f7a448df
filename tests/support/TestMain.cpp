// Test entry: quiet logs unless FC_TEST_VERBOSE is set, then run GoogleTest.
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("FC_TEST_VERBOSE")) eng::setLogToStderr(false);
  return RUN_ALL_TESTS();
}

// The composition root on the shipped game: after a real boot every slot of
// every seam is answered, so a slot added to a seam's list without an installer
// in core/Wiring.cpp fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/Wiring.h"

namespace {

class WiringBoot : public GameTest {};

TEST_F(WiringBoot, EverySlotOfEverySeamIsInstalledByTheBoot) {
  ASSERT_NO_FATAL_FAILURE(start(options(3)));
  ASSERT_TRUE(runUntilScene("story", 5));
  std::vector<std::string> missing;
  int slots = 0;
  Wiring::forEachSlot([&](std::string_view seam, std::string_view slot, bool installed) {
    ++slots;
    if (!installed) missing.push_back(std::string(seam) + "::" + std::string(slot));
  });
  EXPECT_TRUE(missing.empty()) << "not installed: " << ::testing::PrintToString(missing);
  // The three seam structs and the skill bar's cast all take part.
  EXPECT_GE(slots, 11 + 13 + 15 + 1);
  EXPECT_EQ(Wiring::missingSlots(), 0);
}

}  // namespace

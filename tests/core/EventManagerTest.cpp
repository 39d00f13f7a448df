/*
 * Checks how the event manager registers, dispatches and removes listeners by integer event type,
 * with each test starting from a fresh singleton and most counting calls through one shared
 * delegate.
 */
#include <gtest/gtest.h>

#include "core/EventManager.h"

class EventManagerTest : public ::testing::Test {
 protected:
  // Reset when the fixture is built, before `em` is bound, so no test holds a freed instance.
  void TearDown() override { EventManager::resetForTests(); }
  EventManager& em = (EventManager::resetForTests(), *EventManager::getInstance());
  int calls = 0;
  EventDelegate counter{this, [this](const std::any&) { ++calls; }};
};

TEST_F(EventManagerTest, DispatchWithoutListenersDoesNothing) {
  em.dispatchEvent(42);
  // Dispatching must not create an entry for the type as a side effect.
  EXPECT_FALSE(em.hasEventListener(42));
}

TEST_F(EventManagerTest, ListenerAddedTwiceIsCalledTwiceAndRemovedOnce) {
  em.addEventListener(EventManager::EVENT_REF_USER_INFO, counter);
  em.addEventListener(EventManager::EVENT_REF_USER_INFO, counter);
  em.dispatchEvent(EventManager::EVENT_REF_USER_INFO);
  EXPECT_EQ(calls, 2);
  // Removal takes out one of the two registrations, so the next dispatch adds one call: 2 + 1 = 3.
  em.removeEventListener(EventManager::EVENT_REF_USER_INFO, counter);
  em.dispatchEvent(EventManager::EVENT_REF_USER_INFO);
  EXPECT_EQ(calls, 3);
}

TEST_F(EventManagerTest, EmptyChainKeepsEntryUntilTypeRemoved) {
  em.addEventListener(7, counter);
  em.removeEventListener(7, counter);
  em.dispatchEvent(7);
  EXPECT_EQ(calls, 0);
  // True here means the type still has an entry, not that a callback would run.
  EXPECT_TRUE(em.hasEventListener(7));
  em.removeEventListener(7);
  EXPECT_FALSE(em.hasEventListener(7));
}

TEST_F(EventManagerTest, CallbacksRunInOrderWithData) {
  std::vector<int> seen;
  em.addEventListener(1, {&seen, [&](const std::any& d) { seen.push_back(std::any_cast<int>(d)); }});
  em.addEventListener(1, {&calls, [&](const std::any& d) { seen.push_back(std::any_cast<int>(d) * 10); }});
  // The payload must be an int, or any_cast throws; 4 gives 4, then 4 * 10 = 40, in registration
  // order.
  em.dispatchEvent(1, 4);
  EXPECT_EQ(seen, (std::vector<int>{4, 40}));
}

/*
 * Keeps a chain of callbacks per integer type; dispatchEvent calls them synchronously in the order
 * added.
 */
#include "core/EventManager.h"

std::unique_ptr<EventManager>& EventManager::slot() {
  static std::unique_ptr<EventManager> inst;
  return inst;
}

EventManager* EventManager::getInstance() {
  auto& s = slot();
  if (!s) s = std::make_unique<EventManager>();
  return s.get();
}

void EventManager::resetForTests() { slot().reset(); }

void EventManager::addEventListener(int type, EventDelegate listener) {
  eventListerners[type].push_back(std::move(listener));
}

void EventManager::removeEventListener(int type, const EventDelegate& listener) {
  auto it = eventListerners.find(type);
  if (it == eventListerners.end()) return;
  auto& chain = it->second;
  for (auto r = chain.rbegin(); r != chain.rend(); ++r) {
    if (*r == listener) {
      // A reverse iterator's base lies one element past it, so next(r).base() points at the match
      // itself.
      chain.erase(std::next(r).base());
      return;
    }
  }
}

void EventManager::removeEventListener(int type) { eventListerners.erase(type); }

void EventManager::dispatchEvent(int type, const std::any& data) {
  auto it = eventListerners.find(type);
  if (it == eventListerners.end()) return;
  // A callback may change the chain; call the chain as it was at dispatch.
  std::vector<EventDelegate> chain = it->second;
  // A listener removed by an earlier callback still runs this round; one added now waits for the
  // next dispatch.
  for (auto& d : chain)
    if (d.fn) d.fn(data);
}

// Also true for a chain emptied one listener at a time.
bool EventManager::hasEventListener(int type) const { return eventListerners.count(type) != 0; }

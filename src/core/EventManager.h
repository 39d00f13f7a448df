#pragma once
// Integer-keyed publish and subscribe. One shared instance, created on first use.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/// One callback; `data` may be empty. Callbacks compare equal when they share a key,
/// so a listener can be removed again (see EventManager::addEventListener).
struct EventDelegate {
  using Fn = std::function<void(const std::any& data)>;
  const void* key = nullptr;  ///< identity of the listener (usually its owner)
  Fn fn;
  bool operator==(const EventDelegate& o) const { return key == o.key; }
};

class EventManager {
 public:
  static constexpr int EVENT_REF_USER_INFO = 0;

  static EventManager* getInstance();
  /// Drops the shared instance (tests only).
  static void resetForTests();

  std::map<int, std::vector<EventDelegate>> eventListerners;

  void addEventListener(int type, EventDelegate listener);
  /// Removes the last occurrence of `listener`; the entry stays, maybe empty.
  void removeEventListener(int type, const EventDelegate& listener);
  /// Removes the entry of `type` with its whole chain.
  void removeEventListener(int type);
  void dispatchEvent(int type, const std::any& data);
  void dispatchEvent(int type) { dispatchEvent(type, std::any{}); }
  bool hasEventListener(int type) const;

 private:
  static std::unique_ptr<EventManager>& slot();
};

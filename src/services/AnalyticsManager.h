#pragma once
// Named analytics events at their points of play.
#include <string>

class AnalyticsManager {
 public:
  /// Sends the standard login event of the analytics service.
  static void loginEvent();
  static void log(const std::string& name);
};

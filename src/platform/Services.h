#pragma once
// Outside services the game asks about: games-services sign-in, internet
// reachability, store pages, the analytics sink. Every call swallows and logs
// its own errors: a broken service never stops the game.
#include <filesystem>
#include <string>

namespace eng {

struct Services {
  /// Games-services local user signed in (a setting; signed out by default).
  static inline bool signedIn = false;
  /// Reads the services settings file ({"signedIn": bool}) into signedIn. A
  /// missing file or member leaves the player signed out; broken JSON or a
  /// member of another type throws DataError naming the file, line and fix.
  static void loadSettings(const std::filesystem::path& file);
  /// Reachability of the internet (the desktop reads the system's network state).
  static bool internetReachable();
  /// Forces the answer of internetReachable: 1 online, 0 offline, -1 ask the system (tests).
  static inline int reachableOverride = -1;
  /// Opens a store page with the desktop's opener (never through a shell); logged headless.
  static void openStorePage(const std::string& id);
  /// Store page of this game (the rating prompt opens it).
  static inline std::string gameStoreId = "https://feralcities.example/store";

  /// Analytics: JSON lines {"t": game time, "event": name} appended to `file`.
  static void openAnalytics(const std::string& file, bool enabled);
  static void logEvent(const std::string& name);
  static void closeAnalytics();
  /// Events written since openAnalytics (tests read them back).
  static inline int eventsWritten = 0;
};

}  // namespace eng

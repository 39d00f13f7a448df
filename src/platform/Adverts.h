#pragma once
// The advertising service the game asks for videos. The only provider today is
// a local one: a house advert the desktop shows full screen with a countdown and
// a close button, and that completes in game time headless. Settings of the
// build live in assets/config/adverts.json.
//
// Results never reach the game from inside a provider: they are queued and
// handed out by pump(), which the app runs at the start of each frame, so the
// game only touches its profile and UI on the main loop.
#include <filesystem>
#include <functional>
#include <string>

namespace eng {

enum class AdResult { Failed, Skipped, Finished };

struct AdSettings {
  std::string provider = "local";  ///< "local" (house adverts) or "none" (unsupported)
  std::string gameId = "0";        ///< the service's game id (decimal digits)
  bool testMode = true;            ///< initialise the service in its test mode
  int rewardCoin = 50;             ///< base coins of a rewarded video [>= 0]
  int rewardPotion = 1;            ///< stamina potions of a rewarded video [>= 0]
  // Local provider behaviour (unscaled seconds of the game clock, >= 0):
  double initSeconds = 0.5;        ///< from initialise to initialised
  double readySeconds = 1.0;       ///< from initialised to a placement being ready
  double durationSeconds = 15;     ///< length of a house advert; closing earlier is a skip
  bool fill = true;                ///< false: no placement ever becomes ready (no fill)
  bool fail = false;               ///< true: every show ends with Failed
};

struct Adverts {
  /// Reads settings; a missing file gives the defaults, a malformed one throws
  /// DataError naming the file, line and member.
  static AdSettings loadSettings(const std::filesystem::path& file);
  /// Replaces the provider's settings and state (boot and tests).
  static void configure(const AdSettings& s);
  static const AdSettings& settings();

  static bool isSupported();
  static void initialise(const std::string& gameId, bool testMode);
  static bool isInitialised();
  /// True when `placement` ("rewardedVideo", "video") can be shown now.
  static bool isReady(const std::string& placement);
  /// Starts showing `placement`; `done` runs later from pump(). False (and no
  /// callback) when nothing is ready or an advert is already showing.
  static bool show(const std::string& placement, std::function<void(AdResult)> done);

  /// An advert is on screen (the desktop draws its overlay while true).
  static bool showing();
  /// Seconds left of the advert on screen [0, durationSeconds].
  static double remaining();
  /// The player closed the advert: a skip before the end, a finish after it.
  static void closeByPlayer();

  /// Advances the provider to `now` (unscaled seconds, so a paused game still
  /// sees its advert end) and runs due callbacks.
  static void pump(double now);
};

}  // namespace eng

#pragma once
// The loading screen's script: a tinted fog, a random hint, a short camera
// turn over the set, then the backdrop darkens and Root loads the next scene.
// It also empties the HUD's temporary UI root before the next scene builds,
// so the labels the next scene's NPCs create at their start are never swept.
// While it holds it reads the next city's templates ahead (SceneIO::preload).
// Where the next scene's files are still downloading (the browser build), it
// shows the bytes received, and a failed download with a tap to try again.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class Image;
class Label;
}  // namespace eng

class LoadingCamera : public eng::Behaviour {
 public:
  static constexpr double kHoldSeconds = 2.5;   ///< before the darkening starts [s]
  static constexpr float kDarkenPerFrame = 0.015f;
  static constexpr float kDarkLimit = 0.9f;     ///< the screen ends before the alpha reaches this
  static constexpr float kAlphaSlack = 1e-4f;
  static constexpr float kTurnRate = 15;        ///< camera turn [deg/s]
  static constexpr int kFirstHint = 1314, kLastHint = 1319;
  static constexpr int kFogDrawMax = 110;       ///< fog colour draw in 0..109
  static constexpr int kPaidHintAbove = 7;      ///< paid hint above this sum of ranks
  /// Store page of the companion app the paid hint promotes (a setting).
  static inline std::string companionStoreId = "https://feralcities.example/companion";

  eng::Ref<eng::Image> bgimg;    ///< full-screen backdrop image
  eng::Ref<eng::Node> camera;    ///< the loading scene's camera
  eng::Ref<eng::Label> txtHint;
  eng::Ref<eng::Node> paidHint;
  eng::Ref<eng::Node> download;      ///< the download panel (hidden while nothing downloads)
  eng::Ref<eng::Image> downloadBar;  ///< its bar, filled by the bytes received
  eng::Ref<eng::Label> txtDownload;  ///< its label: MB received of the total, or the failure
  float speed = 0.1f;            ///< forward drift [wu/s]
  float div = -1;                ///< turn sign
  bool onload = true;
  eng::Vec3 axis{0, 1, 0};
  double loadingStartTime = 0;
  /// Black alpha of the backdrop (0..1), applied to its image when there is one.
  float bgAlpha = 0;
  eng::Color fogColor;
  int hintId = 0;
  /// Templates of the next city (its enemies, the combat effects, the hero's)
  /// still to be read ahead, one a frame while the screen holds, so the city's
  /// first frame builds its enemies from prototypes already in memory. Those
  /// with `keep` are instances the first frame will take as they are: about
  /// as many of each enemy (and its ring) as the city's draws are expected to
  /// want (SceneMap::spawnCounts).
  struct Ahead {
    std::string path;
    bool keep = false;
  };
  std::vector<Ahead> readAhead;

  void start() override;
  void update() override;
  /// The paid hint's tap: the companion app's store page.
  void clickPaid();
  /// The download panel's tap: a failed download of the next scene starts again.
  void clickRetry();
  /// Shows the next scene's download (hides the panel when its files are here).
  void showDownload();
  /// Reads the next template of readAhead (a bad one is logged and skipped).
  void readOneAhead();
  /// Fog colour of a draw in 0..109.
  static eng::Color fogFor(int draw);
};

#pragma once
// The opening cinematic of a new profile: five camera shots between the story
// scene's markers, each faded in from black and out to black, with captions,
// set pieces, running creatures and two roars. Skippable from the second half
// of the second shot on; it hands over to the game through Root.changeLevel()
// exactly once, at its end or on the first accepted skip.
#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class Image;
class Label;
}  // namespace eng

class Story : public eng::Behaviour {
 public:
  // --- tunables -------------------------------------------------------------
  static constexpr float kFadeStep = 0.008f;        ///< overlay alpha per frame
  static constexpr float kRaptor1From = 0.6f;       ///< share of shot 3 before raptor 1 runs
  static constexpr float kRaptor2From = 0.3f;
  static constexpr float kRaptorSpeed = 8;          ///< times the camera's speed
  static constexpr float kTrexSpeed = 0.9f;
  static constexpr float kCry1At = 0.2f, kCry2At = 0.8f;  ///< shares of shot 3
  static constexpr float kLastCaptionAt = 0.7f;     ///< share of shot 4 before caption 4010
  static constexpr float kClosingBlend = 0.01f;     ///< of the way to posF per frame
  static constexpr float kClosingSeconds = 7;       ///< closing move before the last fade [s]
  static constexpr int kFirstCaption = 4001;        ///< captions 4001..4010, two per shot
  static constexpr int MODE_FADE_IN = 0, MODE_PLAY = 1, MODE_FADE_OUT = 2;

  // --- state ------------------------------------------------------------------
  int step = 0;           ///< shot 0..4
  int mode = MODE_FADE_IN;
  float stepTime = 0;     ///< [s] into the current shot
  float step0Time = 7, step1Time = 10, step2Time = 10, step3Time = 10, step4Time = 8;  ///< [s]
  float enddelay = 0;     ///< [s] of the closing move
  bool cry = false, cry1 = false;
  bool storyEnd = false;
  float speed = 4;        ///< kept for the scene file; unused
  float maskAlpha = 1;    ///< black overlay alpha 0..1 (mirrors the mask image)
  int caption = 0;        ///< text id of the caption on screen (0 none)
  int handOvers = 0;      ///< Root.changeLevel calls made (at most one)

  // --- scene references -----------------------------------------------------
  eng::Ref<eng::Image> mask;
  eng::Ref<eng::Label> txtStory;
  eng::Ref<eng::Node> camera, itm1, itm2, itm3, imgRoot;
  eng::Ref<eng::Node> startPos1, startPos2, startPos3, startPos4, endPos1, endPos2, endPos3, endPos4, posF;
  eng::Ref<eng::Node> trex, raptor1, raptor2, btnSkip;

  void start() override;
  void update() override;
  /// The skip button: ignored before half of the second shot and once the hand-over started.
  void skip();
  bool canSkip() const;
  /// Sets up the current shot: set pieces, picture group and camera placement.
  void setStemItem();
  float shotLength(int s) const;
  bool skipShown() const;

 private:
  void fade();
  void playShot(float dt);
  void setCaption(int id);
  void moveCamera(eng::Vec3 by);
  void handOver(const char* event);
};

#pragma once
// A player's journey through the shipped game: the real boot on a fresh or a
// prepared profile, the shipped scenes, and nothing but input (taps, drags,
// keys, the stick) - the way a person, or the automatic player, plays. What
// the journey checks is what the player sees (the UI tree, UISystem::captureTree)
// and hears (the sounds the audio model starts).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/UISystem.h"
#include "profile/ActorInfo.h"

/// Every sound the game starts, by clip ("sound/error", "sound/button", ...).
struct SoundLog : eng::AudioOutput {
  std::vector<std::string> started;
  void play(int, const eng::AudioClip& clip, float, bool) override { started.push_back(clip.id); }
  void stop(int) override {}
  void setVolume(int, float) override {}
  int count(const std::string& clip) const {
    int n = 0;
    for (const auto& s : started) n += s == clip;
    return n;
  }
};

/// The journeys are plain functions of the table in JourneysTest.cpp, so the
/// helpers are public.
class Journey : public GameTest {
 public:
  using GameTest::app;
  using GameTest::frames;
  using GameTest::runUntil;
  using GameTest::dir;
  static constexpr uint64_t kSeed = 11;
  /// Longest a journey waits for one thing to happen [s of game time].
  static constexpr double kPatience = 240;
  /// A dialog line is read for this long before the next tap [s of game time].
  static constexpr double kReadSeconds = 0.5;

  void TearDown() override {
    eng::Audio::get().setOutput(nullptr);
    GameTest::TearDown();
  }

  /// Stores a profile as a returning player's before the game starts:
  /// the defaults of a new profile that has seen the story, changed by `edit`.
  void prepareProfile(const std::function<void(ActorInfo&)>& edit);
  /// Starts the game (again) on this journey's data directory and listens to its sounds.
  void launch(const std::string& lang = "en");

  // --- what the player sees --------------------------------------------------------
  eng::UITree ui() const { return eng::UISystem::captureTree(); }
  std::string scene() const { return app->world().sceneName(); }
  /// The text of the first visible element whose path ends with `path` ("" when none).
  std::string text(const std::string& path) const;
  /// The fill of the first visible bar whose path ends with `path` (-1 when none).
  float fill(const std::string& path) const;
  bool shown(const std::string& path) const { return ui().find(path) != nullptr; }
  /// True when some visible label shows `text`.
  bool showsText(const std::string& t) const { return ui().showsText(t); }
  /// Texts of every visible label below a node named `name`.
  std::vector<std::string> textsUnder(const std::string& name) const;

  // --- input --------------------------------------------------------------------------
  /// Taps the centre of the visible element `path` (a test failure when it is
  /// not shown or does not take taps), then lets two frames pass.
  void tap(const std::string& path);
  /// A mouse tap (finger 0) at a screen point [px, origin bottom-left].
  void tapAt(eng::Vec2 px);
  /// Presses `key`, holds it for `seconds` of game time, releases it.
  void press(eng::Key key, double seconds = 0.05);
  void keyDown(eng::Key key);
  void keyUp(eng::Key key);

  // --- getting somewhere -----------------------------------------------------------------
  /// Runs frames until `done` holds, reading the dialogs that come up; a test
  /// failure naming `what` after `seconds`.
  void waitFor(const std::function<bool()>& done, const std::string& what, double seconds = kPatience);
  /// The automatic player (input only) takes over until `done` holds, then lets go
  /// of every key and the stick.
  void autoplayUntil(const std::function<bool()>& done, const std::string& what, double seconds = kPatience);
  /// Walks the hero with the stick straight towards character `npcId` until it is
  /// within `range` [wu] (a test failure after `seconds`).
  void walkTowards(int npcId, float range, double seconds = 30);
  /// Taps the character `npcId` (Npc::NPC_...) where the player sees it (a test
  /// failure when it is off screen).
  void tapNpc(int npcId);
  /// From the hall into city 1 (the automatic player walks to the pilot and picks it).
  void travelToFirstCity();

  SoundLog sounds;
  std::string lang_ = "en";
};

#pragma once
// The animation front end of enemies and the pet: plays the six standard
// actions by name with fixed cross-fades on whichever player the model has
// (clip player or state machine), pauses it to freeze a creature, and tints
// up to three model parts (poison, cold, hit flashes).
//
// With neither player present the play operations do nothing, so code-built
// creatures without animation data still run their rules.
#include <array>
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class MeshRenderer;
class Animator;
class AnimationPlayer;
}  // namespace eng

class MyAnimator : public eng::Component {
 public:
  static constexpr float kFadeMove = 0.2f;    ///< idle, walk, run cross-fade [s]
  static constexpr float kFadeAttack = 0.1f;  ///< attack and death cross-fade [s]
  static constexpr float kFadeBack = 0.2f;    ///< queued fade back after an attack clip [s]
  static constexpr int kRandomItemOdds = 50;  ///< percent chance the accessory shows

  eng::Ref<eng::Node> aniFather;  ///< where the players sit, when not on this node
  eng::Ref<eng::Node> render, render1, render2;  ///< model parts to tint (render required)
  eng::Ref<eng::Node> randomItem;  ///< optional accessory shown with even odds
  std::string name_idle = "idle", name_walk = "walk", name_run = "run";
  std::string name_attack1 = "attack1", name_attack2 = "attack2", name_dead = "dead";
  std::string name_fight_idle;  ///< optional combat idle
  float spd_idle = 1, spd_walk = 1, spd_run = 1, spd_attack1 = 1, spd_attack2 = 1, spd_dead = 1;
  /// Above 0: attacks return to name_fight_idle instead of name_idle.
  float spd_fight_idle = 0;

  // Found at init.
  eng::Ref<eng::Component> animation;  ///< clip player (eng::AnimationPlayer) or none
  eng::Ref<eng::Component> animator;   ///< state player (eng::Animator) or none
  eng::Ref<eng::MeshRenderer> rend, rend1, rend2;
  /// Each part's own colour (alpha 1), found at init: what resetColor restores.
  std::array<eng::Color, 3> partColors{eng::Color::white(), eng::Color::white(), eng::Color::white()};
  eng::Color oldColor = eng::Color::white();
  /// Last colour applied through setColor/resetColor (what the model shows).
  eng::Color curColor = eng::Color::white();
  /// True after pause() until the next play.
  bool paused = false;
  /// Name of the last action requested (read by tests and the HUD preview).
  std::string lastPlayed;

  void init();
  void playIdle();
  void playWalk();
  void playRun();
  void playAtk1();
  void playAtk2();
  void playDead();
  /// Stops the clip player or sets the state player's speed to 0.
  void pause();
  /// Tints the model with a status colour (ice, poison, an elite's mark): each
  /// part shows its own colour blended with `c` by kStatusBlend, so a tinted
  /// model keeps its shading and the difference between its parts.
  void setColor(eng::Color c);
  /// Back to each part's own colour.
  void resetColor();
  static constexpr float kStatusBlend = 0.55f;  ///< share of the status colour in a tinted part [0..1]

 private:
  void playLoop(const std::string& name, float spd);
  void playAttack(const std::string& name, float spd);
};

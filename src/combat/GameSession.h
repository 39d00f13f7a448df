#pragma once
// The live objects of the game that the combat world, the controls and the screens read:
// the hero, the pet, the main camera and the HUD's root. Root fills them as it spawns the
// hero and the pet and as the first scene wakes (Root::actor, Root::pet and
// Root::mainCamera are these same values; gameUI is Root's); handles read empty once their
// object is destroyed.
#include "platform/Node.h"
#include "platform/Render.h"

class GameActor;
class GamePet;

struct GameSession {
  static inline eng::Ref<GameActor> actor;
  static inline eng::Ref<GamePet> pet;
  static inline eng::Ref<eng::Camera> mainCamera;
  static inline eng::Ref<eng::Node> gameUI;  ///< the HUD's root in the first scene
  /// Root has woken in the first scene (boot loads the tables and the profile there).
  static inline bool booted = false;

  /// Ground-and-height distance from the hero to `g` [wu]; 0 without a hero or `g`.
  static float disFromActor(eng::Node* g);
  /// Clears the handles (tests).
  static void reset() {
    actor = nullptr;
    pet = nullptr;
    mainCamera = nullptr;
    gameUI = nullptr;
    booted = false;
  }
};

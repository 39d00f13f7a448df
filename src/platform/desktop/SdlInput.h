#pragma once
// SDL events to the engine's input queue: the mouse (left button = finger 0),
// touch-screen fingers, keys by position (WASD stays WASD on any layout) and
// the first game controller through SDL's controller mapping.
typedef struct SDL_Window SDL_Window;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace eng::desk {

class SdlInput {
 public:
  /// Starts the controller subsystem and opens a pad that is already plugged in.
  void open(SDL_Window* window);
  void close();
  /// Pushes the InputEvent(s) for one SDL event (others are ignored).
  void translate(const SDL_Event& e);

 private:
  void openPad(int deviceIndex);
  SDL_Window* window_ = nullptr;
  SDL_GameController* pad_ = nullptr;
  int padId_ = -1;
  bool controllerUp_ = false;
};

}  // namespace eng::desk

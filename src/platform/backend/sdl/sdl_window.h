#pragma once
// The game's window: opens SDL's video, turns SDL events into the world's input and app
// notifications, and shows what the renderer drew.
#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/window_memory.h"

namespace sc {

class Renderer;
class World;
struct Input;

// SDL's video system, open while the object lives (a window holds it open too), so that
// the app can see which driver SDL chose before it builds anything.
class SdlVideo {
 public:
  SdlVideo();  // throws std::runtime_error when the video system cannot be started
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // The driver in use, as SDL names it ("x11", "wayland", "offscreen", ...).
  std::string driver() const;
  // Whether a driver shows a player nothing: SDL's offscreen and dummy drivers, and evdev
  // (the dummy with a console's input). SDL falls back to one of them when the display
  // it was given is gone.
  static bool ShowsNothing(std::string_view driver);
};

class SdlWindow {
 public:
  // Throws std::runtime_error when the video system or the window cannot be opened. A
  // placement puts the window where a last run left it (when that is on a display).
  // The window draws at the display's pixel density (high-DPI).
  SdlWindow(const std::string& title, int width, int height, std::optional<WindowPlacement> placement = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts the world's input frame and applies every pending event: the left mouse button
  // and the first touching finger drive the pointer (drawable pixels), Escape and the
  // Android back key are the back key, other keys are reported by lower-case name and
  // held until they come up, size and focus changes go to the world. F11 and Alt+Enter
  // toggle desktop fullscreen. Gamepads (hot-plugged): the stick and the d-pad hold
  // left/right and press up/down, A presses return, B and Start are the back key.
  // Returns false when the app is asked to close.
  bool Pump(World& world);
  void Present(Renderer& renderer);

  SDL_Window* handle() const { return window_.get(); }
  // The refresh rate of the display the window is on, in frames per second; 60 when the
  // display does not say.
  int RefreshRate() const;
  // The size in pixels the renderer draws (the window's size times the pixel density).
  void DrawableSize(int& width, int& height) const;
  void ToggleFullscreen();
  // Where the window is now, with its size when not fullscreen.
  WindowPlacement placement() const;

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  using Controller = std::unique_ptr<SDL_GameController, ControllerDeleter>;
  // Which devices hold a key: a key stays held while any of them does.
  enum Holder : unsigned { kKeyboard = 1, kPad = 2, kStick = 4 };
  // How one Pump maps event positions to the game's pixels: mouse positions (window
  // units) times sx, sy; touch positions (0..1) times the drawable's size, which a size
  // change among the events updates.
  struct EventScale {
    float sx = 1, sy = 1;
    int pw = 0, ph = 0;
  };
  EventScale CurrentScale() const;
  // Pump's handlers, one per family of events.
  void OnWindowEvent(World& world, const SDL_WindowEvent& e, EventScale& scale);
  void OnMouse(Input& input, const SDL_Event& e, const EventScale& scale);
  void OnTouch(Input& input, const SDL_TouchFingerEvent& e, const EventScale& scale);
  void OnKey(Input& input, const SDL_KeyboardEvent& e);
  void OnGamepad(Input& input, const SDL_Event& e);
  void Hold(Input& input, const std::string& key, unsigned holder, bool down);
  void Button(Input& input, const SDL_ControllerButtonEvent& e, bool down);
  void Axis(Input& input, const SDL_ControllerAxisEvent& e);
  void NoteWindowed();

  SdlVideo video_;
  bool gamepads_ = false;  // the game controller system started
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::optional<SDL_FingerID> finger_;  // the finger that drives the pointer
  std::map<SDL_JoystickID, Controller> controllers_;
  std::map<std::string, unsigned> holders_;
  int stickX_ = 0, stickY_ = 0;  // -1, 0, +1: where the left stick points past its dead zone
  WindowPlacement windowed_;     // the last place and size when not fullscreen
};

}  // namespace sc

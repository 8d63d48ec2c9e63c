#pragma once
// The game's window: opens SDL's video, turns SDL events into the world's input and app
// notifications, and shows what the renderer drew.
#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sc {

class Renderer;
class World;

class SdlWindow {
 public:
  // Throws std::runtime_error when the video system or the window cannot be opened.
  SdlWindow(const std::string& title, int width, int height);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts the world's input frame and applies every pending event: the left mouse button
  // and the first touching finger drive the pointer (window pixels), Escape and the
  // Android back key are the back key, other keys are reported by lower-case name, size
  // and focus changes go to the world. Returns false when the app is asked to close.
  bool Pump(World& world);
  void Present(Renderer& renderer);

  SDL_Window* handle() const { return window_.get(); }
  // The refresh rate of the display the window is on, in frames per second; 60 when the
  // display does not say.
  int RefreshRate() const;

 private:
  struct VideoSession {
    VideoSession();
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
  };
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  VideoSession video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::optional<SDL_FingerID> finger_;  // the finger that drives the pointer
};

}  // namespace sc

/*
 * Opens the SDL window and feeds its events to the world. Pump drains the event queue once per
 * call, turning mouse, touch and keys into Input calls and window events into size and focus
 * changes, and returns false once a quit is seen. One finger at a time acts as the pointer, and
 * finger_ remembers which one between calls.
 */
#include "platform/sdl_window.h"

#include <cctype>
#include <stdexcept>

#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/world.h"

namespace sc {

SdlWindow::VideoSession::VideoSession() {
  // A throw here skips the destructor, so the quit call there only matches a successful start.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
}

SdlWindow::VideoSession::~VideoSession() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

SdlWindow::SdlWindow(const std::string& title, int width, int height) {
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
}

SdlWindow::~SdlWindow() = default;

namespace {
std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  // tolower is undefined for negative values other than EOF, and UTF-8 bytes can be negative as
  // plain char, hence the unsigned cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
}  // namespace

bool SdlWindow::Pump(World& world) {
  Input& input = world.input();  // the last frame cleared its edges
  // SDL gives finger positions as fractions of the window, so they are scaled by this size: x 0.5
  // in a window 800 wide becomes 400.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // The loop goes on after a quit, so events queued behind it still reach the world.
      case SDL_QUIT: open = false; break;
      // Touches also arrive as mouse events marked with SDL_TOUCH_MOUSEID, and mouse
      // clicks may arrive as touches from SDL_MOUSE_TOUCHID: each is taken once.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input.Press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          input.Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) input.Release();
        break;
      case SDL_FINGERDOWN:
        // While one finger is held, further fingers are ignored until it lifts.
        if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && !finger_) {
          finger_ = e.tfinger.fingerId;
          input.Press({e.tfinger.x * w, e.tfinger.y * h});
        }
        break;
      case SDL_FINGERMOTION:
        if (finger_ && e.tfinger.fingerId == *finger_) input.Move({e.tfinger.x * w, e.tfinger.y * h});
        break;
      case SDL_FINGERUP:
        if (finger_ && e.tfinger.fingerId == *finger_) {
          // The lift position is passed on before the release, as it may differ from the last
          // motion event.
          input.Move({e.tfinger.x * w, e.tfinger.y * h});
          input.Release();
          finger_.reset();
        }
        break;
      case SDL_KEYDOWN:
        // A held key counts once; its automatic repeats are dropped.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          input.backDown = true;
        } else if (std::string name = KeyName(e.key.keysym.sym); !name.empty()) {
          input.keysDown.push_back(std::move(name));
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Updating w and h here makes touches later in the same queue scale by the new size.
            w = e.window.data1;
            h = e.window.data2;
            world.SetScreenSize(w, h);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: world.NotifyFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world.NotifyFocus(false); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  return open;
}

void SdlWindow::Present(Renderer& renderer) { renderer.Present(); }

// Asks for the window's own display mode, then the current mode of the display it is on, and
// settles for 60 when neither gives a positive rate. SDL reports 0 for an unspecified rate, so
// success alone is not enough.
int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace sc

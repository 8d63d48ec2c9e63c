#include "platform/sdl_window.h"

#include <cctype>
#include <stdexcept>

#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/world.h"

namespace sc {

SdlWindow::VideoSession::VideoSession() {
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
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
}  // namespace

bool SdlWindow::Pump(World& world) {
  Input& input = world.input();  // the last frame cleared its edges
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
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
          input.Move({e.tfinger.x * w, e.tfinger.y * h});
          input.Release();
          finger_.reset();
        }
        break;
      case SDL_KEYDOWN:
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

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

bool IsOpenableUrl(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool OpenUrlInBrowser(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    std::string shown;  // the address as logged: control characters would garble the line
    for (char c : url.substr(0, 200)) shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    log::Warning("refusing to open \"" + shown + "\": only http and https addresses are opened");
    return false;
  }
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    log::Warning("cannot open " + text + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace sc

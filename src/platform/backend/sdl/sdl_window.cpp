#include "platform/backend/sdl/sdl_window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"

namespace sc {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer looks at exit, after SDL has closed the display or ended EGL and Mesa has
// unloaded its GL driver (and, offscreen, its EGL and GL dispatch too): what they held
// then has lost its last reference, and is reported as a leak from a library that is gone
// and cannot be named in tests/lsan.supp. Every library loaded so far is kept to the end
// instead, so their own data still reaches what they hold. Sanitizer builds only.
void KeepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)                             // the program itself has no name
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // only marks it: nothing to close
        return 0;
      },
      nullptr);
}
#else
void KeepLibrariesLoaded() {}
#endif

}  // namespace

// SDL counts the starts of a subsystem: each SdlVideo keeps it open until the last goes.
SdlVideo::SdlVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
}

SdlVideo::~SdlVideo() {
  KeepLibrariesLoaded();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlVideo::driver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

bool SdlVideo::ShowsNothing(std::string_view driver) {
  std::string name(driver);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

SdlWindow::SdlWindow(const std::string& title, int width, int height, std::optional<WindowPlacement> placement) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (placement) {
    width = placement->width;
    height = placement->height;
    // Only a place that is still on a display: a display since unplugged would hide it.
    const SDL_Point corner{placement->x, placement->y};
    for (int d = 0, n = SDL_GetNumVideoDisplays(); d < n; ++d) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
        x = placement->x;
        y = placement->y;
        break;
      }
    }
  }
  window_.reset(SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  NoteWindowed();
  if (placement && placement->fullscreen) ToggleFullscreen();
  // Gamepads are a bonus: without them the keyboard, the mouse and touch still work.
  gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!gamepads_) log::Warning(std::string("no gamepads: ") + SDL_GetError());
}

SdlWindow::~SdlWindow() {
  KeepLibrariesLoaded();  // closing the window may end EGL, and unload its driver
  controllers_.clear();
  if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace {
std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The left stick counts as pushed past 60 % of its travel and as back once under 30 %,
// so a resting stick near the threshold does not flicker.
int StickDirection(int previous, Sint16 value) {
  constexpr int kOn = 19660, kOff = 9830;
  if (value >= kOn) return 1;
  if (value <= -kOn) return -1;
  if (previous > 0 && value > kOff) return 1;
  if (previous < 0 && value < -kOff) return -1;
  return 0;
}
}  // namespace

void SdlWindow::DrawableSize(int& width, int& height) const {
  SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
  if (width <= 0 || height <= 0) SDL_GetWindowSize(window_.get(), &width, &height);
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) NoteWindowed();
  if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log::Warning(std::string("cannot change fullscreen: ") + SDL_GetError());
}

void SdlWindow::NoteWindowed() {
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
    return;
  SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_.get(), &windowed_.width, &windowed_.height);
}

WindowPlacement SdlWindow::placement() const {
  WindowPlacement p = windowed_;
  p.fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return p;
}

void SdlWindow::Hold(Input& input, const std::string& key, unsigned holder, bool down) {
  unsigned& mask = holders_[key];
  const unsigned before = mask;
  mask = down ? (mask | holder) : (mask & ~holder);
  if (before == 0 && mask != 0) input.HoldKey(key);
  if (before != 0 && mask == 0) input.LiftKey(key);
}

void SdlWindow::Button(Input& input, const SDL_ControllerButtonEvent& e, bool down) {
  switch (e.button) {
    case SDL_CONTROLLER_BUTTON_A:
      if (down) input.keysDown.emplace_back("return");
      break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      if (down) input.backDown = true;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      if (down) input.keysDown.emplace_back("up");
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      if (down) input.keysDown.emplace_back("down");
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      Hold(input, "left", kPad, down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      Hold(input, "right", kPad, down);
      break;
    default:
      break;
  }
}

void SdlWindow::Axis(Input& input, const SDL_ControllerAxisEvent& e) {
  if (e.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    const int now = StickDirection(stickX_, e.value);
    if (now == stickX_) return;
    Hold(input, "left", kStick, now < 0);
    Hold(input, "right", kStick, now > 0);
    stickX_ = now;
  } else if (e.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    const int now = StickDirection(stickY_, e.value);
    if (now != stickY_ && now != 0) input.keysDown.emplace_back(now < 0 ? "up" : "down");  // y grows downwards
    stickY_ = now;
  }
}

bool SdlWindow::Pump(World& world) {
  Input& input = world.input();  // the last frame cleared its edges
  EventScale scale = CurrentScale();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        OnWindowEvent(world, e.window, scale);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
        OnMouse(input, e, scale);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        OnTouch(input, e.tfinger, scale);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        OnKey(input, e.key);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        OnGamepad(input, e);
        break;
      default:
        break;
    }
  }
  return open;
}

SdlWindow::EventScale SdlWindow::CurrentScale() const {
  int w = 0, h = 0;
  EventScale scale;
  SDL_GetWindowSize(window_.get(), &w, &h);
  DrawableSize(scale.pw, scale.ph);
  // Mouse positions come in window units; the game's pixels are the drawable's.
  scale.sx = w > 0 ? static_cast<float>(scale.pw) / w : 1;
  scale.sy = h > 0 ? static_cast<float>(scale.ph) / h : 1;
  return scale;
}

void SdlWindow::OnWindowEvent(World& world, const SDL_WindowEvent& e, EventScale& scale) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // The event gives window units; the game draws in the display's pixels.
      const int w = e.data1, h = e.data2;
      scale.pw = static_cast<int>(std::lround(w * scale.sx));
      scale.ph = static_cast<int>(std::lround(h * scale.sy));
      world.SetScreenSize(scale.pw, scale.ph);
      NoteWindowed();
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      NoteWindowed();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      world.NotifyFocus(true);
      break;
    // A minimised window, a hidden browser tab: the app is in the background.
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      world.NotifyPause(true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      world.NotifyPause(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys let go while another window has the keyboard never come up here.
      for (auto& [key, mask] : holders_) {
        if (mask & kKeyboard) Hold(world.input(), key, kKeyboard, false);
      }
      world.NotifyFocus(false);
      break;
    default:
      break;
  }
}

// Touches also arrive as mouse events marked with SDL_TOUCH_MOUSEID, and mouse clicks may
// arrive as touches from SDL_MOUSE_TOUCHID: each is taken once. While the virtual finger
// holds the pointer, only a new press takes it back.
void SdlWindow::OnMouse(Input& input, const SDL_Event& e, const EventScale& scale) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        input.Press({e.button.x * scale.sx, e.button.y * scale.sy});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !input.virtualPointer)
        input.Move({e.motion.x * scale.sx, e.motion.y * scale.sy});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !input.virtualPointer)
        input.Release();
      break;
    default:
      break;
  }
}

// The first finger down drives the pointer until it comes up; touch positions come in
// 0..1 of the drawable.
void SdlWindow::OnTouch(Input& input, const SDL_TouchFingerEvent& e, const EventScale& scale) {
  switch (e.type) {
    case SDL_FINGERDOWN:
      if (e.touchId != SDL_MOUSE_TOUCHID && !finger_) {
        finger_ = e.fingerId;
        input.Press({e.x * scale.pw, e.y * scale.ph});
      }
      break;
    case SDL_FINGERMOTION:
      if (finger_ && e.fingerId == *finger_ && !input.virtualPointer) input.Move({e.x * scale.pw, e.y * scale.ph});
      break;
    case SDL_FINGERUP:
      if (finger_ && e.fingerId == *finger_) {
        if (!input.virtualPointer) {
          input.Move({e.x * scale.pw, e.y * scale.ph});
          input.Release();
        }
        finger_.reset();
      }
      break;
    default:
      break;
  }
}

void SdlWindow::OnKey(Input& input, const SDL_KeyboardEvent& e) {
  if (e.type == SDL_KEYUP) {
    if (std::string name = KeyName(e.keysym.sym); !name.empty()) Hold(input, name, kKeyboard, false);
    return;
  }
  if (e.repeat) return;
  const SDL_Keycode key = e.keysym.sym;
  if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT))) {
    ToggleFullscreen();
  } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
    input.backDown = true;
  } else if (std::string name = KeyName(key); !name.empty()) {
    Hold(input, name, kKeyboard, true);
  }
}

void SdlWindow::OnGamepad(Input& input, const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        controllers_[id].reset(c);
        log::Info(std::string("gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controllers_.erase(e.cdevice.which) > 0) {
        // What the pad held comes up with it.
        for (const char* key : {"left", "right"}) {
          Hold(input, key, kPad, false);
          Hold(input, key, kStick, false);
        }
        stickX_ = stickY_ = 0;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      Button(input, e.cbutton, true);
      break;
    case SDL_CONTROLLERBUTTONUP:
      Button(input, e.cbutton, false);
      break;
    case SDL_CONTROLLERAXISMOTION:
      Axis(input, e.caxis);
      break;
    default:
      break;
  }
}

void SdlWindow::Present(Renderer& renderer) { renderer.Present(); }

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace sc

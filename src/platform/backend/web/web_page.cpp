#include "platform/backend/web/web_page.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

// The page's side of each call lives in web/page.js (Module.page); a page without it (a
// bare build run in node) is left alone.
EM_JS(void, sc_web_save_storage, (), {
  if (Module.page) Module.page.saveStorage();
});
EM_JS(void, sc_web_publish_state, (const char* json), {
  if (Module.page) Module.page.publishState(UTF8ToString(json));
});
EM_JS(void, sc_web_report_end, (int code, const char* message), {
  if (Module.page) Module.page.reportEnd(code, UTF8ToString(message));
});

namespace sc::web {

void SaveStorage() { sc_web_save_storage(); }
void PublishState(const std::string& json) { sc_web_publish_state(json.c_str()); }
void ReportEnd(int exitCode, const std::string& message) { sc_web_report_end(exitCode, message.c_str()); }

}  // namespace sc::web

// The browser's back button (web/page.js): the Escape key, pressed and let go, as the
// window hears it from a keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE void sc_web_back_key() {
  SDL_Event e{};
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

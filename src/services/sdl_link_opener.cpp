/*
 * Passes a link to SDL only after the https check accepts it; a refusal and an SDL failure both
 * log a warning and return false.
 */
#include "services/sdl_link_opener.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

bool SdlLinkOpener::Open(std::string_view url) {
  if (!IsOpenableHttpsUrl(url)) {
    log::Warning("links: refusing to open \"" + EscapeText(url, 200) + "\": not an https link");
    return false;
  }
  // SDL_OpenURL takes a null-terminated string, which a string_view does not promise.
  const std::string text(url);
  log::Info("links: opening " + text);
  if (SDL_OpenURL(text.c_str()) != 0) {
    log::Warning("links: cannot open " + text + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace sc

/*
 * Puts shared text on SDL's clipboard when the video subsystem is up, and otherwise keeps it in
 * memory_.
 */
#include "services/clipboard_share_sheet.h"

#include <SDL2/SDL.h>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

ShareOutcome ClipboardShareSheet::Share(std::string_view text) {
  ++shares_;
  // SDL needs a null-terminated string, which a string_view does not promise.
  const std::string copy(text);
  log::Info("share: \"" + EscapeText(copy, 500) + "\"");
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    memory_ = copy;
    return ShareOutcome::Copied;
  }
  if (SDL_SetClipboardText(copy.c_str()) != 0) {
    log::Warning(std::string("share: the clipboard refused the text: ") + SDL_GetError());
    return ShareOutcome::Unavailable;
  }
  return ShareOutcome::Copied;
}

}  // namespace sc

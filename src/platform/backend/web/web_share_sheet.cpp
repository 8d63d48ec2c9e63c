#include "platform/backend/web/web_share_sheet.h"

#include <emscripten.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

// (EM_JS bodies are C++ tokens to clang-format and the preprocessor, which split "=>": no
// arrow functions.)
// 2: the share sheet took it, 1: on its way to the clipboard, 0: neither exists. A sheet
// the player closes, or a clipboard that refuses, is only logged: the game has moved on.
EM_JS(int, sc_web_share, (const char* utf8), {
  const text = UTF8ToString(utf8);
  if (navigator.share) {
    navigator.share({text : text}).catch(function(e) { console.log('share: ' + e.name); });
    return 2;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).catch(
        function(e) { console.warn('share: the clipboard refused the text: ' + e.name); });
    return 1;
  }
  return 0;
});

namespace sc {

ShareOutcome WebShareSheet::Share(std::string_view text) {
  const std::string copy(text);
  log::Info("share: \"" + EscapeText(copy, 500) + "\"");
  switch (sc_web_share(copy.c_str())) {
    case 2:
      return ShareOutcome::Handed;
    case 1:
      return ShareOutcome::Copied;
    default:
      log::Warning("share: this browser has neither a share sheet nor a clipboard");
      return ShareOutcome::Unavailable;
  }
}

}  // namespace sc

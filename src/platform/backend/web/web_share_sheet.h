#pragma once
// The browser's share sheet: the system's own (navigator.share) where the browser has one,
// else the clipboard. Either is asked from the frame after the player's tap, while the
// browser still counts the tap as the player's doing.
#include "platform/services/share_sheet.h"

namespace sc {

class WebShareSheet final : public ShareSheet {
 public:
  // Handed to the share sheet, else Copied to the clipboard (the browser writes it a moment
  // later), else Unavailable. Logs the text, escaped and cut to 500 bytes.
  ShareOutcome Share(std::string_view text) override;
};

}  // namespace sc

#pragma once
// The platform's share sheet: hands a short text to whatever the player picks to send it
// with. On the desktop that is the clipboard.
#include <string_view>

namespace sc {

enum class ShareOutcome {
  Handed,       // the platform's own sheet took the text; the player chooses from there
  Copied,       // the text is on the clipboard: the game may say so on screen
  Unavailable,  // nothing could take the text
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Hands `text` on at once and says where it went; the text need not outlive the call.
  virtual ShareOutcome Share(std::string_view text) = 0;
};

// Headless runs without a share sheet.
class NullShareSheet final : public ShareSheet {
 public:
  ShareOutcome Share(std::string_view) override { return ShareOutcome::Unavailable; }
};

}  // namespace sc

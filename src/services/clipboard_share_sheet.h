#pragma once
// The desktop's share sheet: the text goes onto the system clipboard (SDL's) and into the
// log, so the player can paste it wherever they like. Without a video subsystem (headless
// runs, tests) there is no system clipboard: the text is kept in an in-memory one instead.
#include <string>

#include "platform/services/share_sheet.h"

namespace sc {

class ClipboardShareSheet final : public ShareSheet {
 public:
  // Copied when the text reached a clipboard; Unavailable when the system one refused it
  // (with a warning). Logs the text either way, escaped and cut to 500 bytes.
  ShareOutcome Share(std::string_view text) override;

  // The in-memory clipboard: the last text shared without a system clipboard.
  const std::string& memoryClipboard() const { return memory_; }
  int shares() const { return shares_; }  // every Share call, refused ones included

 private:
  std::string memory_;
  int shares_ = 0;
};

}  // namespace sc

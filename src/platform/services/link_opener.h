#pragma once
// Opening a web link outside the game (the store pages).
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Whether a link may be handed to the system: "https://" (any case) followed by at least
// one character, every character printable ASCII that may stand in a URL (no spaces,
// quotes, angle brackets, backslashes or control bytes).
bool IsOpenableHttpsUrl(std::string_view url);

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // True when the link was handed on; anything but an openable https link is refused.
  virtual bool Open(std::string_view url) = 0;
};

// Headless runs and tests: logs each link and keeps the ones it would have opened.
class LoggingLinkOpener final : public LinkOpener {
 public:
  bool Open(std::string_view url) override;  // an info line for a link kept, a warning for one refused
  const std::vector<std::string>& opened() const { return opened_; }  // the links kept, oldest first

 private:
  std::vector<std::string> opened_;
};

}  // namespace sc

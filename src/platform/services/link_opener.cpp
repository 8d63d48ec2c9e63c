/*
 * Decides by characters alone whether a link may be opened, and keeps a list of the accepted ones
 * instead of opening them.
 */
#include "platform/services/link_opener.h"

#include <cctype>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

namespace {
// The characters RFC 3986 allows in a URL: unreserved, reserved and the percent sign.
bool UrlCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  // isalnum follows the locale, so bytes from 0x80 up are ruled out even where the locale counts
  // them as letters.
  if (std::isalnum(u) && u < 0x80) return true;
  for (char allowed : std::string_view("-._~:/?#[]@!$&'()*+,;=%"))
    if (c == allowed) return true;
  return false;
}
}  // namespace

bool IsOpenableHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // The scheme is 8 characters, so a link needs at least 9; this also keeps url[i] in range below.
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  for (char c : url)
    if (!UrlCharacter(c)) return false;
  return true;
}

bool LoggingLinkOpener::Open(std::string_view url) {
  if (!IsOpenableHttpsUrl(url)) {
    log::Warning("links: refusing to open \"" + EscapeText(url, 200) + "\": not an https link");
    return false;
  }
  log::Info("links: would open " + std::string(url));
  opened_.emplace_back(url);
  return true;
}

}  // namespace sc

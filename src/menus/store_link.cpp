/*
 * Checks an app identifier and then builds the store address from it with percent-encoded query
 * values. An identifier that fails the check yields no link.
 */
#include "menus/store_link.h"

namespace sc {

namespace {
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kDetailsPage = "https://play.google.com/store/apps/details";
}  // namespace

bool IsPackageName(std::string_view identifier) {
  int segments = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = identifier.find('.', start);
    // Without a further dot, npos serves as the length and substr takes the rest. "com." leaves an
    // empty last segment, which the next test refuses.
    const std::string_view segment = identifier.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (segment.empty() || !Letter(segment.front())) return false;
    for (char c : segment)
      if (!Letter(c) && !Digit(c) && c != '_') return false;
    ++segments;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return segments >= 2;
}

std::string EncodeQueryValue(std::string_view value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (Letter(c) || Digit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Where char is signed, a byte above 0x7F would be negative and the shift would index
      // outside kHex. A space, 0x20, becomes "%20".
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  }
  return out;
}

std::optional<std::string> StoreLink(std::string_view identifier) {
  if (!IsPackageName(identifier)) return std::nullopt;
  std::string link(kDetailsPage);
  link.append("?id=").append(EncodeQueryValue(identifier)).append("&hl=").append(EncodeQueryValue("en"));
  return link;
}

}  // namespace sc

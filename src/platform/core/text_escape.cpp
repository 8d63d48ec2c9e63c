/*
 * Turns arbitrary bytes into printable text: the validity check runs first and decides whether
 * bytes from 0x80 up are kept or escaped, and the quoting and path forms all go through the one
 * escaping loop.
 */
#include "platform/core/text_escape.h"

namespace sc {

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned lo = 0x80, hi = 0xbf;  // allowed range of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      extra = 1;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      extra = 2;
      // Narrowing the second byte is enough to bar bad code points: e0 9f bf would be an overlong
      // U+07FF, ed a0 80 the surrogate U+D800.
      if (b0 == 0xe0) lo = 0xa0;
      if (b0 == 0xed) hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      extra = 3;
      if (b0 == 0xf0) lo = 0x90;
      if (b0 == 0xf4) hi = 0x8f;
    } else {
      return false;
    }
    // Rejects a sequence cut off by the end, so the reads below stay in bounds: e2 82 alone has 2
    // <= 2.
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      const unsigned min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xbf;
      if (b < min || b > max) return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string EscapeText(std::string_view text, std::size_t maxShown) {
  // Judged on the whole text before the cut, so a bad byte in the hidden tail still escapes every
  // shown byte from 0x80 up.
  const bool utf8 = IsValidUtf8(text);
  std::size_t shown = text.size();
  if (shown > maxShown) {
    // Counts input bytes, not output. With c3 a9 and a limit of 1, text[1] is a continuation byte,
    // so shown drops to 0 and only "..." comes out.
    shown = maxShown;
    // Cut before a character, not inside one.
    while (utf8 && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xc0) == 0x80) --shown;
  }
  std::string out;
  out.reserve(shown + 3);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && !utf8)) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += static_cast<char>(u);
    }
  }
  if (shown < text.size()) out += "...";
  return out;
}

std::string EscapePath(const std::filesystem::path& path) { return EscapeText(path.native()); }

std::string QuoteText(std::string_view text, std::size_t maxShown) {
  // Appended in place: GCC 12's -Wrestrict misfires on "'" + std::string temporaries.
  std::string out(1, '\'');
  out.append(EscapeText(text, maxShown));
  out.push_back('\'');
  return out;
}

std::string QuotePath(const std::filesystem::path& path) { return QuoteText(path.native()); }

}  // namespace sc
